// The engine table, its opening and closing, the configuration with its lock,
// the icon request and the small slots.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/frame.h"
#include "engine/gfx/draw.h"
#include "engine/gfx/image.h"
#include "engine/gfx/palette.h"
#include "engine/gfx/surface.h"
#include "engine/keyboard.h"
#include "engine/memory.h"
#include "engine/present.h"
#include "engine_harness.h"

namespace {

TEST_F(EngineTest, EverySlotIsFilledAndACopyOfTheTableWorks) {
    void* slots[53];
    static_assert(sizeof slots == sizeof(EngineApi));
    std::memcpy(slots, api, sizeof slots);
    for (int i = 0; i < 53; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;

    EngineApi copy = *api;
    EXPECT_EQ(copy.cfg_title("through the copy"), 1);
    EXPECT_STREQ(engine_config().title, "through the copy");
}

TEST_F(EngineTest, EverySlotReachesItsOperation) {
    // A table with two same-typed entries swapped would still fill every
    // slot and build; only the identity of each slot's function tells.
    struct Row {
        const char* name;
        const void* slot;
        const void* operation;
    };
#define SLOT(name, operation)                              \
    Row {                                                  \
#name, reinterpret_cast < const void*>(api->name), \
            reinterpret_cast < const void*>(&operation)    \
    }
    const Row rows[] = {
        SLOT(mem_alloc, mem_alloc),
        SLOT(mem_realloc, mem_realloc),
        SLOT(mem_free, mem_free),
        SLOT(mem_fill, mem_fill),
        SLOT(mem_zero, mem_zero),
        SLOT(mem_copy, mem_copy),
        SLOT(file_load, file_load),
        SLOT(file_save, file_save),
        SLOT(cfg_frame_rate, cfg_frame_rate),
        SLOT(cfg_screen, cfg_screen),
        SLOT(cfg_title, cfg_title),
        SLOT(cfg_scanlines, cfg_scanlines),
        SLOT(key_state, key_state),
        SLOT(query_reserved, query_reserved),
        SLOT(window_caption, window_caption),
        SLOT(screen_surface, screen_surface),
        SLOT(set_target, set_target),
        SLOT(get_color_key, get_color_key),
        SLOT(set_color_key, set_color_key),
        SLOT(cfg_icon, cfg_icon),
        SLOT(surface_create, surface_create),
        SLOT(surface_destroy, surface_destroy),
        SLOT(surface_clear, surface_clear),
        SLOT(surface_pixels, surface_pixels),
        SLOT(surface_font, surface_font),
        SLOT(surface_wave_params, surface_wave_params),
        SLOT(surface_wave_enable, surface_wave_enable),
        SLOT(image_load, image_load),
        SLOT(image_free, image_free),
        SLOT(image_refresh, image_refresh),
        SLOT(image_palette, image_palette),
        SLOT(image_palette_reset, image_palette_reset),
        SLOT(pal_get, pal_get),
        SLOT(pal_set, pal_set),
        SLOT(pal_copy, pal_copy),
        SLOT(pal_assign, pal_assign),
        SLOT(pal_rotate, pal_rotate),
        SLOT(pal_swap, pal_swap),
        SLOT(pal_fade_to_color, pal_fade_to_color),
        SLOT(pal_fade_to_palette, pal_fade_to_palette),
        SLOT(pal_greyscale, pal_greyscale),
        SLOT(pal_mask, pal_mask),
        SLOT(blit_surface, blit_surface),
        SLOT(blit_surface_part, blit_surface_part),
        SLOT(draw_image, draw_image),
        SLOT(draw_image_part, draw_image_part),
        SLOT(draw_text, draw_text),
        SLOT(draw_line, draw_line),
        SLOT(draw_rect, draw_rect),
        SLOT(draw_circle, draw_circle),
        SLOT(draw_polygon, draw_polygon),
        SLOT(run, engine_run),
        SLOT(shutdown, engine_shutdown),
    };
#undef SLOT
    static_assert(sizeof rows / sizeof rows[0] == sizeof(EngineApi) / sizeof(void*));
    for (const Row& row : rows) EXPECT_EQ(row.slot, row.operation) << row.name;
}

TEST_F(EngineTest, SecondOpenIsRefusedAndTheFirstTableStays) {
    EXPECT_EQ(engine_open(), nullptr);
    EXPECT_EQ(api->cfg_frame_rate(30), 1);
    EXPECT_EQ(engine_config().frame_rate, 30u);
}

TEST_F(EngineTest, DefaultsAfterOpen) {
    const EngineConfig& cfg = engine_config();
    EXPECT_EQ(cfg.frame_rate, 60u);
    EXPECT_EQ(cfg.width, 320);
    EXPECT_EQ(cfg.height, 240);
    EXPECT_EQ(cfg.scale, 1);
    EXPECT_STREQ(cfg.title, "");
    EXPECT_EQ(cfg.scanline_strength, 0.0f);
    EXPECT_EQ(get_target(), -1);
    EXPECT_EQ(api->get_color_key(), 0u);
    for (int32_t code = 0; code < 256; ++code) ASSERT_EQ(api->key_state(code), KEY_UP) << code;
}

TEST_F(EngineTest, ReopenStartsFromTheDefaults) {
    api->cfg_frame_rate(25);
    api->cfg_title("old");
    api->set_color_key(0x123456);
    api->shutdown();
    api->shutdown();  // a second shutdown does nothing
    api = engine_open();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(engine_config().frame_rate, 60u);
    EXPECT_STREQ(engine_config().title, "");
    EXPECT_EQ(api->get_color_key(), 0u);
}

TEST_F(EngineTest, TitleLengthLimit) {
    const std::string longest(256, 'a');
    const std::string too_long(257, 'b');
    EXPECT_EQ(api->cfg_title(longest.c_str()), 1);
    EXPECT_EQ(engine_config().title, longest);
    EXPECT_EQ(api->cfg_title(too_long.c_str()), 0);
    EXPECT_EQ(engine_config().title, longest);
    EXPECT_EQ(api->cfg_title(""), 1);
    EXPECT_STREQ(engine_config().title, "");
}

TEST_F(EngineTest, ScanlineStrengthRange) {
    struct Row {
        float strength;
        int32_t result;
    };
    const Row rows[] = {{-0.001f, 0}, {0.0f, 1}, {0.5f, 1}, {1.0f, 1}, {1.001f, 0}, {NAN, 1}};
    for (const Row& row : rows) {
        ASSERT_EQ(api->cfg_scanlines(0.25f), 1);
        EXPECT_EQ(api->cfg_scanlines(row.strength), row.result) << row.strength;
        float stored = engine_config().scanline_strength;
        if (row.result == 0)
            EXPECT_EQ(stored, 0.25f) << row.strength;
        else if (std::isnan(row.strength))
            EXPECT_TRUE(std::isnan(stored));
        else
            EXPECT_EQ(stored, row.strength);
    }
}

TEST_F(EngineTest, ScreenKeepsLowBits) {
    EXPECT_EQ(api->cfg_screen(0x12345, 0x10140, 0x1FF), 1);
    EXPECT_EQ(engine_config().width, 0x2345);
    EXPECT_EQ(engine_config().height, 0x0140);
    EXPECT_EQ(engine_config().scale, 0xFF);
    EXPECT_EQ(api->cfg_screen(192, 320, 0), 1);
    EXPECT_EQ(engine_config().scale, 0);
}

TEST_F(EngineTest, IconNameLengths) {
    char name[ICON_NAME_MAX + 1];
    engine_take_icon_request(name);  // the request outlives engine_open
    const std::string n32(32, 'i');
    struct Row {
        std::string given;
        std::string kept;
    };
    const Row rows[] = {{"A", "A"}, {"", "A"}, {n32, n32}, {std::string(33, 'x'), n32}};
    for (const Row& row : rows) {
        EXPECT_FALSE(engine_take_icon_request(name));
        api->cfg_icon(row.given.c_str());
        ASSERT_TRUE(engine_take_icon_request(name)) << row.given.size();
        EXPECT_EQ(std::string(name), row.kept) << row.given.size();
    }
}

TEST_F(EngineTest, KeyStateUsesTheLowByteAndReservedIsZero) {
    hl_set_key(0x26, true);
    run_frames(1, [this](uint32_t) {
        EXPECT_EQ(api->key_state(0x26), KEY_PRESSED);
        EXPECT_EQ(api->key_state(0x126), KEY_PRESSED);
        EXPECT_EQ(api->key_state(0x20), KEY_UP);
        EXPECT_EQ(api->key_state(0x120), api->key_state(0x20));
    });
    EXPECT_EQ(api->query_reserved(), 0);
}

TEST_F(EngineTest, SettersRefusedOnceRunHasBegun) {
    api->cfg_title("locked");
    bool refused = false;
    run_frames(2, [&](uint32_t frame) {
        if (frame != 1) return;
        refused = api->cfg_frame_rate(30) == 0 && api->cfg_screen(10, 10, 2) == 0 &&
                  api->cfg_title("changed") == 0 && api->cfg_scanlines(1.0f) == 0;
        api->cfg_icon("NOICON");
    });
    EXPECT_TRUE(refused);
    // Still locked after run; the configuration is as it was.
    EXPECT_EQ(api->cfg_frame_rate(30), 0);
    EXPECT_EQ(engine_config().frame_rate, 60u);
    EXPECT_STREQ(engine_config().title, "locked");
    // The icon request taken at the next paint: one load per size.
    EXPECT_EQ(harness::window_info().icon_loads, 2);
}

TEST_F(EngineTest, RunRefusesZeroRateOrSize) {
    struct Row {
        uint32_t rate;
        int32_t width, height;
    };
    const Row rows[] = {{0, 192, 320}, {60, 0, 320}, {60, 192, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " " << row.width << "x" << row.height);
        api->shutdown();
        hl_reset();
        api = engine_open();
        ASSERT_NE(api, nullptr);
        api->cfg_frame_rate(row.rate);
        api->cfg_screen(row.width, row.height, 0);
        run([](uint32_t) { return 1; });
        EXPECT_EQ(hl_frames_run(), 0u);
        EXPECT_FALSE(harness::window_info().class_registered);
        EXPECT_EQ(api->screen_surface(), screen_surface());
        // Nothing was locked either.
        EXPECT_EQ(api->cfg_frame_rate(60), 1);
    }
}

TEST_F(EngineTest, NoScreenSurfaceMeansNoWindowAndNoFrame) {
    // Every surface slot taken: run cannot create its screen.
    for (int32_t i = 0; i < SURFACE_SLOTS; ++i) ASSERT_NE(api->surface_create(1, 1, 0), -1);
    portrait_screen();
    run([](uint32_t) { return 1; });
    EXPECT_EQ(hl_frames_run(), 0u);
    EXPECT_FALSE(harness::window_info().exists);
    EXPECT_EQ(hl_presents(), 0u);
}

TEST_F(EngineTest, SecondRunOfOneOpeningDoesNothing) {
    portrait_screen();
    run_frames(2);
    EXPECT_EQ(hl_frames_run(), 2u);
    run_frames(2);
    EXPECT_EQ(hl_frames_run(), 2u);
}

TEST_F(EngineTest, SecondOpeningRunsAgainInTheSameProcess) {
    portrait_screen();
    run_frames(2);
    api->shutdown();
    // The class stays registered between the two windows.
    EXPECT_TRUE(harness::window_info().class_registered);
    api = engine_open();
    ASSERT_NE(api, nullptr);
    portrait_screen();
    run_frames(3);
    EXPECT_EQ(hl_frames_run(), 5u);
    EXPECT_TRUE(harness::window_info().exists);
}

TEST_F(EngineTest, WindowCaptionOnlyWhileTheLoopRuns) {
    api->cfg_title("QUILLAR");
    portrait_screen();
    api->window_caption("before");
    run_frames(3, [this](uint32_t frame) {
        if (frame == 2) api->window_caption("during");
    });
    EXPECT_STREQ(harness::window_info().caption, "during");
    api->window_caption("after");
    EXPECT_TRUE(harness::window_info().exists);
    EXPECT_STREQ(harness::window_info().caption, "during");
}

TEST_F(EngineTest, WindowInfoHoldsALongCaptionTerminated) {
    portrait_screen();
    const std::string caption(300, 'q');
    run_frames(2, [&](uint32_t) { api->window_caption(caption.c_str()); });
    HlWindowInfo info;
    std::memset(&info, 'x', sizeof info);
    hl_window_info(&info);
    EXPECT_EQ(std::string(info.caption, strnlen(info.caption, sizeof info.caption)), caption);
}

TEST_F(EngineTest, ShutdownDestroysTheWindow) {
    portrait_screen();
    run_frames(1);
    EXPECT_TRUE(harness::window_info().exists);
    EXPECT_TRUE(frame_lock_exists());  // made by engine_open, kept by run
    api->shutdown();
    HlWindowInfo info = harness::window_info();
    EXPECT_FALSE(info.exists);
    EXPECT_EQ(info.quit_posted, 1);
    EXPECT_FALSE(frame_lock_exists());
    api = nullptr;
}

// Whole-file load and save in a directory of the test's own.
class FileTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/quillar-engine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        for (const char* name : {"/empty", "/data", "/missing"}) std::remove((dir + name).c_str());
        rmdir(dir.c_str());
        EngineTest::TearDown();
    }
    std::string dir;
};

TEST_F(FileTest, LoadAndSave) {
    uint32_t size = 1234;
    EXPECT_EQ(api->file_load((dir + "/missing").c_str(), &size), nullptr);
    EXPECT_EQ(size, 1234u);

    EXPECT_EQ(api->file_save((dir + "/empty").c_str(), "", 0), 1);
    void* empty = api->file_load((dir + "/empty").c_str(), &size);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
    api->mem_free(empty);

    const char text[] = "quillar";
    EXPECT_EQ(api->file_save((dir + "/data").c_str(), text, 7), 1);
    void* data = api->file_load((dir + "/data").c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::memcmp(data, text, 7), 0);
    api->mem_free(data);

    // Saving size 0 over an existing file empties it.
    EXPECT_EQ(api->file_save((dir + "/data").c_str(), text, 0), 1);
    size = 99;
    data = api->file_load((dir + "/data").c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    api->mem_free(data);

    EXPECT_EQ(api->file_save((dir + "/no/such/dir").c_str(), text, 7), 0);
}

}  // namespace
