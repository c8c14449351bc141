// The software raster's objects and contexts, shared by its modules.
//
// An object is one record for every kind (bitmap, pen, brush, font); the
// stock objects are static records that are never changed or freed. Objects
// that a caller deletes while a context still holds them are only marked and
// are freed when the last context lets go of them (raster_objects.cpp).
#pragma once

#include <cstdint>

#include "platform/gfx.h"
#include "platform/raster/raster.h"

enum RasterKind : uint8_t {
    RASTER_BITMAP,
    RASTER_PEN,
    RASTER_BRUSH,
    RASTER_FONT,
    RASTER_KIND_COUNT,
};

// A font as the raster draws it: the built-in face scaled to a cell.
struct RasterFont {
    int32_t cell_width;   // pixels a character cell is wide
    int32_t cell_height;  // pixels a character cell is tall
    bool italic;
    bool underline;
    bool strike_out;
    bool variable_pitch;
};

struct GfxObject {
    RasterKind kind;
    bool stock;           // static object: never counted, never freed
    bool delete_pending;  // deleted while selected; freed when released
    int32_t holders;      // contexts that have it selected
    // Bitmap: top-down coordinates over bottom-up memory.
    uint32_t* bits;
    int32_t width, height;
    // Pen and brush colours are kept in pixel order 0x00RRGGBB.
    int32_t pen_width;
    uint32_t pixel;
    bool null_brush;
    RasterFont font;
    // Bitmap: the owner of pixels owed to it (raster.h), or null.
    RasterDeferral* deferral;
    // Bitmap: the box (top-down, right/bottom exclusive) holding every pixel
    // a drawing call wrote since it was made or last cleared; empty when
    // left >= right. gfx_clear_bitmap zeroes only this box.
    int32_t drawn_left, drawn_top, drawn_right, drawn_bottom;
    // Bitmap: its memory was handed out by raster_context_bitmap and may be
    // written behind the raster's back, so every clear zeroes all of it.
    bool bits_shared;
};

struct GfxContext {
    GfxObject* selected[RASTER_KIND_COUNT];  // one object of every kind
    uint32_t text_color;                     // platform order, as set
    uint32_t bk_color;                       // platform order, as set
    int32_t bk_mode;
    int32_t pos_x, pos_y;  // current position of move_to / line_to
};

// The pixel memory a drawing call writes: row y (top-down) lives at memory
// row height - 1 - y.
// Every call that writes pixels reports the box it wrote, already clipped to
// the canvas, with drawn(), so that a clear can zero just that.
struct RasterCanvas {
    uint32_t* bits;
    int32_t width, height;
    GfxObject* bitmap;  // whose drawn box grows
    uint32_t* row(int32_t y) const { return bits + int64_t(height - 1 - y) * width; }
    // Pixels left <= x < right, top <= y < bottom (inside the canvas, not
    // empty) are written.
    void drawn(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        GfxObject& b = *bitmap;
        if (b.drawn_left >= b.drawn_right) {
            b.drawn_left = int32_t(left);
            b.drawn_top = int32_t(top);
            b.drawn_right = int32_t(right);
            b.drawn_bottom = int32_t(bottom);
            return;
        }
        if (left < b.drawn_left) b.drawn_left = int32_t(left);
        if (top < b.drawn_top) b.drawn_top = int32_t(top);
        if (right > b.drawn_right) b.drawn_right = int32_t(right);
        if (bottom > b.drawn_bottom) b.drawn_bottom = int32_t(bottom);
    }
};

// 0x00BBGGRR (platform order) to 0x00RRGGBB (pixel order) and back; the top
// byte is dropped.
inline uint32_t raster_pixel_from_color(uint32_t c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// A new zero-filled object of the kind, registered as live; null when out of
// memory.
GfxObject* raster_new_object(RasterKind kind);

// The bitmap a context draws into; false when it has none (no bitmap
// selected, or a null context).
bool raster_canvas(const GfxContext* dc, RasterCanvas* canvas);

// n pixels from p on, set to pixel.
void raster_fill_pixels(uint32_t* p, int64_t n, uint32_t pixel);
// Filled span x0 <= x < x1 on row y, clipped to the canvas.
void raster_hspan(const RasterCanvas& canvas, int64_t x0, int64_t x1, int64_t y, uint32_t pixel);
// Filled rectangle left <= x < right, top <= y < bottom, clipped.
void raster_fill(const RasterCanvas& canvas, int64_t left, int64_t top, int64_t right,
                 int64_t bottom, uint32_t pixel);

// Built-in face: the 8 x 16 cell design of a character, one byte a row, the
// most significant bit the leftmost column.
const uint8_t* raster_glyph(uint8_t character);
