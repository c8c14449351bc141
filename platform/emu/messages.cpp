// The message queue of the emulated window manager.
//
// win_get_message hands out, in this order: close requests, display
// changes, a quit message per win_post_quit, then a paint while the window
// is shown and invalidated (handing the paint out validates the window, so
// paints keep coming only while each one invalidates the window again).
// With nothing to hand out it lets the host wait up to a millisecond for
// something to happen and then returns an empty message (number 0, no
// window), so the caller's loop can look at its own flags without spinning
// hot and without blocking for long.
#include <chrono>
#include <mutex>

#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/emu/window_state.h"
#include "platform/window.h"

namespace {

EmuWindows& state = emu_windows;

bool take_message(WindowMessage* msg) {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    PlatformWindow* window = state.window_exists ? &state.engine_window : nullptr;
    if (window && state.close_pending > 0) {
        --state.close_pending;
        *msg = {window, WIN_MSG_CLOSE, 0, 0};
        return true;
    }
    if (window && state.display_change_pending > 0) {
        --state.display_change_pending;
        // wparam: bits per pixel.
        *msg = {window, WIN_MSG_DISPLAYCHANGE, 32, 0};
        return true;
    }
    if (state.quit_pending > 0) {
        --state.quit_pending;
        *msg = {nullptr, WIN_MSG_QUIT, 0, 0};
        return true;
    }
    if (window && window->shown && state.window_invalid) {
        state.window_invalid = false;
        *msg = {window, WIN_MSG_PAINT, 0, 0};
        return true;
    }
    return false;
}

}  // namespace

void emu_messages_clear() {
    state.close_pending = 0;
    state.display_change_pending = 0;
    state.quit_pending = 0;
    state.posts = 0;
}

void emu_post_close() {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    ++state.posts;
    if (state.window_exists) ++state.close_pending;
    state.queue_wake.notify_all();
}

void emu_post_display_change() {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    ++state.posts;
    if (state.window_exists) ++state.display_change_pending;
    state.queue_wake.notify_all();
}

void emu_post_expose() {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    ++state.posts;
    if (state.window_exists) state.window_invalid = true;
    state.queue_wake.notify_all();
}

void emu_wait(uint32_t ms) {
    std::unique_lock<std::mutex> hold(state.state_mutex);
    const int32_t seen = state.posts;
    state.queue_wake.wait_for(hold, std::chrono::milliseconds(ms),
                              [seen] { return state.posts != seen; });
}

void win_invalidate(PlatformWindow* window) {
    std::lock_guard<std::mutex> hold(state.state_mutex);
    if (!emu_window_is_live(window)) return;
    state.window_invalid = true;
    state.queue_wake.notify_all();
}

void win_post_quit(int32_t) {
    {
        std::lock_guard<std::mutex> hold(state.state_mutex);
        ++state.quit_pending;
        state.queue_wake.notify_all();
    }
    emu_tell_window(EMU_QUIT_POSTED, 0, nullptr);
}

intptr_t win_default_proc(PlatformWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

int32_t win_get_message(WindowMessage* msg) {
    emu_window_show_if_due();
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
        std::lock_guard<std::mutex> hold(state.state_mutex);
        if (!msg || !emu_window_is_live(msg->window)) return 0;
        proc = msg->window->proc;
    }
    return proc(msg->window, msg->message, msg->wparam, msg->lparam);
}
