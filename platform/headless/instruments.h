// The headless host's instruments, as its own files reach them: the observer
// it keeps installed in the emulation (observer.h), whose counts, logs and
// switches the control panel (headless.h, headless_audio.h) reads and sets.
#pragma once

// Installs the instruments' observer (again: a test may have put its own).
void hl_instruments_install();
// Empty logs, zero counts, no failing services, no sound sink.
void hl_instruments_reset();
// The sound device opened or reset: its count of blocks played starts again.
void hl_instruments_audio_restart();
