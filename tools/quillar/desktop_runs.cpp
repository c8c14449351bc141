/*
 * Records the game through the emulation's frame hook, writes ended runs to disk and makes clips
 * by running the recorder program on the run so far. on_frame drives it: RunPlay first replaces or
 * records the input, an ended run goes to the keeper thread, and a press of F9 starts the clipper
 * thread. The clipper leaves its result in message, under message_mutex, and a later on_frame puts
 * it in the window's caption. desktop_runs_start must come before the game reads its seed;
 * desktop_runs_finish comes after the last frame, takes the hook off and joins both threads.
 */
#include "tools/quillar/desktop_runs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "game/game.h"
#include "platform/display.h"
#include "platform/emu/emu.h"
#include "tools/io/input_file.h"
#include "tools/io/output_file.h"
#include "tools/quillar/run_play.h"
#include "tools/run/run.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t VK_F9 = 0x78;
// How long the caption tells where a clip went: three seconds of frames.
constexpr uint32_t CAPTION_FRAMES = 3 * 60;
constexpr const char* TITLE = "QUILLAR";

// The hook, start and finish share this without a lock, except message, which the clipper also
// writes. A joinable std::thread must be joined before it is assigned over or destroyed, or the
// program terminates.
struct Desktop {
    RunPlay play;
    bool f9_down = false;
    uint32_t caption_until = 0;  // frame the caption goes back to the title
    std::atomic<bool> clip_running{false};
    std::mutex message_mutex;
    std::string message;  // a caption for the frame thread to show
    std::thread keeper;   // writing the last run ended
    std::thread clipper;  // making the last clip asked for
};

Desktop desktop;

// A variable set to nothing counts as unset: both give an empty string.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

fs::path home() { return env("HOME").empty() ? fs::temp_directory_path() : fs::path(env("HOME")); }

fs::path runs_dir() {
    const std::string state = env("XDG_STATE_HOME");
    return (state.empty() ? home() / ".local/state" : fs::path(state)) / "quillar/runs";
}

// $XDG_VIDEOS_DIR, as set or as the user's folders name it, else ~/Videos.
fs::path videos_dir() {
    if (const std::string dir = env("XDG_VIDEOS_DIR"); !dir.empty()) return dir;
    const std::string config = env("XDG_CONFIG_HOME");
    std::ifstream dirs((config.empty() ? home() / ".config" : fs::path(config)) / "user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_VIDEOS_DIR=\"";
        // The prefix test comes first, so an empty line is skipped before back() would read it. A
        // match leaves what stands between the quotes.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // "$HOME/Clips" has its slash at index 5, so "Clips" is joined to home. The slash must go:
        // joining a path that starts with one would drop home and give "/Clips".
        if (value.rfind("$HOME", 0) == 0)
            value = (home() / value.substr(value[5] == '/' ? 6 : 5)).string();
        if (!value.empty() && value[0] == '/') return value;
    }
    return home() / "Videos";
}

// A name for now: local date and time, then the frame, so that names sort
// as the runs came.
std::string stamp(uint32_t frame) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text) + "-" + std::to_string(frame);
}

void say(const std::string& line) { std::fprintf(stderr, "quillar: %s\n", line.c_str()); }

// Writes the run file and keeps only the newest DESKTOP_RUNS_KEPT.
void keep_run(const GameRun& run) {
    std::string error;
    const fs::path dir = runs_dir();
    if (!output_make_dir(dir.string(), &error)) return say("the run was not kept: " + error);
    const std::string text = run_to_text(run);
    const fs::path path = dir / ("run-" + stamp(run.end_frame) + ".run");
    if (!output_write_file(path.string(), text.data(), text.size(), &error))
        return say("the run was not kept: " + error);
    std::vector<fs::path> runs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("run-", 0) == 0 && entry.path().extension() == ".run")
            runs.push_back(entry.path());
    }
    std::sort(runs.begin(), runs.end());
    // Sorted names put the oldest first. With 23 runs, i = 0, 1 and 2 are removed and 3 + 20 < 23
    // ends the loop. Adding to i, rather than subtracting from the size, avoids wrapping below
    // zero when there are fewer than 20.
    for (size_t i = 0; i + DESKTOP_RUNS_KEPT < runs.size(); ++i) fs::remove(runs[i], ec);
}

// quillar-record among this program's helpers (an install: /usr/games and
// /usr/lib/quillar, or bin and lib/quillar), beside it, in the build's
// folder for it (a build), else on the PATH.
std::string recorder_path() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& p : {self.parent_path().parent_path() / "lib/quillar/quillar-record",
                                  self.parent_path() / "quillar-record",
                                  self.parent_path().parent_path() / "tools/record/quillar-record"})
            if (fs::exists(p, ec)) return p.string();
    }
    return "quillar-record";
}

