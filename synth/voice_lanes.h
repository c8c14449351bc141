// Several voices rendered side by side: each voice is a lane of a vector,
// and every lane steps through time one sample after another exactly as a
// voice on its own does, so the samples are the same bit for bit. A first
// pass advances every lane's elapsed time and phase together and keeps the
// phase each sample reads; a second pass turns each voice's phases into its
// waveform, many samples at a time.
//
// The same source is built once for the baseline instruction set and, on
// x86-64, once more for AVX2; the one in use is chosen when the program
// starts. Both use the same operations in the same order on the same values
// (no fused multiply-adds, no reordered sums), so they give the same bits.
#pragma once

#include "synth/voice.h"

// Voices rendered in one call at most: the music's sixteen and the effect.
constexpr int LANE_VOICES = 20;
// Samples rendered in one call at most.
constexpr int LANE_CHUNK = 256;

// Writes n samples (0 <= n <= LANE_CHUNK) of each of count voices
// (1 <= count <= LANE_VOICES; voice k with time unit time_units[k]) into
// out[k] and advances every voice by n samples, exactly as voice_render
// would.
void voices_render(Voice* const* voices, const float* time_units, int count, float* const* out,
                   int n);

// A voice's place in the mix.
struct LaneMix {
    const float* samples;
    float left, right;  // the pan's gains
    float send;         // the echo send of a music voice
    bool effect;        // an effect: a quarter as loud, no echo
};
// For each i < n and each voice in order: an effect adds left and right
// times (s x 1/4) into mix_left[i] and mix_right[i]; a music voice adds
// left and right times (s x send) into send_left[i] and send_right[i], then
// left and right times s into the mix.
void lanes_mix(const LaneMix* voices, int count, int n, float* mix_left, float* mix_right,
               float* send_left, float* send_right);
// out[2i] and out[2i + 1], for i < n, are sample_convert of mix_left[i] +
// echo_left[i] and of mix_right[i] + echo_right[i]; with no echo (null),
// of the mix alone.
void lanes_convert(const float* mix_left, const float* mix_right, const float* echo_left,
                   const float* echo_right, int16_t* out, int n);

// The builds of the lanes.
enum LanePath : int {
    LANE_PATH_BASELINE = 0,  // the target's baseline instructions (SSE2 on x86-64)
    LANE_PATH_AVX2 = 1,      // x86-64 with AVX2, where the processor has it
    LANE_PATHS = 2,
};
// Whether this build holds the path and this processor can run it.
bool lane_path_available(LanePath path);
// The path voices_render uses from now on; false (and no change) when it is
// not available. At start the best available path is in use.
bool lane_path_use(LanePath path);
LanePath lane_path_current();
const char* lane_path_name(LanePath path);
