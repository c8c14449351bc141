// Voices: one channel's note stream played as float samples at SAMPLE_RATE
// from one of eight waveforms.
#pragma once

#include <cstdint>

#include "synth/notes.h"

constexpr int SAMPLE_RATE = 192000;
constexpr int BLOCK_FRAMES = 16384;
constexpr int NOISE_TABLE_SIZE = 16384;

enum Waveform : uint8_t {
    WAVE_SQUARE_HALF = 0,
    WAVE_SQUARE_QUARTER = 1,
    WAVE_SQUARE_EIGHTH = 2,
    WAVE_NOISE = 3,
    WAVE_SAW = 4,
    WAVE_TRIANGLE = 5,
    WAVE_TRIANGLE_STEPPED = 6,
    WAVE_SINE = 7,
};

struct Voice {
    double elapsed;  // seconds into the current record, overshoot carried
    double phase;    // seconds in the cycle; noise: table index; sine: radians
    uint8_t waveform;
    uint16_t pos;              // current record
    const NoteRecord* stream;  // null: no notes, not rendered
    float gain;
    float pan;
    float last;  // last sample produced
    int loop;    // 1: restart at the terminator; 0: fall silent (effects)
};

// +1/-1 entries drawn from std::rand (bit 14), filled by noise_fill.
extern float noise_table[NOISE_TABLE_SIZE];
// Multiplies every frequency; 1.0.
extern float pitch_factor;
// A rest of 255 units then the terminator: where a finished effect goes.
extern const NoteRecord silent_stream[2];

// 16384 draws from std::rand into noise_table.
void noise_fill();

// Writes n samples into out and advances the voice by n samples.
// The voice's stream must hold at least one note before its terminator.
void voice_render(Voice* voice, float* out, int n, float time_unit);
// One sample's time step for rests and waveforms 0, 1, 2, 4, 5, 6.
void voice_tick(Voice* voice, float time_unit);
// On to the next record, carrying the overshoot.
void voice_advance(Voice* voice, float time_unit);
