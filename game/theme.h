// The colour theme all scenes share: three theme colours, the chosen one,
// and the background colour it gives. Only the title menu changes it; it
// then holds for the rest of the run.
#pragma once

#include <cstdint>

#include "engine/api.h"

constexpr int THEME_COUNT = 3;

// The colours beside the theme: black for the ground, the covers, the bars
// and the title's band; white, the colour key of the pictures.
constexpr Color BLACK = 0x000000;
constexpr Color WHITE = 0xFFFFFF;

struct ColorTheme {
    Color theme_colors[THEME_COUNT];  // dark green, blue, yellow
    uint8_t theme_index;              // 0..2
    Color background_color;           // theme_colors[theme_index]
};

extern ColorTheme theme;

// Chooses theme i: stores the index and its colour as the background.
void theme_apply(uint8_t i);

// Back to theme 0, as at program load (a new run in the same process).
void theme_reset();

// The glyph font in the theme's colour: fonts 1 to 3 are built in theme
// colours 0 to 2.
inline int theme_font() { return theme.theme_index + 1; }
