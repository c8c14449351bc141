// Test-only access to the synthesizer's process-wide state.
#pragma once

// Frees what audio_open allocated and returns every table, flag and voice to
// its state before audio_open, so a test can open the synthesizer again.
void synth_reset();
// The number last passed to music_play, -1 before the first call.
int synth_current_track();
