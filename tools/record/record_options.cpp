#include "tools/record/record_options.h"

#include "tools/cli/cli.h"
#include "tools/io/input_file.h"
#include "tools/io/output_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>
#include <iterator>

#include "engine/api.h"

namespace {

bool parse_u32(const std::string& text, uint32_t* value) {
    uint64_t v = 0;
    if (!cli_decimal(text, 0, 0xFFFFFFFFu, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool parse_size(const std::string& text, int32_t* w, int32_t* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint32_t a = 0, b = 0;
    if (!parse_u32(text.substr(0, x), &a) || !parse_u32(text.substr(x + 1), &b)) return false;
    if (a < 1 || b < 1 || a > 100000 || b > 100000) return false;
    *w = static_cast<int32_t>(a);
    *h = static_cast<int32_t>(b);
    return true;
}

bool parse_shots(const std::string& text, RecordOptions* o) {
    if (text == "all") {
        o->all_shots = true;
        return true;
    }
    std::stringstream list(text);
    std::string item;
    int count = 0;
    while (std::getline(list, item, ',')) {
        uint32_t f = 0;
        if (!parse_u32(item, &f) || f < 1) return false;
        o->shots.push_back(f);
        ++count;
    }
    return count > 0 && text.back() != ',';
}

}  // namespace

bool record_parse_keys(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    return keys_parse(text, events, error);
}

namespace {

const CliProgram PROGRAM = {
    "quillar-record",
    "--frames N [--seed N] [--keys FILE] [--refresh HZ]\n"
    " [--desktop WxH] [--shots LIST|all] [--window]\n"
    " [--out DIR] [--wav FILE] [--video FILE.mp4|.webm]\n"
    " [--gif FILE.gif] [--last SECONDS]\n"
    " or: --run FILE|LINK [--frames N] [...the same outputs]",
    "Runs the game itself on the headless backend for N frames, pressing keys from a "
    "script, and writes screenshots and the sound the device played. Every run with the "
    "same options gives the same frames and the same sound.",
    "Shots are DIR/frame-NNNNNN.png: the 192x320 screen, or with --window the window image "
    "at the desktop's scale with its scanlines; each is written whole or not at all. The "
    "sound is a 192000 Hz stereo 16-bit WAV of at most N x 3200 sample frames and one "
    "block (12.8 kB a frame). A keys script has one event a line, 'FRAME KEY down|up|tap' "
    "(KEY space, left, right, up, down or a code such as 0x41) or 'FRAME focus "
    "lost|gained'; # starts a comment; at most 16 MiB. A run (--run) is a run file the game "
    "saved (a keys script whose first line names the seed and the game's version) or its "
    "link, whole or from #run=; without --frames it is recorded to the frame it ended in and "
    "one second more. --video (H.264 in MP4, VP9 in WebM, both lossless, with the sound at "
    "48000 Hz) and --gif (one window image a frame GIF can show, 50 a second) are made of "
    "the window images at the desktop's scale, scanlines as shown; --last S keeps the run's last S "
    "seconds in them (all of a shorter run), the sound in step.\n"
    "Exit status: the game's (0); 1 an output could not be written or the run did less "
    "than was asked; 2 a bad command line or keys script; 128+N stopped by signal N "
    "(SIGINT, SIGTERM, SIGHUP), after finishing the files written so far.",
};

std::string shot_name(uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06u.png", frame);
    return name;
}

// Whether path is, or resolves to, one of the run's shots:
// DIR/frame-NNNNNN.png (six digits at least, seven from frame 1000000 on)
// of a frame that gets one, links and folders resolved.
bool names_a_shot(const std::string& path, const RecordOptions& o) {
    const std::filesystem::path resolved = output_resolved(path);
    const std::string file = resolved.filename().string();
    uint64_t frame = 0;
    if (file.size() < 16 || file.compare(0, 6, "frame-") != 0 ||
        file.compare(file.size() - 4, 4, ".png") != 0 ||
        !cli_decimal(file.substr(6, file.size() - 10), 1, o.frames, &frame) ||
        shot_name(static_cast<uint32_t>(frame)) != file)
        return false;
    if (!o.all_shots && std::find(o.shots.begin(), o.shots.end(), frame) == o.shots.end())
        return false;
    return resolved.parent_path().string() == output_resolved(o.out_dir);
}

bool ends_with(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// --run: a link (holding "#run=") or a file holding a run or a link.
bool read_run_option(const std::string& arg, RecordOptions* o, bool frames_from_run,
                     std::string* error) {
    std::string text, why;
    if (arg.find("#run=") != std::string::npos) text = arg;
    if (arg.find("#run=") == std::string::npos &&
        !input_read(arg.c_str(), RUN_MAX_FILE_BYTES, &text, &why)) {
        *error = "cannot read run file " + cli_shown(arg) + ": " + why;
        return false;
    }
    GameRun run;
    if (!run_read(text, run_version(), &run, &why)) {
        *error = "--run " + cli_shown(arg, 64) + ": " + why;
        return false;
    }
    o->from_run = true;
    o->seed = run.seed;
    o->events = std::move(run.events);
    if (frames_from_run) o->frames = run.end_frame + RECORD_RUN_TAIL_FRAMES;
    return true;
}

}  // namespace

bool record_parse(int argc, const char* const* argv, RecordOptions* o, std::string* error) {
    CliParser cli(PROGRAM);
    std::string keys, desktop, shots, out_dir;
    uint32_t refresh = static_cast<uint32_t>(o->refresh);
    cli.number("--frames", "N", uint32_t{1}, UINT32_MAX, &o->frames, "frames to run");
    cli.number("--seed", "N", uint64_t{0}, UINT64_MAX, &o->seed,
               "the time-stamp counter value start-up reads for its random seed (default 1)");
    cli.text("--keys", "FILE", &keys, "the keys script");
    cli.number("--refresh", "HZ", uint32_t{0}, uint32_t{1000}, &refresh,
               "the display's refresh rate: 60 runs a frame in each paint, another rate on "
               "the game's own thread (default 60)");
    cli.text("--desktop", "WxH", &desktop,
             "the desktop size, which picks the scale (default 1920x1080; each side 1 to 100000)");
    cli.text("--shots", "LIST|all", &shots,
             "frames to shoot, as 5,60,120 (each from 1 to N), or every frame");
    cli.flag("--window", &o->window, "shoot the window image instead of the screen");
    cli.text("--out", "DIR", &out_dir, "the folder for the shots, made when missing (default .)");
    cli.text("--wav", "FILE", &o->wav_path, "write the sound the device played");
    std::string run_arg;
    cli.text("--run", "FILE|LINK", &run_arg,
             "replay a saved run: its file, its link, or the link's #run= part (seed and keys "
             "from the run)");
    cli.text("--video", "FILE", &o->video_path, "write a clip of the run, .mp4 or .webm");
    cli.text("--gif", "FILE", &o->gif_path, "write an animated GIF of the run");
    cli.number("--last", "SECONDS", uint32_t{1}, uint32_t{1000000}, &o->clip_seconds,
               "the clips hold only the run's last SECONDS (1 to 1000000; all of a shorter run)");
    if (!cli.parse_or_answer(argc, argv, &o->help, &o->answer, error)) return false;
    if (o->help) return true;
    if (!cli.given("--frames") && !cli.given("--run")) {
        *error = "--frames is required (or --run, which knows its length)";
        return false;
    }
    if (cli.given("--run") && (cli.given("--keys") || cli.given("--seed"))) {
        *error = std::string(cli.given("--keys") ? "--keys" : "--seed") +
                 " cannot be given with --run: the run holds its seed and keys";
        return false;
    }
    if (cli.given("--run") && !read_run_option(run_arg, o, !cli.given("--frames"), error))
        return false;
    if (!o->video_path.empty() && !ends_with(o->video_path, ".mp4") &&
        !ends_with(o->video_path, ".webm")) {
        *error = "--video " + cli_shown(o->video_path) + ": the name must end in .mp4 or .webm";
        return false;
    }
    if (cli.given("--last") && o->video_path.empty() && o->gif_path.empty()) {
        *error = "--last cuts the clips: give it with --video or --gif";
        return false;
    }
    o->refresh = static_cast<int32_t>(refresh);
    if (cli.given("--out")) o->out_dir = out_dir;
    if (cli.given("--desktop") && !parse_size(desktop, &o->desktop_w, &o->desktop_h)) {
        *error = "--desktop takes WIDTHxHEIGHT, each a whole number from 1 to 100000, not '" +
                 cli_shown(desktop, 32) + "'";
        return false;
    }
    if (cli.given("--shots") && !parse_shots(shots, o)) {
        *error = "--shots takes frame numbers from 1 to " + std::to_string(o->frames) +
                 " joined by commas, or all, not '" + cli_shown(shots, 32) + "'";
        return false;
    }
    for (uint32_t f : o->shots)
        if (f > o->frames) {
            *error = "--shots: frame " + std::to_string(f) + " is after the last (--frames " +
                     std::to_string(o->frames) + ")";
            return false;
        }
    if (cli.given("--keys")) {
        std::string text, why;
        if (!input_read(keys.c_str(), RECORD_MAX_KEYS_BYTES, &text, &why)) {
            *error = "cannot read keys file " + cli_shown(keys) + ": " + why;
            return false;
        }
        o->keys_path = keys;
        if (!record_parse_keys(text, &o->events, error)) {
            *error = cli_shown(keys) + ": " + *error;
            return false;
        }
    }
    // No output may take the place of an input or of another output.
    const std::string run_file = run_arg.find("#run=") == std::string::npos ? run_arg : "";
    const struct {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--wav", o->wav_path}, {"--video", o->video_path}, {"--gif", o->gif_path}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const auto& [option, path] = outputs[i];
        if (path.empty()) continue;
        for (const auto& [input_option, input] :
             {std::pair{"the keys file", keys}, {"the run file", run_file}})
            if (!input.empty() && output_names_input(path, input)) {
                *error = std::string(option) + " " + cli_shown(path) + " is " + input_option;
                return false;
            }
        if (names_a_shot(path, *o)) {
            *error = std::string(option) + " " + cli_shown(path) + " is one of the shots";
            return false;
        }
        for (size_t j = 0; j < i; ++j)
            if (!outputs[j].path.empty() && output_names_input(path, outputs[j].path)) {
                *error =
                    std::string(option) + " " + cli_shown(path) + " is also " + outputs[j].option;
                return false;
            }
    }
    if (!run_file.empty() && names_a_shot(run_file, *o)) {
        *error = "--run " + cli_shown(run_file) + " is one of the shots, which would replace it";
        return false;
    }
    if (!keys.empty() && names_a_shot(keys, *o)) {
        *error = "--keys " + cli_shown(keys) + " is one of the shots, which would replace it";
        return false;
    }
    return true;
}

std::string record_usage_line(const std::string& why) { return CliParser(PROGRAM).usage_line(why); }
