// Drawing and copying into the current target surface. Each shape call
// creates the pen and brush it needs, selects them, draws, selects the
// context's previous objects back and deletes what it created. A call whose
// target (or source) is not a surface in use draws nothing.
#include "engine/gfx/draw.h"

#include <cmath>
#include <cstring>

#include "engine/gfx/color.h"
#include "engine/gfx/image.h"
#include "engine/gfx/surface.h"
#include "engine/memory.h"
#include "platform/gfx.h"

namespace {

constexpr uint32_t POLYGON_STACK_POINTS = 64;
// Largest point count whose buffer size (count x 8 bytes) and platform count
// (int32) can be expressed.
constexpr uint32_t POLYGON_MAX_POINTS = 0x0FFFFFFF;
static_assert(sizeof(GfxPoint) == 8);

GfxContext* target_dc() { return surface_dc(get_target()); }

// Plain or keyed copy of a width x height block, equal sizes on both sides.
void copy_block(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                GfxContext* src, int32_t sx, int32_t sy, bool keyed, Color key) {
    if (keyed) {
        gfx_copy_keyed(dst, x, y, width, height, src, sx, sy, width, height,
                       color_to_platform(key));
    } else {
        gfx_copy(dst, x, y, width, height, src, sx, sy);
    }
}

// Draws an outline-and-fill shape with a fresh pen and either a fresh solid
// brush or the null brush, restoring the context's objects afterwards.
template <typename Shape>
void with_pen_and_brush(GfxContext* dc, int32_t pen_width, Color color, int32_t filled,
                        Shape shape) {
    const uint32_t c = color_to_platform(color);
    GfxObject* pen = gfx_create_pen(pen_width, c);
    GfxObject* brush = filled ? gfx_create_brush(c) : gfx_null_brush();
    if (!pen || !brush) {
        if (pen) gfx_delete_object(pen);
        if (filled && brush) gfx_delete_object(brush);
        return;
    }
    GfxObject* old_pen = gfx_select(dc, pen);
    GfxObject* old_brush = gfx_select(dc, brush);
    shape();
    gfx_select(dc, old_brush);
    gfx_select(dc, old_pen);
    if (filled) gfx_delete_object(brush);
    gfx_delete_object(pen);
}

int32_t clamp_to_int32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

void blit_surface(SurfaceId source, int32_t x, int32_t y) {
    int32_t width, height;
    surface_size(source, &width, &height);
    blit_surface_part(source, x, y, 0, 0, width, height);
}

void blit_surface_part(SurfaceId source, int32_t x, int32_t y, int32_t sx, int32_t sy,
                       int32_t width, int32_t height) {
    GfxContext* src = surface_dc(source);
    GfxContext* dst = target_dc();
    if (!src || !dst) return;
    const bool keyed = surface_keyed(source) != 0;
    const Color key = surface_key(source);
    const SurfaceWave wave = surface_wave(source);
    if (!wave.on) {
        copy_block(dst, x, y, width, height, src, sx, sy, keyed, key);
        return;
    }

    // Each band of band-height rows is shifted sideways by the sine of its
    // phase; the phase starts a tenth of a radian further on every copy.
    double phase = static_cast<double>(wave.counter) / 10.0;
    const double amplitude = static_cast<double>(wave.amplitude);
    const double step = static_cast<double>(wave.step);
    // A band height below 1 would never advance: the copy is then one band
    // of its whole height, shifted like a first band.
    const int64_t band = wave.band_height >= 1 ? wave.band_height : (height > 0 ? height : 1);
    int32_t source_height;
    surface_size(source, nullptr, &source_height);
    for (int64_t b = 0; b < height; b += band) {
        // A band that starts below the source's bottom row has nothing to
        // copy, and neither has any later one. Bands that land outside the
        // target are still copied (and clipped), as every band is.
        if (sy + b >= source_height) break;
        const int64_t shift = static_cast<int64_t>(std::trunc(std::sin(phase) * amplitude));
        copy_block(dst, clamp_to_int32(x + shift), clamp_to_int32(y + b), width,
                   static_cast<int32_t>(band), src, sx, clamp_to_int32(sy + b), keyed, key);
        phase = phase + step;
    }
    surface_wave_advance(source);
}

void draw_image(ImageId image, int32_t x, int32_t y, uint32_t flip) {
    int32_t width, height;
    image_size(image, &width, &height);
    draw_image_part(image, x, y, 0, 0, width, height, flip);
}

void draw_image_part(ImageId image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
                     int32_t height, uint32_t flip) {
    GfxContext* src = image_rendering(image, flip & 3);
    if (!src) return;
    GfxContext* dst = target_dc();
    if (!dst) return;
    copy_block(dst, x, y, width, height, src, sx, sy, image_keyed(image) != 0, image_key(image));
}

void draw_text(int32_t x, int32_t y, const char* text, Color color) {
    const SurfaceId target = get_target();
    GfxContext* dc = surface_dc(target);
    if (!dc || !text) return;
    // A keyed target is transparent since its creation; any other one is
    // made so for the call only.
    const bool keyed = surface_keyed(target) != 0;
    int32_t old_mode = 0;
    if (!keyed) old_mode = gfx_set_bk_mode(dc, GFX_TRANSPARENT);
    gfx_set_text_color(dc, color_to_platform(color));
    const size_t length = std::strlen(text);
    gfx_text_out(dc, x, y, text, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length));
    if (!keyed) gfx_set_bk_mode(dc, old_mode);
}

