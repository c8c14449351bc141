#include "game/text.h"

#include "game/resources.h"
#include "game/theme.h"

namespace {

const EngineApi* api = nullptr;
FontSlot font_table[FONT_SLOTS];

constexpr uint32_t SHEET_KEY_BLACK = IMAGE_KEY_COLOR | BLACK;
constexpr Color SHADOW_COLOR = 0x000001;
constexpr Color NO_COLOR_GLYPH = 0x010101;  // black would be the sheet's key
constexpr int SHEET_CELLS = 16;             // cells across and down the sheet

int text_init(const EngineApi* table) {
    api = table;
    api->set_color_key(BLACK);
    return 1;
}

int fonts_destroy() {
    for (const FontSlot& f : font_table)
        if (f.in_use) api->surface_destroy(f.surface);
    return 1;
}

// Copies all 256 cells of the sheet image into the font surface, each to its
// doubled-pitch cell, shifted by offset pixels right and down.
void copy_cells(ImageId image, const FontSlot& f, int cell_w, int cell_h, int offset) {
    for (int i = 0; i < SHEET_CELLS; ++i)
        for (int j = 0; j < SHEET_CELLS; ++j)
            api->draw_image_part(image, j * f.pitch_x + offset, i * f.pitch_y + offset,
                                 j * cell_w * f.scale, i * cell_h * f.scale, cell_w * f.scale,
                                 cell_h * f.scale, 0);
}

int font_build(unsigned slot, const char* name, int cell_w, int cell_h, uint8_t scale, Color color,
               int shadow) {
    if (slot >= FONT_SLOTS) return 0;
    const Color glyph_color = color ? color : NO_COLOR_GLYPH;

    const ImageId image = res_module.res_load_image(name, SHEET_KEY_BLACK, scale);
    if (image == -1) return 0;
    Palette* palette = api->image_palette(image);

    FontSlot& f = font_table[slot];
    f.in_use = 1;
    f.scale = scale;
    f.overlap = 0;
    f.glyph_w = static_cast<int16_t>(cell_w * scale);
    f.glyph_h = static_cast<int16_t>(cell_h * scale);
    f.pitch_x = static_cast<int16_t>(2 * f.glyph_w);
    f.pitch_y = static_cast<int16_t>(2 * f.glyph_h);

    const int surface_w = SHEET_CELLS * f.pitch_x;
    const int surface_h = SHEET_CELLS * f.pitch_y;
    f.surface = api->surface_create(surface_w, surface_h, SURFACE_KEYED | FONT_SURFACE_KEY);
    if (f.surface == -1) {
        // Nothing to draw into: the slot goes back to unbuilt.
        f = FontSlot{};
        api->image_free(image);
        return 0;
    }
    api->set_target(f.surface);
    api->draw_rect(0, 0, surface_w, surface_h, 1, FONT_SURFACE_KEY, 1);

    if (shadow) {
        f.overlap = 1;
        api->pal_set(palette, 1, SHADOW_COLOR);
        api->image_refresh(image);
        copy_cells(image, f, cell_w, cell_h, scale);
    }
    api->pal_set(palette, 1, glyph_color);
    api->image_refresh(image);
    copy_cells(image, f, cell_w, cell_h, 0);

    if (shadow) {
        f.glyph_w = static_cast<int16_t>(f.glyph_w + scale);
        f.glyph_h = static_cast<int16_t>(f.glyph_h + scale);
    }
    api->image_free(image);
    return 1;
}

int16_t font_glyph_height(int slot) { return font_table[slot].glyph_h; }

int text_draw(int slot, int x, int y, GlyphString text) {
    if (glyph_count(text) == 0) return 1;
    const FontSlot& f = font_table[slot];
    for (GlyphString b = text; *b != GLYPH_END; ++b) {
        api->blit_surface_part(f.surface, x, y, (*b & 15) * f.pitch_x, (*b >> 4) * f.pitch_y,
                               f.glyph_w, f.glyph_h);
        x += f.glyph_w - f.overlap;
    }
    return 1;
}

int text_draw_centred(int slot, int x, int y, unsigned width, GlyphString text) {
    const int text_w = glyph_count(text) * font_table[slot].glyph_w;
    const int spare = static_cast<int>(width) - text_w;
    // Rounded down, also when the text is wider than its box.
    const int left = spare >= 0 ? spare / 2 : -((1 - spare) / 2);
    return text_draw(slot, x + left, y, text);
}

}  // namespace

int glyph_count(GlyphString text) {
    int n = 0;
    while (text[n] != GLYPH_END) ++n;
    return n;
}

const TextModule text_module = {
    text_init, fonts_destroy, font_build, font_glyph_height, text_draw, text_draw_centred,
};

const FontSlot* font_slot(unsigned slot) { return slot < FONT_SLOTS ? &font_table[slot] : nullptr; }

void fonts_reset() {
    for (FontSlot& f : font_table) f = FontSlot{};
    api = nullptr;
}
