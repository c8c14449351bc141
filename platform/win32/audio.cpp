// Wave output on WINMM. A WaveDevice is the HWAVEOUT itself. Each prepared
// WaveBlock is paired with a WAVEHDR from a fixed side table; the block keeps
// its header in `backend` and the header names its block in dwUser, so a
// finished header leads straight back to the block the engine queued.
// The platform header comes first: its WAVE_FORMAT_PCM constant would not
// survive the system header's macro of the same name.
#include "platform/audio.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

constexpr int MAX_DEVICES = 4;
constexpr int MAX_HEADERS = 16;

// What the device's callback needs to reach the engine's callback.
struct DeviceSlot {
    bool used;
    WaveCallback callback;
    uintptr_t instance;
};

DeviceSlot devices[MAX_DEVICES];
WAVEHDR headers[MAX_HEADERS];
bool header_used[MAX_HEADERS];

// Runs on the device's thread. Only finished blocks are passed on, with
// param1 turned from the WAVEHDR into the WaveBlock it carries.
void CALLBACK device_proc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                          DWORD_PTR param2) {
    if (message != WOM_DONE) return;
    const DeviceSlot* slot = reinterpret_cast<const DeviceSlot*>(instance);
    const WAVEHDR* header = reinterpret_cast<const WAVEHDR*>(param1);
    if (!slot || !slot->callback || !header) return;
    slot->callback(reinterpret_cast<WaveDevice*>(device), WAVE_MSG_DONE, slot->instance,
                   static_cast<uintptr_t>(header->dwUser), param2);
}

}  // namespace

static_assert(WAVE_MSG_DONE == WOM_DONE);
static_assert(WAVE_BLOCK_BEGINLOOP == WHDR_BEGINLOOP && WAVE_BLOCK_ENDLOOP == WHDR_ENDLOOP);

uint32_t wave_open(WaveDevice** device, const WaveFormat* format, WaveCallback callback,
                   uintptr_t instance) {
    *device = nullptr;
    DeviceSlot* slot = nullptr;
    for (DeviceSlot& s : devices) {
        if (!s.used) {
            slot = &s;
            break;
        }
    }
    if (!slot) return MMSYSERR_ALLOCATED;
    *slot = DeviceSlot{true, callback, instance};

    WAVEFORMATEX fmt{};
    fmt.wFormatTag = format->format_tag;
    fmt.nChannels = format->channels;
    fmt.nSamplesPerSec = format->samples_per_sec;
    fmt.nAvgBytesPerSec = format->avg_bytes_per_sec;
    fmt.nBlockAlign = format->block_align;
    fmt.wBitsPerSample = format->bits_per_sample;
    fmt.cbSize = format->extra_size;
    HWAVEOUT handle = nullptr;
    MMRESULT result =
        waveOutOpen(&handle, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(device_proc),
                    reinterpret_cast<DWORD_PTR>(slot), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        slot->used = false;
        return result;
    }
    *device = reinterpret_cast<WaveDevice*>(handle);
    return MMSYSERR_NOERROR;
}

// The engine's header size describes its own WaveBlock; the system is always
// given the size of its own header.
uint32_t wave_prepare(WaveDevice* device, WaveBlock* block, uint32_t) {
    WAVEHDR* header = static_cast<WAVEHDR*>(block->backend);
    if (!header) {
        for (int i = 0; i < MAX_HEADERS; ++i) {
            if (!header_used[i]) {
                header_used[i] = true;
                header = &headers[i];
                break;
            }
        }
        if (!header) return MMSYSERR_NOMEM;
        *header = WAVEHDR{};
        header->lpData = static_cast<LPSTR>(block->data);
        header->dwBufferLength = block->length;
        header->dwFlags = block->flags;
        header->dwLoops = block->loops;
        header->dwUser = reinterpret_cast<DWORD_PTR>(block);
        block->backend = header;
    }
    return waveOutPrepareHeader(reinterpret_cast<HWAVEOUT>(device), header, sizeof(WAVEHDR));
}

uint32_t wave_write(WaveDevice* device, WaveBlock* block, uint32_t) {
    WAVEHDR* header = static_cast<WAVEHDR*>(block->backend);
    if (!header) return WAVERR_UNPREPARED;
    return waveOutWrite(reinterpret_cast<HWAVEOUT>(device), header, sizeof(WAVEHDR));
}