void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t pen, Color color) {
    GfxContext* dc = target_dc();
    if (!dc) return;
    GfxObject* p = gfx_create_pen(pen, color_to_platform(color));
    if (!p) return;
    GfxObject* old_pen = gfx_select(dc, p);
    gfx_move_to(dc, x1, y1);
    gfx_line_to(dc, x2, y2);
    gfx_select(dc, old_pen);
    gfx_delete_object(p);
}

void draw_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, Color color,
               int32_t filled) {
    GfxContext* dc = target_dc();
    if (!dc) return;
    if (filled) {
        // A fill needs no selection: the brush is handed to the call.
        GfxObject* brush = gfx_create_brush(color_to_platform(color));
        if (!brush) return;
        const GfxRect rect{left, top, right, bottom};
        gfx_fill_rect(dc, &rect, brush);
        gfx_delete_object(brush);
        return;
    }
    with_pen_and_brush(dc, pen, color, 0, [&] { gfx_rectangle(dc, left, top, right, bottom); });
}

void draw_circle(int32_t cx, int32_t cy, int32_t radius, int32_t pen, Color color, int32_t filled) {
    GfxContext* dc = target_dc();
    if (!dc) return;
    const int32_t left = clamp_to_int32(static_cast<int64_t>(cx) - radius);
    const int32_t top = clamp_to_int32(static_cast<int64_t>(cy) - radius);
    const int32_t right = clamp_to_int32(static_cast<int64_t>(cx) + radius);
    const int32_t bottom = clamp_to_int32(static_cast<int64_t>(cy) + radius);
    with_pen_and_brush(dc, pen, color, filled, [&] { gfx_ellipse(dc, left, top, right, bottom); });
}

void draw_polygon(const int32_t* xs, const int32_t* ys, uint32_t count, int32_t pen, Color color,
                  int32_t filled) {
    GfxContext* dc = target_dc();
    if (!dc || count == 0 || !xs || !ys || count > POLYGON_MAX_POINTS) return;
    // Up to 64 points need no allocation; more take a buffer for the call.
    GfxPoint stack_points[POLYGON_STACK_POINTS];
    GfxPoint* points = stack_points;
    if (count > POLYGON_STACK_POINTS) {
        points = static_cast<GfxPoint*>(mem_alloc(count * static_cast<uint32_t>(sizeof(GfxPoint))));
        if (!points) return;
    }
    for (uint32_t i = 0; i < count; ++i) points[i] = GfxPoint{xs[i], ys[i]};
    with_pen_and_brush(dc, pen, color, filled,
                       [&] { gfx_polygon(dc, points, static_cast<int32_t>(count)); });
    if (points != stack_points) mem_free(points);
}
