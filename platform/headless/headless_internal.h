// What the headless backend's own files share: their reset steps, and the
// mark a frame leaves on a draw that is open on the same thread.
#pragma once

#include <cstdint>

void hl_window_reset();
void hl_present_reset();
// A frame began on the calling thread: if a draw is open on it, that draw
// runs its frames inside the paint (display-synchronised).
void hl_present_note_frame();
