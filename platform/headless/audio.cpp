// Headless wave output: a device whose time is counted in sample frames and
// advanced by the frames the engine runs. A queued block counts as played
// once device time reaches its end; the sink then sees it and the device's
// callback runs for it, synchronously on the calling thread, so captures are
// exactly repeatable.
#include <cstring>
#include <mutex>

#include "platform/audio.h"
#include "platform/headless/headless_audio.h"

struct WaveDevice {
    WaveFormat format;
    WaveCallback callback;
    uintptr_t instance;
};

namespace {

constexpr uint32_t DEFAULT_FRAME_RATE = 60;
constexpr int QUEUE_SLOTS = 16;
constexpr uint32_t ERROR_NO_DEVICE = 2;    // no such device
constexpr uint32_t ERROR_INVALID = 11;     // bad parameter
constexpr uint32_t ERROR_UNPREPARED = 34;  // block not prepared
constexpr uint32_t ERROR_QUEUE_FULL = 7;   // out of memory (queue slots)

struct Queued {
    WaveBlock* block;
    uint64_t end;  // device time at which it has been played
};

struct HeadlessAudio {
    std::mutex lock;  // queue and clock; never held while the callback runs
    WaveDevice device;
    bool open = false;
    bool fail_open = false;
    uint32_t frame_rate = DEFAULT_FRAME_RATE;
    uint64_t remainder = 0;  // sample-rate units carried between frames
    uint64_t now = 0;        // device time in sample frames
    uint64_t queue_end = 0;  // end of the last block queued
    Queued queue[QUEUE_SLOTS];
    int head = 0, count = 0;
    uint64_t played = 0;
    HlAudioSink sink = nullptr;
    void* sink_user = nullptr;
};

HeadlessAudio hl;

uint32_t frames_in(const WaveDevice& d, const WaveBlock& b) {
    const uint32_t align = d.format.block_align ? d.format.block_align : 1;
    return b.length / align;
}

// Plays every block whose end device time has reached, in queue order. The
// callback may queue more blocks; those are played here too when due.
void play_due() {
    for (;;) {
        std::unique_lock<std::mutex> hold(hl.lock);
        if (!hl.open || hl.count == 0 || hl.queue[hl.head].end > hl.now) return;
        WaveBlock* block = hl.queue[hl.head].block;
        hl.head = (hl.head + 1) % QUEUE_SLOTS;
        --hl.count;
        ++hl.played;
        const HlAudioSink sink = hl.sink;
        void* user = hl.sink_user;
        WaveDevice* device = &hl.device;
        const WaveCallback callback = hl.device.callback;
        const uintptr_t instance = hl.device.instance;
        const uint32_t frames = frames_in(hl.device, *block);
        hold.unlock();
        if (sink) sink(static_cast<const int16_t*>(block->data), frames, user);
        if (callback)
            callback(device, WAVE_MSG_DONE, instance, reinterpret_cast<uintptr_t>(block), 0);
    }
}

}  // namespace

uint32_t wave_open(WaveDevice** device, const WaveFormat* format, WaveCallback callback,
                   uintptr_t instance) {
    if (!device) return ERROR_INVALID;
    *device = nullptr;
    std::lock_guard<std::mutex> hold(hl.lock);
    if (hl.fail_open) return ERROR_NO_DEVICE;
    if (!format || format->format_tag != WAVE_FORMAT_PCM || format->block_align == 0)
        return ERROR_INVALID;
    hl.device.format = *format;
    hl.device.callback = callback;
    hl.device.instance = instance;
    hl.open = true;
    hl.now = 0;
    hl.remainder = 0;
    hl.queue_end = 0;
    hl.head = 0;
    hl.count = 0;
    hl.played = 0;
    *device = &hl.device;
    return 0;
}

uint32_t wave_prepare(WaveDevice* device, WaveBlock* block, uint32_t) {
    if (!device || !block) return ERROR_INVALID;
    block->backend = device;
    return 0;
}

uint32_t wave_write(WaveDevice* device, WaveBlock* block, uint32_t) {
    if (!device || !block) return ERROR_INVALID;
    if (block->backend != device) return ERROR_UNPREPARED;
    std::lock_guard<std::mutex> hold(hl.lock);
    if (!hl.open || device != &hl.device) return ERROR_INVALID;
    if (hl.count == QUEUE_SLOTS) return ERROR_QUEUE_FULL;
    // Blocks play back to back; one queued on an idle device starts now.
    const uint64_t start = hl.queue_end > hl.now ? hl.queue_end : hl.now;
    hl.queue_end = start + frames_in(hl.device, *block);
    hl.queue[(hl.head + hl.count) % QUEUE_SLOTS] = {block, hl.queue_end};
    ++hl.count;
    return 0;
}

void hl_audio_set_frame_rate(uint32_t rate) {
    std::lock_guard<std::mutex> hold(hl.lock);
    if (rate > 0) hl.frame_rate = rate;
}

void hl_audio_frame() {
    {
        std::lock_guard<std::mutex> hold(hl.lock);
        if (!hl.open) return;
        // sample rate / frame rate per frame, the remainder carried.
        hl.remainder += hl.device.format.samples_per_sec;
        hl.now += hl.remainder / hl.frame_rate;
        hl.remainder %= hl.frame_rate;
    }
    play_due();
}

void hl_audio_advance_samples(uint64_t samples) {
    {
        std::lock_guard<std::mutex> hold(hl.lock);
        if (!hl.open) return;
        hl.now += samples;
    }
    play_due();
}

void hl_audio_set_sink(HlAudioSink sink, void* user) {
    std::lock_guard<std::mutex> hold(hl.lock);
    hl.sink = sink;
    hl.sink_user = user;
}

void hl_audio_fail_open(bool fail) {
    std::lock_guard<std::mutex> hold(hl.lock);
    hl.fail_open = fail;
}

uint64_t hl_audio_blocks_played() {
    std::lock_guard<std::mutex> hold(hl.lock);
    return hl.played;
}

void hl_audio_reset() {
    std::lock_guard<std::mutex> hold(hl.lock);
    std::memset(&hl.device, 0, sizeof(hl.device));
    hl.open = false;
    hl.fail_open = false;
    hl.frame_rate = DEFAULT_FRAME_RATE;
    hl.remainder = 0;
    hl.now = 0;
    hl.queue_end = 0;
    hl.head = 0;
    hl.count = 0;
    hl.played = 0;
    hl.sink = nullptr;
    hl.sink_user = nullptr;
}
