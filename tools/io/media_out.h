// Output files of the tools: PNG pictures and 16-bit stereo PCM WAV audio.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes width x height pixels 0x00RRGGBB, top row first, as an RGB PNG.
bool png_write(const char* path, const uint32_t* pixels, int32_t width, int32_t height);

// A 16-bit stereo PCM WAV written as blocks arrive; the header's sizes are
// filled in by wav_close.
struct WavOut {
    std::FILE* file = nullptr;
    uint64_t frames = 0;
    bool failed = false;
};
bool wav_open(WavOut* wav, const char* path);
void wav_append(WavOut* wav, const int16_t* frames, uint32_t frame_count);
bool wav_close(WavOut* wav, uint32_t sample_rate);
