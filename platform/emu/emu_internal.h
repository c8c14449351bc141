// What the emulation's own files share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/emu/observer.h"

void emu_window_reset();
// Every key reads up until pressed again.
void emu_keys_release_all();
// Whether a window was asked for and could not be made (the reason has been
// printed on stderr as one line).
bool emu_window_failed();
// A frame begins: the frame hook's moment (emu.h), after the host's.
void emu_frame_input();
// A frame began on the calling thread: if a draw is open on it, that draw
// runs its frames inside the paint (display-synchronised).
void emu_present_note_frame();

// A program caption (Windows code page 1252 text) as UTF-8, for window
// systems that take UTF-8; out always ends with a terminator.
void emu_caption_utf8(const char* text, char* out, size_t size);

// The observer, if one is installed (observer.h), and what the services tell
// it. Each is a pointer test when none is.
const EmuObserver* emu_observer();
void emu_tell_present(int32_t objects, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
bool emu_told_to_fail(EmuPresentFailure service);
void emu_tell_window(EmuWindowEvent event, int32_t size, const char* name);
