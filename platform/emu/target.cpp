// The presentation target for every host but Windows: a raster bitmap of
// the client size. The borrowed drawing context draws into it; lines blend
// the brush's colour over the pixels they cover, each by the share of it the
// line covers (the antialiased 1-pixel line of a render target); ending a
// draw hands the paint to the host, which shows it and paces the paints.
//
// The usual paint is the whole screen enlarged by a whole factor with the
// scanlines of platform/scanlines.h over it. The target keeps that as a
// picture owed to its bitmap (a copy of the screen, the scale, the lines
// drawn so far and their opacity) instead of drawing it: the host gets the
// screen and enlarges it itself, and the finished image is built, in one
// pass, only when a host asks for it (emu_paint_image) or another drawing
// call touches the target. Any other stretch or line draws at once. The
// finished image itself is built by compose.cpp.
//
// A host may say that it reads no pictures (emu_want_pictures): a stretch
// is then taken without its copy of the screen, and the paint carries no
// picture; nothing of the window image is made until the host asks again.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/gfx.h"
#include "platform/present.h"
#include "platform/raster/raster.h"
#include "platform/scanlines.h"

struct PresentFactory {
    int32_t targets;
};

struct PresentTarget;

// The target's side of the raster's deferral: what its bitmap is owed.
struct OwedPicture : RasterDeferral {
    PresentTarget* target;
};

struct PresentTarget {
    int32_t width, height;
    GfxObject* bitmap;
    GfxObject* initial_bitmap;
    GfxContext* dc;
    uint32_t* bits;  // bottom-up rows, as all pixel memory
    OwedPicture owed_picture;
    // The picture owed to the bitmap while owed is set: the screen as the
    // stretch read it (top row first), its scale, and scanlines 1..lines at
    // line_alpha. The copy is taken when the stretch is made, so that the
    // picture holds while the screen is drawn again (frames on their own
    // thread) and until the next paint.
    // kept: screen holds the owed picture; a stretch taken while the host
    // reads no pictures keeps none. lost: the bitmap's pixels are not the
    // window image since such a stretch (until a stretch is kept again).
    bool owed;
    bool kept, lost;
    std::vector<uint32_t> screen;
    int32_t screen_width, screen_height, scale;
    int32_t lines;
    float line_alpha;
    // Which rows of screen the last stretch changed, and how many, against
    // the picture of the paint before it. painted: that paint was a
    // picture (of painted_scale and painted_alpha) and screen still holds
    // it; stretched: a stretch came since.
    std::vector<uint8_t> row_changed;
    int32_t rows_changed;
    bool painted, stretched;
    int32_t painted_scale;
    float painted_alpha;
};

struct PresentInterop {
    PresentTarget* target;
};

struct PresentBrush {
    float red, green, blue, alpha;
    // Each channel's blend result for every channel value at full
    // coverage, filled once per brush: blending a pixel is three look-ups.
    uint8_t red_out[256], green_out[256], blue_out[256];
};

