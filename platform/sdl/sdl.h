// What the desktop programs may ask of the SDL host beyond the platform
// headers: a virtual game controller for tests of the controller path.
#pragma once

#include <cstdint>

// Plugs in a virtual game controller (as a real one would be hot-plugged).
// False when SDL cannot make one.
bool sdl_virtual_pad_attach();
// Unplugs it.
void sdl_virtual_pad_detach();
// Presses or lets go one of its buttons (SDL game controller button
// numbers: 0 A, 6 Start, 11-14 d-pad up, down, left, right) or moves an
// axis (0 left stick x, 1 left stick y; -32768..32767). Any thread: applied
// by the message loop before the next paint.
void sdl_virtual_pad_button(int32_t button, bool down);
void sdl_virtual_pad_axis(int32_t axis, int32_t value);
