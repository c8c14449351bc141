// What every host that plays the game does with runs, over the emulation's
// frame hook (platform/emu/emu.h): it records the run as it is played, and
// tells when a descent ended (in the house or the ending); given a run to
// replay, it plays that run's keys and focus instead of the player's until
// the frame the run ended in, then hands over. The desktop (desktop_runs.h)
// and the page (web_runs.cpp) keep, share and clip what it records.
#pragma once

#include <cstdint>

#include "platform/emu/emu.h"
#include "tools/run/run.h"

struct RunPlay {
    RunRecorder recorder;
    bool replaying = false;  // the replayed run's keys play, up to its end
    GameRun replay;
    uint32_t saved_until = 0;  // the end frame of the last descent told

    // Before game_main: replays run, with its seed.
    void start_replay(const GameRun& run);
    // The frame hook's work: replaces input while replaying (keep_key, if
    // not negative, stays the player's), records it. Returns the frame a
    // descent ended in when the frame before ended one (not a replayed
    // one), else 0; *handed_over is set in the frame the replay hands over.
    uint32_t frame(uint32_t number, EmuFrameInput* input, int32_t keep_key, bool* handed_over);

  private:
    size_t next_event_ = 0;
    bool keys_[256] = {};
    bool in_front_ = true;
    const void* last_scene_ = nullptr;
};
