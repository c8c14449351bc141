// A bitmap selected into its own context, with pixel access in top-down
// coordinates, for the raster tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx.h"

struct TestCanvas {
    GfxContext* dc = nullptr;
    GfxObject* bitmap = nullptr;
    uint32_t* bits = nullptr;
    int32_t width = 0, height = 0;

    TestCanvas(int32_t w, int32_t h, uint32_t fill = 0) : width(w), height(h) {
        dc = gfx_create_context();
        bitmap = gfx_create_bitmap(w, h, &bits);
        gfx_select(dc, bitmap);
        for (int32_t i = 0; i < w * h; ++i) bits[i] = fill;
    }
    ~TestCanvas() {
        gfx_delete_context(dc);
        gfx_delete_object(bitmap);
    }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    uint32_t& at(int32_t x, int32_t y) { return bits[(height - 1 - y) * width + x]; }
    uint32_t at(int32_t x, int32_t y) const { return bits[(height - 1 - y) * width + x]; }

    int32_t count(uint32_t pixel) const {
        int32_t n = 0;
        for (int32_t i = 0; i < width * height; ++i) n += bits[i] == pixel;
        return n;
    }
    // Every pixel differing from background: its bounding box (right and
    // bottom exclusive); false when there is none.
    bool ink_box(uint32_t background, GfxRect* box) const {
        GfxRect b{width, height, 0, 0};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (at(x, y) != background) {
                    b.left = x < b.left ? x : b.left;
                    b.top = y < b.top ? y : b.top;
                    b.right = x + 1 > b.right ? x + 1 : b.right;
                    b.bottom = y + 1 > b.bottom ? y + 1 : b.bottom;
                }
        *box = b;
        return b.left < b.right;
    }
    // The picture as text, one character a pixel: '.' for background, '#'
    // for ink, '+' for anything else; for failure messages.
    std::string picture(uint32_t background, uint32_t ink) const {
        std::string s;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = at(x, y);
                s += p == background ? '.' : p == ink ? '#' : '+';
            }
            s += '\n';
        }
        return s;
    }
};

// Selects a new pen and brush into a context for the lifetime of the
// object and puts back what was there before.
struct TestTools {
    GfxContext* dc;
    GfxObject* pen;
    GfxObject* brush;
    GfxObject* old_pen;
    GfxObject* old_brush;
    bool own_brush;
    // brush_colour < 0: the null brush.
    TestTools(GfxContext* context, int32_t pen_width, uint32_t pen_color, int64_t brush_color)
        : dc(context) {
        pen = gfx_create_pen(pen_width, pen_color);
        own_brush = brush_color >= 0;
        brush = own_brush ? gfx_create_brush(uint32_t(brush_color)) : gfx_null_brush();
        old_pen = gfx_select(dc, pen);
        old_brush = gfx_select(dc, brush);
    }
    ~TestTools() {
        gfx_select(dc, old_pen);
        gfx_select(dc, old_brush);
        gfx_delete_object(pen);
        if (own_brush) gfx_delete_object(brush);
    }
    TestTools(const TestTools&) = delete;
    TestTools& operator=(const TestTools&) = delete;
};

// Platform order of a pixel-order colour, for the calls that take colours.
inline uint32_t platform_color(uint32_t pixel) {
    return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}
