// The window manager's state, shared by the emulation's window services
// (window.cpp), its message queue (messages.cpp) and its key table and
// foreground (keys.cpp): one window class, one window at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/emu/host.h"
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

struct EmuWindowClass {
    bool registered;
    char name[64];
    uint32_t styles;
    WindowProc proc;
};

struct EmuWindows {
    // Guards everything below but the atomics. Never held while a window
    // procedure or a host call runs.
    std::mutex state_mutex;
    std::condition_variable queue_wake;

    EmuWindowClass window_class;
    PlatformWindow engine_window;
    bool window_exists;
    bool window_invalid;
    int32_t close_pending;
    int32_t display_change_pending;
    int32_t quit_pending;
    int32_t posts;  // posts of any kind, for emu_wait

    // Read by key_poll on whichever thread runs the frames.
    std::atomic<PlatformWindow*> live_window{nullptr};
};

// The one window manager (window.cpp).
extern EmuWindows emu_windows;

// Whether the window is the one that exists (state_mutex held).
inline bool emu_window_is_live(const PlatformWindow* window) {
    return emu_windows.window_exists && window == &emu_windows.engine_window;
}

// The queue's counters back to nothing (state_mutex held).
void emu_messages_clear();

// Shows the window on the host once its style says visible (window.cpp,
// called by the message fetch).
void emu_window_show_if_due();
