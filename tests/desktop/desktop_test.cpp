// End-to-end tests of the desktop program (quillar-demo on the SDL backend)
// on a real X server (Xvfb, 1920 x 1080) for what only the desktop shows:
// the window's class, fixed size and frame under a window manager, its
// icon, every key's virtual-key codes, the game controller, fullscreen,
// termination signals, the missing display and sound device, the sound
// actually played (SDL's disk audio driver), and the game itself against
// the recorder. What every host does the same way is the host table's
// (host_test.cpp). Every run must end with exit status 0 and nothing from
// a sanitizer on stderr.
//
// The programs come from the environment: QUILLAR_DEMO, QUILLAR_GAME,
// QUILLAR_RECORD and QUILLAR_SYNTH (set by CTest through x_screen.sh).
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/demo_run.h"

namespace {

using namespace desktop;

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (program("QUILLAR_DEMO").empty()) GTEST_FAIL() << "QUILLAR_DEMO is not set";
        XSession x;
        ASSERT_TRUE(x.connected()) << "no X display (run under xvfb-run)";
        ASSERT_EQ(x.screen_width(), 1920);
        ASSERT_EQ(x.screen_height(), 1080);
    }
};

// What only the desktop shows of its window (the host table has the
// caption, the size and the centring): the class the window system knows
// the program by, and a size that cannot be changed.
TEST_F(Desktop, WindowHasItsClassAndAFixedSize) {
    DemoRun run;
    ASSERT_TRUE(run.start("QUILLAR DESKTOP WINDOW", {})) << run.err();
    XWindowFacts f;
    ASSERT_TRUE(run.x().facts(run.window(), &f));
    EXPECT_EQ(f.res_class, "KELDRUN");
    // Not resizable: the smallest and the largest size are the size.
    ASSERT_TRUE(f.has_min && f.has_max);
    EXPECT_EQ(f.min_width, f.width);
    EXPECT_EQ(f.max_width, f.width);
    EXPECT_EQ(f.min_height, f.height);
    EXPECT_EQ(f.max_height, f.height);
    EXPECT_EQ(run.close(), 0) << run.err();
    EXPECT_TRUE(clean_stderr(run.err())) << run.err();
}

// Under a window manager the frame it draws is part of what is centred:
// the outer window sits in the middle of the screen, the client area inside
// it by the frame's sides.
TEST_F(Desktop, UnderAWindowManagerTheOuterWindowIsCentred) {
    const std::string manager = program("QUILLAR_WINDOW_MANAGER");
    if (manager.empty()) GTEST_SKIP() << "no window manager to run (QUILLAR_WINDOW_MANAGER)";
    const std::string dir = make_temp_dir();
    ChildProcess wm;
    ASSERT_TRUE(child_start(&wm, {manager}, {}, dir, "wm"));
    XSession x;
    for (int i = 0; i < 250 && !x.window_manager_running(); ++i) pause_ms(20);
    ASSERT_TRUE(x.window_manager_running()) << read_text(wm.err_path);
    {
        DemoRun run;
        ASSERT_TRUE(run.start("QUILLAR DESKTOP FRAMED", {})) << run.err();
        pause_ms(500);
        XWindowFacts f;
        ASSERT_TRUE(run.x().facts(run.window(), &f));
        int left = 0, right = 0, top = 0, bottom = 0;
        ASSERT_TRUE(run.x().frame_extents(run.window(), &left, &right, &top, &bottom));
        EXPECT_GT(left + right + top + bottom, 0) << "the manager drew no frame";
        EXPECT_EQ(f.width, SCALE * SCREEN_W);
        EXPECT_EQ(f.height, SCALE * SCREEN_H);
        const int outer_w = f.width + left + right, outer_h = f.height + top + bottom;
        EXPECT_EQ(f.x - left, (x.screen_width() - outer_w) / 2);
        EXPECT_EQ(f.y - top, (x.screen_height() - outer_h) / 2);
        EXPECT_EQ(run.close(), 0) << run.err();
    }
    kill(wm.pid, SIGTERM);
    child_wait(&wm, EXIT_TIMEOUT_MS);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

struct IconCase {
    const char* name;
    bool loads;  // an embedded bitmap that decodes
    int width, height;
};

const IconCase ICON_CASES[] = {
    {"GIRLHEAD", true, 32, 28},  // a 1-bit picture among the resources
    {"NOSUCHICON", false, 0, 0},
    {"SFX00", false, 0, 0},  // a resource, but no bitmap
};

TEST_F(Desktop, IconRequestSetsTheIconFromAnEmbeddedBitmapOrNothing) {
    for (const IconCase& c : ICON_CASES) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        ASSERT_TRUE(run.start(std::string("QUILLAR DESKTOP ICON ") + c.name, {"--icon", c.name}))
            << run.err();
        // Icons are applied at a paint.
        pause_ms(500);
        int width = 0;
        int height = 0;
        EXPECT_EQ(run.x().icon_size(run.window(), &width, &height), c.loads);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(run.close(), 0) << run.err();
        EXPECT_TRUE(clean_stderr(run.err())) << run.err();
    }
}

