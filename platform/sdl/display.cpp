// The display on SDL2: SDL's video, started once at the first display
// query on a driver chosen from the environment before SDL probes any
// (Wayland where a Wayland session is, else X11), so that a plain X11
// session hears nothing from the Wayland library; the display's rate and
// sizes.
//
// A Wayland compositor reads the program's app id when video starts, so
// there video starts again for a window class it was not started with (no
// window exists yet then).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/emu/host.h"
#include "platform/sdl/sdl_host.h"

namespace {

bool video_started = false;
bool video_usable = false;
char video_error[256] = "";
char started_class[64] = "";

bool has(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The driver for this session, unless the user named one.
void choose_driver() {
    if (has("SDL_VIDEODRIVER")) return;
    if (has("WAYLAND_DISPLAY") && has("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    else if (has("DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

}  // namespace

void sdl_video_error(const char* text) {
    std::snprintf(video_error, sizeof video_error, "%s", text && *text ? text : "unknown error");
}

const char* sdl_video_error_text() { return video_error; }

bool sdl_video_open() {
    if (video_started) return video_usable;
    video_started = true;
    video_usable = false;
    if (!has("SDL_VIDEODRIVER") && !has("DISPLAY") && !has("WAYLAND_DISPLAY")) {
        sdl_video_error("no display reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return false;
    }
    choose_driver();
    sdl_quiet_log();
    // Enlargement by whole factors stays sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (started_class[0]) setenv("SDL_VIDEO_WAYLAND_WMCLASS", started_class, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        sdl_video_error(SDL_GetError());
        return false;
    }
    // SDL falls back to an offscreen driver when no display is reachable; a
    // window there would never be seen, so that counts as no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "no display reachable (SDL offers only its \"%s\" video driver)",
                      driver ? driver : "none");
        sdl_video_error(text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_usable = true;
    return true;
}

bool sdl_video_open_for_class(const char* class_name) {
    // A Wayland app id is taken when video starts.
    if (video_started && video_usable && sdl_on_wayland() && class_name &&
        std::strcmp(started_class, class_name) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started = false;
    }
    std::snprintf(started_class, sizeof started_class, "%s", class_name ? class_name : "");
    return sdl_video_open();
}

bool sdl_video_running() { return video_started && video_usable; }

bool sdl_on_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

int32_t sdl_display_rate(int display) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
    return mode.refresh_rate;  // 0 where SDL cannot tell (as under Xvfb)
}

// SDL's own log messages (its disk sound driver announcing itself, say)
// stay out of the program's stderr unless SDL_LOGGING asks for them;
// failures come back through SDL_GetError and are reported once.
void sdl_quiet_log() {
    if (!has("SDL_LOGGING"))
        SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

bool host_display(HostDisplay* display, const char** reason) {
    if (reason) *reason = nullptr;
    if (!display) return false;
    *display = HostDisplay{};
    if (!sdl_video_open()) {
        if (reason) *reason = video_error;
        return false;
    }
    SDL_Window* window = sdl_window();
    display->refresh_rate = sdl_display_rate(window ? SDL_GetWindowDisplayIndex(window) : 0);
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        display->desktop_width = mode.w;
        display->desktop_height = mode.h;
    }
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) == 0) {
        display->work_width = area.w;
        display->work_height = area.h;
    } else {
        display->work_width = display->desktop_width;
        display->work_height = display->desktop_height;
    }
    return true;
}
