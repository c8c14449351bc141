// What the headless backend's own files share: their reset steps, the mark
// a frame leaves on a draw that is open on the same thread, and the
// presentation log.
#pragma once

#include <cstdint>

void hl_window_reset();
void hl_present_reset();
// A frame began on the calling thread: if a draw is open on it, that draw
// runs its frames inside the paint (display-synchronised).
void hl_present_note_frame();
// Appends one entry to the presentation log (see hl_present_log).
void hl_present_log_add(const char* entry);