namespace {

// Whether a draw is open on this thread, and whether a frame began inside it.
thread_local bool draw_open = false;
thread_local bool frame_in_draw = false;

PresentBrush make_brush(float red, float green, float blue, float alpha) {
    PresentBrush b{
        emu_clamp01(red), emu_clamp01(green), emu_clamp01(blue), emu_clamp01(alpha), {}, {}, {}};
    for (uint32_t c = 0; c < 256; ++c) {
        b.red_out[c] = static_cast<uint8_t>(emu_blend_channel(c, b.red * 255.0f, b.alpha));
        b.green_out[c] = static_cast<uint8_t>(emu_blend_channel(c, b.green * 255.0f, b.alpha));
        b.blue_out[c] = static_cast<uint8_t>(emu_blend_channel(c, b.blue * 255.0f, b.alpha));
    }
    return b;
}

uint32_t blend_pixel(uint32_t pixel, const PresentBrush& brush) {
    return static_cast<uint32_t>(brush.red_out[pixel >> 16 & 0xFF]) << 16 |
           static_cast<uint32_t>(brush.green_out[pixel >> 8 & 0xFF]) << 8 |
           brush.blue_out[pixel & 0xFF];
}

// A pixel the line covers only in part: the brush at that share of its
// opacity.
uint32_t blend_partial(uint32_t pixel, const PresentBrush& brush, float coverage) {
    const float alpha = brush.alpha * coverage;
    return emu_blend_channel(pixel >> 16 & 0xFF, brush.red * 255.0f, alpha) << 16 |
           emu_blend_channel(pixel >> 8 & 0xFF, brush.green * 255.0f, alpha) << 8 |
           emu_blend_channel(pixel & 0xFF, brush.blue * 255.0f, alpha);
}

// Blends the brush over columns x0..x1 (inclusive) of one row of pixels,
// already clipped. Enlarged pictures come in runs of equal pixels: each
// run is blended once.
void blend_run(uint32_t* row, int32_t x0, int32_t x1, const PresentBrush& brush) {
    uint32_t last_in = 0;
    uint32_t last_out = blend_pixel(0, brush);
    for (int32_t x = x0; x <= x1; ++x) {
        const uint32_t in = row[x] & 0xFFFFFF;
        if (in != last_in) {
            last_in = in;
            last_out = blend_pixel(in, brush);
        }
        row[x] = last_out;
    }
}

// How much of the pixel span [p, p + 1] lies within [from, to].
float overlap(int32_t p, float from, float to) {
    float lo = from > static_cast<float>(p) ? from : static_cast<float>(p);
    float hi = to < static_cast<float>(p + 1) ? to : static_cast<float>(p + 1);
    return hi > lo ? hi - lo : 0.0f;
}

// A line along one axis of a picture of width x height pixels (rows given
// by row_of, bottom-up or top-down): the band of the given thickness around
// the line from a to b, flat ends, each pixel blended by the share of it the
// band covers.
template <typename RowOf>
void axis_line(int32_t width, int32_t height, float x0, float y0, float x1, float y1,
               float thickness, const PresentBrush& brush, RowOf row_of) {
    const float half = thickness * 0.5f;
    float left, right, top, bottom;
    if (y0 == y1) {
        left = x0 < x1 ? x0 : x1;
        right = x0 < x1 ? x1 : x0;
        top = y0 - half;
        bottom = y0 + half;
    } else {
        top = y0 < y1 ? y0 : y1;
        bottom = y0 < y1 ? y1 : y0;
        left = x0 - half;
        right = x0 + half;
    }
    int32_t first_x = static_cast<int32_t>(std::floor(left));
    int32_t last_x = static_cast<int32_t>(std::ceil(right)) - 1;
    int32_t first_y = static_cast<int32_t>(std::floor(top));
    int32_t last_y = static_cast<int32_t>(std::ceil(bottom)) - 1;
    if (first_x < 0) first_x = 0;
    if (first_y < 0) first_y = 0;
    if (last_x >= width) last_x = width - 1;
    if (last_y >= height) last_y = height - 1;
    // The columns the band covers whole, and the partly covered ones at
    // either end.
    int32_t whole_first = static_cast<int32_t>(std::ceil(left));
    int32_t whole_last = static_cast<int32_t>(std::floor(right)) - 1;
    if (whole_first < first_x) whole_first = first_x;
    if (whole_last > last_x) whole_last = last_x;
    for (int32_t y = first_y; y <= last_y; ++y) {
        const float cover_y = overlap(y, top, bottom);
        if (!(cover_y > 0.0f)) continue;
        uint32_t* row = row_of(y);
        const bool whole_row = cover_y >= 1.0f && whole_first <= whole_last;
        if (whole_row) blend_run(row, whole_first, whole_last, brush);
        for (int32_t x = first_x; x <= last_x; ++x) {
            if (whole_row && x == whole_first) x = whole_last + 1;
            if (x > last_x) break;
            const float cover = overlap(x, left, right) * cover_y;
            if (cover > 0.0f) row[x] = blend_partial(row[x] & 0xFFFFFF, brush, cover);
        }
    }
}

// The pixels whose centres lie in [from, to] along one axis.
void centre_range(float from, float to, int32_t* first, int32_t* last) {
    if (from > to) std::swap(from, to);
    *first = static_cast<int32_t>(std::ceil(from - 0.5f));
    *last = static_cast<int32_t>(std::floor(to - 0.5f));
}

void blend_one(PresentTarget* t, int32_t x, int32_t y, const PresentBrush& brush) {
    if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    uint32_t& p = t->bits[static_cast<size_t>(t->height - 1 - y) * t->width + x];
    p = blend_pixel(p & 0xFFFFFF, brush);
}

// ---- The owed picture -------------------------------------------------------

// The paint the host was given last, and the target it was made on (UI
// thread only): emu_paint_image answers for that one alone.
PresentTarget* painted_target = nullptr;
uint64_t painted_serial = 0;
uint64_t paint_serial = 0;
// Whether the host reads which rows changed (emu_want_changed_rows).
bool changed_rows_wanted = false;
// Whether the host reads the pictures of the paints to come
// (emu_want_pictures); set on the thread that paints, or between runs.
std::atomic<bool> pictures_wanted{true};

void settle_target(PresentTarget* t) {
    if (!t->owed) return;
    t->owed = false;
    // A picture not kept is never drawn: its host reads none.
    if (!t->kept) return;
    emu_compose(t->screen.data(), t->screen_width, t->screen_width, t->screen_height, t->scale,
                t->lines, t->line_alpha, t->bits + static_cast<size_t>(t->height - 1) * t->width,
                -static_cast<ptrdiff_t>(t->width), 0, -1);
}

void settle_owed(RasterDeferral* self) { settle_target(static_cast<OwedPicture*>(self)->target); }

// A stretch of a whole screen over the whole target by one whole factor is
// taken as the owed picture; anything else is drawn.
bool take_stretch(RasterDeferral* self, const RasterStretch& st) {
    PresentTarget* t = static_cast<OwedPicture*>(self)->target;
    if (st.x != 0 || st.y != 0 || st.sx != 0 || st.sy != 0 || st.width != t->width ||
        st.height != t->height || st.src_width < 1 || st.src_height < 1 ||
        st.src_width > st.source_width || st.src_height > st.source_height ||
        st.width % st.src_width != 0 || st.height % st.src_height != 0 ||
        st.width / st.src_width != st.height / st.src_height)
        return false;
    const bool keep = pictures_wanted.load(std::memory_order_relaxed);
    const size_t pixels = static_cast<size_t>(st.src_width) * st.src_height;
    // Against the last paint's picture only for a host that reads which
    // rows changed, and when the copy still holds that picture (no other
    // stretch since) and has the same shape; otherwise every row is copied.
    const bool against = changed_rows_wanted && t->painted && !t->stretched &&
                         t->screen.size() == pixels && t->screen_width == st.src_width &&
                         t->screen_height == st.src_height;
    t->stretched = true;
    t->owed = true;
    t->kept = keep;
    t->lost = !keep;
    t->screen_width = st.src_width;
    t->screen_height = st.src_height;
    t->scale = st.width / st.src_width;
    t->lines = 0;
    t->line_alpha = 0.0f;
    if (!keep) {
        // Nothing copied and nothing compared: the copy no longer holds
        // the paint before either.
        t->painted = false;
        return true;
    }
    if (t->screen.size() != pixels) t->screen.resize(pixels);
    t->row_changed.resize(static_cast<size_t>(st.src_height));
    t->rows_changed = 0;
    // Picture row r lies at memory row source_height - 1 - r. Rows equal
    // to the copy are left as they are.
    const size_t row_bytes = static_cast<size_t>(st.src_width) * sizeof(uint32_t);
    for (int32_t r = 0; r < st.src_height; ++r) {
        uint32_t* kept = t->screen.data() + static_cast<size_t>(r) * st.src_width;
        const uint32_t* row =
            st.source_bits + static_cast<size_t>(st.source_height - 1 - r) * st.source_width;
        const bool changed = !against || std::memcmp(kept, row, row_bytes) != 0;
        if (changed) std::memcpy(kept, row, row_bytes);
        t->row_changed[static_cast<size_t>(r)] = changed ? 1 : 0;
        t->rows_changed += changed ? 1 : 0;
    }
    return true;
}

// Whether a line is the next scanline of the owed picture; if so it is
// owed too.
bool take_line(PresentTarget* t, float x0, float y0, float x1, float y1, const PresentBrush& b,
               float width) {
    if (!t->owed || t->lines >= scanline_count(t->screen_height, t->scale)) return false;
    if (b.red != 0.0f || b.green != 0.0f || b.blue != 0.0f || width != SCANLINE_THICKNESS)
        return false;
    if (t->lines > 0 && b.alpha != t->line_alpha) return false;
    const ScanlineSegment next = scanline_segment(t->lines + 1, t->scale, t->width);
    if (x0 != next.x0 || y0 != next.y0 || x1 != next.x1 || y1 != next.y1) return false;
    ++t->lines;
    t->line_alpha = b.alpha;
    return true;
}

}  // namespace

