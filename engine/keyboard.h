// Per-frame key states for all 256 virtual-key codes, polled from the
// physical key states once per frame while the engine's window is in front.
#pragma once

#include <cstdint>

#include "engine/api.h"

struct PlatformWindow;

// Every entry KEY_UP (engine_open).
void keyboard_reset();
// Moves every entry one frame on (start of each frame step): keys are read
// only while window, the engine's window, is in the foreground; with no
// window every key moves as if up.
void key_poll(PlatformWindow* window);
// Slot 12: the state of key (code mod 256).
KeyState key_state(int32_t code);
