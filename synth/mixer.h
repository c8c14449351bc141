// The wave output and its mixer: two blocks of BLOCK_FRAMES stereo 16-bit
// frames circulate through the device; each time one comes back played,
// mix_callback renders the effect and music voices into it and queues it
// again.
#pragma once

#include <cstdint>

#include "platform/audio.h"
#include "synth/echo.h"
#include "synth/voice.h"

constexpr int MUSIC_VOICES = 16;
constexpr int OUTPUT_BLOCKS = 2;

// Fills the noise table, sets up the echo and opens the device; on success
// allocates the mix buffer and the blocks and queues both blocks, silent.
void output_start();

// The device's callback: on WAVE_MSG_DONE mixes the next block into the
// block named by the block index and queues it; other messages are ignored.
void mix_callback(WaveDevice* device, uint32_t message, uintptr_t instance, uintptr_t param1,
                  uintptr_t param2);

// x limited to [-1, +1], times 0.95.
float sample_clamp(float x);
// One mixed value as the 16-bit sample it becomes.
int16_t sample_convert(float x);

// Mixer state, reached by tests and benchmarks. Only the callback touches it
// while sound runs.
struct MixerState {
    Voice music[MUSIC_VOICES];
    Voice effect;
    float send_level[MUSIC_VOICES];
    float music_time_unit;
    float effect_time_unit;
    bool effect_active;
    bool output_ready;
    WaveDevice* device;
    int block_index;
    float* mix_buffer;  // BLOCK_FRAMES samples of the left, then of the right
    WaveBlock blocks[OUTPUT_BLOCKS];
    EchoUnit echo;
};
extern MixerState mixer;

// Frees what output_start allocated and zeroes the state (tests only).
void mixer_reset();
