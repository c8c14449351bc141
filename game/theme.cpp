#include "game/theme.h"

namespace {
constexpr ColorTheme THEME_AT_LOAD = {{0x007000, 0x424EF5, 0xEFF542}, 0, 0x007000};
}

ColorTheme theme = THEME_AT_LOAD;

void theme_apply(uint8_t i) {
    theme.theme_index = i;
    theme.background_color = theme.theme_colors[i];
}

void theme_reset() { theme = THEME_AT_LOAD; }