// The pixels of a PNG as 0x00RRGGBB, top row first; false when it cannot
// be read.
bool read_png(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&image, file);
    std::vector<uint8_t> rgb;
    if (ok) {
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    }
    std::fclose(file);
    if (!ok) return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] =
            static_cast<uint32_t>(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return true;
}

// A shot of the game's window (in fullscreen, the part where the picture
// sits) and the frame of the recorder's run it equals, 0 for none yet.
struct GameShot {
    std::vector<uint32_t> picture;
    bool fullscreen = false;
    bool border_black = true;  // everything around the picture is black
    uint32_t frame = 0;
};

// The renderers the desktop game is tried on: SDL's default one and its
// software renderer drawing into the window system's own framebuffer.
struct RendererCase {
    const char* name;
    ChildEnv env;
};

// The game on the desktop shows exactly the recorder's window image, pixel
// for pixel, windowed and fullscreen, on each renderer: every shot of its
// window while the intro reveals and waits (the head bobbing, the prompt
// blinking) equals the image of some frame of a recorded run.
TEST_F(Desktop, GameShowsTheRecordersWindowImageExactly) {
    const std::string game = program("QUILLAR_GAME");
    const std::string record = program("QUILLAR_RECORD");
    ASSERT_FALSE(game.empty() || record.empty()) << "QUILLAR_GAME and QUILLAR_RECORD must be set";
    const RendererCase renderers[] = {
        {"default renderer", {{{"SDL_AUDIODRIVER", "dummy"}}, {}}},
        {"software renderer",
         {{{"SDL_AUDIODRIVER", "dummy"},
           {"SDL_RENDER_DRIVER", "software"},
           {"SDL_FRAMEBUFFER_ACCELERATION", "0"}},
          {}}},
    };
    const int image_w = SCALE * SCREEN_W, image_h = SCALE * SCREEN_H;
    std::vector<GameShot> shots;
    const std::string dir = make_temp_dir();
    const auto started = std::chrono::steady_clock::now();
    for (const RendererCase& r : renderers) {
        SCOPED_TRACE(r.name);
        ChildProcess child;
        ASSERT_TRUE(child_start(&child, {game}, test_env(r.env), dir, "game"));
        XSession x;
        const unsigned long window = x.find_window("QUILLAR", WINDOW_TIMEOUT_MS);
        ASSERT_NE(window, 0u) << read_text(child.err_path);
        x.focus(window);
        auto shoot = [&](bool full) {
            int w = 0, h = 0;
            std::vector<uint32_t> pixels;
            ASSERT_TRUE(x.capture(window, &w, &h, &pixels));
            GameShot shot;
            shot.fullscreen = full;
            const int left = full ? (w - image_w) / 2 : 0;
            const int top = full ? (h - image_h) / 2 : 0;
            ASSERT_EQ(w, full ? x.screen_width() : image_w);
            ASSERT_EQ(h, full ? x.screen_height() : image_h);
            for (int y = 0; y < h; ++y)
                for (int xx = 0; xx < w; ++xx) {
                    const uint32_t p = pixels[static_cast<size_t>(y) * w + xx];
                    if (xx >= left && xx < left + image_w && y >= top && y < top + image_h)
                        shot.picture.push_back(p);
                    else if (p != 0)
                        shot.border_black = false;
                }
            shots.push_back(std::move(shot));
        };
        for (int i = 0; i < 3; ++i) {
            pause_ms(700);
            shoot(false);
        }
        ASSERT_TRUE(xdotool("key F11"));
        for (int i = 0; i < 50; ++i) {
            XWindowFacts f{};
            if (x.facts(window, &f) && f.width == x.screen_width()) break;
            pause_ms(50);
        }
        for (int i = 0; i < 2; ++i) {
            pause_ms(500);
            shoot(true);
        }
        x.request_close(window);
        ASSERT_TRUE(child_wait(&child, EXIT_TIMEOUT_MS));
        EXPECT_EQ(child.status, 0) << read_text(child.err_path);
        EXPECT_TRUE(clean_stderr(read_text(child.err_path))) << read_text(child.err_path);
    }
    // Every frame the game can have shown since the first one started, with
    // room to spare for a slow start.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const uint32_t frames = static_cast<uint32_t>(seconds * 60.0) + 120;
    ASSERT_EQ(child_run({record, "--frames", std::to_string(frames), "--shots", "all", "--window",
                         "--out", dir + "/frames"},
                        {}, dir, "record", 120000),
              0)
        << read_text(dir + "/record.err");
    size_t matched = 0;
    for (uint32_t frame = 1; frame <= frames && matched < shots.size(); ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(read_png(dir + "/frames" + name, &w, &h, &pixels)) << name;
        ASSERT_EQ(w, image_w);
        ASSERT_EQ(h, image_h);
        for (GameShot& shot : shots)
            if (!shot.frame && shot.picture == pixels) {
                shot.frame = frame;
                ++matched;
            }
    }
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(::testing::Message()
                     << "shot " << i << (shots[i].fullscreen ? " fullscreen" : ""));
        EXPECT_NE(shots[i].frame, 0u) << "equals no frame of the recorder's run";
        EXPECT_TRUE(shots[i].border_black);
    }
    // The shots show the intro moving on, not one picture over and over.
    std::set<uint32_t> distinct;
    for (const GameShot& shot : shots) distinct.insert(shot.frame);
    EXPECT_GT(distinct.size(), 2u);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

