// The host table (tests/host/host_cases.txt) over the desktop host: the
// demo on SDL2 under a real X server, driven through X11 (xdotool for the
// keys, the window system for the focus and the close box) and read
// through its key and frame logs and the window's pixels. The actions
// take real time, so each case's key states are compared run by run.
// QUILLAR_HOST_CASES names the table, QUILLAR_HOST_HZ the screen's rate
// (the pacing cases of that rate run).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktop/demo_run.h"
#include "testkit/changing_screen.h"
#include "tests/host/host_cases.h"

namespace {

using namespace desktop;
using host_table::Case;

constexpr size_t SPACE = 4;  // Space's column in the demo's key log

std::vector<Case> cases_of(const char* kind) {
    return host_table::cases_of(host_table::read_cases(program("QUILLAR_HOST_CASES")), kind);
}

class DesktopHost : public ::testing::Test {
  protected:
    void SetUp() override {
        if (program("QUILLAR_DEMO").empty()) GTEST_FAIL() << "QUILLAR_DEMO is not set";
        if (program("QUILLAR_HOST_CASES").empty()) GTEST_FAIL() << "QUILLAR_HOST_CASES is not set";
        XSession x;
        ASSERT_TRUE(x.connected()) << "no X display (run under xvfb-run)";
    }
};

TEST_F(DesktopHost, KeysOverARun) {
    const std::vector<Case> cases = cases_of("keys");
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        ASSERT_TRUE(run.start("QUILLAR HOST KEYS", {"--log-keys"})) << run.err();
        run.take_focus();
        run.wait_frames(5);
        const size_t mark = run.frames_logged();
        run.wait_frames(3);
        unsigned long other = 0;
        for (const host_table::Step& step : c.steps) {
            // A tap: both in one go, so the window gets them in one batch,
            // between two polls.
            const char* keys = step.action == "down" ? "keydown space"
                               : step.action == "up" ? "keyup space"
                               : step.action == "tap"
                                   ? "keydown --delay 0 space keyup --delay 0 space"
                                   : nullptr;
            if (keys) {
                ASSERT_TRUE(xdotool(keys));
            }
            if (step.action == "blur") {
                other = run.x().open_other_window();
                run.x().focus(other);
            }
            if (step.action == "focus") {
                run.x().close_other_window(other);
                run.take_focus();
            }
            run.wait_frames(static_cast<size_t>(step.frames));
        }
        const std::vector<std::vector<int>> log = run.key_log();
        std::string letters;
        for (size_t i = mark; i < log.size(); ++i) letters += host_table::letter(log[i][SPACE]);
        EXPECT_EQ(host_table::collapse(letters), host_table::seen_on(c, "desktop")) << letters;
        EXPECT_EQ(run.close(), 0) << run.err();
        EXPECT_TRUE(clean_stderr(run.err())) << run.err();
    }
}

TEST_F(DesktopHost, CaptionAndCentre) {
    for (const Case& c : cases_of("window")) {
        SCOPED_TRACE(c.name);
        const int scale = std::stoi(c.fields.at(1));
        DemoRun run;
        ASSERT_TRUE(run.start(c.fields[0], {})) << run.err();
        XWindowFacts f;
        ASSERT_TRUE(run.x().facts(run.window(), &f));
        EXPECT_EQ(f.name, c.fields[0]);
        EXPECT_EQ(f.width, scale * SCREEN_W);
        EXPECT_EQ(f.height, scale * SCREEN_H);
        // No window manager on the test's screen: the window is its client area.
        EXPECT_EQ(f.x, (run.x().screen_width() - f.width) / 2);
        EXPECT_EQ(f.y, (run.x().screen_height() - f.height) / 2);
        EXPECT_EQ(run.close(), 0) << run.err();
    }
}

TEST_F(DesktopHost, PictureWithScanlines) {
    for (const Case& c : cases_of("picture")) {
        SCOPED_TRACE(c.name);
        const float strength = std::stof(c.fields.at(0));
        DemoRun run;
        ASSERT_TRUE(run.start("QUILLAR HOST PICTURE", {"--scanlines", c.fields[0]})) << run.err();
        pause_ms(500);
        std::vector<uint32_t> shot;
        ASSERT_TRUE(capture_window(run, &shot));
        const PictureFaults faults = picture_faults(shot, SCALE * SCREEN_W, strength);
        EXPECT_EQ(faults.broken_blocks, 0);
        EXPECT_EQ(faults.dark_rows_off, 0);
        EXPECT_EQ(run.close(), 0) << run.err();
    }
}

