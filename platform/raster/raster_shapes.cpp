// Shapes of the software raster: filled rectangles, outlined and filled
// rectangles and ellipses, lines and even-odd polygons, all clipped to the
// context's bitmap.
//
// Rules kept (the platform's, where it has one):
// - Boxes are right/bottom exclusive: a shape in (l, t, r, b) touches only
//   pixels l <= x < r, t <= y < b; inverted boxes are put in order.
// - Outlines are drawn inside the box with the pen, pen width w giving a
//   border w pixels thick; insides are filled with the selected brush, and
//   the null brush leaves them untouched.
// - One-pixel lines leave out their end point; wider pens stamp a round
//   brush of the pen's width at every point of the line, ends included.
// - Polygons are filled by the even-odd rule, sampling pixel centres, then
//   outlined edge by edge.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/raster/raster_internal.h"

void raster_fill_pixels(uint32_t* p, int64_t n, uint32_t pixel) {
    // Sixteen bytes a store wherever the build has vectors of them (every
    // x86-64 has), and whatever the compiler makes of them elsewhere; the
    // last few pixels one by one.
    using Quad = uint32_t __attribute__((vector_size(16)));
    const Quad q = {pixel, pixel, pixel, pixel};
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        std::memcpy(p + i, &q, sizeof(q));
        std::memcpy(p + i + 4, &q, sizeof(q));
        std::memcpy(p + i + 8, &q, sizeof(q));
        std::memcpy(p + i + 12, &q, sizeof(q));
    }
    for (; i + 4 <= n; i += 4) std::memcpy(p + i, &q, sizeof(q));
    for (; i < n; ++i) p[i] = pixel;
}

void raster_hspan(const RasterCanvas& canvas, int64_t x0, int64_t x1, int64_t y, uint32_t pixel) {
    if (y < 0 || y >= canvas.height) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, canvas.width);
    if (x0 >= x1) return;
    canvas.drawn(x0, y, x1, y + 1);
    raster_fill_pixels(canvas.row(int32_t(y)) + x0, x1 - x0, pixel);
}

void raster_fill(const RasterCanvas& canvas, int64_t left, int64_t top, int64_t right,
                 int64_t bottom, uint32_t pixel) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, canvas.width);
    bottom = std::min<int64_t>(bottom, canvas.height);
    if (left >= right || top >= bottom) return;
    canvas.drawn(left, top, right, bottom);
    // Whole rows lie back to back in memory: one span from the lowest.
    if (left == 0 && right == canvas.width) {
        raster_fill_pixels(canvas.row(int32_t(bottom - 1)), (bottom - top) * canvas.width, pixel);
        return;
    }
    for (int64_t y = top; y < bottom; ++y)
        raster_fill_pixels(canvas.row(int32_t(y)) + left, right - left, pixel);
}