struct CodeCase {
    const char* xdotool_name;
    std::set<int> codes;  // virtual-key codes down while it is held
    // Codes that may be down too: for a right-hand modifier xdotool also
    // presses the first key of that modifier, the left-hand one.
    std::set<int> also = {};
};

const CodeCase CODE_CASES[] = {
    {"a", {0x41}},
    {"z", {0x5A}},
    {"0", {0x30}},
    {"5", {0x35}},
    {"space", {0x20}},
    {"Return", {0x0D}},
    {"Escape", {0x1B}},
    {"Tab", {0x09}},
    {"BackSpace", {0x08}},
    {"Insert", {0x2D}},
    {"Delete", {0x2E}},
    {"Home", {0x24}},
    {"End", {0x23}},
    {"Prior", {0x21}},
    {"Next", {0x22}},
    {"Left", {0x25}},
    {"Up", {0x26}},
    {"Right", {0x27}},
    {"Down", {0x28}},
    {"F1", {0x70}},
    {"F12", {0x7B}},
    {"Shift_L", {0x10, 0xA0}},
    {"Shift_R", {0x10, 0xA1}, {0xA0}},
    {"Control_L", {0x11, 0xA2}},
    {"Control_R", {0x11, 0xA3}, {0xA2}},
    {"Alt_L", {0x12, 0xA4}},
    {"Super_L", {0x5B}},
    {"KP_Divide", {0x6F}},
    {"KP_Multiply", {0x6A}},
    {"KP_Subtract", {0x6D}},
    {"KP_Add", {0x6B}},
    {"KP_Enter", {0x0D}},
    {"minus", {0xBD}},
    {"equal", {0xBB}},
    {"bracketleft", {0xDB}},
    {"bracketright", {0xDD}},
    {"backslash", {0xDC}},
    {"semicolon", {0xBA}},
    {"apostrophe", {0xDE}},
    {"grave", {0xC0}},
    {"comma", {0xBC}},
    {"period", {0xBE}},
    {"slash", {0xBF}},
    {"Pause", {0x13}},
    {"Print", {0x2C}},
    {"Menu", {0x5D}},
};

