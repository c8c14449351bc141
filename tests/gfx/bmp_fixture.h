// Builds small bitmap files in memory for the image tests: the 14-byte file
// header, the 40-byte info header, the colour table and the pixel rows, each
// stored row given as its bytes and padded with zeros to the stride.
#pragma once

#include <cstdint>
#include <vector>

struct BmpSpec {
    int32_t width;
    int32_t height;
    uint16_t bpp;
    std::vector<uint32_t> table;             // colour-table words, as stored
    std::vector<std::vector<uint8_t>> rows;  // stored rows, first stored first
};

inline void bmp_put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void bmp_put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline size_t bmp_stride(int32_t width, uint32_t bpp) {
    return (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
}

inline std::vector<uint8_t> make_bmp(const BmpSpec& spec) {
    const size_t table_bytes = spec.table.size() * 4;
    const size_t offset = 54 + table_bytes;
    const size_t stride = spec.width > 0 ? bmp_stride(spec.width, spec.bpp) : 0;
    std::vector<uint8_t> out(offset + stride * spec.rows.size(), 0);
    bmp_put16(out, 0, 0x4D42);
    bmp_put32(out, 2, static_cast<uint32_t>(out.size()));
    bmp_put32(out, 10, static_cast<uint32_t>(offset));
    bmp_put32(out, 14, 40);
    bmp_put32(out, 18, static_cast<uint32_t>(spec.width));
    bmp_put32(out, 22, static_cast<uint32_t>(spec.height));
    bmp_put16(out, 26, 1);
    bmp_put16(out, 28, spec.bpp);
    for (size_t i = 0; i < spec.table.size(); ++i) bmp_put32(out, 54 + 4 * i, spec.table[i]);
    for (size_t r = 0; r < spec.rows.size(); ++r) {
        for (size_t k = 0; k < spec.rows[r].size() && k < stride; ++k) {
            out[offset + r * stride + k] = spec.rows[r][k];
        }
    }
    return out;
}

// A 4-bit palette whose entry i is colour(i).
inline std::vector<uint32_t> bmp_table16(uint32_t (*color)(uint32_t)) {
    std::vector<uint32_t> table(16);
    for (uint32_t i = 0; i < 16; ++i) table[i] = color(i);
    return table;
}
