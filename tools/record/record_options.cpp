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

int32_t key_code(const std::string& name) {
    static const struct {
        const char* name;
        int32_t code;
    } named[] = {{"space", VK_SPACE}, {"left", VK_LEFT}, {"up", VK_UP}, {"right", VK_RIGHT}, {"down", VK_DOWN}};
    for (const auto& k : named)
        if (name == k.name) return k.code;
    // A code: 0x and hexadecimal digits, at most 0xFF.
    if (name.size() > 2 && name.size() <= 10 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        // Past 0xFF the value is refused as soon as it gets there, so eight
        // digits can never overflow.
        int32_t v = 0;
        for (size_t i = 2; i < name.size(); ++i) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            const char* digit = std::strchr("0123456789abcdef", c);
            if (!digit || c == 0) return -1;
            v = v * 16 + static_cast<int32_t>(digit - "0123456789abcdef");
            if (v > 255) return -1;
        }
        return v;
    }
    return -1;
}

}  // namespace

bool record_parse_keys(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    // Encodings a text editor may have saved the script in, said as such
    // rather than as a line that does not read.
    const bool every_other_nul =
        text.size() >= 4 && ((text[0] != '\0' && text[1] == '\0' && text[3] == '\0') ||
                             (text[0] == '\0' && text[1] != '\0' && text[2] == '\0'));
    if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0 ||
        every_other_nul) {
        *error = "keys line 1: the script is UTF-16; save it as UTF-8 or ASCII";
        return false;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        *error = "keys line 1: a byte-order mark before the first event; save the script "
                 "without one";
        return false;
    }
    std::stringstream lines(text);
    std::string line;
    uint64_t number = 0;
    std::vector<KeyEvent> parsed;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find('\0') != std::string::npos) {
            *error = "keys line " + std::to_string(number) + ": a NUL byte";
            return false;
        }
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::string frame_word, what, action, extra;
        if (!(words >> frame_word)) continue;  // blank
        // A frame out of range is said as such (digits only, any length).
        uint64_t big = 0;
        const bool digits = frame_word.find_first_not_of("0123456789") == std::string::npos;
        if (digits && (!cli_decimal(frame_word, 1, 0xFFFFFFFFu, &big))) {
            const bool zero = frame_word.find_first_not_of('0') == std::string::npos;
            *error = "keys line " + std::to_string(number) + ": frame " + cli_shown(frame_word, 32) +
                     (zero ? " (frames count from 1)"
                           : " is past the last frame a run has (4294967295)");
            return false;
        }
        uint32_t frame = 0;
        const bool ok = (words >> what) && (words >> action) && !(words >> extra) &&
                        parse_u32(frame_word, &frame) && frame >= 1;
        bool known = false;
        if (ok && what == "focus") {
            if (action == "lost" || action == "gained") {
                parsed.push_back({frame, action == "lost" ? KeyEvent::FOCUS_LOST : KeyEvent::FOCUS_GAINED, 0});
                known = true;
            }
        } else if (ok) {
            const int32_t code = key_code(what);
            if (code >= 0 && (action == "down" || action == "up" || action == "tap")) {
                if (action == "up") {
                    parsed.push_back({frame, KeyEvent::KEY_UP_EVENT, code});
                } else {
                    parsed.push_back({frame, KeyEvent::KEY_DOWN, code});
                    if (action == "tap" && frame < 0xFFFFFFFFu)
                        parsed.push_back({frame + 1, KeyEvent::KEY_UP_EVENT, code});
                }
                known = true;
            }
        }
        if (!known) {
            *error = "keys line " + std::to_string(number) + ": expected 'FRAME KEY down|up|tap' or "
                     "'FRAME focus lost|gained'";
            return false;
        }
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    *events = std::move(parsed);
    return true;
}

namespace {

const CliProgram PROGRAM = {
    "quillar-record",
    "--frames N [--seed N] [--keys FILE] [--refresh HZ]\n"
    " [--desktop WxH] [--shots LIST|all] [--window]\n"
    " [--out DIR] [--wav FILE]",
    "Runs the game itself on the headless backend for N frames, pressing keys from a "
    "script, and writes screenshots and the sound the device played. Every run with the "
    "same options gives the same frames and the same sound.",
    "Shots are DIR/frame-NNNNNN.png: the 192x320 screen, or with --window the window image "
    "at the desktop's scale with its scanlines; each is written whole or not at all. The "
    "sound is a 192000 Hz stereo 16-bit WAV of at most N x 3200 sample frames and one "
    "block (12.8 kB a frame). A keys script has one event a line, 'FRAME KEY down|up|tap' "
    "(KEY space, left, right, up, down or a code such as 0x41) or 'FRAME focus "
    "lost|gained'; # starts a comment; at most 16 MiB.\n"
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
    cli.require("--frames");
    if (!cli.parse_or_answer(argc, argv, &o->help, &o->answer, error)) return false;
    if (o->help) return true;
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
    if (!o->wav_path.empty()) {
        if (!keys.empty() && output_names_input(o->wav_path, keys)) {
            *error = "--wav " + cli_shown(o->wav_path) + " is the keys file";
            return false;
        }
        if (names_a_shot(o->wav_path, *o)) {
            *error = "--wav " + cli_shown(o->wav_path) + " is one of the shots";
            return false;
        }
    }
    if (!keys.empty() && names_a_shot(keys, *o)) {
        *error = "--keys " + cli_shown(keys) + " is one of the shots, which would replace it";
        return false;
    }
    return true;
}

std::string record_usage_line(const std::string& why) { return CliParser(PROGRAM).usage_line(why); }
