// The window and its presentation: the window's facts, its procedure, the
// order of the presentation calls and their failures, icon requests, and
// what the window shows.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame.h"
#include "engine/gfx/surface.h"
#include "engine/present.h"
#include "engine_harness.h"
#include "platform/window.h"

namespace {

// --- The window ----------------------------------------------------------------------

// The window's caption, client size and centring are the host table's
// (tests/host); here what the engine asks of the window manager besides.
TEST_F(EngineTest, WindowHasItsClassStylesAndCursor) {
    api->cfg_title("QUILLAR");
    portrait_screen();
    run_frames(1);
    HlWindowInfo info = harness::window_info();
    EXPECT_TRUE(info.class_registered);
    EXPECT_STREQ(info.class_name, "KELDRUN");
    EXPECT_EQ(info.class_styles, uint32_t{WIN_CLASS_HREDRAW | WIN_CLASS_VREDRAW});
    EXPECT_TRUE(info.exists);
    // The frame around the client area counts in the centring.
    EXPECT_GT(info.outer_width, info.client_width);
    EXPECT_GT(info.outer_height, info.client_height);
    const uint32_t wanted = WIN_STYLE_VISIBLE | WIN_STYLE_SYSMENU | WIN_STYLE_MINIMIZEBOX;
    EXPECT_EQ(info.style & wanted, wanted);
    const uint32_t maximize_box = 0x00010000;
    const uint32_t sizing_border = 0x00040000;
    EXPECT_EQ(info.style & (maximize_box | sizing_border), 0u);
    EXPECT_EQ(info.arrow_cursor_sets, 1);
    EXPECT_EQ(info.icon_loads, 0);
    // The window stays until shutdown; key_poll compares against it.
    EXPECT_NE(engine_window(), nullptr);
}

TEST_F(EngineTest, CloseRequestEndsTheLoopAndKeepsTheWindow) {
    portrait_screen();
    hl_set_frame_end_hook(
        [](uint32_t frame, void*) {
            if (frame == 4) hl_request_close();
        },
        nullptr);
    run([](uint32_t) { return 1; });
    // The close is taken before the next paint.
    EXPECT_EQ(hl_frames_run(), 4u);
    EXPECT_TRUE(harness::window_info().exists);
}

TEST_F(EngineTest, DisplayChangeOnlyRepaints) {
    portrait_screen();
    HlWindowInfo before{};
    hl_set_frame_end_hook(
        [](uint32_t frame, void* user) {
            if (frame == 3) {
                hl_window_info(static_cast<HlWindowInfo*>(user));
                hl_request_display_change();
            }
        },
        &before);
    run_frames(8);
    HlWindowInfo after = harness::window_info();
    EXPECT_EQ(hl_frames_run(), 8u);
    EXPECT_EQ(hl_presents(), 8u);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.outer_width, before.outer_width);
    EXPECT_EQ(after.outer_height, before.outer_height);
    EXPECT_EQ(after.client_width, 576);
}

TEST_F(EngineTest, PaintBeforePresentationIsReadyDrawsNothing) {
    EXPECT_EQ(present_frame(), 1);
    EXPECT_EQ(hl_frames_run(), 0u);
    EXPECT_EQ(hl_presents(), 0u);
    EXPECT_EQ(hl_window_image(nullptr, nullptr), nullptr);
}

TEST_F(EngineTest, WindowProcedureByMessage) {
    portrait_screen();
    run_frames(1);
    PlatformWindow* window = engine_window();
    ASSERT_NE(window, nullptr);
    struct Row {
        const char* name;
        uint32_t message;
        intptr_t result;
        bool stops;
    };
    // In this order: the destruction comes last, as it forgets the window.
    const Row rows[] = {
        {"create sets the arrow cursor and goes on", WIN_MSG_CREATE, 1, false},
        {"display change only repaints", WIN_MSG_DISPLAYCHANGE, 0, false},
        {"a message of no interest goes to the default procedure", 0x0005, 0, false},
        {"close raises stop_requested", WIN_MSG_CLOSE, 0, true},
        {"destroy forgets the window and posts a quit", WIN_MSG_DESTROY, 1, true},
    };
    const HlWindowInfo before = harness::window_info();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool stopped_before = stop_requested.load();
        EXPECT_EQ(window_proc(window, row.message, 0, 0), row.result);
        EXPECT_EQ(stop_requested.load(), stopped_before || row.stops);
    }
    const HlWindowInfo after = harness::window_info();
    EXPECT_EQ(after.arrow_cursor_sets, before.arrow_cursor_sets + 1);
    EXPECT_EQ(after.quit_posted, before.quit_posted + 1);
    EXPECT_EQ(engine_window(), nullptr);
    // The close did not destroy the window; only shutdown would have.
    EXPECT_TRUE(after.exists);
}

