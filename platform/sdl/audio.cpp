// Wave output on SDL audio: a device that plays queued blocks in order and
// hands each one back once it has been played.
//
// SDL asks for sound in its own buffer sizes; its callback copies from the
// block at the front of the queue, and once a block has been copied out it
// is done: the device's callback runs for it there, on SDL's audio thread,
// and typically queues the next block from inside. The queue lock is never
// held while that callback runs. With nothing queued the device plays
// silence. Any SDL audio driver works, including the disk driver
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE) that records what would be heard.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/sdl/sdl_internal.h"

struct WaveDevice {
    SDL_AudioDeviceID id;
    WaveFormat format;
    WaveCallback callback;
    uintptr_t instance;
};

namespace {

constexpr int QUEUE_SLOTS = 16;
constexpr uint16_t DEVICE_FRAMES = 4096;
constexpr uint32_t ERROR_NO_DEVICE = 2;
constexpr uint32_t ERROR_ALLOCATED = 4;
constexpr uint32_t ERROR_INVALID = 11;
constexpr uint32_t ERROR_UNPREPARED = 34;
constexpr uint32_t ERROR_QUEUE_FULL = 7;
constexpr uint32_t ERROR_BAD_FORMAT = 32;

struct Output {
    std::mutex lock;  // the queue; never held while the device's callback runs
    WaveDevice device{};
    bool open = false;
    WaveBlock* queue[QUEUE_SLOTS] = {};
    int head = 0;
    int count = 0;
    uint32_t offset = 0;  // bytes of the front block already played
};

Output out;
int prepared_marker = 0;

// At exit the device is closed, which waits for SDL's audio thread, so the
// device's callback never runs while the program's statics are destroyed.
// The rest of SDL is left to the end of the process: quitting it unloads the
// display libraries with memory of theirs still held.
void close_at_exit() {
    if (out.open) SDL_CloseAudioDevice(out.device.id);
    out.open = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void fill(void*, Uint8* stream, int length) {
    auto remaining = static_cast<uint32_t>(length);
    while (remaining > 0) {
        WaveBlock* done = nullptr;
        {
            std::lock_guard<std::mutex> hold(out.lock);
            if (out.count == 0) break;
            WaveBlock* block = out.queue[out.head];
            uint32_t left = block->length - out.offset;
            uint32_t n = left < remaining ? left : remaining;
            std::memcpy(stream, static_cast<const uint8_t*>(block->data) + out.offset, n);
            stream += n;
            remaining -= n;
            out.offset += n;
            if (out.offset >= block->length) {
                out.queue[out.head] = nullptr;
                out.head = (out.head + 1) % QUEUE_SLOTS;
                --out.count;
                out.offset = 0;
                done = block;
            }
        }
        if (done && out.device.callback)
            out.device.callback(&out.device, WAVE_MSG_DONE, out.device.instance,
                                reinterpret_cast<uintptr_t>(done), 0);
    }
    // Nothing queued: silence (0 for signed samples, 0x80 for unsigned bytes).
    if (remaining > 0) std::memset(stream, out.device.format.bits_per_sample == 8 ? 0x80 : 0, remaining);
}

// alsa-lib writes its own diagnostics to stderr when it finds no sound card
// (several lines per attempt); SDL reports the failure itself, which is
// what this backend passes on. The library is the one SDL loads later.
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_LAZY);
    if (!lib) return;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(silent_alsa_errors);
}

uint32_t refuse(const char* why) {
    std::fprintf(stderr, "quillar: no audio: %s\n", why && *why ? why : "unknown error");
    return ERROR_NO_DEVICE;
}

}  // namespace

uint32_t wave_open(WaveDevice** device, const WaveFormat* format, WaveCallback callback,
                   uintptr_t instance) {
    if (!device) return ERROR_INVALID;
    *device = nullptr;
    if (!format || format->format_tag != WAVE_FORMAT_PCM || format->channels == 0 ||
        (format->bits_per_sample != 8 && format->bits_per_sample != 16) ||
        format->block_align != format->channels * format->bits_per_sample / 8)
        return ERROR_BAD_FORMAT;
    if (out.open) return ERROR_ALLOCATED;
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return refuse(SDL_GetError());

    out.device.format = *format;
    out.device.callback = callback;
    out.device.instance = instance;
    out.head = 0;
    out.count = 0;
    out.offset = 0;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format->samples_per_sec);
    want.format = format->bits_per_sample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format->channels);
    want.samples = DEVICE_FRAMES;
    want.callback = fill;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        uint32_t result = refuse(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return result;
    }
    out.device.id = id;
    out.open = true;
    static bool exit_hook_set = false;
    if (!exit_hook_set) std::atexit(close_at_exit);
    exit_hook_set = true;
    *device = &out.device;
    SDL_PauseAudioDevice(id, 0);
    return 0;
}

uint32_t wave_prepare(WaveDevice* device, WaveBlock* block, uint32_t header_size) {
    if (device != &out.device || !block || header_size < sizeof(WaveBlock)) return ERROR_INVALID;
    block->backend = &prepared_marker;
    return 0;
}

uint32_t wave_write(WaveDevice* device, WaveBlock* block, uint32_t header_size) {
    if (device != &out.device || !block || header_size < sizeof(WaveBlock)) return ERROR_INVALID;
    if (block->backend != &prepared_marker) return ERROR_UNPREPARED;
    if (!block->data && block->length) return ERROR_INVALID;
    std::lock_guard<std::mutex> hold(out.lock);
    if (!out.open) return ERROR_NO_DEVICE;
    if (out.count == QUEUE_SLOTS) return ERROR_QUEUE_FULL;
    out.queue[(out.head + out.count) % QUEUE_SLOTS] = block;
    ++out.count;
    return 0;
}
