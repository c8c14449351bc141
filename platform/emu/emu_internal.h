// What the emulation's own files share.
#pragma once

void emu_window_reset();
void emu_present_reset();
// Whether a window was asked for and could not be made (the reason has been
// printed on stderr as one line).
bool emu_window_failed();
// A frame began on the calling thread: if a draw is open on it, that draw
// runs its frames inside the paint (display-synchronised).
void emu_present_note_frame();
