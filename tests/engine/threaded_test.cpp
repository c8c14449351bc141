// The threaded mode: frames on game_thread under frame_lock while the UI
// thread keeps presenting. Built as its own program so that it runs under the
// thread sanitizer.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "engine/engine_state.h"
#include "engine/frame.h"
#include "engine/gfx/surface.h"
#include "engine_harness.h"

namespace {

std::thread::id frame_thread;
void note_frame_thread(uint32_t, void*) { frame_thread = std::this_thread::get_id(); }

TEST_F(EngineTest, PacingModeFollowsTheRefreshRate) {
    struct Row {
        int32_t refresh;
        uint32_t rate;
        bool threaded;
    };
    // A 60 Hz display at 60 frames a second and one of no rate are the host
    // table's pacing rows (tests/host); here the other rates.
    const Row rows[] = {
        {144, 60, true},
        {59, 60, true},
        {1, 60, true},
        {144, 144, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.refresh << " Hz, " << row.rate << " fps");
        api->shutdown();
        hl_reset();
        hl_set_refresh_rate(row.refresh);
        api = engine_open();
        ASSERT_NE(api, nullptr);
        api->cfg_frame_rate(row.rate);
        portrait_screen();
        frame_thread = std::thread::id();
        hl_set_frame_begin_hook(note_frame_thread, nullptr);
        run_frames(3);
        EXPECT_EQ(hl_frames_run(), 3u);
        EXPECT_EQ(frame_thread != std::this_thread::get_id(), row.threaded);
        EXPECT_FALSE(thread_running.load());
    }
}

class ThreadedTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        hl_set_refresh_rate(144);
        api->shutdown();
        api = engine_open();  // reads the refresh rate
        ASSERT_NE(api, nullptr);
    }
};

TEST_F(ThreadedTest, FrameThatEndsAtOnceRunsOnce) {
    portrait_screen();
    run([](uint32_t) { return 0; });
    EXPECT_EQ(hl_frames_run(), 1u);
    EXPECT_EQ(harness::frames_called, 1u);
    EXPECT_FALSE(thread_running.load());
}

TEST_F(ThreadedTest, FailedPresentationStartsNoThread) {
    portrait_screen();
    hl_fail_present(EMU_FAIL_INTEROP);
    frame_thread = std::thread::id();
    hl_set_frame_begin_hook(note_frame_thread, nullptr);
    run([](uint32_t) { return 1; });
    EXPECT_EQ(hl_frames_run(), 0u);
    EXPECT_EQ(frame_thread, std::thread::id());
    EXPECT_FALSE(thread_running.load());
    EXPECT_TRUE(stop_requested.load());
}

TEST_F(ThreadedTest, CloseWhileTheGameThreadSleeps) {
    // 4 frames per second: after each short frame the game thread sleeps
    // about 250 ms, in which the UI thread takes the close.
    api->cfg_frame_rate(4);
    portrait_screen();
    hl_set_frame_end_hook(
        [](uint32_t frame, void*) {
            if (frame == 3) hl_request_close();
        },
        nullptr);
    run([](uint32_t) { return 1; });
    EXPECT_EQ(hl_frames_run(), 3u);
    EXPECT_FALSE(thread_running.load());
    EXPECT_TRUE(harness::window_info().exists);
}

// Every present checks that the window shows one whole frame: the whole
// client area in one colour.
std::atomic<uint32_t> torn_presents{0};
std::atomic<uint32_t> colored_presents{0};

void check_whole_frame(uint32_t, const uint32_t* pixels, int32_t width, int32_t height, void*) {
    const uint32_t first = pixels[0];
    size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 1; i < count; ++i) {
        if (pixels[i] != first) {
            torn_presents.fetch_add(1);
            return;
        }
    }
    if (first != 0) colored_presents.fetch_add(1);
}

Color frame_color(uint32_t frame) { return 0x102030u + frame * 0x010101u; }

TEST_F(ThreadedTest, UiPresentsWholeFramesWhileTheGameThreadDraws) {
    torn_presents.store(0);
    colored_presents.store(0);
    api->cfg_title("start");
    portrait_screen();
    hl_set_present_hook(check_whole_frame, nullptr);
    bool setters_refused = true;
    run([&](uint32_t frame) -> int32_t {
        // Drawn in bands, so a copy in the middle of the frame would show
        // more than one colour.
        Color c = frame_color(frame);
        for (int32_t y = 0; y < 320; y += 8) api->draw_rect(0, y, 192, y + 8, 0, c, 1);
        std::string caption = "frame " + std::to_string(frame);
        api->window_caption(caption.c_str());
        if (frame == 5) api->cfg_icon("GAMEICON");
        setters_refused &= api->cfg_frame_rate(30) == 0 && api->cfg_title("x") == 0;
        return frame < 40 ? 1 : 0;
    });
    EXPECT_EQ(hl_frames_run(), 40u);
    EXPECT_EQ(torn_presents.load(), 0u);
    EXPECT_GT(colored_presents.load(), 0u);
    EXPECT_TRUE(setters_refused);
    HlWindowInfo info = harness::window_info();
    EXPECT_STREQ(info.caption, "frame 40");
    EXPECT_EQ(info.icon_loads, 2);
    EXPECT_FALSE(thread_running.load());
}

TEST_F(ThreadedTest, LongCaptionsReachTheWindowWhole) {
    portrait_screen();
    // Longer than any fixed hand-over buffer, with the last character
    // telling the frames apart.
    run([&](uint32_t frame) -> int32_t {
        api->window_caption((std::string(3000, 'q') + static_cast<char>('a' + frame)).c_str());
        return frame < 5 ? 1 : 0;
    });
    std::string caption(4096, '\0');
    caption.resize(emu_window_caption(caption.data(), caption.size()));
    EXPECT_EQ(caption, std::string(3000, 'q') + 'f');
}

TEST_F(ThreadedTest, KeysArePolledOnTheGameThread) {
    portrait_screen();
    hl_set_frame_begin_hook(
        [](uint32_t frame, void*) {
            if (frame == 2) hl_set_key(0x20, true);
            if (frame == 4) hl_set_key(0x20, false);
        },
        nullptr);
    KeyState seen[6] = {};
    run([&](uint32_t frame) -> int32_t {
        seen[frame - 1] = api->key_state(0x20);
        return frame < 6 ? 1 : 0;
    });
    const KeyState want[6] = {KEY_UP, KEY_PRESSED, KEY_HELD, KEY_RELEASED, KEY_UP, KEY_UP};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(seen[i], want[i]) << "frame " << i + 1;
}

}  // namespace
