// Note data: the byte layout of music tracks and sound effects, their
// decoding into per-channel settings, and the two one-slot mailboxes that
// carry a decoded request from the frame thread to the mixer.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int TRACK_CHANNELS = 16;
constexpr int TRACK_HEADER_BYTES = 97;

// One record of a note stream: frequency in hertz (0 = rest), little-endian,
// then the duration in time units (0 = terminator). Kept as bytes so a
// stream can be read in place at any offset of a resource.
struct NoteRecord {
    uint8_t freq_lo;
    uint8_t freq_hi;
    uint8_t duration;
};
static_assert(sizeof(NoteRecord) == 3, "note records are packed 3-byte entries");

inline uint16_t note_freq(const NoteRecord& r) {
    return static_cast<uint16_t>(r.freq_lo | (r.freq_hi << 8));
}

// The 97-byte header of a music track; the note streams follow it back to
// back, channel 0 first.
struct MusicTrack {
    uint8_t time_unit;                   // milliseconds per duration step
    uint8_t send[TRACK_CHANNELS];        // echo send, percent
    uint8_t waveform[TRACK_CHANNELS];    // Waveform 0..7
    uint8_t gain[TRACK_CHANNELS];        // percent
    uint8_t pan[TRACK_CHANNELS];         // 0 left, 50 centre, 100 right
    uint8_t counts[2 * TRACK_CHANNELS];  // u16 little-endian record counts
};
static_assert(sizeof(MusicTrack) == TRACK_HEADER_BYTES, "track header is 97 bytes");

// A sound effect has the same layout; only channel 0 is read.
using SoundEffect = MusicTrack;

inline uint16_t track_count(const MusicTrack* t, int k) {
    return static_cast<uint16_t>(t->counts[2 * k] | (t->counts[2 * k + 1] << 8));
}

// One decoded channel. stream is null for a channel without notes.
struct ChannelSetup {
    const NoteRecord* stream;
    uint8_t waveform;
    float gain;
    float pan;
    float send_level;
};

struct MusicMailbox {
    ChannelSetup channels[TRACK_CHANNELS];
    uint8_t time_unit;
};

struct EffectMailbox {
    const NoteRecord* stream;
    uint8_t waveform;
    float gain;
    float pan;
    uint8_t time_unit;
};

// Decoding rules shared by tracks and effects.
float note_gain(uint8_t byte);
float note_send(uint8_t byte);
float note_pan(uint8_t byte);
float note_time_unit(uint8_t byte);

// Fill a mailbox from resource bytes (cleared first).
void track_decode(const MusicTrack* track, MusicMailbox* out);
void effect_decode(const SoundEffect* effect, EffectMailbox* out);

// The hand-off. The post calls run on the frame thread, the take calls on
// the mixer's callback. A small lock is held only while a mailbox is being
// written or copied, so a copy never sees half of a request; the pending
// flags are raised with release and read with acquire ordering.
void mailbox_post_music(const MusicTrack* track);
void mailbox_post_effect(const SoundEffect* effect);
// true and a copy of the request when one was pending (the flag is lowered).
bool mailbox_take_music(MusicMailbox* out);
bool mailbox_take_effect(EffectMailbox* out);

extern std::atomic<int32_t> music_pending;
extern std::atomic<int32_t> effect_pending;
extern std::atomic<int32_t> music_active;

// Back to empty mailboxes and lowered flags.
void mailbox_reset();
