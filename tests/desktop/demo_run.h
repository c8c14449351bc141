// What the desktop tests share: the programs under test from the
// environment, xdotool, a run of the demo in its own window with its logs,
// and the key states of those logs as letters.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/demo_process.h"
#include "tests/desktop/x_session.h"

namespace desktop {

constexpr int SCREEN_W = 192;
constexpr int SCREEN_H = 320;
constexpr int SCALE = 3;  // automatic scale of 192 x 320 on 1920 x 1080
constexpr int WINDOW_TIMEOUT_MS = 30000;
constexpr int EXIT_TIMEOUT_MS = 20000;

inline std::string program(const char* variable) {
    const char* path = std::getenv(variable);
    return path ? path : "";
}

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline bool xdotool(const std::string& args) {
    std::string command = "xdotool " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// What a sanitizer or a failed check would have left on stderr.
inline bool clean_stderr(const std::string& text) {
    return text.find("Sanitizer") == std::string::npos &&
           text.find("runtime error") == std::string::npos;
}

// TSAN_OPTIONS for a program under test: the suppressions file named in
// ours (if any) with the desktop's own added, as the sanitizer reads only
// one file.
inline std::string tsan_options(const std::string& extra_path) {
    std::string options = program("TSAN_OPTIONS");
    std::string base_path;
    std::string kept;
    std::string spaced = options;
    for (char& c : spaced)
        if (c == ':') c = ' ';
    std::istringstream words(spaced);
    std::string word;
    while (words >> word) {
        if (word.rfind("suppressions=", 0) == 0)
            base_path = word.substr(13);
        else
            kept += word + " ";
    }
    // One file for the whole test program, removed when it ends.
    static struct SuppressionDir {
        std::string path = make_temp_dir();
        ~SuppressionDir() {
            if (!path.empty()) std::filesystem::remove_all(path);
        }
    } dir;
    std::string combined = dir.path + "/tsan.supp";
    FILE* file = std::fopen(combined.c_str(), "w");
    if (!file) return options;
    std::string text =
        (base_path.empty() ? "" : read_text(base_path)) + "\n" + read_text(extra_path);
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return kept + "suppressions=" + combined;
}

// The environment every run of a program under test gets: the sanitizers'
// suppressions for findings inside system libraries (read only by
// sanitizer builds).
inline ChildEnv test_env(ChildEnv env = {}) {
    std::string lsan = program("QUILLAR_LSAN_SUPPRESSIONS");
    if (!lsan.empty()) {
        std::string options = program("LSAN_OPTIONS");
        // The list of suppressions used would be lines on stderr of its own.
        env.set.push_back({"LSAN_OPTIONS", (options.empty() ? "" : options + ":") +
                                               "suppressions=" + lsan + ":print_suppressions=0"});
    }
    std::string tsan = program("QUILLAR_TSAN_SUPPRESSIONS");
    if (!tsan.empty()) env.set.push_back({"TSAN_OPTIONS", tsan_options(tsan)});
    return env;
}

// One run of the demo with its own window title.
class DemoRun {
  public:
    bool start(const std::string& title, std::vector<std::string> extra, ChildEnv env = {}) {
        dir_ = make_temp_dir();
        title_ = title;
        std::vector<std::string> argv{program("QUILLAR_DEMO"), "--title", title};
        argv.insert(argv.end(), extra.begin(), extra.end());
        if (dir_.empty() || !child_start(&child_, argv, test_env(env), dir_, "demo")) return false;
        window_ = x_.find_window(title, WINDOW_TIMEOUT_MS);
        return window_ != 0;
    }

    // Gives the window the keyboard focus and lets the program see it.
    void take_focus() {
        x_.focus(window_);
        pause_ms(300);
    }

    // The lines logged so far, each frame's states: left, up, right, down, space.
    std::vector<std::vector<int>> key_log() const {
        std::vector<std::vector<int>> frames;
        std::istringstream in(read_text(child_.out_path));
        std::string word;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            unsigned frame = 0;
            std::vector<int> states(5);
            if (!(fields >> word >> frame >> states[0] >> states[1] >> states[2] >> states[3] >>
                  states[4]) ||
                word != "keys")
                continue;
            frames.push_back(states);
        }
        return frames;
    }

    // The codes held down in each frame logged so far.
    std::vector<std::set<int>> held_log() const {
        std::vector<std::set<int>> frames;
        std::istringstream in(read_text(child_.out_path));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word;
            unsigned frame = 0;
            if (!(fields >> word >> frame) || word != "held") continue;
            std::set<int> codes;
            int code = 0;
            while (fields >> code) codes.insert(code);
            frames.push_back(codes);
        }
        return frames;
    }

    size_t frames_logged() const { return key_log().size(); }

    // Waits until at least n more frames than now have been logged.
    void wait_frames(size_t n) {
        size_t target = frames_logged() + n;
        for (int i = 0; i < 500 && frames_logged() < target; ++i) pause_ms(10);
    }

