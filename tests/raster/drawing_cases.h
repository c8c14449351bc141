// One table of cases for the drawing services of platform/gfx.h, run by a
// driver per backend: drawing_test.cpp (GoogleTest over the software
// raster) and tests/win32/backend_check.cpp (the Windows services under
// Wine). Each case draws on bitmaps of its own and says what was wrong in
// *detail when it returns false. Only platform/gfx.h is used, so the
// cases hold for any backend of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/gfx.h"

namespace drawing {

// A surface as the engine makes one: a bitmap selected into its own context.
struct Canvas {
    GfxContext* dc;
    GfxObject* bitmap;
    GfxObject* old;
    uint32_t* bits;
    int32_t width, height;

    Canvas(int32_t w, int32_t h) : width(w), height(h) {
        bitmap = gfx_create_bitmap(w, h, &bits);
        dc = gfx_create_context();
        old = gfx_select(dc, bitmap);
    }
    ~Canvas() {
        gfx_select(dc, old);
        gfx_delete_context(dc);
        gfx_delete_object(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // Pixel at (x, y) in top-left coordinates; memory rows are bottom-up.
    uint32_t& at(int32_t x, int32_t y) { return bits[(height - 1 - y) * width + x]; }
    void fill(uint32_t pixel) {
        for (int32_t i = 0; i < width * height; ++i) bits[i] = pixel;
    }
};

struct Case {
    const char* name;
    bool (*run)(std::string* detail);
};

inline bool pixel_memory(std::string* detail) {
    Canvas c(3, 2);
    if (!c.bits || !c.dc) return *detail = "no pixel memory or context", false;
    c.fill(0);
    // Red in platform order 0x00BBGGRR lands as the Color 0x00FF0000, in
    // the top row, which is the last in memory: 12-byte rows, bytes blue,
    // green, red, 0.
    GfxObject* red = gfx_create_brush(0x000000FF);
    GfxRect top_left{0, 0, 1, 1};
    gfx_fill_rect(c.dc, &top_left, red);
    gfx_delete_object(red);
    char got[64];
    std::snprintf(got, sizeof got, "memory %06x %06x %06x %06x", c.bits[0], c.bits[1], c.bits[2],
                  c.bits[3]);
    *detail = got;
    return c.bits[3] == 0x00FF0000 && c.bits[0] == 0 &&
           reinterpret_cast<const uint8_t*>(&c.bits[3])[2] == 0xFF;
}

// A 4 x 1 copy of the row 1 2 3 4 onto a row of 9s, plain or keyed with a
// key no source pixel has (which must match the plain copy).
template <bool KEYED, int32_t X, int32_t SX, uint32_t A, uint32_t B, uint32_t C, uint32_t D>
bool copy_row(std::string* detail) {
    Canvas src(4, 1), dst(4, 1);
    for (int i = 0; i < 4; ++i) src.at(i, 0) = static_cast<uint32_t>(i + 1);
    dst.fill(9);
    if (KEYED)
        gfx_copy_keyed(dst.dc, X, 0, 4, 1, src.dc, SX, 0, 4, 1, 0x00ABCDEF);
    else
        gfx_copy(dst.dc, X, 0, 4, 1, src.dc, SX, 0);
    char got[64];
    std::snprintf(got, sizeof got, "got %u %u %u %u", dst.at(0, 0), dst.at(1, 0), dst.at(2, 0),
                  dst.at(3, 0));
    *detail = got;
    return dst.at(0, 0) == A && dst.at(1, 0) == B && dst.at(2, 0) == C && dst.at(3, 0) == D;
}

inline bool keyed_copy_leaves_the_key_out(std::string* detail) {
    Canvas src(2, 1), dst(2, 1);
    src.at(0, 0) = 0x00FFFFFF;
    src.at(1, 0) = 0x00102030;
    dst.fill(0x00070707);
    gfx_copy_keyed(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, 0x00FFFFFF);
    char got[64];
    std::snprintf(got, sizeof got, "got %06x %06x", dst.at(0, 0), dst.at(1, 0));
    *detail = got;
    return dst.at(0, 0) == 0x00070707 && (dst.at(1, 0) & 0xFFFFFF) == 0x00102030;
}

inline bool stretch_gives_solid_blocks(std::string* detail) {
    Canvas small(2, 2), big(6, 6);
    small.at(0, 0) = 0x000000AA;
    small.at(1, 0) = 0x0000BB00;
    small.at(0, 1) = 0x00CC0000;
    small.at(1, 1) = 0x00DDDDDD;
    gfx_stretch(big.dc, 0, 0, 6, 6, small.dc, 0, 0, 2, 2);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (big.at(x, y) != small.at(x / 3, y / 3)) {
                char got[64];
                std::snprintf(got, sizeof got, "(%d, %d) is %06x", x, y, big.at(x, y));
                *detail = got;
                return false;
            }
    return true;
}

inline bool rectangle_outline_with_null_brush(std::string* detail) {
    Canvas c(20, 20);
    c.fill(0x00111111);
    GfxObject* pen = gfx_create_pen(1, 0x00FFFFFF);
    GfxObject* old_pen = gfx_select(c.dc, pen);
    GfxObject* old_brush = gfx_select(c.dc, gfx_null_brush());
    gfx_rectangle(c.dc, 2, 2, 10, 10);
    gfx_select(c.dc, old_brush);
    gfx_select(c.dc, old_pen);
    gfx_delete_object(pen);
    // The outline in the pen, the inside left, right and bottom exclusive.
    char got[80];
    std::snprintf(got, sizeof got, "corners %06x %06x, inside %06x, past %06x", c.at(2, 2),
                  c.at(9, 9), c.at(5, 5), c.at(10, 10));
    *detail = got;
    return c.at(2, 2) == 0x00FFFFFF && c.at(9, 9) == 0x00FFFFFF && c.at(5, 5) == 0x00111111 &&
           c.at(10, 10) == 0x00111111;
}

inline bool polygon_fills_by_even_odd(std::string* detail) {
    // A five-pointed star drawn as one self-crossing outline: its centre
    // unfilled, its points filled with the brush.
    Canvas c(20, 20);
    c.fill(0);
    GfxObject* pen = gfx_create_pen(1, 0x00FFFFFF);
    GfxObject* brush = gfx_create_brush(0x000000FF);
    GfxObject* old_pen = gfx_select(c.dc, pen);
    GfxObject* old_brush = gfx_select(c.dc, brush);
    const GfxPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    gfx_polygon(c.dc, star, 5);
    gfx_select(c.dc, old_brush);
    gfx_select(c.dc, old_pen);
    gfx_delete_object(brush);
    gfx_delete_object(pen);
    char got[64];
    std::snprintf(got, sizeof got, "centre %06x, point %06x", c.at(10, 11), c.at(10, 4));
    *detail = got;
    return c.at(10, 11) == 0 && c.at(10, 4) == 0x00FF0000;
}

inline bool text_settings_start_as_the_system_does(std::string* detail) {
    Canvas c(4, 4);
    // Opaque background mode, white background, black text at first; each
    // setter returns what was set before.
    const int32_t mode = gfx_set_bk_mode(c.dc, GFX_TRANSPARENT);
    const int32_t mode_back = gfx_set_bk_mode(c.dc, GFX_OPAQUE);
    const uint32_t bk = gfx_set_bk_color(c.dc, 0x00123456);
    const uint32_t text = gfx_set_text_color(c.dc, 0x00FFFFFF);
    char got[80];
    std::snprintf(got, sizeof got, "mode %d then %d, background %06x, text %06x", mode, mode_back,
                  bk, text);
    *detail = got;
    return mode == GFX_OPAQUE && mode_back == GFX_TRANSPARENT && bk == 0x00FFFFFF && text == 0;
}

inline bool text_reaches_the_pixels(std::string* detail) {
    Canvas t(64, 32);
    t.fill(0);
    GfxFontDesc desc{16, 8, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 1, "System"};
    GfxObject* font = gfx_create_font(&desc);
    if (!font) return *detail = "no font", false;
    GfxObject* old_font = gfx_select(t.dc, font);
    gfx_set_text_color(t.dc, 0x00FFFFFF);
    gfx_set_bk_mode(t.dc, GFX_TRANSPARENT);
    gfx_text_out(t.dc, 2, 2, "HI", 2);
    gfx_select(t.dc, old_font);
    gfx_delete_object(font);
    int lit = 0;
    for (int i = 0; i < 64 * 32; ++i) lit += t.bits[i] != 0;
    *detail = std::to_string(lit) + " pixels lit";
    return lit > 10;
}

// Drawing calls spread over a bitmap, then one clear: every pixel reads 0,
// on every backend, however little or much of the bitmap it zeroes.
inline bool clear_leaves_nothing_drawn(std::string* detail) {
    Canvas src(6, 4), c(40, 30);
    GfxObject* brush = gfx_create_brush(0x00336699);
    GfxRect top_left{-3, -3, 5, 4};
    gfx_fill_rect(src.dc, &top_left, brush);
    gfx_fill_rect(c.dc, &top_left, brush);
    GfxObject* pen = gfx_create_pen(3, 0x00FFFFFF);
    GfxObject* old_pen = gfx_select(c.dc, pen);
    gfx_move_to(c.dc, 38, 0);
    gfx_line_to(c.dc, 45, 35);
    gfx_select(c.dc, old_pen);
    gfx_delete_object(pen);
    gfx_stretch(c.dc, 30, 24, 12, 8, src.dc, 0, 0, 6, 4);
    gfx_copy_keyed(c.dc, -2, 26, 6, 4, src.dc, 0, 0, 6, 4, 0);
    gfx_set_text_color(c.dc, 0x00FFFFFF);
    gfx_text_out(c.dc, 12, 20, "Ab", 2);
    gfx_delete_object(brush);
    int lit = 0;
    for (int i = 0; i < 40 * 30; ++i) lit += c.bits[i] != 0;
    if (lit == 0) return *detail = "nothing was drawn", false;
    if (!gfx_clear_bitmap(c.bitmap)) return *detail = "the clear was refused", false;
    lit = 0;
    for (int i = 0; i < 40 * 30; ++i) lit += c.bits[i] != 0;
    *detail = std::to_string(lit) + " pixels left after the clear";
    return lit == 0;
}

inline const Case CASES[] = {
    {"bitmap: top row last in memory, bytes blue, green, red, 0", pixel_memory},
    {"copy: inside", copy_row<false, 0, 0, 1, 2, 3, 4>},
    {"copy: source left of its bitmap is clipped", copy_row<false, 0, -2, 9, 9, 1, 2>},
    {"copy: source right of its bitmap is clipped", copy_row<false, 0, 2, 3, 4, 9, 9>},
    {"copy: destination beyond the target is dropped", copy_row<false, 2, 0, 9, 9, 1, 2>},
    {"keyed copy: inside", copy_row<true, 0, 0, 1, 2, 3, 4>},
    {"keyed copy: source left of its bitmap is clipped", copy_row<true, 0, -2, 9, 9, 1, 2>},
    {"keyed copy: source right of its bitmap is clipped", copy_row<true, 0, 2, 3, 4, 9, 9>},
    {"keyed copy: destination beyond the target is dropped", copy_row<true, 2, 0, 9, 9, 1, 2>},
    {"keyed copy: the key's pixels left out, the others copied", keyed_copy_leaves_the_key_out},
    {"stretch: whole-ratio enlargement gives solid blocks", stretch_gives_solid_blocks},
    {"rectangle: outline in the pen, null brush leaves the inside",
     rectangle_outline_with_null_brush},
    {"polygon: even-odd leaves the star's centre, fills its points", polygon_fills_by_even_odd},
    {"text settings: opaque, white background, black text at first",
     text_settings_start_as_the_system_does},
    {"text: glyphs of the default font drawn", text_reaches_the_pixels},
    {"clear: every drawn pixel reads 0", clear_leaves_nothing_drawn},
};

}  // namespace drawing