TEST_F(Desktop, EachKeyIsDownUnderItsVirtualKeyCodes) {
    DemoRun run;
    ASSERT_TRUE(run.start("QUILLAR DESKTOP CODES", {"--log-keys"})) << run.err();
    run.take_focus();
    run.wait_frames(5);
    std::vector<size_t> marks;
    for (const CodeCase& k : CODE_CASES) {
        marks.push_back(run.frames_logged());
        ASSERT_TRUE(xdotool(std::string("keydown ") + k.xdotool_name));
        pause_ms(200);
        ASSERT_TRUE(xdotool(std::string("keyup ") + k.xdotool_name));
        pause_ms(100);
        run.wait_frames(3);
    }
    marks.push_back(run.frames_logged());
    std::vector<std::set<int>> log = run.held_log();
    for (size_t i = 0; i < std::size(CODE_CASES); ++i) {
        std::set<int> seen;
        for (size_t f = marks[i]; f < marks[i + 1] && f < log.size(); ++f)
            seen.insert(log[f].begin(), log[f].end());
        const CodeCase& k = CODE_CASES[i];
        SCOPED_TRACE(k.xdotool_name);
        for (int code : k.codes) EXPECT_EQ(seen.count(code), 1u) << "missing " << code;
        for (int code : seen)
            EXPECT_TRUE(k.codes.count(code) || k.also.count(code)) << "unexpected " << code;
    }
    EXPECT_EQ(run.close(), 0) << run.err();
    EXPECT_TRUE(clean_stderr(run.err())) << run.err();
}

// What a start prints on stderr: nothing with a display and a sound device
// (SDL's disk driver stands in for one); one line, and a game that goes on
// silently, without one; and nothing from the toolkit's probes, even where
// a Wayland display is named but its runtime folder is not.
struct QuietCase {
    const char* name;
    ChildEnv env;
    int lines;  // lines on stderr
};

