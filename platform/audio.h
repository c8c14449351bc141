// Wave output (waveOutOpen, waveOutPrepareHeader, waveOutWrite): blocks of
// PCM queued to a device, each handed back through the callback, on the
// device's own thread, once it has been played.
#pragma once

#include <cstdint>

struct WaveDevice;

constexpr uint32_t WAVE_MSG_DONE = 957;  // a block has been played (MM_WOM_DONE)
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint32_t WAVE_BLOCK_BEGINLOOP = 4;
constexpr uint32_t WAVE_BLOCK_ENDLOOP = 8;

struct WaveFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};

struct WaveBlock {
    void* data;
    uint32_t length;  // bytes
    uint32_t flags;
    uint32_t loops;
    void* backend;  // the backend's own bookkeeping; set by wave_prepare
};

// param1 names the block (its WaveBlock address) on WAVE_MSG_DONE.
using WaveCallback = void (*)(WaveDevice* device, uint32_t message, uintptr_t instance,
                              uintptr_t param1, uintptr_t param2);

// Opens the default device with a callback function. 0 on success; any
// other value is an error and *device is left null.
uint32_t wave_open(WaveDevice** device, const WaveFormat* format, WaveCallback callback,
                   uintptr_t instance);
uint32_t wave_prepare(WaveDevice* device, WaveBlock* block, uint32_t header_size);
uint32_t wave_write(WaveDevice* device, WaveBlock* block, uint32_t header_size);
