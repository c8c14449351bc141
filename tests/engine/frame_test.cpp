// The frame loop in the display-synchronised mode, the keyboard states over
// frames, the automatic scale, the message loop and the game thread's pacing.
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

// --- Keyboard over frames -------------------------------------------------

// A key's states over frames, taps between polls and the focus moving away
// are the host table's (tests/host, over this host too).

TEST_F(EngineTest, KeysReadOnlyWhileTheWindowIsInFront) {
    // Every key held while another window is in front: none reads as down.
    for (int32_t code = 0; code < 256; ++code) hl_set_key(code, true);
    hl_set_focus(false);
    portrait_screen();
    bool any_down = false;
    run_frames(3, [&](uint32_t) {
        for (int32_t code = 0; code < 256; ++code) any_down |= (api->key_state(code) & 4) != 0;
    });
    EXPECT_FALSE(any_down);
}

// --- The first frames ---------------------------------------------------------

TEST_F(EngineTest, FramesStartBlackWithKeysUpOrPressed) {
    hl_set_key(0x20, true);
    portrait_screen();
    bool black[2] = {false, false};
    bool keys_ok = true;
    run_frames(2, [&](uint32_t frame) {
        SurfaceId screen = api->screen_surface();
        int32_t w = 0, h = 0;
        surface_size(screen, &w, &h);
        const uint32_t* pixels = api->surface_pixels(screen);
        bool all_zero = w == 576 && h == 960;
        for (int32_t i = 0; i < w * h; ++i) all_zero &= pixels[i] == 0;
        black[frame - 1] = all_zero;
        if (frame == 1) {
            for (int32_t code = 0; code < 256; ++code) {
                KeyState s = api->key_state(code);
                keys_ok &= code == 0x20 ? s == KEY_PRESSED : s == KEY_UP;
            }
        }
        // Leave the whole surface white for the next frame to clear.
        std::memset(api->surface_pixels(screen), 0xFF, static_cast<size_t>(w) * h * 4);
    });
    EXPECT_TRUE(black[0]);
    EXPECT_TRUE(black[1]);
    EXPECT_TRUE(keys_ok);
    EXPECT_EQ(get_target(), api->screen_surface());
}

TEST_F(EngineTest, FrameThatEndsAtOnceIsStillShown) {
    portrait_screen();
    run([this](uint32_t) {
        api->draw_rect(0, 0, 192, 320, 0, 0x336699, 1);
        return 0;
    });
    EXPECT_EQ(hl_frames_run(), 1u);
    EXPECT_EQ(harness::frames_called, 1u);
    EXPECT_EQ(hl_presents(), 1u);
    harness::WindowImage image = harness::window_image();
    ASSERT_EQ(image.width, 576);
    ASSERT_EQ(image.height, 960);
    EXPECT_EQ(image.at(0, 0), 0x336699u);
    EXPECT_EQ(image.at(575, 959), 0x336699u);
}

TEST_F(EngineTest, SynchronisedFramesRunInPaintsOnTheCallingThread) {
    portrait_screen();
    const std::thread::id caller = std::this_thread::get_id();
    bool same_thread = true;
    run_frames(5, [&](uint32_t) { same_thread &= std::this_thread::get_id() == caller; });
    EXPECT_TRUE(same_thread);
    // One present per frame: each paint runs exactly one frame.
    EXPECT_EQ(hl_frames_run(), 5u);
    EXPECT_EQ(hl_presents(), 5u);
}

// --- Automatic scale -------------------------------------------------------------

TEST_F(EngineTest, AutomaticScale) {
    struct Row {
        int32_t desktop_width, desktop_height;
        int32_t width, height, scale;
        int32_t expected;
    };
    const Row rows[] = {
        {1920, 1080, 192, 320, 0, 3}, {1280, 720, 192, 320, 0, 2}, {800, 600, 192, 320, 0, 1},
        {1920, 1080, 192, 320, 5, 5},  // a set scale is kept, even past the desktop
        {100, 100, 192, 320, 0, 1},    // desktop smaller than the margins
        {1920, 1080, 1, 1, 0, 255},    // more than 8 bits allow
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.desktop_width << "x" << row.desktop_height << " scale " << row.scale);
        api->shutdown();
        hl_reset();
        hl_set_desktop(row.desktop_width, row.desktop_height);
        api = engine_open();
        ASSERT_NE(api, nullptr);
        api->cfg_screen(row.width, row.height, row.scale);
        run_frames(1);
        EXPECT_EQ(engine_config().scale, row.expected);
        int32_t w = 0, h = 0;
        surface_size(api->screen_surface(), &w, &h);
        EXPECT_EQ(w, row.width * row.expected);
        EXPECT_EQ(h, row.height * row.expected);
        HlWindowInfo info = harness::window_info();
        EXPECT_EQ(info.client_width, row.width * row.expected);
        EXPECT_EQ(info.client_height, row.height * row.expected);
    }
}

TEST_F(EngineTest, QuitMessageNeitherDispatchedNorEndsTheLoop) {
    portrait_screen();
    hl_set_frame_end_hook(
        [](uint32_t frame, void*) {
            if (frame == 2) win_post_quit(0);
        },
        nullptr);
    run_frames(6);
    EXPECT_EQ(hl_frames_run(), 6u);
    EXPECT_EQ(harness::window_info().quit_posted, 1);
}

// --- Pacing of the game thread ----------------------------------------------------

TEST(GameThreadPacing, SleepsTheRestOfThePeriodTruncatedAboveTwoMilliseconds) {
    struct Row {
        const char* name;
        uint32_t rate;
        int64_t ticks;  // counter ticks the frame took
        int64_t frequency;
        uint32_t sleep;
    };
    const Row rows[] = {
        {"60 fps, 1 ms frame sleeps 15", 60, 1000000, 1000000000, 15},
        {"60 fps, no time at all sleeps 16", 60, 0, 1000000000, 16},
        {"60 fps, 15 ms frame: 1.67 left, no sleep", 60, 15000000, 1000000000, 0},
        {"100 fps, 8 ms frame: exactly 2 left, no sleep", 100, 8000000, 1000000000, 0},
        {"100 fps, 7.999 ms frame: 2.001 left sleeps 2", 100, 7999000, 1000000000, 2},
        {"1 fps, 0.4 ms frame: 999.6 is cut to 999", 1, 400000, 1000000000, 999},
        {"late frame: no sleep, nothing owed", 60, 40000000, 1000000000, 0},
        {"a 10 MHz counter", 60, 25000, 10000000, 14},
        {"a 3.579545 MHz counter", 60, 3580, 3579545, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double period = 1000.0 / static_cast<double>(row.rate);
        const int64_t t0 = 123456789;
        EXPECT_EQ(frame_sleep_ms(period, t0, t0 + row.ticks, row.frequency), row.sleep);
    }
}

}  // namespace
