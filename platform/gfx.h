// Drawing services: pixel memory, drawing contexts, copies, shapes and text.
//
// The engine's raster graphics rest on these calls alone. The software
// raster (platform/raster/) implements them for every non-Windows build; the
// Windows backend maps each one onto the platform call named beside it.
//
// Conventions every implementation keeps:
// - Pixel memory is 32 bits a pixel, rows bottom-up with no gap between them
//   (row 0 in memory is the bottom row of the picture), each pixel the bytes
//   blue, green, red, 0.
// - Coordinates are top-left origin, x right, y down; the bottom-up storage
//   never shows in them.
// - Colours passed here are in platform order 0x00BBGGRR.
// - Everything drawn is clipped to the destination's selected bitmap; a copy
//   is also clipped to its source (nothing is ever read outside a source).
// - A context without a selected bitmap draws nothing.
#pragma once

#include <cstdint>

struct GfxContext;  // a drawing context (device context)
struct GfxObject;   // a bitmap, pen, brush or font

struct GfxRect {
    int32_t left, top, right, bottom;
};
struct GfxPoint {
    int32_t x, y;
};

enum : int32_t {
    GFX_TRANSPARENT = 1,  // text leaves the background untouched
    GFX_OPAQUE = 2,       // text fills its cells with the background colour
};

// Font request, as the platform's font call takes it.
struct GfxFontDesc {
    int32_t height;  // 0 = the platform's default height
    int32_t width;   // 0 = derived from the height
    int32_t escapement;
    int32_t orientation;
    int32_t weight;       // 0 = don't care
    uint32_t italic;      // nonzero = italic
    uint32_t underline;   // nonzero = underlined
    uint32_t strike_out;  // nonzero = struck out
    uint32_t charset;     // 1 = default character set
    uint32_t out_precision;
    uint32_t clip_precision;
    uint32_t quality;       // 3 = not antialiased
    uint32_t pitch_family;  // low bits: 1 fixed pitch, 2 variable pitch
    const char* face;       // NUL-terminated typeface name
};

// Pixel memory of width x height (CreateDIBSection, 32 bpp, positive height).
// Stores the pixel pointer in *bits; null on failure.
GfxObject* gfx_create_bitmap(int32_t width, int32_t height, uint32_t** bits);
// Sets the bitmap's pixels to 0, as a memset of its memory would, doing only
// the work that changes something: the software raster knows every pixel its
// drawing calls wrote since the bitmap was made or last cleared and zeroes
// only those (on Windows the whole bitmap is zeroed). Pixels the caller wrote
// through the pointer gfx_create_bitmap gave it are the caller's to clear.
// False for a null or non-bitmap object.
bool gfx_clear_bitmap(GfxObject* bitmap);
// GdiFlush: drawing calls the system may still be batching have reached the
// pixels, before the caller writes the pixel memory itself.
void gfx_flush();
// A memory drawing context with no reference context (CreateCompatibleDC).
GfxContext* gfx_create_context();
// Selects a bitmap, pen, brush or font; returns the object of that kind that
// was selected before (the context's initial one the first time).
GfxObject* gfx_select(GfxContext* dc, GfxObject* object);
// DeleteObject / DeleteDC.
bool gfx_delete_object(GfxObject* object);
bool gfx_delete_context(GfxContext* dc);

// Plain copy (BitBlt, SRCCOPY).
bool gfx_copy(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height, GfxContext* src,
              int32_t sx, int32_t sy);
// Keyed copy (TransparentBlt): like gfx_copy, leaving out every source pixel
// whose low 24 bits equal the key (key in platform order). The engine always
// passes equal source and destination sizes.
bool gfx_copy_keyed(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                    GfxContext* src, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height,
                    uint32_t key);
// Enlarged copy (StretchBlt, SRCCOPY): nearest neighbour; with a whole-number
// ratio every source pixel becomes a solid block.
bool gfx_stretch(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                 GfxContext* src, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height);

// Pens and brushes (CreatePen PS_SOLID, CreateSolidBrush, GetStockObject
// NULL_BRUSH). The null brush is a stock object and is never deleted.
GfxObject* gfx_create_pen(int32_t width, uint32_t color);
GfxObject* gfx_create_brush(uint32_t color);
GfxObject* gfx_null_brush();

// Shapes, drawn with the selected pen and brush.
// FillRect: left <= x < right, top <= y < bottom, with the given brush.
bool gfx_fill_rect(GfxContext* dc, const GfxRect* rect, GfxObject* brush);
// Rectangle / Ellipse: outline in the pen, inside in the brush.
bool gfx_rectangle(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool gfx_ellipse(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// MoveToEx / LineTo.
bool gfx_move_to(GfxContext* dc, int32_t x, int32_t y);
bool gfx_line_to(GfxContext* dc, int32_t x, int32_t y);
// Polygon: closed outline in the pen, inside in the brush by the even-odd rule.
bool gfx_polygon(GfxContext* dc, const GfxPoint* points, int32_t count);

// Text (CreateFontA, SetTextColor, SetBkColor, SetBkMode, TextOutA). The
// setters return the previous value. Text is drawn with its top-left corner
// at (x, y), in the selected font.
GfxObject* gfx_create_font(const GfxFontDesc* desc);
uint32_t gfx_set_text_color(GfxContext* dc, uint32_t color);
uint32_t gfx_set_bk_color(GfxContext* dc, uint32_t color);
int32_t gfx_set_bk_mode(GfxContext* dc, int32_t mode);
bool gfx_text_out(GfxContext* dc, int32_t x, int32_t y, const char* text, int32_t length);
