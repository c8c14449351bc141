// Colours on their way to the platform's drawing calls. Pixel memory holds
// 0x00RRGGBB as it is; the drawing calls take the platform's 0x00BBGGRR.
#pragma once

#include "engine/api.h"

// 0x00RRGGBB -> the platform's 0x00BBGGRR (red and blue swapped, the top
// byte dropped).
constexpr uint32_t color_to_platform(Color c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
