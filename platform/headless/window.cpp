// The headless window manager: one window class, one window that records
// what it was asked, a message queue, the foreground window and the physical
// key states.
//
// The queue hands out, in this order: close requests and display changes
// (queued from any thread by hl_request_*), a quit message per
// win_post_quit, and a paint while the window is visible and invalidated.
// Handing out the paint validates the window, so paints keep coming only
// while each one invalidates the window again. With nothing to hand out,
// win_get_message waits up to a millisecond and then returns an empty
// message (number 0, no window), so a caller's loop can look at its own
// flags without spinning hot and without blocking forever.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "platform/window.h"

// The window record behind a handle.
struct PlatformWindow {
    WindowProc proc;
    char caption[260];
    uint32_t style;
    int32_t x, y;
    int32_t outer_width, outer_height;
};

namespace {

// The frame a window draws around its client area: 8-pixel borders on every
// side and a 23-pixel caption bar.
constexpr int32_t BORDER = 8;
constexpr int32_t CAPTION = 23;
constexpr int32_t FRAME_WIDTH = 2 * BORDER;
constexpr int32_t FRAME_HEIGHT = 2 * BORDER + CAPTION;
constexpr int32_t KEY_CODES = 256;

struct ClassRecord {
    bool registered;
    char name[64];
    uint32_t styles;
    WindowProc proc;
};

// Guards everything below except the atomics.
std::mutex state_mutex;
std::condition_variable queue_wake;

ClassRecord window_class{};
PlatformWindow engine_window_record{};
bool window_exists = false;
bool window_invalid = false;
int32_t close_pending = 0;
int32_t display_change_pending = 0;
int32_t quit_pending = 0;
int32_t icon_loads = 0;
int32_t icons_set = 0;
int32_t arrow_cursor_sets = 0;
int32_t quit_posted = 0;

// The module's icon resources, and what was asked of them.
struct IconResource {
    char name[40];
    int32_t size;
};
constexpr int32_t ICON_RESOURCES = 8;
IconResource icon_resources[ICON_RESOURCES];
int32_t icon_resource_count = 0;
char icon_log[sizeof HlWindowInfo::icon_log] = {};

// Read by key_poll on whichever thread runs the frames.
std::atomic<PlatformWindow*> live_window{nullptr};
std::atomic<bool> engine_in_front{true};
std::atomic<bool> keys_down[KEY_CODES];
// Another application's window: the foreground when the engine's is not.
PlatformWindow other_window{};
int module_marker = 0;

void copy_text(char* dest, size_t size, const char* text) {
    size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(dest, text, length);
    dest[length] = '\0';
}

// Windows keep at least their frame; the client area is what remains.
int32_t client_w(const PlatformWindow& w) { return w.outer_width - FRAME_WIDTH; }
int32_t client_h(const PlatformWindow& w) { return w.outer_height - FRAME_HEIGHT; }

bool is_live(PlatformWindow* window) {
    return window_exists && window == &engine_window_record;
}

void icon_log_add(const char* what, int32_t size, const char* name) {
    size_t used = strnlen(icon_log, sizeof icon_log);
    std::snprintf(icon_log + used, sizeof icon_log - used, "%s %d %s;", what, size,
                  name ? name : "(null)");
}

}  // namespace

void hl_window_reset() {
    std::lock_guard<std::mutex> hold(state_mutex);
    window_class = ClassRecord{};
    engine_window_record = PlatformWindow{};
    window_exists = false;
    window_invalid = false;
    close_pending = 0;
    display_change_pending = 0;
    quit_pending = 0;
    icon_loads = 0;
    icons_set = 0;
    arrow_cursor_sets = 0;
    quit_posted = 0;
    icon_resource_count = 0;
    icon_log[0] = '\0';
    live_window.store(nullptr);
    engine_in_front.store(true);
    for (std::atomic<bool>& key : keys_down) key.store(false);
}

void* win_module_handle() { return &module_marker; }

