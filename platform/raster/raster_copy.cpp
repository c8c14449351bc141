// Block copies of the software raster: plain, keyed and enlarged.
//
// Every copy is clipped to the destination and to the source: a block that
// runs off the source copies only the part inside both, so no pixel outside
// a source bitmap is ever read. The hot paths are one memmove per row (plain
// copy), one tight loop per row (keyed copy) and, for enlargement, one
// expansion per source row followed by whole-row copies of it for the
// repeated rows. Negative sizes (mirrored copies) are not supported and draw
// nothing.
#include <algorithm>
#include <cstring>

#include "platform/raster/raster_internal.h"

namespace {

// A 1:1 block: destination (x, y), source (sx, sy), width w, height h.
struct Block {
    int64_t x, y, sx, sy, w, h;
};

// Clips a 1:1 block to both canvases; false when nothing is left.
bool clip_block(const RasterCanvas& d, const RasterCanvas& s, Block* b) {
    if (b->sx < 0) {
        b->x -= b->sx;
        b->w += b->sx;
        b->sx = 0;
    }
    if (b->sy < 0) {
        b->y -= b->sy;
        b->h += b->sy;
        b->sy = 0;
    }
    if (b->x < 0) {
        b->sx -= b->x;
        b->w += b->x;
        b->x = 0;
    }
    if (b->y < 0) {
        b->sy -= b->y;
        b->h += b->y;
        b->y = 0;
    }
    b->w = std::min({b->w, int64_t(s.width) - b->sx, int64_t(d.width) - b->x});
    b->h = std::min({b->h, int64_t(s.height) - b->sy, int64_t(d.height) - b->y});
    return b->w > 0 && b->h > 0;
}

// Rows are walked so that a copy within one bitmap reads every source row
// before it is overwritten.
bool bottom_rows_first(const RasterCanvas& d, const RasterCanvas& s, const Block& b) {
    return d.bits == s.bits && b.y > b.sy;
}

void copy_plain(const RasterCanvas& d, const RasterCanvas& s, Block b) {
    if (!clip_block(d, s, &b)) return;
    d.drawn(b.x, b.y, b.x + b.w, b.y + b.h);
    const size_t bytes = size_t(b.w) * sizeof(uint32_t);
    const bool reverse = bottom_rows_first(d, s, b);
    for (int64_t k = 0; k < b.h; ++k) {
        const int64_t j = reverse ? b.h - 1 - k : k;
        std::memmove(d.row(int32_t(b.y + j)) + b.x, s.row(int32_t(b.sy + j)) + b.sx, bytes);
    }
}

void copy_keyed(const RasterCanvas& d, const RasterCanvas& s, Block b, uint32_t key) {
    if (!clip_block(d, s, &b)) return;
    d.drawn(b.x, b.y, b.x + b.w, b.y + b.h);  // a box round the unkeyed pixels
    const bool reverse = bottom_rows_first(d, s, b);
    const bool right_to_left = d.bits == s.bits && b.x > b.sx;
    const int32_t w = int32_t(b.w);
    for (int64_t k = 0; k < b.h; ++k) {
        const int64_t j = reverse ? b.h - 1 - k : k;
        uint32_t* dst = d.row(int32_t(b.y + j)) + b.x;
        const uint32_t* src = s.row(int32_t(b.sy + j)) + b.sx;
        if (right_to_left) {
            for (int32_t i = w - 1; i >= 0; --i)
                if ((src[i] & 0xFFFFFFu) != key) dst[i] = src[i];
        } else {
            // Written as a select so that the compiler can vectorise it.
            for (int32_t i = 0; i < w; ++i) {
                const uint32_t p = src[i];
                dst[i] = (p & 0xFFFFFFu) == key ? dst[i] : p;
            }
        }
    }
}

// Source index of destination index i when n destination pixels sample m
// source pixels: the source pixel under the destination pixel's centre.
// With a whole ratio n = k * m this is i / k.
inline int64_t sample(int64_t i, int64_t n, int64_t m) { return (2 * i + 1) * m / (2 * n); }

// The destination indexes [lo, hi) within [0, n) that land inside the
// destination (offset at, size limit) and sample inside the source (offset
// from, size source_limit). Sampling is monotonic, so the set is one range.
void sample_range(int64_t at, int64_t n, int64_t limit, int64_t from, int64_t m,
                  int64_t source_limit, int64_t* lo, int64_t* hi) {
    int64_t a = std::max<int64_t>(0, -at);
    int64_t b = std::min<int64_t>(n, limit - at);
    while (a < b && from + sample(a, n, m) < 0) ++a;
    while (a < b && from + sample(b - 1, n, m) >= source_limit) --b;
    *lo = a;
    *hi = b;
}

// Writes destination pixels x + [lo, hi) of the row dst: w destination
// pixels sample sw source pixels of the source row src from column sx.
template <bool KEYED>
void expand_row(uint32_t* dst, int64_t x, const uint32_t* src, int64_t sx, int64_t lo, int64_t hi,
                int64_t w, int64_t sw, uint32_t key) {
    if (w % sw == 0) {
        // Whole ratio: each source pixel becomes a run of k pixels; only the
        // first and last runs can be cut short by clipping.
        const int64_t k = w / sw;
        int64_t i = lo;
        while (i < hi && (i % k != 0 || hi - i < k)) {
            const uint32_t p = src[sx + i / k];
            const int64_t end = std::min(hi, (i / k + 1) * k);
            if (!KEYED || (p & 0xFFFFFFu) != key) std::fill(dst + (x + i), dst + (x + end), p);
            i = end;
        }
        const uint32_t* s = src + (sx + i / k);
        uint32_t* d = dst + (x + i);
        for (int64_t runs = (hi - i) / k; runs > 0; --runs, ++s) {
            const uint32_t p = *s;
            if (!KEYED || (p & 0xFFFFFFu) != key) {
                for (int64_t n = 0; n < k; ++n) d[n] = p;
            }
            d += k;
        }
        i += (hi - i) / k * k;
        if (i < hi) {
            const uint32_t p = src[sx + i / k];
            if (!KEYED || (p & 0xFFFFFFu) != key) std::fill(dst + (x + i), dst + (x + hi), p);
        }
        return;
    }
    // General ratio: step the sample position (2i + 1) * sw / (2w) exactly.
    const int64_t den = 2 * w;
    const int64_t num = (2 * lo + 1) * sw;
    int64_t q = num / den, r = num % den;
    const int64_t step_q = (2 * sw) / den, step_r = (2 * sw) % den;
    for (int64_t i = lo; i < hi; ++i) {
        const uint32_t p = src[sx + q];
        if (!KEYED || (p & 0xFFFFFFu) != key) dst[x + i] = p;
        q += step_q;
        r += step_r;
        if (r >= den) {
            r -= den;
            ++q;
        }
    }
}

// Nearest-neighbour copy of the source block (sx, sy, sw, sh) onto the
// destination block (x, y, w, h); all sizes positive. Without a key, a
// destination row that samples the same source row as the one above it is
// a copy of that row.
template <bool KEYED>
void copy_scaled(const RasterCanvas& d, int64_t x, int64_t y, int64_t w, int64_t h,
                 const RasterCanvas& s, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                 uint32_t key) {
    int64_t i_lo, i_hi, j_lo, j_hi;
    sample_range(x, w, d.width, sx, sw, s.width, &i_lo, &i_hi);
    sample_range(y, h, d.height, sy, sh, s.height, &j_lo, &j_hi);
    if (i_lo >= i_hi || j_lo >= j_hi) return;
    d.drawn(x + i_lo, y + j_lo, x + i_hi, y + j_hi);
    const size_t span_bytes = size_t(i_hi - i_lo) * sizeof(uint32_t);
    int64_t previous_row = -1;
    const uint32_t* previous_dst = nullptr;
    for (int64_t j = j_lo; j < j_hi; ++j) {
        const int64_t source_row = sy + sample(j, h, sh);
        uint32_t* dst = d.row(int32_t(y + j));
        if (!KEYED && source_row == previous_row) {
            std::memcpy(dst + (x + i_lo), previous_dst + (x + i_lo), span_bytes);
        } else {
            expand_row<KEYED>(dst, x, s.row(int32_t(source_row)), sx, i_lo, i_hi, w, sw, key);
        }
        previous_row = source_row;
        previous_dst = dst;
    }
}

}  // namespace