namespace {

struct Tools {
    RasterCanvas canvas;
    int32_t pen_width;
    uint32_t pen;
    bool fill;  // false for the null brush
    uint32_t brush;
};

// The context's bitmap, pen and brush; false when it has no bitmap.
bool tools(const GfxContext* dc, Tools* t) {
    if (!raster_canvas(dc, &t->canvas)) return false;
    const GfxObject* pen = dc->selected[RASTER_PEN];
    const GfxObject* brush = dc->selected[RASTER_BRUSH];
    t->pen_width = pen->pen_width < 1 ? 1 : pen->pen_width;
    t->pen = pen->pixel;
    t->fill = !brush->null_brush;
    t->brush = brush->pixel;
    return true;
}

using U128 = unsigned __int128;

uint64_t isqrt(uint64_t v) {
    uint64_t s = uint64_t(std::sqrt(double(v)));
    while (s > 0 && U128(s) * s > v) --s;
    while (U128(s + 1) * (s + 1) <= v) ++s;
    return s;
}

// The ellipse inscribed in the box (l, t, r, b), sampled at pixel centres.
// In doubled coordinates about the centre, X = 2x + 1 - (l + r) and
// Y = 2y + 1 - (t + b), a pixel is inside when X²H² + Y²W² <= W²H². The
// test is exact integer arithmetic, so the shape is exactly symmetric.
struct Ellipse {
    int64_t l, t, r, b;
    bool empty() const { return r <= l || b <= t; }
    // Pixels [*x0, *x1) of row y; false when the row misses the ellipse.
    bool span(int64_t y, int64_t* x0, int64_t* x1) const {
        if (empty()) return false;
        const int64_t w = r - l, h = b - t;
        const int64_t yy = 2 * y + 1 - (t + b);
        const int64_t ay = yy < 0 ? -yy : yy;
        if (ay > h) return false;
        const U128 hh = U128(h) * U128(h);
        const U128 q = U128(w) * U128(w) * (hh - U128(ay) * U128(ay)) / hh;
        int64_t xmax = int64_t(isqrt(uint64_t(q)));
        if (((xmax ^ (l + r + 1)) & 1) != 0) --xmax;  // X has the parity of l + r + 1
        if (xmax < 0) return false;
        *x0 = (-xmax - 1 + l + r) / 2;
        *x1 = (xmax - 1 + l + r) / 2 + 1;
        return true;
    }
};

// Outline of pen width w and inside of an ellipse, row by row: the pen
// covers the ellipse less the one inset by w on every side, the brush that
// inset ellipse.
void draw_ellipse(const Tools& t, int64_t l, int64_t tp, int64_t r, int64_t b) {
    const Ellipse outer{l, tp, r, b};
    const int64_t w = t.pen_width;
    const Ellipse inner{l + w, tp + w, r - w, b - w};
    const int64_t y0 = std::max<int64_t>(tp, 0), y1 = std::min<int64_t>(b, t.canvas.height);
    for (int64_t y = y0; y < y1; ++y) {
        int64_t ox0, ox1, ix0, ix1;
        if (!outer.span(y, &ox0, &ox1)) continue;
        if (!inner.span(y, &ix0, &ix1)) {
            raster_hspan(t.canvas, ox0, ox1, y, t.pen);
            continue;
        }
        raster_hspan(t.canvas, ox0, ix0, y, t.pen);
        raster_hspan(t.canvas, ix1, ox1, y, t.pen);
        if (t.fill) raster_hspan(t.canvas, ix0, ix1, y, t.brush);
    }
}

// A round stamp of diameter w centred on pixel (x, y).
void stamp(const Tools& t, int64_t x, int64_t y) {
    const int64_t w = t.pen_width;
    const Ellipse disc{x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w};
    const int64_t y0 = std::max<int64_t>(disc.t, 0),
                  y1 = std::min<int64_t>(disc.b, t.canvas.height);
    for (int64_t row = y0; row < y1; ++row) {
        int64_t x0, x1;
        if (disc.span(row, &x0, &x1)) raster_hspan(t.canvas, x0, x1, row, t.pen);
    }
}

// A line from (x0, y0) to (x1, y1). Point k along the major axis is at
// minor offset round(k * minor / major), halves rounded up; only the points
// whose major coordinate can reach the bitmap are visited.
void draw_line(const Tools& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool thin = t.pen_width <= 1;
    const bool x_major = adx >= ady;
    const int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;
    // Thin lines leave out the end point; wide ones stamp it (round ends).
    const int64_t last = thin ? major - 1 : major;
    if (last < 0) return;
    const int64_t start = x_major ? x0 : y0;
    const int64_t step = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t minor_start = x_major ? y0 : x0;
    const int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t limit = x_major ? t.canvas.width : t.canvas.height;
    const int64_t reach = thin ? 0 : t.pen_width;  // how far a stamp spreads
    // Points k with -reach <= start + step * k < limit + reach.
    int64_t k0, k1;
    if (step > 0) {
        k0 = -reach - start;
        k1 = limit + reach - 1 - start;
    } else {
        k0 = start - (limit + reach - 1);
        k1 = start + reach;
    }
    k0 = std::max<int64_t>(k0, 0);
    k1 = std::min<int64_t>(k1, last);
    for (int64_t k = k0; k <= k1; ++k) {
        const int64_t m = major == 0 ? 0 : int64_t((2 * __int128(k) * minor + major) / (2 * major));
        const int64_t a = start + step * k, b = minor_start + minor_step * m;
        const int64_t px = x_major ? a : b, py = x_major ? b : a;
        if (thin) {
            if (px >= 0 && px < t.canvas.width && py >= 0 && py < t.canvas.height) {
                t.canvas.drawn(px, py, px + 1, py + 1);
                t.canvas.row(int32_t(py))[px] = t.pen;
            }
        } else {
            stamp(t, px, py);
        }
    }
}

// Even-odd fill of the closed polygon, sampling each row at y + 0.5 and
// filling the pixels whose centres lie between the 1st and 2nd crossing,
// the 3rd and 4th, and so on.
void fill_polygon(const Tools& t, const GfxPoint* p, int32_t n) {
    int64_t top = p[0].y, bottom = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
        top = std::min<int64_t>(top, p[i].y);
        bottom = std::max<int64_t>(bottom, p[i].y);
    }
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, t.canvas.height);
    if (top >= bottom) return;
    constexpr int32_t FIXED_CROSSINGS = 64;
    double fixed[FIXED_CROSSINGS];
    std::vector<double> more;
    double* cross = fixed;
    if (n > FIXED_CROSSINGS) {
        more.resize(size_t(n));
        cross = more.data();
    }
    for (int64_t y = top; y < bottom; ++y) {
        const double yc = double(y) + 0.5;
        int32_t count = 0;
        for (int32_t i = 0; i < n; ++i) {
            const GfxPoint& a = p[i];
            const GfxPoint& b = p[i + 1 == n ? 0 : i + 1];
            if (a.y == b.y) continue;
            const double ya = a.y, yb = b.y;
            if ((yc < ya) == (yc < yb)) continue;  // centre not between the ends
            cross[count++] = a.x + (yc - ya) * (double(b.x) - a.x) / (yb - ya);
        }
        std::sort(cross, cross + count);
        for (int32_t i = 0; i + 1 < count; i += 2) {
            const int64_t x0 = int64_t(std::ceil(cross[i] - 0.5));
            const int64_t x1 = int64_t(std::ceil(cross[i + 1] - 0.5));
            raster_hspan(t.canvas, x0, x1, y, t.brush);
        }
    }
}

}  // namespace

