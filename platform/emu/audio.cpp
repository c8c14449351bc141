// Wave output for every host but Windows: a queue of up to 16 blocks that
// the host's sound device plays in order, asking for sound with
// emu_audio_pull. A block played to its end is handed back through the
// device's callback, on the thread that pulled it (the device's own), and
// the callback typically queues the next block from there. The queue lock is
// never held while the callback runs. With nothing queued the device plays
// silence.
#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"

struct WaveDevice {
    WaveFormat format;
    WaveCallback callback;
    uintptr_t instance;
};

namespace {

constexpr int QUEUE_SLOTS = 16;
// The wave-out error numbers.
constexpr uint32_t ERROR_NO_DEVICE = 2;
constexpr uint32_t ERROR_QUEUE_FULL = 7;  // no memory for another queued block
constexpr uint32_t ERROR_INVALID = 11;
constexpr uint32_t ERROR_BAD_FORMAT = 32;
constexpr uint32_t ERROR_UNPREPARED = 34;

struct Output {
    std::mutex lock;  // everything below
    WaveDevice device{};
    bool open = false;
    WaveBlock* queue[QUEUE_SLOTS] = {};
    int head = 0;
    int count = 0;
    uint32_t offset = 0;  // bytes of the front block already played
};

Output out;

void close_device() {
    bool was_open = false;
    {
        std::lock_guard<std::mutex> hold(out.lock);
        was_open = out.open;
        out.open = false;
    }
    // Outside the lock: the host waits for its device thread, which may be
    // pulling right now.
    if (was_open) host_audio_close();
    std::lock_guard<std::mutex> hold(out.lock);
    out.head = 0;
    out.count = 0;
    out.offset = 0;
}

}  // namespace

void emu_audio_reset() {
    close_device();
    std::lock_guard<std::mutex> hold(out.lock);
    out.device = WaveDevice{};
}

uint32_t wave_open(WaveDevice** device, const WaveFormat* format, WaveCallback callback,
                   uintptr_t instance) {
    if (!device) return ERROR_INVALID;
    *device = nullptr;
    if (!format || format->format_tag != WAVE_FORMAT_PCM || format->channels == 0 ||
        (format->bits_per_sample != 8 && format->bits_per_sample != 16) ||
        format->block_align != format->channels * format->bits_per_sample / 8)
        return ERROR_BAD_FORMAT;
    // Opening again starts the device afresh.
    close_device();
    {
        std::lock_guard<std::mutex> hold(out.lock);
        out.device.format = *format;
        out.device.callback = callback;
        out.device.instance = instance;
    }
    if (!host_audio_open(format->samples_per_sec, format->channels, format->bits_per_sample))
        return ERROR_NO_DEVICE;
    std::lock_guard<std::mutex> hold(out.lock);
    out.open = true;
    *device = &out.device;
    return 0;
}

uint32_t wave_prepare(WaveDevice* device, WaveBlock* block, uint32_t) {
    if (device != &out.device || !block) return ERROR_INVALID;
    block->backend = device;
    return 0;
}

uint32_t wave_write(WaveDevice* device, WaveBlock* block, uint32_t) {
    if (device != &out.device || !block) return ERROR_INVALID;
    if (block->backend != device) return ERROR_UNPREPARED;
    if (!block->data && block->length) return ERROR_INVALID;
    std::lock_guard<std::mutex> hold(out.lock);
    if (!out.open) return ERROR_NO_DEVICE;
    if (out.count == QUEUE_SLOTS) return ERROR_QUEUE_FULL;
    out.queue[(out.head + out.count) % QUEUE_SLOTS] = block;
    ++out.count;
    return 0;
}

uint32_t emu_audio_pull(void* buffer, uint32_t bytes) {
    auto* dest = static_cast<uint8_t*>(buffer);
    uint32_t remaining = bytes;
    uint32_t from_blocks = 0;
    while (remaining > 0) {
        WaveBlock* done = nullptr;
        WaveCallback callback = nullptr;
        uintptr_t instance = 0;
        uint32_t frame_bytes = 1;
        {
            std::lock_guard<std::mutex> hold(out.lock);
            if (!out.open || out.count == 0) break;
            WaveBlock* block = out.queue[out.head];
            uint32_t left = block->length - out.offset;
            uint32_t n = left < remaining ? left : remaining;
            if (dest) {
                std::memcpy(dest, static_cast<const uint8_t*>(block->data) + out.offset, n);
                dest += n;
            }
            remaining -= n;
            from_blocks += n;
            out.offset += n;
            if (out.offset >= block->length) {
                out.queue[out.head] = nullptr;
                out.head = (out.head + 1) % QUEUE_SLOTS;
                --out.count;
                out.offset = 0;
                done = block;
                callback = out.device.callback;
                instance = out.device.instance;
                frame_bytes = out.device.format.block_align ? out.device.format.block_align : 1;
            }
        }
        if (!done) continue;
        if (const EmuObserver* watch = emu_observer())
            if (watch->block_played) watch->block_played(watch->user, done, frame_bytes);
        if (callback)
            callback(&out.device, WAVE_MSG_DONE, instance, reinterpret_cast<uintptr_t>(done), 0);
    }
    // Past the queue: silence (0 for signed samples, 0x80 for unsigned bytes).
    if (dest && remaining > 0)
        std::memset(dest, out.device.format.bits_per_sample == 8 ? 0x80 : 0, remaining);
    return from_blocks;
}