    // Ends the run with the window manager's close request; the exit status.
    int close() {
        if (child_.pid > 0) {
            x_.request_close(window_);
            if (!child_wait(&child_, EXIT_TIMEOUT_MS)) return -1;
        }
        return child_.status;
    }

    // Ends the run by destroying its window from another client (as
    // xdotool windowclose does); the exit status.
    int destroy_window() {
        if (child_.pid > 0) {
            xdotool("windowclose " + std::to_string(window_));
            if (!child_wait(&child_, EXIT_TIMEOUT_MS)) return -1;
        }
        return child_.status;
    }

    int signal_and_wait(int sig) {
        kill(child_.pid, sig);
        child_wait(&child_, EXIT_TIMEOUT_MS);
        return child_.status;
    }

    std::string err() const { return read_text(child_.err_path); }
    const std::string& out_path() const { return child_.out_path; }
    const std::string& dir() const { return dir_; }
    unsigned long window() const { return window_; }
    XSession& x() { return x_; }

    // The run's files stay for a look when the test failed.
    ~DemoRun() {
        if (child_.pid > 0) child_wait(&child_, 0);
        if (!dir_.empty() && !::testing::Test::HasFailure()) std::filesystem::remove_all(dir_);
    }

  private:
    XSession x_;
    ChildProcess child_;
    std::string dir_;
    std::string title_;
    unsigned long window_ = 0;
};

// The states of one key over frames as letters: u up, p pressed, h held,
// r released; '?' for anything else.
inline std::string state_letters(const std::vector<std::vector<int>>& log, size_t from, size_t to,
                                 int column) {
    std::string letters;
    for (size_t i = from; i < to && i < log.size(); ++i) {
        switch (log[i][column]) {
            case 1:
                letters += 'u';
                break;
            case 6:
                letters += 'p';
                break;
            case 4:
                letters += 'h';
                break;
            case 9:
                letters += 'r';
                break;
            default:
                letters += '?';
                break;
        }
    }
    return letters;
}

inline bool all_up(const std::string& letters) {
    return letters.find_first_not_of('u') == std::string::npos;
}

// One press seen whole: up, pressed, held at least min_held frames,
// released, up again to the end.
inline bool one_press(const std::string& letters, size_t min_held) {
    size_t i = letters.find_first_not_of('u');
    if (i == std::string::npos || letters[i] != 'p') return false;
    size_t held_from = ++i;
    while (i < letters.size() && letters[i] == 'h') ++i;
    if (i - held_from < min_held || i == letters.size() || letters[i] != 'r') return false;
    ++i;
    return i < letters.size() && all_up(letters.substr(i));
}

// A colour under a scanline of the given opacity, rounded.
inline uint32_t darkened(uint32_t c, float strength) {
    auto channel = [&](int shift) {
        return static_cast<uint32_t>(
            std::lround(static_cast<float>(c >> shift & 0xFF) * (1.0f - strength)));
    };
    return channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Each channel within one of the other's (a graphics card's rounding).
inline bool within_one(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

// A capture of the window (width x SCALE * SCREEN_H) against the picture
// rule: every screen pixel, read from its block's second row, a solid
// SCALE x SCALE block; the first window row of each block but the top
// one's darkened by the strength (by half of it in the window's first
// column, which the line covers by half), within one for a graphics card's
// rounding.
struct PictureFaults {
    int broken_blocks = 0;
    int dark_rows_off = 0;
    std::vector<uint32_t> screen;  // SCREEN_W x SCREEN_H, as read
};

// The window's pixels, which must be the game's window at the automatic
// scale.
inline ::testing::AssertionResult capture_window(DemoRun& run, std::vector<uint32_t>* shot) {
    int width = 0;
    int height = 0;
    if (!run.x().capture(run.window(), &width, &height, shot))
        return ::testing::AssertionFailure() << "no capture of the window";
    if (width != SCALE * SCREEN_W || height != SCALE * SCREEN_H)
        return ::testing::AssertionFailure() << "window of " << width << " x " << height;
    return ::testing::AssertionSuccess();
}

inline PictureFaults picture_faults(const std::vector<uint32_t>& shot, int width, float strength) {
    PictureFaults f;
    f.screen.assign(SCREEN_W * SCREEN_H, 0);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) {
            uint32_t c = shot[static_cast<size_t>(SCALE * y + 1) * width + SCALE * x + 1];
            f.screen[y * SCREEN_W + x] = c;
            for (int dy = 0; dy < SCALE; ++dy)
                for (int dx = 0; dx < SCALE; ++dx) {
                    uint32_t p = shot[static_cast<size_t>(SCALE * y + dy) * width + SCALE * x + dx];
                    if (dy == 0 && y > 0) {
                        const float cover = x == 0 && dx == 0 ? 0.5f : 1.0f;
                        if (!within_one(p, darkened(c, strength * cover))) ++f.dark_rows_off;
                    } else if (p != c) {
                        ++f.broken_blocks;
                    }
                }
        }
    return f;
}

}  // namespace desktop
