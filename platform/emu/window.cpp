// The window manager, message queue, foreground window and key table, for
// every host but Windows: one window class, one window at a time.
//
// The window is made hidden by win_create and shown by the next message
// fetch once its style says visible, so it appears once, at its final place
// and size. Its outer rectangle is the client area plus the host's frame.
//
// win_get_message hands out, in this order: close requests, display
// changes, a quit message per win_post_quit, then a paint while the window
// is shown and invalidated (handing the paint out validates the window, so
// paints keep coming only while each one invalidates the window again).
// With nothing to hand out it lets the host wait up to a millisecond for
// something to happen and then returns an empty message (number 0, no
// window), so the caller's loop can look at its own flags without spinning
// hot and without blocking for long.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/display.h"
#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/window.h"

struct PlatformWindow {
    WindowProc proc;
    std::string caption;
    uint32_t style;
    int32_t x, y;
    int32_t outer_width, outer_height;
    HostFrame frame;  // what the host's frame adds, asked once at creation
    bool shown;       // shown by the host
};

namespace {

constexpr int32_t KEY_CODES = 256;
constexpr int32_t ICON_SLOTS = 8;

struct ClassRecord {
    bool registered;
    char name[64];
    uint32_t styles;
    WindowProc proc;
};

struct Icon {
    char name[40];
    int32_t size;
    void* host;
};

// Guards everything below but the atomics. Never held while a window
// procedure or a host call runs.
std::mutex state_mutex;
std::condition_variable queue_wake;

ClassRecord window_class{};
PlatformWindow engine_window_record{};
bool window_exists = false;
bool window_invalid = false;
int32_t close_pending = 0;
int32_t display_change_pending = 0;
int32_t quit_pending = 0;
int32_t posts = 0;  // posts of any kind, for emu_wait
// Icons loaded for the window, reused oldest first once all are taken. The
// host's handles are freed outside the lock.
Icon icons[ICON_SLOTS] = {};
int32_t next_icon = 0;

// Read by key_poll on whichever thread runs the frames.
std::atomic<PlatformWindow*> live_window{nullptr};
std::atomic<bool> engine_in_front{true};
std::atomic<bool> keys_down[KEY_CODES];
// How many real keys hold each code down (emu_key).
std::mutex key_mutex;
uint8_t holders[KEY_CODES] = {};
// Another application's window: the foreground when the engine's is not.
PlatformWindow other_window{};
int module_marker = 0;

bool window_failed = false;

void copy_text(char* dest, size_t size, const char* text) {
    size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(dest, text, length);
    dest[length] = '\0';
}

int32_t frame_width(const HostFrame& f) { return f.left + f.right; }
int32_t frame_height(const HostFrame& f) { return f.top + f.bottom; }

// A window keeps at least its frame; the client area is what remains.
int32_t client_w(const PlatformWindow& w) { return w.outer_width - frame_width(w.frame); }
int32_t client_h(const PlatformWindow& w) { return w.outer_height - frame_height(w.frame); }

bool is_live(PlatformWindow* window) { return window_exists && window == &engine_window_record; }

void free_icons() {
    void* handles[ICON_SLOTS] = {};
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        for (int32_t i = 0; i < ICON_SLOTS; ++i) {
            handles[i] = icons[i].host;
            icons[i] = Icon{};
        }
        next_icon = 0;
    }
    for (void* handle : handles)
        if (handle) host_icon_free(handle);
}

void report_window_failure(const char* reason) {
    if (!window_failed)
        std::fprintf(stderr, "%s: cannot open a window: %s\n", proc_name(),
                     reason && *reason ? reason : "unknown error");
    window_failed = true;
}

void place_on_host(const PlatformWindow& w) {
    host_window_place(w.x + w.frame.left, w.y + w.frame.top, client_w(w), client_h(w));
}

// Shows the window once it is meant to be visible.
void show_if_due() {
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        PlatformWindow& w = engine_window_record;
        if (!window_exists || w.shown || !(w.style & WIN_STYLE_VISIBLE)) return;
        w.shown = true;
        window_invalid = true;
    }
    place_on_host(engine_window_record);
    host_window_show(true);
}

bool take_message(WindowMessage* msg) {
    std::lock_guard<std::mutex> hold(state_mutex);
    PlatformWindow* window = window_exists ? &engine_window_record : nullptr;
    if (window && close_pending > 0) {
        --close_pending;
        *msg = {window, WIN_MSG_CLOSE, 0, 0};
        return true;
    }
    if (window && display_change_pending > 0) {
        --display_change_pending;
        // wparam: bits per pixel.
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

int32_t generic_of(int32_t code) {
    if (code == WIN_VK_LSHIFT || code == WIN_VK_RSHIFT) return WIN_VK_SHIFT;
    if (code == WIN_VK_LCONTROL || code == WIN_VK_RCONTROL) return WIN_VK_CONTROL;
    if (code == WIN_VK_LMENU || code == WIN_VK_RMENU) return WIN_VK_MENU;
    return 0;
}

void count_key(int32_t code, bool down) {
    if (code <= 0 || code >= KEY_CODES) return;
    if (down) {
        if (holders[code] < 255 && holders[code]++ == 0) keys_down[code].store(true);
    } else if (holders[code] > 0 && --holders[code] == 0) {
        keys_down[code].store(false);
    }
}

}  // namespace

void emu_window_reset() {
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        window_class = ClassRecord{};
        engine_window_record = PlatformWindow{};
        window_exists = false;
        window_invalid = false;
        close_pending = 0;
        display_change_pending = 0;
        quit_pending = 0;
        posts = 0;
        window_failed = false;
    }
    free_icons();
    live_window.store(nullptr);
    engine_in_front.store(true);
    emu_keys_release_all();
}

