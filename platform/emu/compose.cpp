// The window image of a picture: a screen enlarged by a whole factor with
// the scanlines of platform/scanlines.h blended over it, built in one pass.
// The presentation target settles its owed picture with it, and hosts that
// keep the window's pixels themselves build it (or some rows of it) here.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/scanlines.h"

namespace {

void scanline_tables(float strength, uint8_t full[256], uint8_t edge[256]) {
    const float alpha = emu_clamp01(strength);
    const float edge_alpha = alpha * SCANLINE_EDGE_COVERAGE;
    for (uint32_t c = 0; c < 256; ++c) {
        full[c] = static_cast<uint8_t>(emu_blend_channel(c, 0.0f, alpha));
        edge[c] = static_cast<uint8_t>(emu_blend_channel(c, 0.0f, edge_alpha));
    }
}

// A screen row enlarged into a window row: each pixel (top byte dropped)
// repeated scale times, through the table on a scanline row (each run of
// equal pixels looked up once) with column 0 through edge. The common
// scales get loops of a fixed length, which the compiler turns into
// straight stores.
template <int SCALE, bool DARK>
void expand_fixed(uint32_t* out, const uint32_t* src, int32_t width, int32_t scale,
                  const uint8_t* table) {
    const int32_t n = SCALE > 0 ? SCALE : scale;
    uint32_t last_in = ~0u;
    uint32_t last_out = 0;
    for (int32_t x = 0; x < width; ++x) {
        uint32_t p = src[x] & 0xFFFFFF;
        if (DARK) {
            if (p != last_in) {
                last_in = p;
                last_out = emu_through(table, p);
            }
            p = last_out;
        }
        for (int32_t i = 0; i < n; ++i) out[i] = p;
        out += n;
    }
}

template <bool DARK>
void expand_scaled(uint32_t* out, const uint32_t* src, int32_t width, int32_t scale,
                   const uint8_t* table) {
    switch (scale) {
        case 1:
            expand_fixed<1, DARK>(out, src, width, scale, table);
            return;
        case 2:
            expand_fixed<2, DARK>(out, src, width, scale, table);
            return;
        case 3:
            expand_fixed<3, DARK>(out, src, width, scale, table);
            return;
        case 4:
            expand_fixed<4, DARK>(out, src, width, scale, table);
            return;
        default:
            expand_fixed<0, DARK>(out, src, width, scale, table);
            return;
    }
}

}  // namespace

// The window image of a screen (top row first, rows stride apart) enlarged
// by scale, with scanlines 1..lines at the given opacity, into out (rows
// out_stride apart), in one pass: every window row is written once, a plain
// row of each enlarged row built once and the others copied from it.
// Screen rows [from, to) only, when given: out is then still the window
// image's top row.
void emu_compose(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                 int32_t scale, int32_t lines, float alpha, uint32_t* out, ptrdiff_t out_stride,
                 int32_t from, int32_t to) {
    if (!top_row || !out || width < 1 || height < 1 || scale < 1) return;
    if (to < 0 || to > height) to = height;
    if (from < 0) from = 0;
    const bool lined = scale > 1 && lines > 0 && alpha > 0.0f;
    uint8_t full[256];
    uint8_t edge[256];
    if (lined) scanline_tables(alpha, full, edge);
    const size_t row_bytes = static_cast<size_t>(width) * scale * sizeof(uint32_t);
    for (int32_t r = from; r < to; ++r) {
        const uint32_t* src = top_row + r * stride;
        uint32_t* first = out + static_cast<ptrdiff_t>(r) * scale * out_stride;
        // Window row r * scale carries line r (a scale above 1 has rows
        // below it to hold the plain copy).
        const bool dark = lined && r >= 1 && r <= lines && scanline_row(r * scale, scale);
        uint32_t* plain = dark ? first + out_stride : first;
        expand_scaled<false>(plain, src, width, scale, nullptr);
        for (int32_t j = dark ? 2 : 1; j < scale; ++j)
            std::memcpy(first + j * out_stride, plain, row_bytes);
        if (dark) {
            expand_scaled<true>(first, src, width, scale, full);
            first[0] = emu_through(edge, src[0] & 0xFFFFFF);
        }
    }
}

void emu_compose_picture(const HostPicture& picture, uint32_t* out, ptrdiff_t out_stride) {
    emu_compose(picture.top_row, picture.stride, picture.width, picture.height, picture.scale,
                scanline_count(picture.height, picture.scale), picture.scanline_strength, out,
                out_stride, 0, -1);
}

void emu_compose_rows(const HostPicture& picture, int32_t first, int32_t count, uint32_t* out,
                      ptrdiff_t out_stride) {
    if (count < 1) return;
    emu_compose(picture.top_row, picture.stride, picture.width, picture.height, picture.scale,
                scanline_count(picture.height, picture.scale), picture.scanline_strength, out,
                out_stride, first, first + count);
}

void emu_scanline_tables(float strength, uint8_t full[256], uint8_t edge[256]) {
    scanline_tables(strength, full, edge);
}

bool emu_scanline_tables_at(EmuScanlineTables* tables, float strength) {
    if (tables->strength == strength) return false;
    scanline_tables(strength, tables->full, tables->edge);
    tables->strength = strength;
    return true;
}