bool gfx_copy(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height, GfxContext* src,
              int32_t sx, int32_t sy) {
    RasterCanvas d, s;
    if (!raster_canvas(dst, &d) || !raster_canvas(src, &s)) return false;
    copy_plain(d, s, Block{x, y, sx, sy, width, height});
    return true;
}

bool gfx_copy_keyed(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                    GfxContext* src, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height,
                    uint32_t key) {
    RasterCanvas d, s;
    if (!raster_canvas(dst, &d) || !raster_canvas(src, &s)) return false;
    const uint32_t pixel_key = raster_pixel_from_color(key);
    if (width == src_width && height == src_height) {
        copy_keyed(d, s, Block{x, y, sx, sy, width, height}, pixel_key);
    } else if (width > 0 && height > 0 && src_width > 0 && src_height > 0) {
        copy_scaled<true>(d, x, y, width, height, s, sx, sy, src_width, src_height, pixel_key);
    }
    return true;
}

bool gfx_stretch(GfxContext* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                 GfxContext* src, int32_t sx, int32_t sy, int32_t src_width, int32_t src_height) {
    RasterCanvas s;
    if (!dst || !raster_canvas(src, &s)) return false;
    // A bitmap whose pixels are owed may take the stretch as a picture to
    // draw later.
    if (RasterDeferral* owner = dst->selected[RASTER_BITMAP]->deferral) {
        const RasterStretch stretch{s.bits, s.width, s.height, x,         y,         width,
                                    height, sx,      sy,       src_width, src_height};
        if (owner->offer_stretch(owner, stretch)) return true;
    }
    RasterCanvas d;
    if (!raster_canvas(dst, &d)) return false;
    if (width == src_width && height == src_height) {
        copy_plain(d, s, Block{x, y, sx, sy, width, height});
    } else if (width > 0 && height > 0 && src_width > 0 && src_height > 0) {
        copy_scaled<false>(d, x, y, width, height, s, sx, sy, src_width, src_height, 0);
    }
    return true;
}