TEST_F(EngineTest, PaintRunsAFrameAndStopsWhenTheGameEnds) {
    portrait_screen();
    run_frames(2);
    PlatformWindow* window = engine_window();
    ASSERT_NE(window, nullptr);
    stop_requested.store(false);
    // The frame callback now ends the game: the paint still returns 0, shows
    // the frame and raises stop_requested instead of asking for the next.
    EXPECT_EQ(window_proc(window, WIN_MSG_PAINT, 0, 0), 0);
    EXPECT_EQ(hl_frames_run(), 3u);
    EXPECT_EQ(hl_presents(), 3u);
    EXPECT_TRUE(stop_requested.load());
}

std::string present_log() {
    std::string log(hl_present_log(nullptr, 0), '\0');
    hl_present_log(log.data(), log.size() + 1);
    return log;
}

TEST_F(EngineTest, PresentationCallsInOrder) {
    struct Row {
        const char* name;
        int32_t scale;
        float strength;
        std::string open, paint;
    };
    const Row rows[] = {
        {"scale 2 with scanlines: a line over the first row of each enlarged row", 2, 0.5f,
         "factory;target 8x6;interop;brush 0,0,0,0.5;",
         "begin;dc;release_dc;line 0.5,2.5-8.5,2.5 1;line 0.5,4.5-8.5,4.5 1;"
         "line 0.5,6.5-8.5,6.5 1;end;"},
        {"scale 3, full strength", 3, 1.0f, "factory;target 12x9;interop;brush 0,0,0,1;",
         "begin;dc;release_dc;line 0.5,3.5-12.5,3.5 1;line 0.5,6.5-12.5,6.5 1;"
         "line 0.5,9.5-12.5,9.5 1;end;"},
        {"scale 1: a brush but no lines", 1, 1.0f, "factory;target 4x3;interop;brush 0,0,0,1;",
         "begin;dc;release_dc;end;"},
        {"strength 0: no brush", 2, 0.0f, "factory;target 8x6;interop;",
         "begin;dc;release_dc;end;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        api->shutdown();
        hl_reset();
        api = engine_open();
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(api->cfg_screen(4, 3, row.scale), 1);
        ASSERT_EQ(api->cfg_scanlines(row.strength), 1);
        run_frames(2);
        EXPECT_EQ(present_log(), row.open + row.paint + row.paint);
        const std::string before_shutdown = present_log();
        api->shutdown();
        // The window first, then every object in the reverse order of making.
        std::string close = "destroy_window;";
        if (row.strength > 0.0f) close += "release brush;";
        close += "release interop;release target;release factory;";
        EXPECT_EQ(present_log().substr(before_shutdown.size()), close);
        api = engine_open();
        ASSERT_NE(api, nullptr);
    }
}

TEST_F(EngineTest, FailedPresentationRunsNoFrameAndReleasesEverything) {
    struct Row {
        const char* name;
        uint32_t failure;
        bool class_taken;  // another class holds the window manager's one slot
        std::string log;
    };
    // What was made is released, then presentation_close destroys the window.
    const Row rows[] = {
        {"no factory", EMU_FAIL_FACTORY, false, "destroy_window;"},
        {"no render target", EMU_FAIL_TARGET, false, "factory;release factory;destroy_window;"},
        {"no GDI face", EMU_FAIL_INTEROP, false,
         "factory;target 576x960;release target;release factory;destroy_window;"},
        {"no window: the render target cannot be made", EMU_FAIL_NONE, true,
         "factory;release factory;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        api->shutdown();
        hl_reset();
        api = engine_open();
        ASSERT_NE(api, nullptr);
        portrait_screen(1.0f);
        hl_fail_present(row.failure);
        if (row.class_taken) {
            WindowClass other{};
            other.name = "OTHER";
            other.proc = [](PlatformWindow*, uint32_t, uintptr_t, intptr_t) -> intptr_t {
                return 0;
            };
            ASSERT_TRUE(win_register_class(&other));
        }
        run([](uint32_t) { return 1; });
        EXPECT_EQ(hl_frames_run(), 0u);
        EXPECT_EQ(hl_presents(), 0u);
        EXPECT_EQ(present_log(), row.log);
        // presentation_close has run: window gone, objects released, the
        // loop's stop raised; and run deleted frame_lock with it.
        EXPECT_EQ(hl_present_live_objects(), 0);
        EXPECT_FALSE(harness::window_info().exists);
        EXPECT_EQ(engine_window(), nullptr);
        EXPECT_TRUE(stop_requested.load());
        EXPECT_FALSE(frame_lock_exists());
        // The configuration was locked before anything was created.
        EXPECT_EQ(api->cfg_frame_rate(30), 0);
    }
}

TEST_F(EngineTest, PresentationObjectsLiveUntilShutdown) {
    portrait_screen(0.5f);
    run_frames(2);
    EXPECT_EQ(hl_present_live_objects(), 4);  // factory, target, GDI face, brush
    api->shutdown();
    EXPECT_EQ(hl_present_live_objects(), 0);
    api = nullptr;
}

// Paints that cannot borrow a drawing context end their draw, run no frame
// and go on painting.
struct SkippedPaints {
    uint32_t fail_after_frame = 2;
    uint32_t skipped_wanted = 3;
    uint32_t presents_of_that_frame = 0;
};

TEST_F(EngineTest, PaintWithoutADrawingContextIsSkipped) {
    portrait_screen();
    SkippedPaints script;
    hl_set_frame_end_hook(
        [](uint32_t frame, void* user) {
            // Inside paint 2, after its context was borrowed: from paint 3 on.
            if (frame == static_cast<SkippedPaints*>(user)->fail_after_frame)
                hl_fail_present(EMU_FAIL_DC);
        },
        &script);
    hl_set_present_hook(
        [](uint32_t last_frame, const uint32_t*, int32_t, int32_t, void* user) {
            auto* s = static_cast<SkippedPaints*>(user);
            if (last_frame != s->fail_after_frame) return;
            if (++s->presents_of_that_frame == 1 + s->skipped_wanted)
                hl_fail_present(EMU_FAIL_NONE);
        },
        &script);
    // Should the skipped paints never reach the present hook, this ends the
    // failure anyway, so that the test fails instead of painting forever.
    std::atomic<bool> finished{false};
    std::thread watchdog([&finished] {
        for (int i = 0; i < 500 && !finished.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hl_fail_present(EMU_FAIL_NONE);
    });
    run_frames(4);
    finished.store(true);
    watchdog.join();
    EXPECT_EQ(hl_frames_run(), 4u);
    EXPECT_EQ(script.presents_of_that_frame, 1 + script.skipped_wanted);
    EXPECT_EQ(hl_presents(), 4 + script.skipped_wanted);
}

TEST_F(EngineTest, IconRequestsAreTakenAtTheNextPaint) {
    char name[ICON_NAME_MAX + 1];
    engine_take_icon_request(name);  // whatever an earlier test left
    hl_add_icon("GAMEICON", 16);
    hl_add_icon("GAMEICON", 32);
    hl_add_icon("BIGONLY", 32);
    // A request made before the engine opens outlives the opening.
    api->cfg_icon("GAMEICON");
    api->shutdown();
    api = engine_open();
    ASSERT_NE(api, nullptr);
    portrait_screen();
    struct Row {
        std::string given;  // the request this frame makes; "-" for none
        std::string log;    // what the next frame's paint does
    };
    const Row rows[] = {
        {"BIGONLY", "load 16 BIGONLY;load 32 BIGONLY;set big 32 BIGONLY;"},
        {"-", ""},
        {"", "load 16 BIGONLY;load 32 BIGONLY;set big 32 BIGONLY;"},
        {std::string(33, 'X'), "load 16 BIGONLY;load 32 BIGONLY;set big 32 BIGONLY;"},
        {"NOSUCHICON", "load 16 NOSUCHICON;load 32 NOSUCHICON;"},
        {"-", ""},
    };
    const uint32_t requests = sizeof rows / sizeof rows[0];
    // paints[f - 1]: what the paint that ran frame f did before the frame.
    std::vector<std::string> paints;
    size_t seen = 0;
    run_frames(requests + 1, [&](uint32_t frame) {
        const std::string log = harness::window_info().icon_log;
        paints.push_back(log.substr(seen));
        seen = log.size();
        if (frame <= requests && rows[frame - 1].given != "-")
            api->cfg_icon(rows[frame - 1].given.c_str());
    });
    ASSERT_EQ(paints.size(), requests + 1);
    // The first paint takes the request made before the opening: the small
    // icon first, then the big one.
    EXPECT_EQ(paints[0],
              "load 16 GAMEICON;set small 16 GAMEICON;load 32 GAMEICON;set big 32 GAMEICON;");
    for (uint32_t f = 1; f <= requests; ++f)
        EXPECT_EQ(paints[f], rows[f - 1].log) << "request of frame " << f;
}

// --- What the window shows ------------------------------------------------------

// A screen picture with a different colour in every pixel, never black.
Color picture_color(int32_t x, int32_t y) {
    return static_cast<Color>((x & 0xFF) << 16 | (y & 0xFF) << 8 | (0x80 | (x + y) % 0x80));
}

void draw_picture(SurfaceId screen, int32_t width, int32_t height) {
    int32_t sw = 0, sh = 0;
    surface_size(screen, &sw, &sh);
    uint32_t* pixels = surface_pixels(screen);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(sh - 1 - y) * sw + x] = picture_color(x, y);
}

uint32_t darkened(uint32_t c, float strength) {
    auto ch = [&](uint32_t v) {
        return static_cast<uint32_t>(static_cast<float>(v) * (1.0f - strength) + 0.5f);
    };
    return ch(c >> 16 & 0xFF) << 16 | ch(c >> 8 & 0xFF) << 8 | ch(c & 0xFF);
}

TEST_F(EngineTest, ScanlinesOverTheEnlargedScreen) {
    struct Row {
        float strength;
        int32_t scale;
        bool lines;
    };
    const Row rows[] = {
        {1.0f, 3, true}, {0.5f, 3, true}, {0.0f, 3, false}, {1.0f, 1, false}, {0.25f, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "strength " << row.strength << " scale " << row.scale);
        api->shutdown();
        hl_reset();
        api = engine_open();
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(api->cfg_screen(192, 320, row.scale), 1);
        ASSERT_EQ(api->cfg_scanlines(row.strength), 1);
        std::vector<uint32_t> surface_copy;
        run([&](uint32_t) {
            SurfaceId screen = api->screen_surface();
            draw_picture(screen, 192, 320);
            const uint32_t* pixels = api->surface_pixels(screen);
            surface_copy.assign(pixels, pixels + 192 * 320 * row.scale * row.scale);
            return 0;
        });
        harness::WindowImage image = harness::window_image();
        const int32_t s = row.scale;
        ASSERT_EQ(image.width, 192 * s);
        ASSERT_EQ(image.height, 320 * s);
        int32_t wrong = 0;
        for (int32_t y = 0; y < image.height; ++y) {
            bool line = row.lines && y % s == 0 && y > 0;
            for (int32_t x = 0; x < image.width; ++x) {
                uint32_t want = picture_color(x / s, y / s);
                // The line starts half a pixel into column 0, which it
                // covers by half.
                if (line) want = darkened(want, x == 0 ? row.strength * 0.5f : row.strength);
                if (image.at(x, y) != want && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                                  << image.at(x, y) << " not " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The headless composition of the same screen agrees pixel for pixel.
        std::vector<uint32_t> composed(image.pixels.size());
        hl_compose_window(surface_copy.data(), 192 * s, 320 * s, 192, 320, s, row.strength,
                          composed.data());
        EXPECT_EQ(composed, image.pixels);
    }
}

TEST_F(EngineTest, FullStrengthLinesAreBlackAtScaleThree) {
    portrait_screen(1.0f);
    run([this](uint32_t) {
        api->draw_rect(0, 0, 192, 320, 0, 0xFFFFFF, 1);
        return 0;
    });
    harness::WindowImage image = harness::window_image();
    ASSERT_EQ(image.height, 960);
    for (int32_t y : {0, 1, 2, 4, 5, 7, 958, 959}) EXPECT_EQ(image.at(100, y), 0xFFFFFFu) << y;
    for (int32_t y : {3, 6, 9, 954, 957}) {
        EXPECT_EQ(image.at(0, y), 0x808080u) << y;  // half covered
        EXPECT_EQ(image.at(1, y), 0u) << y;
        EXPECT_EQ(image.at(575, y), 0u) << y;
    }
}

TEST_F(EngineTest, NotANumberStrengthDrawsNoLines) {
    ASSERT_EQ(api->cfg_screen(192, 320, 3), 1);
    ASSERT_EQ(api->cfg_scanlines(NAN), 1);
    run([this](uint32_t) {
        api->draw_rect(0, 0, 192, 320, 0, 0xFFFFFF, 1);
        return 0;
    });
    harness::WindowImage image = harness::window_image();
    ASSERT_EQ(image.height, 960);
    EXPECT_EQ(image.at(10, 3), 0xFFFFFFu);
}

}  // namespace