void emu_present_note_frame() {
    if (draw_open) frame_in_draw = true;
}

PresentFactory* present_create_factory() {
    if (emu_told_to_fail(EMU_FAIL_FACTORY)) return nullptr;
    emu_tell_present(1, "factory");
    return new PresentFactory{0};
}

PresentTarget* present_create_target(PresentFactory* factory, PlatformWindow* window,
                                     uint32_t width, uint32_t height) {
    if (!factory || !window || width == 0 || height == 0 || emu_told_to_fail(EMU_FAIL_TARGET))
        return nullptr;
    auto* t = new PresentTarget{};
    t->width = static_cast<int32_t>(width);
    t->height = static_cast<int32_t>(height);
    t->bitmap = gfx_create_bitmap(t->width, t->height, &t->bits);
    t->dc = gfx_create_context();
    if (!t->bitmap || !t->dc) {
        if (t->bitmap) gfx_delete_object(t->bitmap);
        if (t->dc) gfx_delete_context(t->dc);
        delete t;
        return nullptr;
    }
    t->initial_bitmap = gfx_select(t->dc, t->bitmap);
    t->owed_picture.settle = settle_owed;
    t->owed_picture.offer_stretch = take_stretch;
    t->owed_picture.target = t;
    raster_defer(t->bitmap, &t->owed_picture);
    ++factory->targets;
    emu_tell_present(1, "target %ux%u", width, height);
    return t;
}