// On SDL's default renderer and on the software one, which draws into the
// window's own pixels and there redraws only the rows that changed.
TEST_F(DesktopHost, PictureThatChanges) {
    const ChildEnv renderers[] = {
        {{{"SDL_AUDIODRIVER", "dummy"}}, {}},
        {{{"SDL_AUDIODRIVER", "dummy"},
          {"SDL_RENDER_DRIVER", "software"},
          {"SDL_FRAMEBUFFER_ACCELERATION", "0"}},
         {}},
    };
    for (const Case& c : cases_of("changes")) {
        for (const ChildEnv& env : renderers) {
            SCOPED_TRACE(c.name + std::string(env.set.size() > 1 ? ", software renderer" : ""));
            const float strength = std::stof(c.fields.at(0));
            DemoRun run;
            ASSERT_TRUE(
                run.start("QUILLAR HOST CHANGES", {"--scanlines", c.fields[0], "--changes"}, env))
                << run.err();
            for (int i = 0;
                 i < 500 && read_text(run.out_path()).find("still ") == std::string::npos; ++i)
                pause_ms(10);
            pause_ms(300);
            std::vector<uint32_t> shot;
            ASSERT_TRUE(capture_window(run, &shot));
            const int width = SCALE * SCREEN_W, height = SCALE * SCREEN_H;
            int off = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint32_t c0 =
                        host_table::changing_pixel(x / SCALE, y / SCALE, host_table::CHANGES_HELD);
                    const uint32_t p = shot[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
                    if (y % SCALE == 0 && y > 0 && strength > 0.0f)
                        off += !within_one(p, darkened(c0, strength * (x == 0 ? 0.5f : 1.0f)));
                    else
                        off += p != c0;
                }
            EXPECT_EQ(off, 0);
            EXPECT_EQ(run.close(), 0) << run.err();
        }
    }
}

TEST_F(DesktopHost, CloseBoxEndsTheRun) {
    for (const Case& c : cases_of("close")) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        ASSERT_TRUE(run.start("QUILLAR HOST CLOSE", {"--log-keys"})) << run.err();
        run.wait_frames(5);
        EXPECT_EQ(run.close(), std::stoi(c.fields.at(0))) << run.err();
    }
}

// Where the frames run, and how fast: each frame's thread ("ui" or "game")
// and steady-clock time from --log-frames. Slow machines and sanitizers
// only slow the frames down, so the rate is bounded from above only: where
// presenting does not wait for the refresh, a present that took three
// quarters of a period or more is not held back, so up to 80 per second is
// still the display's pace; a spinning loop runs hundreds.
TEST_F(DesktopHost, PacingMode) {
    const std::string hz = program("QUILLAR_HOST_HZ");
    int ran = 0;
    for (const Case& c : cases_of("pacing")) {
        if (c.fields.at(0) != hz) continue;
        SCOPED_TRACE(c.name);
        ++ran;
        DemoRun run;
        ASSERT_TRUE(run.start("QUILLAR HOST PACING", {"--log-frames"})) << run.err();
        pause_ms(3000);
        EXPECT_EQ(run.close(), 0) << run.err();
        EXPECT_TRUE(clean_stderr(run.err())) << run.err();
        std::istringstream in(read_text(run.out_path()));
        std::string line;
        std::vector<long long> micros;
        int elsewhere = 0;
        const std::string thread = c.fields.at(1) == "paint" ? "ui" : "game";
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word;
            std::string on;
            unsigned frame = 0;
            long long at = 0;
            if (!(fields >> word >> frame >> on >> at) || word != "frame") continue;
            micros.push_back(at);
            elsewhere += on != thread;
        }
        ASSERT_GE(micros.size(), 20u) << "the frames should run";
        EXPECT_EQ(elsewhere, 0) << "frames not on the " << thread << " thread";
        // The rate once the window is up: from the frame a second in.
        size_t first = 0;
        while (first < micros.size() && micros[first] - micros[0] < 1000000) ++first;
        ASSERT_LT(first + 10, micros.size()) << "too few frames after the first second";
        const double seconds = double(micros.back() - micros[first]) / 1e6;
        const double rate = double(micros.size() - 1 - first) / seconds;
        EXPECT_LE(rate, 85.0) << "frames per second; 60 expected";
        std::printf("%zu frames on the %s thread, %.1f per second after the first second\n",
                    micros.size(), thread.c_str(), rate);
    }
    EXPECT_EQ(ran, 1) << "the table has no pacing case for a " << hz << " Hz screen";
}

}  // namespace
