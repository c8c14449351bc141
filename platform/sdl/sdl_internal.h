// What the SDL backend's own files share. Everything here runs on the UI
// (main) thread unless said otherwise: SDL's video calls belong to the
// thread that initialised video.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

struct PlatformWindow;

// Video: initialised on first use (the display queries come before any
// window), restarted when the window class changes before a window exists.
// False when SDL has no real display: initialisation failed, or SDL fell
// back to its offscreen or dummy driver. sdl_video_error says why.
bool sdl_video_open();
const char* sdl_video_error();
// The class name the window system is given (X11 WM_CLASS, Wayland app id);
// takes effect at the next video start.
void sdl_video_set_class(const char* name);
// Records a failed window and prints the one-line reason on stderr.
void sdl_video_report_window_failure(const char* reason);

// The SDL window behind a handle, or null.
SDL_Window* sdl_window_of(PlatformWindow* window);

// Keyboard (keyboard.cpp): fed with every SDL event by the message pump.
// The key table it keeps is read from any thread by win_async_key_state.
void sdl_keys_handle_event(const SDL_Event& event, uint32_t engine_window_id);
// Every key and button reads up, and stays up until pressed again.
void sdl_keys_release_all();
// Whether the engine's window holds the keyboard focus. Any thread.
bool sdl_keys_focused();
void sdl_keys_set_focused(bool focused);

// Presentation (present.cpp): the renderer of a window must go before the
// window itself does; win_destroy calls this first.
void sdl_present_window_gone(SDL_Window* window);

// The refresh rate of the display a window is on (or the first display),
// 0 when unknown.
int32_t sdl_display_rate(SDL_Window* window);
