// Per-frame key states. Each poll moves every entry one step through
// up -> pressed -> held -> released -> up, so a press and a release are each
// seen in exactly one frame whatever the frame rate.
#include "engine/keyboard.h"

#include "platform/window.h"

namespace {

constexpr int32_t KEY_CODES = 256;

// Touched only by the thread that runs the frames (and by engine_open).
KeyState key_states[KEY_CODES];

KeyState key_next(KeyState now, bool down) {
    switch (now) {
        case KEY_UP:
            return down ? KEY_PRESSED : KEY_UP;
        case KEY_PRESSED:
        case KEY_HELD:
            return down ? KEY_HELD : KEY_RELEASED;
        default:
            // A released key always rests one frame as up, even when it is
            // already down again; that press shows a frame later.
            return KEY_UP;
    }
}

}  // namespace

void keyboard_reset() {
    for (KeyState& state : key_states) state = KEY_UP;
}

void key_poll(PlatformWindow* window) {
    if (window && win_foreground() == window) {
        for (int32_t code = 0; code < KEY_CODES; ++code) {
            bool down = (static_cast<uint16_t>(win_async_key_state(code)) & 0x8000) != 0;
            key_states[code] = key_next(key_states[code], down);
        }
        return;
    }
    // Another window (or none) has the foreground: no key reads as down.
    for (KeyState& state : key_states) state = key_next(state, false);
}

KeyState key_state(int32_t code) { return key_states[static_cast<uint32_t>(code) & 0xFF]; }
