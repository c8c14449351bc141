// Glyph fonts and text. Every font is the glyph sheet rendered once, in the
// font's colour, into an off-screen surface keyed on blue; drawing text is
// one keyed copy per glyph from that surface. Reached through the constant
// table text_module, which keeps its own pointer to the game's engine table.
#pragma once

#include <cstdint>

#include "engine/api.h"

// Text as glyph-cell bytes (high four bits the sheet row, low four bits the
// column) ended by 0xFF. For the game's sheet a cell number is the
// character's code, so a GlyphString is ASCII text with 0xFF at the end.
using GlyphString = const uint8_t*;
constexpr uint8_t GLYPH_END = 0xFF;

// Number of glyphs before the terminator.
int glyph_count(GlyphString text);

struct FontSlot {
    int in_use;
    int surface;      // SurfaceId of the rendered glyphs
    int16_t glyph_w;  // glyph box: cell size x scale (+ scale with a shadow)
    int16_t glyph_h;
    int overlap;  // 1 with a shadow: consecutive glyphs overlap by a pixel
    uint8_t scale;
    int16_t pitch_x;  // cell distance on the font surface: 2 x cell size x scale
    int16_t pitch_y;
};

constexpr unsigned FONT_SLOTS = 32;
constexpr Color FONT_SURFACE_KEY = 0x0000FF;

struct TextModule {
    // Keeps the table; sets the colour key to black. Always 1.
    int (*text_init)(const EngineApi* table);
    // Destroys every built font's surface. Always 1.
    int (*fonts_destroy)();
    // Renders the sheet resource into slot's font surface; 1 built, 0 not.
    // A colour of 0 means none given (glyphs in 0x010101).
    int (*font_build)(unsigned slot, const char* name, int cell_w, int cell_h, uint8_t scale,
                      Color color, int shadow);
    int16_t (*font_glyph_height)(int slot);
    // First glyph's top-left corner at (x, y). Always 1.
    int (*text_draw)(int slot, int x, int y, GlyphString text);
    // Centred across the box from x, width pixels wide, top edge y. Always 1.
    int (*text_draw_centred)(int slot, int x, int y, unsigned width, GlyphString text);
};

extern const TextModule text_module;

// A built font as stored (read-only; for tests and tools).
const FontSlot* font_slot(unsigned slot);
// Every slot back to zero, as at program load (a new run in the same process).
void fonts_reset();
