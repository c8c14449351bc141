// SDL's video subsystem for the backend: started on first use, with the
// class name the window system is to know the window by, and judged real or
// not. SDL quietly falls back to an offscreen driver when no display is
// reachable; a window there would never be seen, so that counts as no
// display at all.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl.h"
#include "platform/sdl/sdl_internal.h"

namespace {

bool video_started = false;
bool video_usable = false;
bool window_failed = false;
char video_error[256] = "";
// The class the running video subsystem was started with.
char started_class[64] = "";
char wanted_class[64] = "";

void set_error(const char* text) {
    std::snprintf(video_error, sizeof video_error, "%s", text && *text ? text : "unknown error");
}

}  // namespace

bool sdl_video_open() {
    if (video_started) return video_usable;
    video_started = true;
    video_usable = false;
    // SDL reads the window class from the environment when its X11 or
    // Wayland driver starts.
    if (wanted_class[0]) {
        setenv("SDL_VIDEO_X11_WMCLASS", wanted_class, 1);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", wanted_class, 1);
    }
    std::snprintf(started_class, sizeof started_class, "%s", wanted_class);
    // Enlargement by whole factors stays sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        set_error(SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "no display reachable (SDL offers only its \"%s\" video driver; is DISPLAY "
                      "or WAYLAND_DISPLAY set?)",
                      driver ? driver : "none");
        set_error(text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_usable = true;
    return true;
}

const char* sdl_video_error() { return video_error; }

void sdl_video_set_class(const char* name) {
    std::snprintf(wanted_class, sizeof wanted_class, "%s", name ? name : "");
    // Started under another class (for the display queries, before the
    // class was known): start again, no window exists yet.
    if (video_started && std::strcmp(started_class, wanted_class) != 0) {
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started = false;
        video_usable = false;
    }
}

void sdl_video_report_window_failure(const char* reason) {
    if (!window_failed) std::fprintf(stderr, "quillar: cannot open a window: %s\n", reason);
    window_failed = true;
}

bool sdl_window_failed() { return window_failed; }
