// Display queries on SDL: the refresh rate of the current mode and the
// desktop's size, of the first display (where a new window opens).
#include "platform/display.h"
#include "platform/sdl/sdl_internal.h"

int32_t sdl_display_rate(SDL_Window* window) {
    if (!sdl_video_open()) return 0;
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (display < 0) display = 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;  // 0 where SDL cannot tell (e.g. Xvfb)
}

int32_t display_refresh_rate() { return sdl_display_rate(nullptr); }

void display_desktop_size(int32_t* width, int32_t* height) {
    SDL_DisplayMode mode{};
    bool known = sdl_video_open() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (width) *width = known ? mode.w : 0;
    if (height) *height = known ? mode.h : 0;
}
