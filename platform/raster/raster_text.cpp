// Fonts and text of the software raster.
//
// Every font is the built-in face (raster_glyphs.cpp) scaled by nearest
// neighbour from its 8 x 16 cell to the requested cell; any face name gives
// it. Height 0 is the natural 16, a negative height is taken by its size,
// width 0 follows the height at the face's 1:2 aspect. Styles:
// - italic shears each row right by a quarter pixel a row above the
//   baseline (left below it);
// - underline and strike-out are rows across every character's advance;
// - fixed pitch advances a whole cell a character; variable pitch advances
//   the glyph's ink width plus one column (a space half a cell), scaled,
//   and draws each glyph from its first inked column.
// The weight is not used: the face has one weight.
#include <algorithm>

#include "platform/raster/raster_internal.h"

namespace {

constexpr int32_t CELL_W = 8, CELL_H = 16;
constexpr int32_t BASELINE_ROW = 12;  // first cell row below the baseline
constexpr int32_t UNDERLINE_ROW = 13;
constexpr int32_t STRIKE_ROW = 8;     // middle of the lower-case letters
constexpr int32_t SPACE_COLUMNS = 4;  // variable-pitch advance of a blank glyph
constexpr int32_t MAX_CELL = 4096;    // larger requests are clamped

int32_t clamp_size(int64_t v) { return int32_t(std::clamp<int64_t>(v, 1, MAX_CELL)); }

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Where a glyph starts (its first design column drawn) and how far it moves
// the pen, in destination pixels.
struct Advance {
    int32_t first_column;
    int64_t pixels;
};

Advance advance_of(const RasterFont& f, const uint8_t* glyph) {
    if (!f.variable_pitch) return Advance{0, f.cell_width};
    uint32_t ink = 0;
    for (int32_t r = 0; r < CELL_H; ++r) ink |= glyph[r];
    int32_t columns = SPACE_COLUMNS, first = 0;
    if (ink != 0) {
        int32_t last = CELL_W - 1;
        while (!(ink & (0x80u >> first))) ++first;
        while (!(ink & (0x80u >> last))) --last;
        columns = last - first + 2;  // ink width and one blank column
    }
    const int64_t pixels =
        std::max<int64_t>(1, (int64_t(columns) * f.cell_width + CELL_W / 2) / CELL_W);
    return Advance{first, pixels};
}

// Rows [y + row * h / 16, + thickness) across [x0, x1): underline, strike.
void style_row(const RasterCanvas& c, const RasterFont& f, int64_t x0, int64_t x1, int64_t y,
               int32_t row, uint32_t pixel) {
    const int64_t top = y + int64_t(row) * f.cell_height / CELL_H;
    const int64_t thickness = std::max<int64_t>(1, f.cell_height / CELL_H);
    raster_fill(c, x0, top, x1, top + thickness, pixel);
}

void draw_glyph(const RasterCanvas& c, const RasterFont& f, const uint8_t* glyph, const Advance& a,
                int64_t x, int64_t y, uint32_t pixel) {
    const int64_t w = f.cell_width, h = f.cell_height;
    const int64_t baseline = int64_t(BASELINE_ROW) * h / CELL_H;
    const int64_t row0 = std::max<int64_t>(0, -y), row1 = std::min<int64_t>(h, c.height - y);
    for (int64_t dy = row0; dy < row1; ++dy) {
        const uint32_t bits = glyph[dy * CELL_H / h];
        if (bits == 0) continue;
        const int64_t shear = f.italic ? floor_div(baseline - 1 - dy, 4) : 0;
        const int64_t left = x + shear;
        const int64_t dx0 = std::max<int64_t>(0, -left);
        const int64_t dx1 = std::min<int64_t>(a.pixels, c.width - left);
        if (dx0 >= dx1) continue;
        c.drawn(left + dx0, y + dy, left + dx1, y + dy + 1);
        uint32_t* row = c.row(int32_t(y + dy));
        for (int64_t dx = dx0; dx < dx1; ++dx) {
            const int64_t column = a.first_column + dx * CELL_W / w;
            if (column < CELL_W && (bits & (0x80u >> column))) row[left + dx] = pixel;
        }
    }
}

}  // namespace

GfxObject* gfx_create_font(const GfxFontDesc* desc) {
    if (!desc) return nullptr;
    const int64_t asked_h = desc->height < 0 ? -int64_t(desc->height) : desc->height;
    const int64_t asked_w = desc->width < 0 ? -int64_t(desc->width) : desc->width;
    const int32_t h = asked_h == 0 ? CELL_H : clamp_size(asked_h);
    const int32_t w = asked_w == 0 ? clamp_size((int64_t(h) * CELL_W + CELL_H / 2) / CELL_H)
                                   : clamp_size(asked_w);
    GfxObject* o = raster_new_object(RASTER_FONT);
    if (!o) return nullptr;
    o->font.cell_width = w;
    o->font.cell_height = h;
    o->font.italic = desc->italic != 0;
    o->font.underline = desc->underline != 0;
    o->font.strike_out = desc->strike_out != 0;
    o->font.variable_pitch = (desc->pitch_family & 3u) == 2u;
    return o;
}

bool gfx_text_out(GfxContext* dc, int32_t x, int32_t y, const char* text, int32_t length) {
    if (!dc || length < 0 || (length > 0 && !text)) return false;
    RasterCanvas c;
    if (!raster_canvas(dc, &c)) return false;
    const RasterFont& f = dc->selected[RASTER_FONT]->font;
    const uint32_t ink = raster_pixel_from_color(dc->text_color);
    // Backgrounds first, so that an italic glyph's overhang is not covered
    // by the next character's cell.
    if (dc->bk_mode == GFX_OPAQUE) {
        const uint32_t paper = raster_pixel_from_color(dc->bk_color);
        int64_t pen = x;
        for (int32_t i = 0; i < length; ++i) {
            const Advance a = advance_of(f, raster_glyph(uint8_t(text[i])));
            raster_fill(c, pen, y, pen + a.pixels, int64_t(y) + f.cell_height, paper);
            pen += a.pixels;
        }
    }
    int64_t pen = x;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t* glyph = raster_glyph(uint8_t(text[i]));
        const Advance a = advance_of(f, glyph);
        draw_glyph(c, f, glyph, a, pen, y, ink);
        if (f.underline) style_row(c, f, pen, pen + a.pixels, y, UNDERLINE_ROW, ink);
        if (f.strike_out) style_row(c, f, pen, pen + a.pixels, y, STRIKE_ROW, ink);
        pen += a.pixels;
    }
    return true;
}
