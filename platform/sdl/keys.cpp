// The keyboard as virtual-key codes.
//
// Keys map from their physical position (SDL scancode) onto the codes of a
// PC keyboard, except letters, which follow the layout (the key that types
// A gives 0x41) as the window system they stand in for does. A key's up
// gives the code its down gave, even if the layout changed in between;
// auto-repeat is no new press. F11 and Alt+Enter belong to the host (they
// toggle fullscreen) and reach no key table.
#include "platform/emu/emu.h"
#include "platform/keys.h"
#include "platform/sdl/sdl_host.h"

namespace {

// The code each held scancode went down as (0: up).
uint8_t scancode_code[SDL_NUM_SCANCODES] = {};

uint8_t code_of_scancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<uint8_t>(0x41 + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<uint8_t>(0x31 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<uint8_t>(0x70 + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return static_cast<uint8_t>(0x7C + (sc - SDL_SCANCODE_F13));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<uint8_t>(0x61 + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return 0x30;
        case SDL_SCANCODE_RETURN:
            return WIN_VK_RETURN;
        case SDL_SCANCODE_ESCAPE:
            return WIN_VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE:
            return 0x08;
        case SDL_SCANCODE_TAB:
            return 0x09;
        case SDL_SCANCODE_SPACE:
            return WIN_VK_SPACE;
        case SDL_SCANCODE_MINUS:
            return 0xBD;
        case SDL_SCANCODE_EQUALS:
            return 0xBB;
        case SDL_SCANCODE_LEFTBRACKET:
            return 0xDB;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 0xDD;
        case SDL_SCANCODE_BACKSLASH:
            return 0xDC;
        case SDL_SCANCODE_NONUSHASH:
            return 0xDC;
        case SDL_SCANCODE_SEMICOLON:
            return 0xBA;
        case SDL_SCANCODE_APOSTROPHE:
            return 0xDE;
        case SDL_SCANCODE_GRAVE:
            return 0xC0;
        case SDL_SCANCODE_COMMA:
            return 0xBC;
        case SDL_SCANCODE_PERIOD:
            return 0xBE;
        case SDL_SCANCODE_SLASH:
            return 0xBF;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return 0xE2;
        case SDL_SCANCODE_CAPSLOCK:
            return 0x14;
        case SDL_SCANCODE_PRINTSCREEN:
            return 0x2C;
        case SDL_SCANCODE_SCROLLLOCK:
            return 0x91;
        case SDL_SCANCODE_PAUSE:
            return 0x13;
        case SDL_SCANCODE_INSERT:
            return 0x2D;
        case SDL_SCANCODE_HOME:
            return 0x24;
        case SDL_SCANCODE_PAGEUP:
            return 0x21;
        case SDL_SCANCODE_DELETE:
            return 0x2E;
        case SDL_SCANCODE_END:
            return 0x23;
        case SDL_SCANCODE_PAGEDOWN:
            return 0x22;
        case SDL_SCANCODE_RIGHT:
            return WIN_VK_RIGHT;
        case SDL_SCANCODE_LEFT:
            return WIN_VK_LEFT;
        case SDL_SCANCODE_DOWN:
            return WIN_VK_DOWN;
        case SDL_SCANCODE_UP:
            return WIN_VK_UP;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return 0x90;
        case SDL_SCANCODE_KP_DIVIDE:
            return 0x6F;
        case SDL_SCANCODE_KP_MULTIPLY:
            return 0x6A;
        case SDL_SCANCODE_KP_MINUS:
            return 0x6D;
        case SDL_SCANCODE_KP_PLUS:
            return 0x6B;
        case SDL_SCANCODE_KP_ENTER:
            return WIN_VK_RETURN;
        case SDL_SCANCODE_KP_0:
            return 0x60;
        case SDL_SCANCODE_KP_PERIOD:
            return 0x6E;
        case SDL_SCANCODE_KP_COMMA:
            return 0x6C;
        case SDL_SCANCODE_APPLICATION:
            return 0x5D;
        case SDL_SCANCODE_MENU:
            return 0x5D;
        case SDL_SCANCODE_LCTRL:
            return WIN_VK_LCONTROL;
        case SDL_SCANCODE_RCTRL:
            return WIN_VK_RCONTROL;
        case SDL_SCANCODE_LSHIFT:
            return WIN_VK_LSHIFT;
        case SDL_SCANCODE_RSHIFT:
            return WIN_VK_RSHIFT;
        case SDL_SCANCODE_LALT:
            return WIN_VK_LMENU;
        case SDL_SCANCODE_RALT:
            return WIN_VK_RMENU;
        case SDL_SCANCODE_LGUI:
            return 0x5B;
        case SDL_SCANCODE_RGUI:
            return 0x5C;
        case SDL_SCANCODE_MUTE:
            return 0xAD;
        case SDL_SCANCODE_VOLUMEDOWN:
            return 0xAE;
        case SDL_SCANCODE_VOLUMEUP:
            return 0xAF;
        case SDL_SCANCODE_AUDIONEXT:
            return 0xB0;
        case SDL_SCANCODE_AUDIOPREV:
            return 0xB1;
        case SDL_SCANCODE_AUDIOSTOP:
            return 0xB2;
        case SDL_SCANCODE_AUDIOPLAY:
            return 0xB3;
        default:
            return 0;
    }
}

// The code a key press gives: letters by what the key types, the rest by
// where the key is.
uint8_t code_of_key(const SDL_Keysym& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<uint8_t>(0x41 + (key.sym - SDLK_a));
    // Keys typing no Latin letter (other layouts' letter keys too) go by
    // their position.
    return code_of_scancode(key.scancode);
}

uint8_t code_of_button(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0x01;
        case SDL_BUTTON_RIGHT:
            return 0x02;
        case SDL_BUTTON_MIDDLE:
            return 0x04;
        case SDL_BUTTON_X1:
            return 0x05;
        case SDL_BUTTON_X2:
            return 0x06;
        default:
            return 0;
    }
}

}  // namespace

void sdl_keys_event(const SDL_KeyboardEvent& key) {
    SDL_Scancode sc = key.keysym.scancode;
    if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return;
    if (key.type == SDL_KEYDOWN) {
        if (scancode_code[sc] || key.repeat) return;
        uint8_t code = code_of_key(key.keysym);
        scancode_code[sc] = code;
        if (code) emu_key(code, true);
    } else {
        uint8_t code = scancode_code[sc];
        scancode_code[sc] = 0;
        if (code) emu_key(code, false);
    }
}

// Where the window system tells SDL which keys are down as the focus comes
// back, its keyboard state has them now; where it does not (an X server
// without a keymap notice), a key still held is reported by its first
// auto-repeat instead, a fresh press to SDL.
void sdl_keys_resume() {
    int count = 0;
    const Uint8* held = SDL_GetKeyboardState(&count);
    if (!held) return;
    for (int sc = SDL_SCANCODE_UNKNOWN + 1; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
        if (!held[sc] || scancode_code[sc]) continue;
        SDL_Keysym key{};
        key.scancode = static_cast<SDL_Scancode>(sc);
        key.sym = SDL_GetKeyFromScancode(key.scancode);
        const uint8_t code = code_of_key(key);
        scancode_code[sc] = code;
        if (code) emu_key(code, true);
    }
}

void sdl_keys_forget() {
    for (uint8_t& code : scancode_code) code = 0;
}

int32_t sdl_button_code(uint8_t button) { return code_of_button(button); }