TEST_F(Desktop, StartIsQuietAndAMissingSoundDeviceIsOneLine) {
    const std::string wav = make_temp_dir() + "/heard.raw";
    const QuietCase cases[] = {
        {"sound device", {{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", wav}}, {}}, 0},
        {"no sound device", {{{"SDL_AUDIODRIVER", "nosuchdriver"}}, {}}, 1},
        {"stale Wayland name",
         {{{"SDL_AUDIODRIVER", "disk"},
           {"SDL_DISKAUDIOFILE", wav},
           {"WAYLAND_DISPLAY", "wayland-9"}},
          {"XDG_RUNTIME_DIR"}},
         0},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        ASSERT_TRUE(
            run.start(std::string("QUILLAR DESKTOP QUIET ") + c.name, {"--log-keys"}, c.env))
            << run.err();
        run.wait_frames(20);
        EXPECT_GE(run.frames_logged(), 20u) << "the game goes on";
        EXPECT_EQ(run.close(), 0) << run.err();
        const std::string err = run.err();
        EXPECT_EQ(static_cast<int>(std::count(err.begin(), err.end(), '\n')), c.lines) << err;
        if (c.lines == 1) {
            EXPECT_EQ(err.rfind("quillar-demo: no sound device (", 0), 0u) << err;
        }
    }
    std::filesystem::remove_all(std::filesystem::path(wav).parent_path());
}

// The virtual controller of --virtual-pad plays its script (tools/demo):
// the d-pad and the stick hold arrows, A and Start press Space, and after
// being unplugged and plugged in again it still works. Each step shows in
// the key states within a few frames; the latency is printed.
struct PadCheck {
    const char* step;     // the script step that starts it
    const char* release;  // the step that ends it
    int column;           // left, up, right, down, space
};

TEST_F(Desktop, GameControllerActsAsArrowsAndSpace) {
    DemoRun run;
    ASSERT_TRUE(run.start("QUILLAR DESKTOP PAD", {"--log-keys", "--virtual-pad"})) << run.err();
    run.take_focus();
    run.wait_frames(150);
    // The frame of each script step.
    std::map<std::string, size_t> steps;
    {
        std::istringstream in(read_text(run.out_path()));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word, what;
            size_t frame = 0;
            if (fields >> word >> frame >> what && word == "pad") steps[what] = frame;
        }
    }
    ASSERT_EQ(steps.count("left-up"), 1u) << "the script ran to its end";
    const std::vector<std::vector<int>> log = run.key_log();
    const PadCheck checks[] = {
        {"right-down", "right-up", 2}, {"a-down", "a-up", 4},       {"stick-up", "stick-centre", 1},
        {"start-down", "start-up", 4}, {"left-down", "left-up", 0},
    };
    int worst = 0;
    for (const PadCheck& c : checks) {
        SCOPED_TRACE(c.step);
        // key_log()[i] is frame i + 1.
        const size_t from = steps[c.step], to = steps[c.release];
        const std::string letters = state_letters(log, from - 1, to + 8, c.column);
        const size_t down = letters.find('p');
        ASSERT_NE(down, std::string::npos) << letters;
        EXPECT_LE(down, 4u) << "pressed within four frames: " << letters;
        const size_t up = letters.find('r', down);
        ASSERT_NE(up, std::string::npos) << letters;
        EXPECT_GE(up + from, to) << letters;
        EXPECT_LE(up + from, to + 4) << letters;
        EXPECT_TRUE(one_press(letters, 1)) << letters;
        worst = std::max(worst, static_cast<int>(down));
    }
    std::printf("game controller: press to key state in at most %d frame(s)\n", worst);
    EXPECT_EQ(run.close(), 0) << run.err();
    EXPECT_TRUE(clean_stderr(run.err())) << run.err();
}

// F11 and Alt+Enter: the window covers the screen with the picture at the
// largest whole multiple that fits, centred on black; the same key again
// gives back the window at its place and size.
TEST_F(Desktop, FullscreenTogglesBothWays) {
    const char* chords[] = {"F11", "alt+Return"};
    for (const char* chord : chords) {
        SCOPED_TRACE(chord);
        DemoRun run;
        ASSERT_TRUE(run.start(std::string("QUILLAR DESKTOP FULL ") + chord, {})) << run.err();
        run.take_focus();
        XWindowFacts before{};
        ASSERT_TRUE(run.x().facts(run.window(), &before));
        const int sw = run.x().screen_width(), sh = run.x().screen_height();
        auto probe = [&](int expect_w, int expect_h, bool full) {
            int w = 0, h = 0;
            std::vector<uint32_t> shot;
            for (int i = 0; i < 50; ++i) {
                XWindowFacts f{};
                if (run.x().facts(run.window(), &f) && f.width == expect_w && f.height == expect_h)
                    break;
                pause_ms(50);
            }
            pause_ms(300);
            ASSERT_TRUE(run.x().capture(run.window(), &w, &h, &shot));
            ASSERT_EQ(w, expect_w);
            ASSERT_EQ(h, expect_h);
            const int m = std::min(w / (SCALE * SCREEN_W), h / (SCALE * SCREEN_H));
            const int left = full ? (w - m * SCALE * SCREEN_W) / 2 : 0;
            const int top = full ? (h - m * SCALE * SCREEN_H) / 2 : 0;
            if (full) {
                EXPECT_EQ(shot[0], 0u);  // black around the picture
                EXPECT_EQ(shot[static_cast<size_t>(h - 1) * w + w - 1], 0u);
                EXPECT_EQ(shot[static_cast<size_t>(h / 2) * w + left - 1], 0u);
            }
            // The picture's top-left pixel and the first scanline row.
            const uint32_t c = shot[static_cast<size_t>(top + 1) * w + left + 1];
            EXPECT_NE(c, 0u);
            const uint32_t line = shot[static_cast<size_t>(top + SCALE * m) * w + left + m];
            EXPECT_NE(line, c) << "scanline rows stay darkened";
        };
        probe(before.width, before.height, false);
        ASSERT_TRUE(xdotool(std::string("key ") + chord));
        probe(sw, sh, true);
        ASSERT_TRUE(xdotool(std::string("key ") + chord));
        probe(before.width, before.height, false);
        XWindowFacts after{};
        ASSERT_TRUE(run.x().facts(run.window(), &after));
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(run.close(), 0) << run.err();
    }
}

// Return and Alt in either order: the fullscreen toggle takes Return's
// press with Alt held and reaches no key table, but every key-up does, so
// a Return that went down before Alt is up once let go.
struct ReturnCase {
    const char* name;
    const char* steps[4];  // xdotool commands, a few frames apart
    bool return_seen_down;
    bool fullscreen_after;
};

TEST_F(Desktop, ReturnLetGoWhileAltIsHeldReadsUp) {
    const ReturnCase cases[] = {
        {"Return, then Alt, Return let go first",
         {"keydown Return", "keydown alt", "keyup Return", "keyup alt"},
         true,
         false},
        {"Alt, then Return: the toggle",
         {"keydown alt", "keydown Return", "keyup Return", "keyup alt"},
         false,
         true},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        ASSERT_TRUE(run.start("QUILLAR DESKTOP RETURN", {"--log-keys"})) << run.err();
        run.take_focus();
        run.wait_frames(5);
        const size_t mark = run.frames_logged();
        for (const char* step : c.steps) {
            ASSERT_TRUE(xdotool(step));
            run.wait_frames(4);
        }
        run.wait_frames(4);
        const std::vector<std::set<int>> held = run.held_log();
        bool seen_down = false;
        for (size_t i = mark; i < held.size(); ++i) seen_down = seen_down || held[i].count(0x0D);
        EXPECT_EQ(seen_down, c.return_seen_down);
        ASSERT_FALSE(held.empty());
        EXPECT_EQ(held.back().count(0x0D), 0u) << "Return still reads down";
        XWindowFacts f{};
        ASSERT_TRUE(run.x().facts(run.window(), &f));
        EXPECT_EQ(f.width == run.x().screen_width(), c.fullscreen_after);
        EXPECT_EQ(run.close(), 0) << run.err();
    }
}

// A window destroyed by another client ends the program as its close box
// does (the host table's close row), with 0; a stop signal closes the window
// the same way and ends it with 128 + the signal's number.
struct CloseCase {
    const char* name;
    int signal;  // -1: another client destroys the window
};

const CloseCase CLOSE_CASES[] = {
    {"window destroyed by another client", -1},
    {"SIGTERM", SIGTERM},
    {"SIGINT", SIGINT},
    {"SIGHUP", SIGHUP},
};

TEST_F(Desktop, WindowDestroyedOrStopSignalEndsCleanly) {
    for (const CloseCase& c : CLOSE_CASES) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        ASSERT_TRUE(run.start(std::string("QUILLAR DESKTOP ") + c.name, {})) << run.err();
        pause_ms(300);
        const int status = c.signal > 0 ? run.signal_and_wait(c.signal) : run.destroy_window();
        EXPECT_EQ(status, c.signal > 0 ? 128 + c.signal : 0) << run.err();
        EXPECT_TRUE(clean_stderr(run.err())) << run.err();
        // Without a sound card (as on CI) one line says so, and the sound
        // library's own diagnostics stay quiet.
        std::string err = run.err();
        size_t no_audio = err.find("quillar-demo: no sound device");
        if (no_audio != std::string::npos) {
            EXPECT_EQ(err.find("quillar-demo: no sound device", no_audio + 1), std::string::npos)
                << err;
        }
        EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    }
}

TEST(DesktopNoDisplay, PrintsOneLineAndEndsWithStatusOne) {
    ASSERT_FALSE(program("QUILLAR_DEMO").empty());
    std::string dir = make_temp_dir();
    ChildEnv env;
    env.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    env.set = {{"SDL_AUDIODRIVER", "dummy"}};
    EXPECT_EQ(child_run({program("QUILLAR_DEMO")}, test_env(env), dir, "demo", 60000), 1);
    std::string err = read_text(dir + "/demo.err");
    // One whole line of its own, with a reason, and only one.
    // The demo by its own name.
    const std::string lead = "quillar-demo: cannot open a window: ";
    size_t first = err.find(lead);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_TRUE(first == 0 || err[first - 1] == '\n') << err;
    size_t end = err.find('\n', first);
    ASSERT_NE(end, std::string::npos) << err;
    EXPECT_GT(end, first + lead.size()) << "no reason given";
    EXPECT_EQ(err.find(lead, first + 1), std::string::npos) << err;
    EXPECT_TRUE(clean_stderr(err)) << err;
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

// 16-bit samples of a PCM WAV file's data chunk.
std::vector<int16_t> wav_samples(const std::vector<unsigned char>& file) {
    std::vector<int16_t> samples;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                        static_cast<uint32_t>(file[at + 7]) << 24;
        if (std::string(file.begin() + at, file.begin() + at + 4) == "data") {
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < file.size(); i += 2)
                samples.push_back(static_cast<int16_t>(file[i] | file[i + 1] << 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    return samples;
}

TEST_F(Desktop, SpacePlaysTheEffectExactlyAsRendered) {
    constexpr int EFFECT = 0;  // a chime on a square wave: no noise, no seed
    constexpr int BLOCKS = 4;
    constexpr size_t BLOCK_SAMPLES = 16384 * 2;
    DemoRun run;
    std::string dir = make_temp_dir();
    std::string capture_path = dir + "/capture.raw";
    ChildEnv env;
    env.set = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture_path}};
    ASSERT_TRUE(
        run.start("QUILLAR DESKTOP AUDIO", {"--sfx", std::to_string(EFFECT), "--log-keys"}, env))
        << run.err();
    run.take_focus();
    run.wait_frames(5);
    ASSERT_TRUE(xdotool("keydown space"));
    pause_ms(100);
    ASSERT_TRUE(xdotool("keyup space"));
    // The effect starts one or two blocks later; then BLOCKS blocks of it.
    pause_ms(2000);
    EXPECT_EQ(run.close(), 0) << run.err();
    EXPECT_EQ(run.err().find("quillar: no audio"), std::string::npos) << run.err();

    std::string ref_path = dir + "/reference.wav";
    ASSERT_EQ(child_run({program("QUILLAR_SYNTH"), "--sfx", std::to_string(EFFECT), "--blocks",
                         std::to_string(BLOCKS), "--out", ref_path},
                        {}, dir, "synth", 60000),
              0);
    std::vector<int16_t> reference = wav_samples(read_bytes(ref_path));
    ASSERT_EQ(reference.size(), BLOCKS * BLOCK_SAMPLES);

    std::vector<unsigned char> raw = read_bytes(capture_path);
    std::vector<int16_t> captured(raw.size() / 2);
    for (size_t i = 0; i < captured.size(); ++i)
        captured[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);

    // Align the first sound of both; before it the capture is silent, from
    // it on the capture holds the rendering sample for sample.
    auto first_sound = [](const std::vector<int16_t>& s) {
        size_t i = 0;
        while (i < s.size() && s[i] == 0) ++i;
        return i;
    };
    size_t ref_start = first_sound(reference);
    size_t cap_start = first_sound(captured);
    ASSERT_LT(ref_start, BLOCK_SAMPLES);
    ASSERT_LT(cap_start, captured.size()) << "nothing was played";
    ASSERT_GE(cap_start, ref_start);
    size_t offset = cap_start - ref_start;
    EXPECT_EQ(offset % 2, 0u) << "left and right swapped";
    ASSERT_GE(captured.size(), offset + reference.size()) << "capture too short";
    size_t mismatches = 0;
    size_t first_mismatch = reference.size();
    for (size_t i = 0; i < reference.size(); ++i)
        if (captured[offset + i] != reference[i]) {
            if (!mismatches) first_mismatch = i;
            ++mismatches;
        }
    EXPECT_EQ(mismatches, 0u) << "first at sample " << first_mismatch;
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
