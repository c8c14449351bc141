// What the desktop programs may ask of the SDL host beyond the platform
// headers: a virtual game controller for tests of the controller path.
#pragma once

#include <cstdint>

// Plugs a virtual game controller in or out, as a real one would be
// hot-plugged; presses or lets go one of its buttons (SDL game controller
// button numbers: 0 A, 6 Start, 11-14 d-pad up, down, left, right) or moves
// an axis (0 left stick x, 1 left stick y; -32768..32767). Any thread: the
// message loop applies them before the next paint. A controller SDL cannot
// make leaves the calls without effect.
void sdl_virtual_pad_plug(bool plugged);
void sdl_virtual_pad_button(int32_t button, bool down);
void sdl_virtual_pad_axis(int32_t axis, int32_t value);