bool emu_window_failed() { return window_failed; }

// ---- Events, keys and focus from the host ----------------------------------

void emu_post_close() {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++posts;
    if (window_exists) ++close_pending;
    queue_wake.notify_all();
}

void emu_post_display_change() {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++posts;
    if (window_exists) ++display_change_pending;
    queue_wake.notify_all();
}

void emu_post_expose() {
    std::lock_guard<std::mutex> hold(state_mutex);
    ++posts;
    if (window_exists) window_invalid = true;
    queue_wake.notify_all();
}

void emu_wait(uint32_t ms) {
    std::unique_lock<std::mutex> hold(state_mutex);
    const int32_t seen = posts;
    queue_wake.wait_for(hold, std::chrono::milliseconds(ms), [seen] { return posts != seen; });
}

void emu_key(int32_t code, bool down) {
    std::lock_guard<std::mutex> hold(key_mutex);
    count_key(code, down);
    count_key(generic_of(code), down);
}

void emu_key_set(int32_t code, bool down) {
    if (code >= 0 && code < KEY_CODES) keys_down[code].store(down);
}

void emu_keys_release_all() {
    std::lock_guard<std::mutex> hold(key_mutex);
    for (uint8_t& count : holders) count = 0;
    for (std::atomic<bool>& key : keys_down) key.store(false);
}

// Keys held when the foreground moves away are never seen going up here, so
// they are let go now; the host reports again whatever is held when the
// window is back in front.
void emu_set_focus(bool engine_window_in_front) {
    if (!engine_window_in_front) emu_keys_release_all();
    engine_in_front.store(engine_window_in_front);
}

// ---- The window services -------------------------------------------------

void* win_module_handle() { return &module_marker; }

int32_t win_system_metric(int32_t index) {
    if (index != WIN_METRIC_CXMAXIMIZED && index != WIN_METRIC_CYMAXIMIZED) return 0;
    HostDisplay display{};
    if (!host_display(&display, nullptr)) return 0;
    return index == WIN_METRIC_CXMAXIMIZED ? display.work_width : display.work_height;
}

bool win_register_class(const WindowClass* cls) {
    if (!cls || !cls->name || !cls->proc) return false;
    std::lock_guard<std::mutex> hold(state_mutex);
    // One class; registering it again renews it (a window that exists keeps
    // the procedure it was made with).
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
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (window_exists) return nullptr;  // one window at a time
        if (window_class.registered && class_name &&
            std::strcmp(window_class.name, class_name) == 0)
            proc = window_class.proc;
    }
    if (!proc) {
        report_window_failure("no such window class");
        return nullptr;
    }
    std::string utf8(title ? std::strlen(title) * 3 + 1 : 1, '\0');
    emu_caption_utf8(title, utf8.data(), utf8.size());
    const char* reason = nullptr;
    if (!host_window_create(class_name, utf8.c_str(), &reason)) {
        report_window_failure(reason);
        return nullptr;
    }
    const HostFrame f = host_window_frame();
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        *window = PlatformWindow{};
        window->proc = proc;
        window->frame = f;
        window->caption = title ? title : "";
        window->style = style;
        window->x = x;
        window->y = y;
        window->outer_width = width > frame_width(f) ? width : frame_width(f);
        window->outer_height = height > frame_height(f) ? height : frame_height(f);
        window_exists = true;
        window_invalid = false;
        close_pending = 0;
        display_change_pending = 0;
    }
    live_window.store(window);
    if (proc(window, WIN_MSG_CREATE, 0, 0) == -1) {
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
    emu_tell_present(0, "destroy_window");
    proc(window, WIN_MSG_DESTROY, 0, 0);
    host_window_destroy();
    free_icons();
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        window_exists = false;
        window_invalid = false;
        window->shown = false;
    }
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
    bool hide = false;
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (!is_live(window)) return;
        // Becoming visible takes effect at the next message fetch, once the
        // window has its size and place; the boxes are the host's own.
        hide = !(style & WIN_STYLE_VISIBLE) && window->shown;
        if (hide) window->shown = false;
        window->style = style;
        queue_wake.notify_all();
    }
    if (hide) host_window_show(false);
}