int32_t win_system_metric(int32_t index) {
    int32_t width = 0;
    int32_t height = 0;
    display_desktop_size(&width, &height);
    if (index == WIN_METRIC_CXMAXIMIZED) return width;
    if (index == WIN_METRIC_CYMAXIMIZED) return height;
    return 0;
}

bool win_register_class(const WindowClass* cls) {
    if (!cls || !cls->name || !cls->proc) return false;
    std::lock_guard<std::mutex> hold(state_mutex);
    // Registering the same class again is accepted and renews it.
    if (window_class.registered && std::strcmp(window_class.name, cls->name) != 0) return false;
    window_class.registered = true;
    copy_text(window_class.name, sizeof window_class.name, cls->name);
    window_class.styles = cls->styles;
    window_class.proc = cls->proc;
    return true;
}

PlatformWindow* win_create(const char* class_name, const char* title, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, void*) {
    PlatformWindow* window = &engine_window_record;
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        // One window at a time, of the registered class.
        if (window_exists || !window_class.registered || !class_name ||
            std::strcmp(window_class.name, class_name) != 0)
            return nullptr;
        *window = PlatformWindow{};
        window->proc = window_class.proc;
        copy_text(window->caption, sizeof window->caption, title);
        window->style = style;
        window->x = x;
        window->y = y;
        window->outer_width = width > FRAME_WIDTH ? width : FRAME_WIDTH;
        window->outer_height = height > FRAME_HEIGHT ? height : FRAME_HEIGHT;
        window_exists = true;
        window_invalid = (style & WIN_STYLE_VISIBLE) != 0;
    }
    live_window.store(window);
    if (window->proc(window, WIN_MSG_CREATE, 0, 0) == -1) {
        // Creation refused by the procedure.
        win_destroy(window);
        return nullptr;
    }
    return window;
}

bool win_destroy(PlatformWindow* window) {
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (!is_live(window)) return false;
        proc = window->proc;
    }
    hl_present_log_add("destroy_window");
    proc(window, WIN_MSG_DESTROY, 0, 0);
    std::lock_guard<std::mutex> hold(state_mutex);
    window_exists = false;
    window_invalid = false;
    live_window.store(nullptr);
    return true;
}

bool win_window_rect(PlatformWindow* window, WindowRect* rect) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window) || !rect) return false;
    *rect = {window->x, window->y, window->x + window->outer_width,
             window->y + window->outer_height};
    return true;
}

bool win_client_rect(PlatformWindow* window, WindowRect* rect) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window) || !rect) return false;
    *rect = {0, 0, client_w(*window), client_h(*window)};
    return true;
}

uint32_t win_get_style(PlatformWindow* window) {
    std::lock_guard<std::mutex> hold(state_mutex);
    return is_live(window) ? window->style : 0;
}

void win_set_style(PlatformWindow* window, uint32_t style) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window)) return;
    // A window that becomes visible needs its first paint.
    if ((style & WIN_STYLE_VISIBLE) && !(window->style & WIN_STYLE_VISIBLE)) window_invalid = true;
    window->style = style;
    queue_wake.notify_all();
}

bool win_set_pos(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window)) return false;
    window->x = x;
    window->y = y;
    window->outer_width = width > FRAME_WIDTH ? width : FRAME_WIDTH;
    window->outer_height = height > FRAME_HEIGHT ? height : FRAME_HEIGHT;
    return true;
}

bool win_set_text(PlatformWindow* window, const char* text) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window)) return false;
    copy_text(window->caption, sizeof window->caption, text);
    return true;
}

void win_invalidate(PlatformWindow* window) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window)) return;
    window_invalid = true;
    queue_wake.notify_all();
}

void win_post_quit(int32_t) {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++quit_posted;
    ++quit_pending;
    queue_wake.notify_all();
}

