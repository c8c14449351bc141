// The window on SDL2: one at a time, never resizable. The window class the
// program gives its window becomes the window's X11 class (WM_CLASS) before
// the window is first shown.
//
// F11 and Alt+Enter toggle borderless fullscreen on the window's display
// (the presentation then shows the window image at the largest whole
// multiple that fits, centred on black); toggling back restores the window
// at its place and size.
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/resource.h"
#include "platform/sdl/sdl_host.h"

namespace {

SDL_Window* window = nullptr;
uint32_t window_id = 0;
int window_display = -1;
// Where the window is meant to be (its client area) while windowed.
SDL_Rect placed{0, 0, 1, 1};
bool fullscreen = false;

// The X11 class of a window not yet shown: both parts the class name, as
// the window system the program stands on would give it.
void set_x11_class(SDL_Window* w, const char* name) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    static void* lib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!lib) return;
    struct ClassHint {
        char* res_name;
        char* res_class;
    };
    using SetClassHint = int (*)(Display*, Window, ClassHint*);
    auto set = reinterpret_cast<SetClassHint>(dlsym(lib, "XSetClassHint"));
    if (!set) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s", name);
    ClassHint hint{text, text};
    set(info.info.x11.display, info.info.x11.window, &hint);
}

}  // namespace

SDL_Window* sdl_window() { return window; }
uint32_t sdl_window_id() { return window_id; }
bool sdl_fullscreen() { return fullscreen; }

// Wayland places windows itself, so there the compositor is asked for
// fullscreen; elsewhere the window loses its frame and covers its display,
// which needs no window manager's help.
void sdl_toggle_fullscreen() {
    if (!window) return;
    fullscreen = !fullscreen;
    const bool wayland = sdl_on_wayland();
    if (fullscreen) {
        if (wayland) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_Rect bounds{};
            int display = SDL_GetWindowDisplayIndex(window);
            if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
                fullscreen = false;
                return;
            }
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_RaiseWindow(window);
        }
    } else {
        if (wayland) SDL_SetWindowFullscreen(window, 0);
        else SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, placed.w, placed.h);
        SDL_SetWindowPosition(window, placed.x, placed.y);
    }
    emu_post_expose();
}

void sdl_lose_focus() {
    emu_set_focus(false);
    emu_keys_release_all();
    sdl_keys_forget();
    sdl_pads_forget();
}

void sdl_window_moved() {
    int display = SDL_GetWindowDisplayIndex(window);
    if (display != window_display) {
        window_display = display;
        emu_post_display_change();
    }
}

bool host_window_create(const char* class_name, const char* title, const char** reason) {
    if (reason) *reason = nullptr;
    if (window) {
        if (reason) *reason = "a window exists already";
        return false;
    }
    if (!sdl_video_open_for_class(class_name)) {
        if (reason) *reason = sdl_video_error_text();
        return false;
    }
    window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              1, 1, SDL_WINDOW_HIDDEN);
    if (!window) {
        sdl_video_error(SDL_GetError());
        if (reason) *reason = sdl_video_error_text();
        return false;
    }
    window_id = SDL_GetWindowID(window);
    window_display = -1;
    fullscreen = false;
    // Keys are read as keys: no text input and no input-method window.
    SDL_StopTextInput();
    sdl_present_open(window);
    // After the renderer: making one may remake the system's window.
    if (class_name && *class_name) set_x11_class(window, class_name);
    sdl_lose_focus();
    return true;
}

void host_window_place(int32_t x, int32_t y, int32_t width, int32_t height) {
    placed = {x, y, width > 1 ? width : 1, height > 1 ? height : 1};
    if (!window || fullscreen) return;
    SDL_SetWindowSize(window, placed.w, placed.h);
    SDL_SetWindowPosition(window, placed.x, placed.y);
}

void host_window_show(bool shown) {
    if (!window) return;
    if (!shown) {
        SDL_HideWindow(window);
        return;
    }
    SDL_ShowWindow(window);
    // Some window systems place a window anew when it is first mapped.
    SDL_SetWindowPosition(window, placed.x, placed.y);
    SDL_RaiseWindow(window);
    window_display = SDL_GetWindowDisplayIndex(window);
}

void host_window_set_title(const char* title) {
    if (window) SDL_SetWindowTitle(window, title ? title : "");
}

void host_window_destroy() {
    if (!window) return;
    // The renderer belongs to the window and goes first.
    sdl_present_close();
    SDL_DestroyWindow(window);
    window = nullptr;
    window_id = 0;
    fullscreen = false;
    sdl_lose_focus();
}

HostFrame host_window_frame() { return {0, 0, 0, 0}; }

// ---- Icons and the cursor ------------------------------------------------------

void* host_icon_load(const char* name, int32_t) {
    uint32_t size = 0;
    const void* bytes = resource_find(name, &size);
    if (!bytes || size == 0) return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!stream) return nullptr;
    return SDL_LoadBMP_RW(stream, 1);
}

void host_icon_free(void* icon) {
    if (icon) SDL_FreeSurface(static_cast<SDL_Surface*>(icon));
}

// One icon serves every size on SDL; the last one set is kept.
void host_window_set_icon(int32_t, void* icon) {
    if (window && icon) SDL_SetWindowIcon(window, static_cast<SDL_Surface*>(icon));
}

void host_set_arrow_cursor() {
    // SDL's default cursor is the system's arrow.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
}