PresentInterop* present_query_interop(PresentTarget* target) {
    if (!target || emu_told_to_fail(EMU_FAIL_INTEROP)) return nullptr;
    emu_tell_present(1, "interop");
    return new PresentInterop{target};
}

PresentBrush* present_create_brush(PresentTarget* target, float red, float green, float blue,
                                   float alpha) {
    if (!target) return nullptr;
    emu_tell_present(1, "brush %g,%g,%g,%g", red, green, blue, alpha);
    return new PresentBrush(make_brush(red, green, blue, alpha));
}

void present_begin_draw(PresentTarget* target) {
    if (!target) return;
    emu_tell_present(0, "begin");
    draw_open = true;
    frame_in_draw = false;
}

void emu_want_changed_rows(bool wanted) { changed_rows_wanted = wanted; }

void emu_want_pictures(bool wanted) { pictures_wanted.store(wanted, std::memory_order_relaxed); }

void present_end_draw(PresentTarget* target) {
    if (!target) return;
    emu_tell_present(0, "end");
    const bool frame_ran = frame_in_draw;
    draw_open = false;
    frame_in_draw = false;
    PresentTarget* t = target;
    HostPaint paint{};
    paint.width = t->width;
    paint.height = t->height;
    paint.serial = ++paint_serial;
    // A picture with some of its scanlines is no plain paint.
    if (t->owed && !t->kept) {
        // The host reads no picture of this paint: it gets none.
        t->painted = false;
    } else if (t->owed &&
               (t->lines == 0 || t->lines == scanline_count(t->screen_height, t->scale))) {
        const float alpha = t->lines ? t->line_alpha : 0.0f;
        // What changed since the paint before: the stretch's account when
        // that paint showed the same screen at the same scale and
        // strength, nothing when no stretch came since, and otherwise
        // everything.
        const bool same = changed_rows_wanted && t->painted && t->painted_scale == t->scale &&
                          t->painted_alpha == alpha && painted_target == t &&
                          painted_serial + 1 == paint.serial;
        const uint8_t* changed = nullptr;
        int32_t count = t->screen_height;
        if (same && t->stretched) {
            changed = t->row_changed.data();
            count = t->rows_changed;
        } else if (same) {
            t->row_changed.assign(static_cast<size_t>(t->screen_height), 0);
            changed = t->row_changed.data();
            count = 0;
        }
        paint.picture =
            HostPicture{t->screen.data(), t->screen_width, t->screen_height, t->screen_width,
                        t->scale,         alpha,           changed,          count};
        t->painted = true;
        t->painted_scale = t->scale;
        t->painted_alpha = alpha;
    } else {
        t->painted = false;
    }
    t->stretched = false;
    painted_target = t;
    painted_serial = paint.serial;
    host_present(paint, frame_ran);
}

