// A run of the game: the seed start-up read, the key and focus events the
// engine saw, frame by frame, and the frame the run ended in. The same run
// through the same game gives the same frames and the same sound, so a run
// is all it takes to show one again: every recorder and player replays it.
//
// Two forms, one content:
//   - the run file: the keys script quillar-record --keys reads (one event a
//     line), after a first line naming the seed, the version of what decides
//     the frames and the end frame:
//       # quillar-run 1 seed 1 version 0123456789abcdef end 5875
//     Its lines are comments to the keys script reader, so a run file is a
//     keys script too.
//   - the link: the same run packed (frame deltas and events as varints,
//     deflated with a checksum, base64url) after "#run=".
// Both readers refuse what is not a whole, sound run of this version with
// one line naming what is wrong, and never read, allocate or loop beyond
// the limits below whatever the input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One scripted change, applied at the start of its frame (before the engine
// polls the keyboard), so key polls first see it in that frame.
struct KeyEvent {
    uint32_t frame;
    enum Kind { KEY_DOWN, KEY_UP_EVENT, FOCUS_LOST, FOCUS_GAINED } kind;
    int32_t key;  // virtual-key code (0..255) for the key kinds, 0 for focus
};

// Parses a keys script: one event a line, "FRAME KEY ACTION" with KEY space,
// left, right, up, down or a code like 0x41 and ACTION down, up or tap, or
// "FRAME focus lost" / "FRAME focus gained"; blank lines and '#' comments
// are ignored. Key codes may be written in hexadecimal (0x41), frames are
// decimal from 1. The events come out sorted by frame, in file order within
// a frame (a tap's up in the next frame). On failure returns false with an
// error naming the line (a NUL byte anywhere in a line refuses it).
bool keys_parse(const std::string& text, std::vector<KeyEvent>* events, std::string* error);

struct GameRun {
    uint64_t seed = 0;             // the time-stamp counter value start-up read
    uint64_t version = 0;          // run_version() of the game that played it
    uint32_t end_frame = 0;        // the frame it ended in: the collision, the ending or the close
    std::vector<KeyEvent> events;  // by frame, within a frame in the order applied
};

// Whether two runs are the same: seed, version, end and every event.
bool run_equal(const GameRun& a, const GameRun& b);

// The longest run read: a day of play at 60 frames a second.
constexpr uint32_t RUN_MAX_FRAMES = 60u * 60 * 60 * 24;
// The most events a run holds (a key a frame for over an hour of play).
constexpr uint32_t RUN_MAX_EVENTS = 1u << 18;
// The longest run file and link read.
constexpr uint64_t RUN_MAX_FILE_BYTES = 16u << 20;
constexpr uint64_t RUN_MAX_LINK_CHARS = 1u << 20;

// What decides the frames: a hash of the game's embedded resources and of
// the version of its rules. Runs of another version are refused.
uint64_t run_version();
// The version of the rules: raised with every change to what the game
// does with the same seed and keys.
constexpr uint32_t GAME_RULES_VERSION = 1;

// The run file, its link as a "# share: #run=..." comment after the header.
std::string run_to_text(const GameRun& run);
// The link fragment: "#run=" and the packed run.
std::string run_to_link(const GameRun& run);

// Reads a run from a run file's text, from a whole link (anything holding
// "#run="), from a fragment "#run=..." or from the packed text alone.
// Refuses, with one line in error, a run that is malformed, truncated,
// damaged, beyond the limits, has events after its end or out of order, or
// (when version is not 0) was made by another version than version.
bool run_read(const std::string& text, uint64_t version, GameRun* run, std::string* error);

// The packed run inside a link, before deflating and base64url: a format
// byte, the version (8 bytes, little-endian), then varints: the seed, the
// end frame, the event count, and for each event the frames since the one
// before and (key << 2 | kind). run_unpack refuses what run_read would.
// (The page deflates and inflates the packed bytes itself.)
std::string run_pack(const GameRun& run);
bool run_unpack(const std::string& packed, uint64_t version, GameRun* run, std::string* error);
// Unpadded base64url, as links carry their bytes; false on anything else.
bool run_base64url_decode(const std::string& text, std::string* bytes);

// The run's events as a plain keys script (no header): what run_to_text
// writes after its header lines.
std::string run_keys_script(const std::vector<KeyEvent>& events);

// Records a run as it is played: fed the keys and the focus each frame sees,
// it keeps the changes of the keys the game reads.
struct RunRecorder {
    GameRun run;
    bool keys[5] = {};
    bool focus = true;
    uint32_t frames = 0;  // frames seen

    void start(uint64_t seed, uint64_t version);
    // Frame number frame (from 1) sees these keys (256 codes) and focus.
    // Nothing allocated but the events' growth, amortised.
    void frame(uint32_t frame, const bool key_down[256], bool in_front);
    // The run so far, ending in frame end.
    GameRun until(uint32_t end) const;
};

// The key codes a run carries: the ones the game reads.
extern const int32_t RUN_KEYS[5];
