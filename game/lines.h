// Every line of text the game shows, in one place, as GlyphStrings. Lines
// that are centred on the 192-pixel screen are at most 12 glyphs; menu items
// start at x 64 (at most 8 glyphs); the ending line starts at x 136 (at most
// 3 glyphs).
#pragma once

#include "game/text.h"

// Intro: the blinking prompt under the figure.
extern const GlyphString LINE_PROMPT_1;
extern const GlyphString LINE_PROMPT_2;
// Title: lines 1 and 2 blink with line 3 on the black band.
extern const GlyphString LINE_HEADING_1;
extern const GlyphString LINE_HEADING_2;
extern const GlyphString LINE_HEADING_3;
// Title menu: item k names theme k.
extern const GlyphString LINE_MENU[3];
// House: the two wordings that take turns above the picture.
extern const GlyphString LINE_HOUSE_1;
extern const GlyphString LINE_HOUSE_2;
// Ending: the shivering word under the picture.
extern const GlyphString LINE_ENDING;
