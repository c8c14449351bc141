// The window manager for every host but Windows: one window class, one
// window at a time, made hidden by win_create and shown by the next message
// fetch once its style says visible (messages.cpp), so it appears once, at
// its final place and size. Its outer rectangle is the client area plus the
// host's frame.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/display.h"
#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/emu/window_state.h"
#include "platform/process.h"
#include "platform/window.h"

EmuWindows emu_windows{};

namespace {

constexpr int32_t ICON_SLOTS = 8;

struct Icon {
    char name[40];
    int32_t size;
    void* host;
};

EmuWindows& state = emu_windows;

// Icons loaded for the window, reused oldest first once all are taken. The
// host's handles are freed outside the lock.
Icon icons[ICON_SLOTS] = {};
int32_t next_icon = 0;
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

void free_icons() {
    void* handles[ICON_SLOTS] = {};
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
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

}  // namespace

// Shows the window once it is meant to be visible.
void emu_window_show_if_due() {
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        PlatformWindow& w = state.engine_window;
        if (!state.window_exists || w.shown || !(w.style & WIN_STYLE_VISIBLE)) return;
        w.shown = true;
        state.window_invalid = true;
    }
    place_on_host(state.engine_window);
    host_window_show(true);
}

void emu_window_reset() {
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        state.window_class = EmuWindowClass{};
        state.engine_window = PlatformWindow{};
        state.window_exists = false;
        state.window_invalid = false;
        emu_messages_clear();
        window_failed = false;
    }
    free_icons();
    state.live_window.store(nullptr);
    emu_keys_release_all();
    emu_set_focus(true);
}

bool emu_window_failed() { return window_failed; }

void* win_module_handle() { return &module_marker; }

int32_t win_system_metric(int32_t index) {
    if (index != WIN_METRIC_CXMAXIMIZED && index != WIN_METRIC_CYMAXIMIZED) return 0;
    HostDisplay display{};
    if (!host_display(&display, nullptr)) return 0;
    return index == WIN_METRIC_CXMAXIMIZED ? display.work_width : display.work_height;
}

bool win_register_class(const WindowClass* cls) {
    if (!cls || !cls->name || !cls->proc) return false;
    std::lock_guard<std::mutex> hold(state.state_mutex);
    // One class; registering it again renews it (a window that exists keeps
    // the procedure it was made with).
    if (state.window_class.registered && std::strcmp(state.window_class.name, cls->name) != 0)
        return false;
    state.window_class.registered = true;
    copy_text(state.window_class.name, sizeof state.window_class.name, cls->name);
    state.window_class.styles = cls->styles;
    state.window_class.proc = cls->proc;
    return true;
}

PlatformWindow* win_create(const char* class_name, const char* title, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, void*) {
    PlatformWindow* window = &state.engine_window;
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (state.window_exists) return nullptr;  // one window at a time
        if (state.window_class.registered && class_name &&
            std::strcmp(state.window_class.name, class_name) == 0)
            proc = state.window_class.proc;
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
        std::lock_guard<std::mutex> hold(state.state_mutex);
        *window = PlatformWindow{};
        window->proc = proc;
        window->frame = f;
        window->caption = title ? title : "";
        window->style = style;
        window->x = x;
        window->y = y;
        window->outer_width = width > frame_width(f) ? width : frame_width(f);
        window->outer_height = height > frame_height(f) ? height : frame_height(f);
        state.window_exists = true;
        state.window_invalid = false;
        state.close_pending = 0;
        state.display_change_pending = 0;
    }
    state.live_window.store(window);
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
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (!emu_window_is_live(window)) return false;
        proc = window->proc;
    }
    emu_tell_present(0, "destroy_window");
    proc(window, WIN_MSG_DESTROY, 0, 0);
    host_window_destroy();
    free_icons();
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        state.window_exists = false;
        state.window_invalid = false;
        window->shown = false;
    }
    state.live_window.store(nullptr);
    return true;
}

bool win_window_rect(PlatformWindow* window, WindowRect* rect) {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    if (!emu_window_is_live(window) || !rect) return false;
    *rect = {window->x, window->y, window->x + window->outer_width,
             window->y + window->outer_height};
    return true;
}

bool win_client_rect(PlatformWindow* window, WindowRect* rect) {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    if (!emu_window_is_live(window) || !rect) return false;
    *rect = {0, 0, client_w(*window), client_h(*window)};
    return true;
}

uint32_t win_get_style(PlatformWindow* window) {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    return emu_window_is_live(window) ? window->style : 0;
}

void win_set_style(PlatformWindow* window, uint32_t style) {
    bool hide = false;
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (!emu_window_is_live(window)) return;
        // Becoming visible takes effect at the next message fetch, once the
        // window has its size and place; the boxes are the host's own.
        hide = !(style & WIN_STYLE_VISIBLE) && window->shown;
        if (hide) window->shown = false;
        window->style = style;
        state.queue_wake.notify_all();
    }
    if (hide) host_window_show(false);
}

bool win_set_pos(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (!emu_window_is_live(window)) return false;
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
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (!emu_window_is_live(window)) return false;
        window->caption = text ? text : "";
    }
    std::string utf8(text ? std::strlen(text) * 3 + 1 : 1, '\0');
    emu_caption_utf8(text, utf8.data(), utf8.size());
    host_window_set_title(utf8.c_str());
    return true;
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
        std::lock_guard<std::mutex> hold(state.state_mutex);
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
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (!emu_window_is_live(window) || !slot || !slot->host) return;
        given = *slot;
    }
    emu_tell_window(which == WIN_ICON_SMALL ? EMU_ICON_SET_SMALL : EMU_ICON_SET_BIG, given.size,
                    given.name);
    host_window_set_icon(which, given.host);
}

void emu_window_record(EmuWindowRecord* info) {
    if (!info) return;
    std::lock_guard<std::mutex> hold(state.state_mutex);
    *info = EmuWindowRecord{};
    info->class_registered = state.window_class.registered;
    copy_text(info->class_name, sizeof info->class_name, state.window_class.name);
    info->class_styles = state.window_class.styles;
    info->exists = state.window_exists;
    const PlatformWindow& w = state.engine_window;
    copy_text(info->caption, sizeof info->caption, w.caption.c_str());
    info->style = w.style;
    info->x = w.x;
    info->y = w.y;
    info->outer_width = w.outer_width;
    info->outer_height = w.outer_height;
    info->client_width = w.outer_width ? client_w(w) : 0;
    info->client_height = w.outer_height ? client_h(w) : 0;
    info->visible = state.window_exists && (w.style & WIN_STYLE_VISIBLE) != 0;
}

size_t emu_window_caption(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    const std::string& caption = state.engine_window.caption;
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
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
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
