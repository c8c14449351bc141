// Virtual-key codes: the numbers the physical key states are asked and fed
// by (win_async_key_state, the emulated keyboard), a PC keyboard's codes as
// the Windows window manager numbers them, so the Windows backend passes
// them straight on. engine/api.h hands the game its keys under these values.
// Codes without a name here (letters, digits, function keys and the rest)
// are written where a host maps its own keys onto them.
#pragma once

#include <cstdint>

enum : int32_t {
    WIN_VK_RETURN = 0x0D,
    WIN_VK_SHIFT = 0x10,    // either Shift
    WIN_VK_CONTROL = 0x11,  // either Control
    WIN_VK_MENU = 0x12,     // either Alt
    WIN_VK_ESCAPE = 0x1B,
    WIN_VK_SPACE = 0x20,
    WIN_VK_LEFT = 0x25,
    WIN_VK_UP = 0x26,
    WIN_VK_RIGHT = 0x27,
    WIN_VK_DOWN = 0x28,
    WIN_VK_LSHIFT = 0xA0,
    WIN_VK_RSHIFT = 0xA1,
    WIN_VK_LCONTROL = 0xA2,
    WIN_VK_RCONTROL = 0xA3,
    WIN_VK_LMENU = 0xA4,  // left Alt
    WIN_VK_RMENU = 0xA5,  // right Alt
};
