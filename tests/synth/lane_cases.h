// Voices for the lanes' checks, shared by the GoogleTest suite and the
// Windows smoke test's check: streams of every waveform and edge, and the
// comparison of voices rendered side by side with each one rendered alone
// by the plain synthesizer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "synth/notes.h"

// Notes as (hertz, duration) pairs, and the stream of records they make,
// the terminator appended.
using NoteList = std::vector<std::pair<uint16_t, uint8_t>>;
std::vector<NoteRecord> note_stream(const NoteList& notes);

struct LaneVoice {
    const char* name;
    uint8_t waveform;
    uint8_t unit;  // time-unit byte
    NoteList notes;
    double phase;  // at the start
    int loop;
};
extern const std::vector<LaneVoice> LANE_VOICE_CASES;

// Renders the first count cases side by side with the lanes in use, in
// calls of uneven sizes, over 200000 samples, and each alone with the
// plain synthesizer; "" when every sample and every bit of state agree,
// else where they first differ.
std::string lanes_against_reference(int count);
