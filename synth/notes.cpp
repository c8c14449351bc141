// Note-data decoding and the mailbox hand-off between frame thread and mixer.
#include "synth/notes.h"

#include <cstring>
#include <mutex>

std::atomic<int32_t> music_pending{0};
std::atomic<int32_t> effect_pending{0};
std::atomic<int32_t> music_active{0};

namespace {

MusicMailbox music_box;
EffectMailbox effect_box;
std::mutex music_lock;
std::mutex effect_lock;

// A stream is used only when it holds at least one note before its
// terminator; otherwise the channel stays silent.
const NoteRecord* stream_or_none(const uint8_t* base, uint32_t offset, uint16_t count) {
    if (count == 0) return nullptr;
    const NoteRecord* first = reinterpret_cast<const NoteRecord*>(base + offset);
    if (first->duration == 0) return nullptr;
    return first;
}

}  // namespace

float note_gain(uint8_t byte) { return static_cast<float>(byte) / 100.0f; }
float note_send(uint8_t byte) { return static_cast<float>(byte) / 100.0f; }
// (byte - 50) / 50 is exact for 0, 50 and 100: -1, 0, +1.
float note_pan(uint8_t byte) { return static_cast<float>(static_cast<int>(byte) - 50) / 50.0f; }
float note_time_unit(uint8_t byte) { return static_cast<float>(byte) * 0.001f; }

void track_decode(const MusicTrack* track, MusicMailbox* out) {
    std::memset(out, 0, sizeof(*out));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(track);
    out->time_unit = track->time_unit;
    uint32_t start = TRACK_HEADER_BYTES;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        const uint16_t count = track_count(track, k);
        ChannelSetup& c = out->channels[k];
        c.stream = stream_or_none(base, start, count);
        c.waveform = track->waveform[k];
        c.gain = note_gain(track->gain[k]);
        c.pan = note_pan(track->pan[k]);
        c.send_level = note_send(track->send[k]);
        start += 3u * count;
    }
}

void effect_decode(const SoundEffect* effect, EffectMailbox* out) {
    std::memset(out, 0, sizeof(*out));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(effect);
    out->time_unit = effect->time_unit;
    out->stream = stream_or_none(base, TRACK_HEADER_BYTES, track_count(effect, 0));
    out->waveform = effect->waveform[0];
    out->gain = note_gain(effect->gain[0]);
    out->pan = note_pan(effect->pan[0]);
}

void mailbox_post_music(const MusicTrack* track) {
    std::lock_guard<std::mutex> hold(music_lock);
    track_decode(track, &music_box);
    music_pending.store(1, std::memory_order_release);
}

void mailbox_post_effect(const SoundEffect* effect) {
    std::lock_guard<std::mutex> hold(effect_lock);
    effect_decode(effect, &effect_box);
    effect_pending.store(1, std::memory_order_release);
}

bool mailbox_take_music(MusicMailbox* out) {
    if (!music_pending.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> hold(music_lock);
    music_pending.store(0, std::memory_order_relaxed);
    *out = music_box;
    return true;
}

bool mailbox_take_effect(EffectMailbox* out) {
    if (!effect_pending.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> hold(effect_lock);
    effect_pending.store(0, std::memory_order_relaxed);
    *out = effect_box;
    return true;
}

void mailbox_reset() {
    std::lock_guard<std::mutex> hold_music(music_lock);
    std::lock_guard<std::mutex> hold_effect(effect_lock);
    std::memset(&music_box, 0, sizeof(music_box));
    std::memset(&effect_box, 0, sizeof(effect_box));
    music_pending.store(0);
    effect_pending.store(0);
    music_active.store(0);
}