intptr_t win_default_proc(PlatformWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

int32_t win_get_message(WindowMessage* msg) {
    std::unique_lock<std::mutex> hold(state_mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        PlatformWindow* window = window_exists ? &engine_window_record : nullptr;
        if (window && close_pending > 0) {
            --close_pending;
            *msg = {window, WIN_MSG_CLOSE, 0, 0};
            return 1;
        }
        if (window && display_change_pending > 0) {
            --display_change_pending;
            // wparam: bits per pixel; lparam: the desktop size.
            *msg = {window, WIN_MSG_DISPLAYCHANGE, 32, 0};
            return 1;
        }
        if (quit_pending > 0) {
            --quit_pending;
            *msg = {nullptr, WIN_MSG_QUIT, 0, 0};
            return 0;
        }
        if (window && window_invalid && (window->style & WIN_STYLE_VISIBLE)) {
            window_invalid = false;
            *msg = {window, WIN_MSG_PAINT, 0, 0};
            return 1;
        }
        if (attempt == 0) queue_wake.wait_for(hold, std::chrono::milliseconds(1));
    }
    *msg = {nullptr, 0, 0, 0};
    return 1;
}

void win_translate(const WindowMessage*) {}

intptr_t win_dispatch(const WindowMessage* msg) {
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (!msg || !is_live(msg->window)) return 0;
        proc = msg->window->proc;
    }
    return proc(msg->window, msg->message, msg->wparam, msg->lparam);
}

void win_set_arrow_cursor() {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++arrow_cursor_sets;
}

// Only the icons added with hl_add_icon load, and only from the module's
// own instance; every attempt is counted and logged.
void* win_load_icon(void* instance, const char* name, int32_t size) {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++icon_loads;
    icon_log_add("load", size, name);
    if (instance != &module_marker || !name) return nullptr;
    for (int32_t i = 0; i < icon_resource_count; ++i) {
        IconResource& icon = icon_resources[i];
        if (icon.size == size && std::strcmp(icon.name, name) == 0) return &icon;
    }
    return nullptr;
}

void win_set_icon(PlatformWindow* window, int32_t which, void* icon) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window) || !icon) return;
    ++icons_set;
    const auto* resource = static_cast<const IconResource*>(icon);
    icon_log_add(which == WIN_ICON_SMALL ? "set small" : "set big", resource->size,
                 resource->name);
}

void hl_add_icon(const char* name, int32_t size) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!name || icon_resource_count >= ICON_RESOURCES) return;
    IconResource& icon = icon_resources[icon_resource_count++];
    copy_text(icon.name, sizeof icon.name, name);
    icon.size = size;
}

PlatformWindow* win_foreground() {
    return engine_in_front.load() ? live_window.load() : &other_window;
}

int16_t win_async_key_state(int32_t code) {
    if (code < 0 || code >= KEY_CODES) return 0;
    return keys_down[code].load() ? static_cast<int16_t>(0x8000) : 0;
}

void hl_set_key(int32_t code, bool down) {
    if (code >= 0 && code < KEY_CODES) keys_down[code].store(down);
}

void hl_set_focus(bool engine_window_in_front) { engine_in_front.store(engine_window_in_front); }

void hl_request_close() {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++close_pending;
    queue_wake.notify_all();
}

void hl_request_display_change() {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++display_change_pending;
    queue_wake.notify_all();
}

void hl_window_info(HlWindowInfo* info) {
    if (!info) return;
    std::lock_guard<std::mutex> hold(state_mutex);
    *info = HlWindowInfo{};
    info->class_registered = window_class.registered;
    copy_text(info->class_name, sizeof info->class_name, window_class.name);
    info->class_styles = window_class.styles;
    info->exists = window_exists;
    const PlatformWindow& w = engine_window_record;
    copy_text(info->caption, sizeof info->caption, w.caption);
    info->style = w.style;
    info->x = w.x;
    info->y = w.y;
    info->outer_width = w.outer_width;
    info->outer_height = w.outer_height;
    info->client_width = w.outer_width ? client_w(w) : 0;
    info->client_height = w.outer_height ? client_h(w) : 0;
    info->visible = window_exists && (w.style & WIN_STYLE_VISIBLE) != 0;
    info->icon_loads = icon_loads;
    info->icons_set = icons_set;
    info->arrow_cursor_sets = arrow_cursor_sets;
    info->quit_posted = quit_posted;
    std::memcpy(info->icon_log, icon_log, sizeof info->icon_log);
}
