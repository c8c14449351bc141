// The key table and the foreground window of the emulated window manager.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/window_state.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

constexpr int32_t KEY_CODES = 256;

std::atomic<bool> engine_in_front{true};
std::atomic<bool> keys_down[KEY_CODES];
// How many real keys hold each code down (emu_key).
std::mutex key_mutex;
uint8_t holders[KEY_CODES] = {};
// Another application's window: the foreground when the engine's is not.
PlatformWindow other_window{};

// The frame hook and what the frame it ran in sees (emu_set_frame_hook):
// set between runs, read and written on the thread that runs the frames.
EmuFrameHook frame_hook = nullptr;
void* frame_hook_user = nullptr;
uint32_t hooked_frames = 0;
EmuFrameInput frame_input{};
std::atomic<bool> frame_input_held{false};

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

PlatformWindow* win_foreground() {
    const bool in_front = frame_input_held.load() ? frame_input.in_front : engine_in_front.load();
    return in_front ? emu_windows.live_window.load() : &other_window;
}

int16_t win_async_key_state(int32_t code) {
    if (code < 0 || code >= KEY_CODES) return 0;
    const bool down = frame_input_held.load() ? frame_input.keys[code] : keys_down[code].load();
    return down ? static_cast<int16_t>(0x8000) : 0;
}

void emu_set_frame_hook(EmuFrameHook hook, void* user) {
    frame_hook = hook;
    frame_hook_user = user;
    hooked_frames = 0;
    frame_input_held.store(false);
}

void emu_frame_input() {
    if (!frame_hook) return;
    for (int32_t code = 0; code < KEY_CODES; ++code)
        frame_input.keys[code] = keys_down[code].load();
    frame_input.in_front = engine_in_front.load();
    frame_hook(++hooked_frames, &frame_input, frame_hook_user);
    frame_input_held.store(true);
}