// Inside single quotes the shell expands nothing, so just the quote itself needs care: it closes
// the word, adds an escaped quote and opens the word again. it's becomes 'it'\''s'.
std::string shell_word(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void show_later(const std::string& caption) {
    std::lock_guard<std::mutex> hold(desktop.message_mutex);
    desktop.message = caption;
}

// F9: the run so far into a clip, made by the recorder from the run.
void save_clip(const GameRun& run, int32_t desktop_w, int32_t desktop_h) {
    std::string error;
    const fs::path dir = videos_dir();
    const fs::path clip = dir / ("quillar-" + stamp(run.end_frame) + ".mp4");
    const fs::path script =
        fs::temp_directory_path() / ("quillar-clip-" + stamp(run.end_frame) + ".run");
    const std::string text = run_to_text(run);
    if (!output_make_dir(dir.string(), &error) ||
        !output_write_file(script.string(), text.data(), text.size(), &error)) {
        say("no clip: " + error);
        show_later(std::string(TITLE) + " - no clip: " + error);
        return;
    }
    // --frames is given because the recorder would otherwise add its tail after the run's end.
    // 2>&1 brings the recorder's errors into the pipe, where they become the message on failure.
    const std::string command =
        shell_word(recorder_path()) + " --run " + shell_word(script.string()) + " --frames " +
        std::to_string(run.end_frame) + " --desktop " + std::to_string(desktop_w) + "x" +
        std::to_string(desktop_h) + " --video " + shell_word(clip.string()) + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the recorder to end, so the script can be removed after it. A pipe that did
    // not open counts as a failure through -1.
    const int status = pipe ? pclose(pipe) : -1;
    std::error_code ec;
    fs::remove(script, ec);
    if (status == 0) {
        say("saved a clip of the run so far (" + std::to_string(run.end_frame) + " frames) to " +
            clip.string());
        show_later(std::string(TITLE) + " - clip saved to " + clip.string());
    } else {
        while (!output.empty() && output.back() == '\n') output.pop_back();
        say("no clip: " + (output.empty() ? "quillar-record could not be run" : output));
        show_later(std::string(TITLE) + " - no clip (see the terminal)");
    }
}

void on_frame(uint32_t frame, EmuFrameInput* input, void*) {
    Desktop& d = desktop;
    bool handed_over = false;
    // F9 stays the player's during a replay.
    if (const uint32_t ended = d.play.frame(frame, input, VK_F9, &handed_over)) {
        // Runs end minutes apart: the one before is long written.
        if (d.keeper.joinable()) d.keeper.join();
        // until() is evaluated on this thread and its result copied into the new one, so recording
        // goes on while the keeper writes.
        d.keeper = std::thread(keep_run, d.play.recorder.until(ended));
    }
    if (handed_over) game_api.window_caption(TITLE);

    const bool f9 = input->keys[VK_F9];
    // The change from up to down counts, so holding F9 makes one clip. The clip ends at frame - 1,
    // which is why frame 1 is too early.
    if (f9 && !d.f9_down && frame > 1) {
        if (d.clip_running.exchange(true)) {
            game_api.window_caption("QUILLAR - a clip is being made");
            d.caption_until = frame + CAPTION_FRAMES;
        } else {
            int32_t w = 0, h = 0;
            display_desktop_size(&w, &h);
            if (w < 1 || h < 1) w = 1920, h = 1080;
            game_api.window_caption("QUILLAR - making a clip of the run so far");
            // Zero sets no expiry, as making the clip may take longer than the three seconds a
            // timed caption gets.
            d.caption_until = 0;
            if (d.clipper.joinable()) d.clipper.join();  // done: clip_running was clear
            d.clipper = std::thread([run = d.play.recorder.until(frame - 1), w, h] {
                save_clip(run, w, h);
                desktop.clip_running.store(false);
            });
        }
    }
    d.f9_down = f9;

    std::string caption;
    {
        std::lock_guard<std::mutex> hold(d.message_mutex);
        caption.swap(d.message);
    }
    if (!caption.empty()) {
        game_api.window_caption(caption.c_str());
        d.caption_until = frame + CAPTION_FRAMES;
    } else if (d.caption_until != 0 && frame >= d.caption_until) {
        game_api.window_caption(d.play.replaying ? "QUILLAR - replay" : TITLE);
        d.caption_until = 0;
    }
    if (frame == 1 && d.play.replaying) game_api.window_caption("QUILLAR - replay");
}

}  // namespace

bool desktop_runs_start(const std::string& replay, std::string* error) {
    Desktop& d = desktop;
    if (!replay.empty()) {
        std::string text = replay, why;
        // "#run=" tells a link from a path: a link is parsed as it stands, and other text is
        // opened as a file.
        if (replay.find("#run=") == std::string::npos) {
            text.clear();
            if (!input_read(replay.c_str(), RUN_MAX_FILE_BYTES, &text, &why)) {
                *error = "cannot read run file " + cli_shown(replay) + ": " + why;
                return false;
            }
        }
        GameRun run;
        if (!run_read(text, run_version(), &run, &why)) {
            *error = "--replay " + cli_shown(replay, 64) + ": " + why;
            return false;
        }
        d.play.start_replay(run);
    }
    emu_set_frame_hook(on_frame, nullptr);
    return true;
}

void desktop_runs_finish() {
    Desktop& d = desktop;
    emu_set_frame_hook(nullptr, nullptr);
    // A descent cut short by closing the window is a run too.
    const uint32_t last = d.play.recorder.frames;
    // The test against saved_until keeps a descent already told from being written twice. A replay
    // still going is left out, because its run was saved before.
    if (game_current_scene() == &PlayScene && last > d.play.saved_until && !d.play.replaying)
        keep_run(d.play.recorder.until(last));
    if (d.keeper.joinable()) d.keeper.join();
    if (d.clipper.joinable()) d.clipper.join();
}
