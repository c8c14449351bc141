// The game's four audio calls and the resource tables behind them.
#include "synth/synth.h"

#include <cstdio>

#include "platform/resource.h"
#include "synth/mixer.h"
#include "synth/synth_test.h"

namespace {

constexpr int TABLE_SLOTS = 16;

const MusicTrack* track_table[TABLE_SLOTS];
const SoundEffect* effect_table[TABLE_SLOTS];
int current_track = -1;

const MusicTrack* find_note_data(const char* format, int i) {
    char name[8];
    std::snprintf(name, sizeof(name), format, i);
    return static_cast<const MusicTrack*>(resource_find(name, nullptr));
}

}  // namespace

void audio_open() {
    current_track = -1;
    for (int i = 0; i < TABLE_SLOTS; ++i) {
        track_table[i] = find_note_data("BGM%02X", i);
        effect_table[i] = find_note_data("SFX%02X", i);
    }
    output_start();
}

void track_load(const MusicTrack* track) {
    mailbox_post_music(track);
    music_active.store(1, std::memory_order_release);
}

void effect_load(const SoundEffect* effect) { mailbox_post_effect(effect); }

// A number without a resource (or outside the tables) is ignored and does
// not become the current track.
void music_play(int n) {
    if (n == current_track) return;
    if (n < 0 || n >= TABLE_SLOTS || !track_table[n]) return;
    current_track = n;
    track_load(track_table[n]);
}

void sfx_play(int n) {
    if (n < 0 || n >= TABLE_SLOTS || !effect_table[n]) return;
    effect_load(effect_table[n]);
}

void music_stop() {
    if (mixer.output_ready) music_active.store(0, std::memory_order_release);
}

const SynthModule synth_module = {audio_open, music_play, sfx_play, music_stop};

void synth_reset() {
    mixer_reset();
    mailbox_reset();
    for (int i = 0; i < TABLE_SLOTS; ++i) {
        track_table[i] = nullptr;
        effect_table[i] = nullptr;
    }
    current_track = -1;
}

int synth_current_track() { return current_track; }
