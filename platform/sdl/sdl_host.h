// What the SDL host's own files share. Everything here runs on the UI
// (main) thread, which is the thread that started SDL's video.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

// Keyboard (keys.cpp): a key event of the window, delivered to the key
// table by virtual-key code; every held key forgotten.
void sdl_keys_event(const SDL_KeyboardEvent& key);
void sdl_keys_forget();
// The virtual-key code a mouse button stands for, or 0.
int32_t sdl_button_code(uint8_t button);

// Game controllers (gamepad.cpp): opened as they are plugged in; the d-pad
// and the left stick hold the arrow keys, A and Start hold Space.
void sdl_pads_start();
void sdl_pads_event(const SDL_Event& event);
// Everything the pads hold is let go (the window lost the focus).
void sdl_pads_forget();
// Applies what the test hooks of sdl.h asked of the virtual pad.
void sdl_pads_apply_virtual();

// SDL's own log kept off stderr (host.cpp).
void sdl_quiet_log();

// Sound (audio.cpp): closes the device at exit.
void sdl_audio_shutdown();
// A window is up: the line saying the game plays without sound (if it
// does) is written now, not before a window failure's own.
void sdl_audio_report();
