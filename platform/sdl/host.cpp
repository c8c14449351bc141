// The Linux desktop host on SDL2: the display, one window, its events, the
// finished window image shown through an SDL renderer, and the time-stamp
// counter. The window is never resizable and has no frame of its own to
// measure: its outer rectangle is its client rectangle.
//
// Game controllers are looked for after the first present.
//
// SDL's video starts once, at the first display query, on a video driver
// chosen from the environment before SDL probes any (Wayland where a
// Wayland session is, else X11), so that a plain X11 session hears nothing
// from the Wayland library. The window class the program gives its window
// becomes the window's X11 class (WM_CLASS) before the window is first
// shown; a Wayland compositor reads its app id when video starts, so there
// video starts again for a class it was not started with (no window exists
// yet then).
//
// F11 and Alt+Enter toggle borderless fullscreen on the window's display:
// the window image is shown at the largest whole multiple that fits,
// centred on black; toggling back restores the window at its place and
// size.
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/resource.h"
#include "platform/sdl/sdl_host.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t DEFAULT_RATE = 60;

bool video_started = false;
bool video_usable = false;
char video_error[256] = "";
char started_class[64] = "";

SDL_Window* window = nullptr;
uint32_t window_id = 0;
SDL_Renderer* renderer = nullptr;
bool renderer_waits = false;
bool software_renderer = false;
SDL_Texture* texture = nullptr;
int32_t texture_width = 0;
int32_t texture_height = 0;
int window_display = -1;
// Where the window is meant to be (its client area) while windowed.
SDL_Rect placed{0, 0, 1, 1};
bool fullscreen = false;
Clock::duration period{};
Clock::time_point last_present{};
bool presented = false;

void set_error(const char* text) {
    std::snprintf(video_error, sizeof video_error, "%s", text && *text ? text : "unknown error");
}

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

bool video_open() {
    if (video_started) return video_usable;
    video_started = true;
    video_usable = false;
    if (!has("SDL_VIDEODRIVER") && !has("DISPLAY") && !has("WAYLAND_DISPLAY")) {
        set_error("no display reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return false;
    }
    choose_driver();
    sdl_quiet_log();
    // Enlargement by whole factors stays sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (started_class[0]) setenv("SDL_VIDEO_WAYLAND_WMCLASS", started_class, 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        set_error(SDL_GetError());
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
        set_error(text);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_usable = true;
    return true;
}

bool on_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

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

int32_t display_rate(int display) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
    return mode.refresh_rate;  // 0 where SDL cannot tell (as under Xvfb)
}

void drop_renderer() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    texture_width = 0;
    texture_height = 0;
}

bool fit_texture(int32_t width, int32_t height) {
    if (texture && texture_width == width && texture_height == height) return true;
    if (texture) SDL_DestroyTexture(texture);
    // RGB888 is 32 bits a pixel, 0x00RRGGBB: the window image's own layout.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    texture_width = width;
    texture_height = height;
    return true;
}

// Wayland places windows itself, so there the compositor is asked for
// fullscreen; elsewhere the window loses its frame and covers its display,
// which needs no window manager's help.
void toggle_fullscreen() {
    if (!window) return;
    fullscreen = !fullscreen;
    const bool wayland = on_wayland();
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

void lose_focus() {
    emu_set_focus(false);
    emu_keys_release_all();
    sdl_keys_forget();
    sdl_pads_forget();
}

bool is_toggle(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
    return (key.keysym.scancode == SDL_SCANCODE_RETURN ||
            key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

void handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            emu_post_close();
            break;
        case SDL_DISPLAYEVENT:
            emu_post_display_change();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.windowID != window_id) break;
            if (is_toggle(event.key)) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat) toggle_fullscreen();
                break;
            }
            sdl_keys_event(event.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != window_id) break;
            if (int32_t code = sdl_button_code(event.button.button))
                emu_key(code, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != window_id) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    emu_post_close();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    emu_post_expose();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    emu_set_focus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    lose_focus();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
                    int display = SDL_GetWindowDisplayIndex(window);
                    if (display != window_display) {
                        window_display = display;
                        emu_post_display_change();
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        default:
            sdl_pads_event(event);
            break;
    }
}

}  // namespace

