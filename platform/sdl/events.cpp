// The window's events on SDL2, delivered to the emulation: close requests,
// display changes, exposure, focus, keys, mouse buttons and game
// controllers. F11 and Alt+Enter belong to the host: pressing them toggles
// fullscreen and reaches no key table. Every key-up goes to the key table,
// so a Return that was down before Alt goes up even while Alt is held.
#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/process.h"
#include "platform/sdl/sdl_host.h"

namespace {

bool is_toggle(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode == SDL_SCANCODE_F11) return true;
    return (key.keysym.scancode == SDL_SCANCODE_RETURN ||
            key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT) != 0;
}

void handle_event(const SDL_Event& event) {
    const uint32_t window_id = sdl_window_id();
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
            if (event.type == SDL_KEYDOWN && is_toggle(event.key)) {
                if (!event.key.repeat) sdl_toggle_fullscreen();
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
                    sdl_present_spoilt();
                    emu_post_expose();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    emu_set_focus(true);
                    sdl_keys_resume();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    sdl_lose_focus();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    sdl_window_moved();
                    break;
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

void host_pump(uint32_t wait_ms) {
    // A stop signal (SIGINT, SIGTERM, SIGHUP) asks the window to close, as
    // its close box does.
    static bool stop_seen = false;
    if (!stop_seen && proc_stop_signal() != 0) {
        stop_seen = true;
        emu_post_close();
    }
    // So does a window another client destroyed.
    static bool gone_seen = false;
    if (!gone_seen && sdl_window_gone()) {
        gone_seen = true;
        emu_post_close();
    }
    if (!sdl_video_running()) {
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
