// A second, deliberately plain synthesizer for the tests: every step written
// out per sample exactly as the sound is defined (no caching, no runs, no
// vectorising), with its own decoding, voices, echo and mixer. The shipped
// synthesizer must match it sample for sample.
#pragma once

#include <cstdint>
#include <vector>

#include "synth/notes.h"

struct RefVoice {
    double elapsed;
    double phase;
    uint8_t waveform;
    uint16_t pos;
    const NoteRecord* stream;
    float gain;
    float pan;
    float last;
    int loop;
};

// One sample's time step, and the move to the next record.
void ref_voice_tick(RefVoice* v, float time_unit, float pitch_factor);
void ref_voice_advance(RefVoice* v, float time_unit);
// One voice over n samples; noise is the 16384-entry table.
void ref_voice_render(RefVoice* v, float* out, int n, float time_unit, float pitch_factor,
                      const float* noise);

// +1/-1 from bit 14 of 16384 std::rand draws after srand(seed).
std::vector<float> ref_noise_table(unsigned seed);

// A request made by the game just before the mixer produces block `before`
// (block 0 is the first one mixed after the two silent priming blocks).
struct RefRequest {
    int before;
    char kind;  // 'm' music_play(n), 's' sfx_play(n), 'x' music_stop()
    int n;
};

// The first `blocks` mixed blocks (interleaved 16-bit stereo) after
// srand(seed) and the stored resources, with the requests made as given.
std::vector<int16_t> ref_render(unsigned seed, const std::vector<RefRequest>& requests, int blocks);