bool gfx_fill_rect(GfxContext* dc, const GfxRect* rect, GfxObject* brush) {
    RasterCanvas canvas;
    if (!rect || !brush || brush->kind != RASTER_BRUSH || !raster_canvas(dc, &canvas)) return false;
    if (!brush->null_brush)
        raster_fill(canvas, rect->left, rect->top, rect->right, rect->bottom, brush->pixel);
    return true;
}

bool gfx_rectangle(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Tools t;
    if (!tools(dc, &t)) return false;
    int64_t l = std::min(left, right), r = std::max(left, right);
    int64_t tp = std::min(top, bottom), b = std::max(top, bottom);
    const int64_t w = t.pen_width;
    if (2 * w >= r - l || 2 * w >= b - tp) {  // no room inside: all border
        raster_fill(t.canvas, l, tp, r, b, t.pen);
        return true;
    }
    raster_fill(t.canvas, l, tp, r, tp + w, t.pen);
    raster_fill(t.canvas, l, b - w, r, b, t.pen);
    raster_fill(t.canvas, l, tp + w, l + w, b - w, t.pen);
    raster_fill(t.canvas, r - w, tp + w, r, b - w, t.pen);
    if (t.fill) raster_fill(t.canvas, l + w, tp + w, r - w, b - w, t.brush);
    return true;
}

bool gfx_ellipse(GfxContext* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Tools t;
    if (!tools(dc, &t)) return false;
    draw_ellipse(t, std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom));
    return true;
}

bool gfx_move_to(GfxContext* dc, int32_t x, int32_t y) {
    if (!dc) return false;
    dc->pos_x = x;
    dc->pos_y = y;
    return true;
}

bool gfx_line_to(GfxContext* dc, int32_t x, int32_t y) {
    if (!dc) return false;
    Tools t;
    if (tools(dc, &t)) draw_line(t, dc->pos_x, dc->pos_y, x, y);
    dc->pos_x = x;
    dc->pos_y = y;
    return true;
}

bool gfx_polygon(GfxContext* dc, const GfxPoint* points, int32_t count) {
    Tools t;
    if (!points || count < 2 || !tools(dc, &t)) return false;
    if (t.fill) fill_polygon(t, points, count);
    for (int32_t i = 0; i < count; ++i) {
        const GfxPoint& a = points[i];
        const GfxPoint& b = points[i + 1 == count ? 0 : i + 1];
        draw_line(t, a.x, a.y, b.x, b.y);
    }
    return true;
}