// SDL's own log messages (its disk sound driver announcing itself, say)
// stay out of the program's stderr unless SDL_LOGGING asks for them;
// failures come back through SDL_GetError and are reported once.
void sdl_quiet_log() {
    if (!has("SDL_LOGGING"))
        SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

// ---- The display ----------------------------------------------------------

bool host_display(HostDisplay* display, const char** reason) {
    if (reason) *reason = nullptr;
    if (!display) return false;
    *display = HostDisplay{};
    if (!video_open()) {
        if (reason) *reason = video_error;
        return false;
    }
    display->refresh_rate = display_rate(window ? SDL_GetWindowDisplayIndex(window) : 0);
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

// ---- The window -------------------------------------------------------------

bool host_window_create(const char* class_name, const char* title, const char** reason) {
    if (reason) *reason = nullptr;
    if (window) {
        if (reason) *reason = "a window exists already";
        return false;
    }
    // A Wayland app id is taken when video starts.
    if (video_started && video_usable && on_wayland() && class_name &&
        std::strcmp(started_class, class_name) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started = false;
    }
    std::snprintf(started_class, sizeof started_class, "%s", class_name ? class_name : "");
    if (!video_open()) {
        if (reason) *reason = video_error;
        return false;
    }
    window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              1, 1, SDL_WINDOW_HIDDEN);
    if (!window) {
        set_error(SDL_GetError());
        if (reason) *reason = video_error;
        return false;
    }
    window_id = SDL_GetWindowID(window);
    window_display = -1;
    fullscreen = false;
    presented = false;
    // Keys are read as keys: no text input and no input-method window.
    SDL_StopTextInput();
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    renderer_waits = renderer != nullptr;
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info{};
    software_renderer = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // After the renderer: making one may remake the system's window.
    if (class_name && *class_name) set_x11_class(window, class_name);
    int32_t rate = display_rate(0);
    if (rate <= 1) rate = DEFAULT_RATE;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    lose_focus();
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
    drop_renderer();
    SDL_DestroyWindow(window);
    window = nullptr;
    window_id = 0;
    fullscreen = false;
    lose_focus();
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

// ---- Events -----------------------------------------------------------------------

void host_pump(uint32_t wait_ms) {
    if (!video_started || !video_usable) {
        if (wait_ms) emu_wait(wait_ms);
        return;
    }
    sdl_pads_apply_virtual();
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
        handle_event(event);
        any = true;
    }
    if (any || wait_ms == 0) return;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms))) {
        handle_event(event);
        while (SDL_PollEvent(&event)) handle_event(event);
    }
}

// ---- Presentation -------------------------------------------------------------

void host_present(const HostPaint& paint, bool) {
    const HostImage image = emu_paint_image(paint);
    if (!renderer || !image.top_row || image.width <= 0 || image.height <= 0 || !fit_texture(image.width, image.height))
        return;
    // Memory that holds the bottom row first goes to the graphics device as
    // it lies, in one upload, and is drawn turned upright; SDL's software
    // renderer turns pictures slowly, so there the rows are copied upright.
    const bool bottom_up = image.stride < 0 && !software_renderer;
    if (bottom_up) {
        const uint32_t* first = image.top_row + (image.height - 1) * image.stride;
        SDL_UpdateTexture(texture, nullptr, first, image.width * 4);
    } else {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            const size_t row_bytes = static_cast<size_t>(image.width) * 4;
            for (int32_t r = 0; r < image.height; ++r)
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(r) * pitch,
                            image.top_row + r * image.stride, row_bytes);
            SDL_UnlockTexture(texture);
        }
    }
    SDL_Rect to{0, 0, image.width, image.height};
    if (fullscreen) {
        // The largest whole multiple of the window image that fits, centred.
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        int m = w / image.width < h / image.height ? w / image.width : h / image.height;
        if (m < 1) m = 1;
        to = {(w - m * image.width) / 2, (h - m * image.height) / 2, m * image.width,
              m * image.height};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (bottom_up)
        SDL_RenderCopyEx(renderer, texture, nullptr, &to, 0.0, nullptr, SDL_FLIP_VERTICAL);
    else
        SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
    // Controllers are looked for once the first picture is up: finding
    // them takes a while and need not hold up the window.
    sdl_pads_start();
    // A present that came back well within a display period did not wait
    // for the refresh: sleep out the rest of the period.
    Clock::time_point now = Clock::now();
    if (presented) {
        Clock::duration since = now - last_present;
        if (since < period * 3 / 4) {
            std::this_thread::sleep_for(period - since);
            now = Clock::now();
        }
    }
    last_present = now;
    presented = true;
}

bool host_present_waits_for_refresh() { return renderer_waits; }

// ---- Time ---------------------------------------------------------------------

uint64_t host_timestamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(Clock::now().time_since_epoch().count());
#endif
}

// The clock is the real one.
void host_frame_begin() {}
void host_frame_end() {}