bool win_set_pos(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (!is_live(window)) return false;
        const HostFrame& f = window->frame;
        window->x = x;
        window->y = y;
        window->outer_width = width > frame_width(f) ? width : frame_width(f);
        window->outer_height = height > frame_height(f) ? height : frame_height(f);
    }
    place_on_host(*window);
    return true;
}

bool win_set_text(PlatformWindow* window, const char* text) {
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (!is_live(window)) return false;
        window->caption = text ? text : "";
    }
    std::string utf8(text ? std::strlen(text) * 3 + 1 : 1, '\0');
    emu_caption_utf8(text, utf8.data(), utf8.size());
    host_window_set_title(utf8.c_str());
    return true;
}

void win_invalidate(PlatformWindow* window) {
    std::lock_guard<std::mutex> hold(state_mutex);
    if (!is_live(window)) return;
    window_invalid = true;
    queue_wake.notify_all();
}

void win_post_quit(int32_t) {
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        ++quit_pending;
        queue_wake.notify_all();
    }
    emu_tell_window(EMU_QUIT_POSTED, 0, nullptr);
}

intptr_t win_default_proc(PlatformWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

int32_t win_get_message(WindowMessage* msg) {
    show_if_due();
    host_pump(0);
    if (!take_message(msg)) {
        host_pump(1);
        if (!take_message(msg)) *msg = {nullptr, 0, 0, 0};
    }
    return msg->message == WIN_MSG_QUIT ? 0 : 1;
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
    emu_tell_window(EMU_ARROW_CURSOR, 0, nullptr);
    host_set_arrow_cursor();
}

// Only the module's own icons load.
void* win_load_icon(void* instance, const char* name, int32_t size) {
    emu_tell_window(EMU_ICON_LOAD, size, name);
    if (instance != &module_marker || !name) return nullptr;
    void* loaded = host_icon_load(name, size);
    if (!loaded) return nullptr;
    void* replaced = nullptr;
    Icon* icon = nullptr;
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        icon = &icons[next_icon];
        next_icon = (next_icon + 1) % ICON_SLOTS;
        replaced = icon->host;
        copy_text(icon->name, sizeof icon->name, name);
        icon->size = size;
        icon->host = loaded;
    }
    if (replaced) host_icon_free(replaced);
    return icon;
}

void win_set_icon(PlatformWindow* window, int32_t which, void* icon) {
    const auto* slot = static_cast<const Icon*>(icon);
    Icon given{};
    {
        std::lock_guard<std::mutex> hold(state_mutex);
        if (!is_live(window) || !slot || !slot->host) return;
        given = *slot;
    }
    emu_tell_window(which == WIN_ICON_SMALL ? EMU_ICON_SET_SMALL : EMU_ICON_SET_BIG, given.size,
                    given.name);
    host_window_set_icon(which, given.host);
}

PlatformWindow* win_foreground() {
    return engine_in_front.load() ? live_window.load() : &other_window;
}

int16_t win_async_key_state(int32_t code) {
    if (code < 0 || code >= KEY_CODES) return 0;
    return keys_down[code].load() ? static_cast<int16_t>(0x8000) : 0;
}

void emu_window_record(EmuWindowRecord* info) {
    if (!info) return;
    std::lock_guard<std::mutex> hold(state_mutex);
    *info = EmuWindowRecord{};
    info->class_registered = window_class.registered;
    copy_text(info->class_name, sizeof info->class_name, window_class.name);
    info->class_styles = window_class.styles;
    info->exists = window_exists;
    const PlatformWindow& w = engine_window_record;
    copy_text(info->caption, sizeof info->caption, w.caption.c_str());
    info->style = w.style;
    info->x = w.x;
    info->y = w.y;
    info->outer_width = w.outer_width;
    info->outer_height = w.outer_height;
    info->client_width = w.outer_width ? client_w(w) : 0;
    info->client_height = w.outer_height ? client_h(w) : 0;
    info->visible = window_exists && (w.style & WIN_STYLE_VISIBLE) != 0;
}

size_t emu_window_caption(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(state_mutex);
    const std::string& caption = engine_window_record.caption;
    if (out && size) {
        size_t n = caption.size() < size - 1 ? caption.size() : size - 1;
        std::memcpy(out, caption.data(), n);
        out[n] = '\0';
    }
    return caption.size();
}

// Code page 1252: ASCII and Latin-1 as they are, and 0x80-0x9F the
// typographic marks and the letters it puts there (five of the 32 are
// unassigned and show as the replacement character).
void emu_caption_utf8(const char* text, char* out, size_t size) {
    static constexpr uint16_t HIGH[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    if (!out || size == 0) return;
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p;
         ++p) {
        uint32_t c = *p >= 0x80 && *p < 0xA0 ? HIGH[*p - 0x80] : *p;
        char bytes[3];
        size_t len = 0;
        if (c < 0x80) {
            bytes[len++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[len++] = static_cast<char>(0xC0 | c >> 6);
            bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[len++] = static_cast<char>(0xE0 | c >> 12);
            bytes[len++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        if (n + len >= size) break;  // never half a character
        std::memcpy(out + n, bytes, len);
        n += len;
    }
    out[n] = '\0';
}
