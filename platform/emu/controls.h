// The one face every emulated host that a test can drive shows it: what a
// driver of the host table (tests/host/host_driver.h) needs of a host
// whose keys, focus, display rate and frames a test controls. The headless
// host (platform/headless, whose own panel headless.h has much more) and
// the null host (platform/null) each give one table of these.
#pragma once

#include <cstdint>

#include "platform/emu/host.h"

struct HostControls {
    const char* name;  // as the host table's HOST=SEEN fields name the host
    // Back to the host's defaults, and the emulation's (emu_reset).
    void (*reset)();
    void (*set_refresh_rate)(int32_t hz);
    // The physical state of a key; the engine's window in front or not. A
    // host that knows its keyboard reports the keys still held when the
    // window comes back.
    void (*set_key)(int32_t code, bool down);
    void (*set_focus)(bool in_front);
    // Runs hook(frame, user) as every frame begins, frames counted from 1.
    void (*set_frame_begin_hook)(void (*hook)(uint32_t frame, void* user), void* user);
    // The window's client image after the last paint (top row first); null
    // before the first. Read it after run, before shutdown.
    const uint32_t* (*window_image)(int32_t* width, int32_t* height);
    // The window's close box.
    void (*request_close)();
    // The last paint the host was handed; false before the first.
    bool (*last_paint)(HostPaint* paint);
};
