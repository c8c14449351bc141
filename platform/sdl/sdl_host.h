// What the SDL host's own files share. Everything here runs on the UI
// (main) thread, which is the thread that started SDL's video.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

// Keyboard (keys.cpp): a key event of the window, delivered to the key
// table by virtual-key code; every held key forgotten.
void sdl_keys_event(const SDL_KeyboardEvent& key);
// The window is back in front: the keys held now (SDL's keyboard state)
// read as held, each under the code its press gives.
void sdl_keys_resume();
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

// The display (display.cpp): SDL's video, started once; a start that
// fails keeps its reason (sdl_video_error_text).
bool sdl_video_open();
// Video for a window of this class (a Wayland app id is taken when video
// starts, so there it starts again for another class).
bool sdl_video_open_for_class(const char* class_name);
bool sdl_video_running();
void sdl_video_error(const char* text);
const char* sdl_video_error_text();
bool sdl_on_wayland();
// The refresh rate of a display, 0 where SDL cannot tell.
int32_t sdl_display_rate(int display);
// SDL's own log kept off stderr.
void sdl_quiet_log();

// The window (window.cpp), or null.
SDL_Window* sdl_window();
uint32_t sdl_window_id();
// Whether another client destroyed the window's X11 window (xdotool
// windowclose, a window manager's kill): the window is then closed as its
// close box would close it, and the X errors its loss causes are ignored.
bool sdl_window_gone();
bool sdl_fullscreen();
void sdl_toggle_fullscreen();
// The window lost the focus: every key it held goes up.
void sdl_lose_focus();
// The window moved: a display change when it is on another display now.
void sdl_window_moved();

// Presentation (present.cpp): the renderer of a new window, and its
// end before the window goes.
void sdl_present_open(SDL_Window* window);
void sdl_present_close();
// What the window shows may have been spoilt (exposed, resized): the next
// paint draws all of it.
void sdl_present_spoilt();

// Sound (audio.cpp): closes the device at exit.
void sdl_audio_shutdown();
// A window is up: the line saying the game plays without sound (if it
// does) is written now, not before a window failure's own.
void sdl_audio_report();
