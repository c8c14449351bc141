// quillar-record's command line and keys script, parsed apart from the run
// so that tests and the fuzz targets reach them without the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One scripted change, applied in the frame-begin hook of its frame (the
// engine polls the keyboard right after), so key_poll first sees it there.
struct KeyEvent {
    uint32_t frame;
    enum Kind { KEY_DOWN, KEY_UP_EVENT, FOCUS_LOST, FOCUS_GAINED } kind;
    int32_t key;  // virtual-key code for the key kinds
};

struct RecordOptions {
    uint32_t frames = 0;           // required, at least 1
    uint64_t seed = 1;             // time-stamp counter value start-up reads
    std::vector<KeyEvent> events;  // sorted by frame, in file order within a frame
    int32_t refresh = 60;          // 60: display-synchronised; other rates threaded
    int32_t desktop_w = 1920;
    int32_t desktop_h = 1080;
    bool all_shots = false;
    std::vector<uint32_t> shots;  // frame numbers, 1..frames, in the order given
    bool window = false;          // shots of the window's client image
    std::string out_dir = ".";    // made (with its parents) when missing
    std::string wav_path;         // empty: no audio capture
    std::string keys_path;        // empty: no keys script
    bool help = false;            // --help or --version: answer holds the text, run nothing
    std::string answer;
};

// The largest keys script read.
constexpr uint64_t RECORD_MAX_KEYS_BYTES = 16u << 20;

// Parses the command line (argv[0] is skipped). On failure returns false and
// sets error to a one-line message: an unknown option, a missing or bad
// value, an option given twice, a shot after the last frame, an unreadable
// or bad keys script, a --wav that names the keys file or a shot.
bool record_parse(int argc, const char* const* argv, RecordOptions* options, std::string* error);

// Parses a keys script: one event a line, "FRAME KEY ACTION" with KEY space,
// left, right, up, down or a code like 0x41 and ACTION down, up or tap, or
// "FRAME focus lost" / "FRAME focus gained"; blank lines and '#' comments
// are ignored. Key codes may be written in hexadecimal (0x41), frames are
// decimal. On failure returns false with an error naming the line (a NUL
// byte anywhere in a line refuses it).
bool record_parse_keys(const std::string& text, std::vector<KeyEvent>* events, std::string* error);

// "quillar-record: REASON (see quillar-record --help)"
std::string record_usage_line(const std::string& why);
