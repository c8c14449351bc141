// The window on SDL2: one at a time, never resizable. The window class the
// program gives its window becomes the window's X11 class (WM_CLASS) before
// the window is first shown.
//
// F11 and Alt+Enter toggle borderless fullscreen on the window's display
// (the presentation then shows the window image at the largest whole
// multiple that fits, centred on black); toggling back restores the window
// at its place and size.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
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
// The frame the window manager gives the window (X11), as reported.
HostFrame frame{};
bool fullscreen = false;

void* x11_library();

// The X11 class of a window not yet shown: both parts the class name, as
// the window system the program stands on would give it.
void set_x11_class(SDL_Window* w, const char* name) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* lib = x11_library();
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

// The window's X11 window, and whether another client destroyed it.
Window x11_window = 0;
bool x11_window_gone = false;
using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler earlier_x11_handler = nullptr;

// A request on the window after another client destroyed it fails with
// BadWindow or BadDrawable (and a few of SDL's with BadMatch or BadGC
// after that): those end the game as a close does, instead of Xlib's
// default of printing the error and exiting with status 1. Any other error
// goes to the handler that was there.
int on_x11_error(Display* display, XErrorEvent* error) {
    const bool lost = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                      error->resourceid == x11_window && x11_window != 0;
    if (lost) x11_window_gone = true;
    if (lost ||
        (x11_window_gone && (error->error_code == BadWindow || error->error_code == BadDrawable ||
                             error->error_code == BadMatch || error->error_code == BadGC)))
        return 0;
    return earlier_x11_handler ? earlier_x11_handler(display, error) : 0;
}

void watch_x11_window(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* lib = x11_library();
    if (!lib || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(lib, "XSetErrorHandler"));
    if (!set) return;
    x11_window = info.info.x11.window;
    x11_window_gone = false;
    const ErrorHandler was = set(on_x11_error);
    if (was != on_x11_error) earlier_x11_handler = was;
}

// libX11, opened once for the calls SDL does not make itself.
void* x11_library() {
    static void* lib = dlopen("libX11.so.6", RTLD_LAZY);
    return lib;
}

// What the window manager's frame adds around the client area on X11, asked
// before the window is shown (_NET_REQUEST_FRAME_EXTENTS): the manager sets
// _NET_FRAME_EXTENTS on the window to the frame it will give it. Nothing is
// asked where no manager offers that (and there is no frame to wait for),
// and the wait for an answer is short.
HostFrame x11_frame(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* lib = x11_library();
    if (!lib || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
    using Sync = int (*)(Display*, Bool);
    using RootWindow = Window (*)(Display*);
    auto intern = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
    auto get = reinterpret_cast<GetProperty>(dlsym(lib, "XGetWindowProperty"));
    auto release = reinterpret_cast<Free>(dlsym(lib, "XFree"));
    auto send = reinterpret_cast<SendEvent>(dlsym(lib, "XSendEvent"));
    auto sync = reinterpret_cast<Sync>(dlsym(lib, "XSync"));
    auto root_of = reinterpret_cast<RootWindow>(dlsym(lib, "XDefaultRootWindow"));
    if (!intern || !get || !release || !send || !sync || !root_of) return {};
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    const Window root = root_of(display);
    const Atom request = intern(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = intern(display, "_NET_FRAME_EXTENTS", False);
    // The list of what the manager supports, one property of atoms.
    auto read = [&](Window from, Atom property, Atom type, unsigned long* count) {
        Atom actual = 0;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        *count = 0;
        if (get(display, from, property, 0, 1024, False, type, &actual, &format, count, &after,
                &data) != Success ||
            format != 32) {
            if (data) release(data);
            *count = 0;
            return static_cast<long*>(nullptr);
        }
        return reinterpret_cast<long*>(data);
    };
    unsigned long count = 0;
    long* supported = read(root, intern(display, "_NET_SUPPORTED", False), XA_ATOM, &count);
    bool offered = false;
    for (unsigned long i = 0; i < count; ++i) offered |= static_cast<Atom>(supported[i]) == request;
    if (supported) release(supported);
    if (!offered) return {};
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    send(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    for (int i = 0; i < 50; ++i) {
        sync(display, False);
        long* frame = read(xwindow, extents, XA_CARDINAL, &count);
        if (frame && count == 4) {
            // left, right, top, bottom
            const HostFrame f{static_cast<int32_t>(frame[0]), static_cast<int32_t>(frame[2]),
                              static_cast<int32_t>(frame[1]), static_cast<int32_t>(frame[3])};
            release(frame);
            return f;
        }
        if (frame) release(frame);
        SDL_Delay(2);
    }
    return {};
}

// Puts the client area at (x, y). On X11 a window manager places the frame
// where a window is moved to (its default gravity), so there the frame's
// corner is asked for, the frame being known; SDL itself would move the
// window by a frame it learns only once the window is shown.
void move_to(int32_t x, int32_t y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    void* lib = x11_library();
    if (lib && (frame.left || frame.top) && SDL_GetWindowWMInfo(window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        using Move = int (*)(Display*, Window, int, int);
        using Flush = int (*)(Display*);
        auto move = reinterpret_cast<Move>(dlsym(lib, "XMoveWindow"));
        auto flush = reinterpret_cast<Flush>(dlsym(lib, "XFlush"));
        if (move && flush) {
            move(info.info.x11.display, info.info.x11.window, x - frame.left, y - frame.top);
            flush(info.info.x11.display);
            return;
        }
    }
    SDL_SetWindowPosition(window, x, y);
}

}  // namespace

SDL_Window* sdl_window() { return window; }
uint32_t sdl_window_id() { return window_id; }
bool sdl_window_gone() { return x11_window_gone; }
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
        if (wayland)
            SDL_SetWindowFullscreen(window, 0);
        else
            SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, placed.w, placed.h);
        move_to(placed.x, placed.y);
    }
    emu_post_expose();
}

void sdl_lose_focus() {
    emu_set_focus(false);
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
    frame = HostFrame{};
    fullscreen = false;
    // Keys are read as keys: no text input and no input-method window.
    SDL_StopTextInput();
    sdl_present_open(window);
    // After the renderer: making one may remake the system's window.
    if (class_name && *class_name) set_x11_class(window, class_name);
    watch_x11_window(window);
    sdl_lose_focus();
    sdl_audio_report();
    return true;
}

void host_window_place(int32_t x, int32_t y, int32_t width, int32_t height) {
    placed = {x, y, width > 1 ? width : 1, height > 1 ? height : 1};
    if (!window || fullscreen) return;
    SDL_SetWindowSize(window, placed.w, placed.h);
    move_to(placed.x, placed.y);
}

void host_window_show(bool shown) {
    if (!window) return;
    if (!shown) {
        SDL_HideWindow(window);
        return;
    }
    SDL_ShowWindow(window);
    // Some window systems place a window anew when it is first mapped.
    move_to(placed.x, placed.y);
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

// The frame is known on X11 with a window manager that tells it; elsewhere
// (Wayland, where the compositor places windows itself) there is none to
// report.
HostFrame host_window_frame() {
    frame = window ? x11_frame(window) : HostFrame{};
    return frame;
}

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