GfxContext* present_get_dc(PresentInterop* interop) {
    GfxContext* dc = interop && interop->target && !emu_told_to_fail(EMU_FAIL_DC)
                         ? interop->target->dc
                         : nullptr;
    emu_tell_present(0, "%s", dc ? "dc" : "dc failed");
    return dc;
}

void present_release_dc(PresentInterop* interop) {
    if (interop) emu_tell_present(0, "release_dc");
}

void present_draw_line(PresentTarget* target, float x0, float y0, float x1, float y1,
                       PresentBrush* brush, float width) {
    if (!target || !brush) return;
    if (emu_present_entries_wanted())
        emu_tell_present(0, "line %g,%g-%g,%g %g", x0, y0, x1, y1, width);
    PresentTarget* t = target;
    if (take_line(t, x0, y0, x1, y1, *brush, width)) return;
    settle_target(t);
    if (y0 == y1 || x0 == x1) {
        axis_line(t->width, t->height, x0, y0, x1, y1, width, *brush, [t](int32_t y) {
            return t->bits + static_cast<size_t>(t->height - 1 - y) * t->width;
        });
        return;
    }
    // Slanted lines: one pixel per step along the longer axis, 1 pixel wide.
    int32_t first = 0;
    int32_t last = 0;
    if (std::fabs(y1 - y0) > std::fabs(x1 - x0)) {
        centre_range(y0, y1, &first, &last);
        for (int32_t y = first; y <= last; ++y) {
            float x = x0 + (x1 - x0) * ((static_cast<float>(y) + 0.5f - y0) / (y1 - y0));
            blend_one(t, static_cast<int32_t>(std::floor(x)), y, *brush);
        }
    } else {
        centre_range(x0, x1, &first, &last);
        for (int32_t x = first; x <= last; ++x) {
            float y = y0 + (y1 - y0) * ((static_cast<float>(x) + 0.5f - x0) / (x1 - x0));
            blend_one(t, x, static_cast<int32_t>(std::floor(y)), *brush);
        }
    }
}

void present_release_brush(PresentBrush* brush) {
    if (!brush) return;
    emu_tell_present(-1, "release brush");
    delete brush;
}

void present_release_interop(PresentInterop* interop) {
    if (!interop) return;
    emu_tell_present(-1, "release interop");
    delete interop;
}

void present_release_target(PresentTarget* target) {
    if (!target) return;
    emu_tell_present(-1, "release target");
    if (painted_target == target) painted_target = nullptr;
    raster_defer(target->bitmap, nullptr);
    gfx_select(target->dc, target->initial_bitmap);
    gfx_delete_object(target->bitmap);
    gfx_delete_context(target->dc);
    delete target;
}

void present_release_factory(PresentFactory* factory) {
    if (!factory) return;
    emu_tell_present(-1, "release factory");
    delete factory;
}

bool emu_paint_current(const HostPaint& paint) {
    return painted_target && paint.serial == painted_serial;
}

HostImage emu_paint_image(const HostPaint& paint) {
    PresentTarget* t = painted_target;
    if (!t || paint.serial != painted_serial || t->lost) return HostImage{nullptr, 0, 0, 0};
    settle_target(t);
    return HostImage{t->bits + static_cast<size_t>(t->height - 1) * t->width, t->width, t->height,
                     -static_cast<ptrdiff_t>(t->width)};
}
