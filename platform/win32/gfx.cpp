// Drawing services on GDI and MSIMG32. A GfxContext is a device context and
// a GfxObject a GDI object; each call passes straight on to the GDI call of
// the same meaning.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "platform/gfx.h"

static HDC to_dc(GfxContext* dc) { return reinterpret_cast<HDC>(dc); }
static HGDIOBJ to_obj(GfxObject* object) { return reinterpret_cast<HGDIOBJ>(object); }
static GfxObject* from_obj(HGDIOBJ object) { return reinterpret_cast<GfxObject*>(object); }

// The point and rectangle records share GDI's layout, so arrays pass as they are.
static_assert(sizeof(GfxPoint) == sizeof(POINT) && offsetof(GfxPoint, y) == offsetof(POINT, y));
static_assert(sizeof(GfxRect) == sizeof(RECT) &&
              offsetof(GfxRect, bottom) == offsetof(RECT, bottom));

GfxObject* gfx_create_bitmap(int32_t width, int32_t height, uint32_t** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);  // 40 bytes
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap) memory = nullptr;
    *bits = static_cast<uint32_t*>(memory);
    return from_obj(bitmap);
}

// GDI keeps no record of what was drawn: the whole section is zeroed, after
// any drawing still queued has reached its memory.
bool gfx_clear_bitmap(GfxObject* bitmap) {
    DIBSECTION section{};
    if (!bitmap || GetObjectA(to_obj(bitmap), sizeof(section), &section) != sizeof(section))
        return false;
    if (!section.dsBm.bmBits) return false;
    GdiFlush();
    std::memset(section.dsBm.bmBits, 0,
                static_cast<size_t>(section.dsBm.bmWidthBytes) *
                    static_cast<size_t>(section.dsBm.bmHeight));
    return true;
}

void gfx_flush() { GdiFlush(); }

GfxContext* gfx_create_context() {
    return reinterpret_cast<GfxContext*>(CreateCompatibleDC(nullptr));
}

GfxObject* gfx_select(GfxContext* dc, GfxObject* object) {
    return from_obj(SelectObject(to_dc(dc), to_obj(object)));
}

bool gfx_delete_object(GfxObject* object) { return DeleteObject(to_obj(object)) != 0; }
bool gfx_delete_context(GfxContext* dc) { return DeleteDC(to_dc(dc)) != 0; }

bool gfx_copy(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height, GfxContext* src,
              int32_t sx, int32_t sy) {
    return BitBlt(to_dc(dst), x, y, width, height, to_dc(src), sx, sy, SRCCOPY) != 0;
}

// BitBlt copies only the part of the source rectangle that lies inside the
// source bitmap; TransparentBlt makes no such promise (implementations either
// refuse the call or copy undefined pixels from beyond the edge). An
// unstretched keyed copy is therefore cut to the source bitmap first, moving
// the destination with it, so that both copies clip alike.
bool gfx_copy_keyed(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                    GfxContext* src, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height,
                    uint32_t key) {
    if (width == src_width && height == src_height) {
        BITMAP bm{};
        HGDIOBJ bitmap = GetCurrentObject(to_dc(src), OBJ_BITMAP);
        if (!bitmap || GetObjectA(bitmap, sizeof(bm), &bm) == 0) return false;
        if (sx < 0) {
            x -= sx;
            width += sx;
            sx = 0;
        }
        if (sy < 0) {
            y -= sy;
            height += sy;
            sy = 0;
        }
        if (sx + width > bm.bmWidth) width = bm.bmWidth - sx;
        if (sy + height > bm.bmHeight) height = bm.bmHeight - sy;
        if (width <= 0 || height <= 0) return true;
        src_width = width;
        src_height = height;
    }
    return TransparentBlt(to_dc(dst), x, y, width, height, to_dc(src), sx, sy, src_width,
                          src_height, key) != 0;
}

bool gfx_stretch(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                 GfxContext* src, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height) {
    return StretchBlt(to_dc(dst), x, y, width, height, to_dc(src), sx, sy, src_width, src_height,
                      SRCCOPY) != 0;
}

GfxObject* gfx_create_pen(int32_t width, uint32_t color) {
    return from_obj(CreatePen(PS_SOLID, width, color));
}
GfxObject* gfx_create_brush(uint32_t color) { return from_obj(CreateSolidBrush(color)); }
GfxObject* gfx_null_brush() { return from_obj(GetStockObject(NULL_BRUSH)); }

bool gfx_fill_rect(GfxContext* dc, const GfxRect* rect, GfxObject* brush) {
    return FillRect(to_dc(dc), reinterpret_cast<const RECT*>(rect),
                    reinterpret_cast<HBRUSH>(brush)) != 0;
}

bool gfx_rectangle(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Rectangle(to_dc(dc), left, top, right, bottom) != 0;
}

bool gfx_ellipse(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Ellipse(to_dc(dc), left, top, right, bottom) != 0;
}

bool gfx_move_to(GfxContext* dc, int32_t x, int32_t y) {
    return MoveToEx(to_dc(dc), x, y, nullptr) != 0;
}
bool gfx_line_to(GfxContext* dc, int32_t x, int32_t y) { return LineTo(to_dc(dc), x, y) != 0; }

// A new context's polygon fill mode is ALTERNATE, the even-odd rule.
bool gfx_polygon(GfxContext* dc, const GfxPoint* points, int32_t count) {
    return Polygon(to_dc(dc), reinterpret_cast<const POINT*>(points), count) != 0;
}

GfxObject* gfx_create_font(const GfxFontDesc* d) {
    return from_obj(CreateFontA(d->height, d->width, d->escapement, d->orientation, d->weight,
                                d->italic, d->underline, d->strike_out, d->charset,
                                d->out_precision, d->clip_precision, d->quality, d->pitch_family,
                                d->face));
}

uint32_t gfx_set_text_color(GfxContext* dc, uint32_t color) {
    return SetTextColor(to_dc(dc), color);
}
uint32_t gfx_set_bk_color(GfxContext* dc, uint32_t color) { return SetBkColor(to_dc(dc), color); }
// GFX_TRANSPARENT and GFX_OPAQUE have GDI's values.
int32_t gfx_set_bk_mode(GfxContext* dc, int32_t mode) { return SetBkMode(to_dc(dc), mode); }

bool gfx_text_out(GfxContext* dc, int32_t x, int32_t y, const char* text, int32_t length) {
    return TextOutA(to_dc(dc), x, y, text, length) != 0;
}
