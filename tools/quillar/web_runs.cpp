// The page's runs: the game records every run as it is played (run_play.h)
// and the page (platform/web/page_runs.js) asks for the last one ended, as
// packed bytes that it deflates into a link; a page opened with a link
// passes the run's packed bytes as the program's arguments and the game
// replays it. These functions are the module's exports for that.
#include <cstdint>
#include <string>

#include "game/game.h"
#include "tools/quillar/run_play.h"
#include "tools/run/run.h"

namespace {

RunPlay play;
uint32_t ended_count = 0;
uint32_t last_end = 0;
uint32_t frames_seen = 0;
std::string packed;  // the last run asked for, packed
std::string seed_text;
std::string replay_error;

void on_frame(uint32_t frame, EmuFrameInput* input, void*) {
    bool handed_over = false;
    frames_seen = frame;
    if (const uint32_t ended = play.frame(frame, input, -1, &handed_over)) {
        ++ended_count;
        last_end = ended;
    }
}

}  // namespace

// Before game_main: "--replay PACKED" (the run's packed bytes, base64url)
// replays a run; "--seed N" plays that seed's field with the player's keys.
// Returns false, with the reason kept for web_replay_error, when the run
// cannot be replayed here; the game then plays a field of its own.
bool web_runs_start(int argc, char** argv) {
    emu_set_frame_hook(on_frame, nullptr);
    if (argc == 3 && std::string(argv[1]) == "--seed") {
        const uint64_t seed = std::strtoull(argv[2], nullptr, 10);
        game_set_seed(&seed);
        return true;
    }
    if (argc != 3 || std::string(argv[1]) != "--replay") return true;
    std::string bytes;
    GameRun run;
    if (!run_base64url_decode(argv[2], &bytes)) {
        replay_error = "the link is not base64url text";
        return false;
    }
    if (!run_unpack(bytes, run_version(), &run, &replay_error)) return false;
    play.start_replay(run);
    return true;
}

extern "C" {

// How many descents have ended (the page shows its share control after one).
uint32_t web_runs_ended() { return ended_count; }
// The frame the last descent ended in (0: none yet).
uint32_t web_run_end() { return last_end; }
// Packs the last run ended (or, when none has, the run so far): its size;
// web_run_bytes is where the bytes are.
uint32_t web_run_pack() {
    packed = run_pack(play.recorder.until(last_end ? last_end : frames_seen));
    return static_cast<uint32_t>(packed.size());
}
const char* web_run_bytes() { return packed.data(); }
// 0: no replay; 1: a run is replaying; 2: it has ended and the player plays.
int32_t web_replay_state() {
    if (play.replaying) return 1;
    return play.replay.end_frame ? 2 : 0;
}
uint32_t web_replay_end() { return play.replay.end_frame; }
// The seed of the field being played, in decimal ("play this field").
const char* web_run_seed() {
    seed_text = std::to_string(play.recorder.run.seed);
    return seed_text.c_str();
}
// Why the run given could not be replayed ("" when it could).
const char* web_replay_error() { return replay_error.c_str(); }
// The frames begun.
uint32_t web_run_frames() { return frames_seen; }
}
