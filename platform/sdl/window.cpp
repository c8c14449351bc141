// The window manager on SDL: one window class, one window, and a message
// queue fed by SDL's events.
//
// The window is made hidden and 1 x 1 by win_create, sized and placed by
// win_set_pos and shown by the next message fetch once its style says
// visible, so it appears once, at its final place. It is never resizable and
// has no frame of its own to measure: its outer rectangle is its client
// rectangle. Closing it (the close box, or SDL's quit event on SIGINT,
// SIGTERM or the end of the session) is a close request; it goes only at
// win_destroy.
//
// win_get_message hands out, in this order: close requests, display
// changes, quit messages posted by win_post_quit, then a paint while the
// window is shown and invalidated (handing it out validates the window).
// With nothing to hand out it waits up to a millisecond for an event and
// then returns an empty message (number 0, no window), so the caller's loop
// looks at its own flags without spinning hot or blocking for long.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "platform/resource.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/window.h"

struct PlatformWindow {
    SDL_Window* sdl;
    uint32_t id;
    WindowProc proc;
    uint32_t style;
    int32_t x, y, width, height;
    bool shown;
    int display;
};

namespace {

constexpr int ICON_SLOTS = 8;

struct ClassRecord {
    bool registered;
    char name[64];
    WindowProc proc;
};

ClassRecord window_class{};
PlatformWindow engine_window_record{};
bool window_exists = false;
bool window_invalid = false;
int32_t close_pending = 0;
int32_t display_change_pending = 0;
int32_t quit_pending = 0;
int module_marker = 0;
// The window as key_poll sees it, on whichever thread runs the frames.
std::atomic<PlatformWindow*> live_window{nullptr};
// Icons decoded from resources. SDL keeps its own copy of the icon a window
// is given, so a slot is reused, oldest first, once all are taken; whatever
// is left goes with the window.
SDL_Surface* icons[ICON_SLOTS] = {};
int next_icon = 0;

bool is_live(PlatformWindow* window) { return window_exists && window == &engine_window_record; }

void free_icons() {
    for (SDL_Surface*& icon : icons) {
        if (icon) SDL_FreeSurface(icon);
        icon = nullptr;
    }
}

// Updates the window's state from one SDL event.
void handle_event(const SDL_Event& event) {
    PlatformWindow& w = engine_window_record;
    sdl_keys_handle_event(event, window_exists ? w.id : 0);
    switch (event.type) {
        case SDL_QUIT:
            if (window_exists) ++close_pending;
            break;
        case SDL_DISPLAYEVENT:
            if (window_exists) ++display_change_pending;
            break;
        case SDL_WINDOWEVENT:
            if (!window_exists || event.window.windowID != w.id) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    ++close_pending;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    window_invalid = true;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
                    int display = SDL_GetWindowDisplayIndex(w.sdl);
                    if (display != w.display) {
                        w.display = display;
                        ++display_change_pending;
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

// Shows the window once it is meant to be visible.
void show_if_due() {
    PlatformWindow& w = engine_window_record;
    if (!window_exists || w.shown || !(w.style & WIN_STYLE_VISIBLE)) return;
    SDL_ShowWindow(w.sdl);
    // Some window systems place a window anew when it is first mapped.
    SDL_SetWindowPosition(w.sdl, w.x, w.y);
    SDL_RaiseWindow(w.sdl);
    w.shown = true;
    w.display = SDL_GetWindowDisplayIndex(w.sdl);
    window_invalid = true;
}

bool take_message(WindowMessage* msg) {
    PlatformWindow* window = window_exists ? &engine_window_record : nullptr;
    if (window && close_pending > 0) {
        --close_pending;
        *msg = {window, WIN_MSG_CLOSE, 0, 0};
        return true;
    }
    if (window && display_change_pending > 0) {
        --display_change_pending;
        *msg = {window, WIN_MSG_DISPLAYCHANGE, 32, 0};
        return true;
    }
    if (quit_pending > 0) {
        --quit_pending;
        *msg = {nullptr, WIN_MSG_QUIT, 0, 0};
        return true;
    }
    if (window && window->shown && window_invalid) {
        window_invalid = false;
        *msg = {window, WIN_MSG_PAINT, 0, 0};
        return true;
    }
    return false;
}

}  // namespace

SDL_Window* sdl_window_of(PlatformWindow* window) {
    return is_live(window) ? window->sdl : nullptr;
}

void* win_module_handle() { return &module_marker; }

int32_t win_system_metric(int32_t index) {
    if (index != WIN_METRIC_CXMAXIMIZED && index != WIN_METRIC_CYMAXIMIZED) return 0;
    SDL_Rect area{};
    if (!sdl_video_open() || SDL_GetDisplayUsableBounds(0, &area) != 0) {
        int32_t width = 0;
        int32_t height = 0;
        display_desktop_size(&width, &height);
        return index == WIN_METRIC_CXMAXIMIZED ? width : height;
    }
    return index == WIN_METRIC_CXMAXIMIZED ? area.w : area.h;
}

bool win_register_class(const WindowClass* cls) {
    if (!cls || !cls->name || !cls->proc) return false;
    // One class; registering it again renews it.
    if (window_class.registered && std::strcmp(window_class.name, cls->name) != 0) return false;
    if (window_exists) return window_class.registered;
    window_class.registered = true;
    std::snprintf(window_class.name, sizeof window_class.name, "%s", cls->name);
    window_class.proc = cls->proc;
    sdl_video_set_class(window_class.name);
    return true;
}

PlatformWindow* win_create(const char* class_name, const char* title, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, void*) {
    if (window_exists) return nullptr;  // one window at a time
    if (!window_class.registered || !class_name || std::strcmp(window_class.name, class_name) != 0) {
        sdl_video_report_window_failure("no such window class");
        return nullptr;
    }
    if (!sdl_video_open()) {
        sdl_video_report_window_failure(sdl_video_error());
        return nullptr;
    }
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width > 0 ? width : 1,
                                       height > 0 ? height : 1, SDL_WINDOW_HIDDEN);
    if (!sdl) {
        sdl_video_report_window_failure(SDL_GetError());
        return nullptr;
    }
    // Keys are read as keys: no text input and no input-method window.
    SDL_StopTextInput();
    PlatformWindow* window = &engine_window_record;
    *window = PlatformWindow{};
    window->sdl = sdl;
    window->id = SDL_GetWindowID(sdl);
    window->proc = window_class.proc;
    window->style = style;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->display = -1;
    window_exists = true;
    window_invalid = false;
    close_pending = 0;
    display_change_pending = 0;
    sdl_keys_release_all();
    sdl_keys_set_focused(false);
    live_window.store(window);
    if (window->proc(window, WIN_MSG_CREATE, 0, 0) == -1) {
        win_destroy(window);
        return nullptr;
    }
    return window;
}

bool win_destroy(PlatformWindow* window) {
    if (!is_live(window)) return false;
    window->proc(window, WIN_MSG_DESTROY, 0, 0);
    // The renderer belongs to the window and must go first.
    sdl_present_window_gone(window->sdl);
    SDL_DestroyWindow(window->sdl);
    free_icons();
    window_exists = false;
    window_invalid = false;
    live_window.store(nullptr);
    sdl_keys_set_focused(false);
    sdl_keys_release_all();
    *window = PlatformWindow{};
    return true;
}

bool win_window_rect(PlatformWindow* window, WindowRect* rect) {
    if (!is_live(window) || !rect) return false;
    *rect = {window->x, window->y, window->x + window->width, window->y + window->height};
    return true;
}

bool win_client_rect(PlatformWindow* window, WindowRect* rect) {
    if (!is_live(window) || !rect) return false;
    *rect = {0, 0, window->width, window->height};
    return true;
}

uint32_t win_get_style(PlatformWindow* window) { return is_live(window) ? window->style : 0; }

void win_set_style(PlatformWindow* window, uint32_t style) {
    if (!is_live(window)) return;
    // Visibility is applied at the next message fetch (show_if_due), after
    // the window has its size and place. The boxes are fixed: SDL windows
    // that are not resizable have close and minimise and no maximise.
    if (!(style & WIN_STYLE_VISIBLE) && window->shown) {
        SDL_HideWindow(window->sdl);
        window->shown = false;
    }
    window->style = style;
}

bool win_set_pos(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!is_live(window)) return false;
    window->x = x;
    window->y = y;
    window->width = width > 1 ? width : 1;
    window->height = height > 1 ? height : 1;
    SDL_SetWindowSize(window->sdl, window->width, window->height);
    SDL_SetWindowPosition(window->sdl, x, y);
    return true;
}

bool win_set_text(PlatformWindow* window, const char* text) {
    if (!is_live(window)) return false;
    SDL_SetWindowTitle(window->sdl, text ? text : "");
    return true;
}

void win_invalidate(PlatformWindow* window) {
    if (is_live(window)) window_invalid = true;
}

void win_post_quit(int32_t) { ++quit_pending; }

intptr_t win_default_proc(PlatformWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

int32_t win_get_message(WindowMessage* msg) {
    show_if_due();
    pump_events();
    if (!take_message(msg)) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 1)) {
            handle_event(event);
            pump_events();
        }
        if (!take_message(msg)) *msg = {nullptr, 0, 0, 0};
    }
    return msg->message == WIN_MSG_QUIT ? 0 : 1;
}

void win_translate(const WindowMessage*) {}

intptr_t win_dispatch(const WindowMessage* msg) {
    if (!msg || !is_live(msg->window)) return 0;
    return msg->window->proc(msg->window, msg->message, msg->wparam, msg->lparam);
}

void win_set_arrow_cursor() {
    // SDL's default cursor is the system's arrow.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
}

void* win_load_icon(void*, const char* name, int32_t) {
    if (!name) return nullptr;
    uint32_t size = 0;
    const void* bytes = resource_find(name, &size);
    if (!bytes || size == 0) return nullptr;
    int slot = next_icon;
    next_icon = (next_icon + 1) % ICON_SLOTS;
    if (icons[slot]) SDL_FreeSurface(icons[slot]);
    icons[slot] = nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!stream) return nullptr;
    icons[slot] = SDL_LoadBMP_RW(stream, 1);
    return icons[slot];
}

void win_set_icon(PlatformWindow* window, int32_t, void* icon) {
    // One icon serves every size on SDL; the last one set is kept.
    if (is_live(window) && icon) SDL_SetWindowIcon(window->sdl, static_cast<SDL_Surface*>(icon));
}

PlatformWindow* win_foreground() {
    return sdl_keys_focused() ? live_window.load() : nullptr;
}
