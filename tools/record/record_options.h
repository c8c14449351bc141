// quillar-record's command line and keys script, parsed apart from the run
// so that tests and the fuzz targets reach them without the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/run/run.h"  // KeyEvent, the keys script and the run

struct RecordOptions {
    uint32_t frames = 0;  // at least 1; with a run, its end frame and a second when not given
    uint64_t seed = 1;    // time-stamp counter value start-up reads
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
    bool from_run = false;        // seed and events come from a run (--run)
    std::string video_path;       // empty: no video clip; .mp4 or .webm
    std::string gif_path;         // empty: no animated GIF
    uint32_t clip_seconds = 0;    // the clips hold the run's last this many seconds; 0: all of it
    // Called with every block of sound the WAV takes, after it takes it, on
    // the thread that plays it (tests watch the synthesizer's state as the
    // sound is played); null: none. The command line never sets it.
    void (*on_wav_block)(const int16_t* frames, uint32_t frame_count, void* user) = nullptr;
    void* on_wav_block_user = nullptr;
    bool help = false;  // --help or --version: answer holds the text, run nothing
    std::string answer;
};

// The largest keys script read.
constexpr uint64_t RECORD_MAX_KEYS_BYTES = 16u << 20;

// The frames a run is recorded past its end frame when --frames is not
// given: one second.
constexpr uint32_t RECORD_RUN_TAIL_FRAMES = 60;

// Parses the command line (argv[0] is skipped). On failure returns false and
// sets error to a one-line message: an unknown option, a missing or bad
// value, an option given twice, a shot after the last frame, an unreadable
// or bad keys script or run (a run of another version among them), --run
// with --keys or --seed, an output that names an input, a shot or another
// output, a --video that is neither .mp4 nor .webm, --last without a clip.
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
