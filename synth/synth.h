// The game's audio calls: open the synthesizer once at start-up, ask for a
// track or an effect from the scenes, silence the music at exit.
#pragma once

#include "synth/notes.h"

// Looks up BGM00..BGM0F and SFX00..SFX0F among the program's resources,
// then starts the output. Call once, after seeding std::rand.
void audio_open();
// Starts track n unless it was the last one asked for. Track 0 is silence.
void music_play(int n);
// Starts effect n, restarting it if it is sounding.
void sfx_play(int n);
// Stops rendering the music (when the output opened).
void music_stop();

// The four calls as the game reaches them: one constant table, which the
// game copies and calls through its copy.
struct SynthModule {
    void (*audio_open)();
    void (*music_play)(int n);
    void (*sfx_play)(int n);
    void (*music_stop)();
};
extern const SynthModule synth_module;

// Decode a track or an effect into its mailbox and raise its flags.
void track_load(const MusicTrack* track);
void effect_load(const SoundEffect* effect);
