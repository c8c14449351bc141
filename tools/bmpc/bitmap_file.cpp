#include "bitmap_file.h"

namespace {

constexpr uint32_t FILE_HEADER_SIZE = 14;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t COLOR_TABLE_SIZE = 2 * 4;
constexpr uint32_t PIXELS_PER_METRE = 2835;  // 72 dots per inch

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

uint32_t bitmap_stride(int width) { return (uint32_t(width) + 31) / 32 * 4; }

std::vector<uint8_t> bitmap_encode(const Picture& picture) {
    const uint32_t stride = bitmap_stride(picture.width);
    const uint32_t image_size = stride * uint32_t(picture.height);
    const uint32_t data_offset = FILE_HEADER_SIZE + INFO_HEADER_SIZE + COLOR_TABLE_SIZE;

    std::vector<uint8_t> out;
    out.reserve(data_offset + image_size);
    out.push_back('B');
    out.push_back('M');
    put32(out, data_offset + image_size);  // file size
    put32(out, 0);                         // two reserved words
    put32(out, data_offset);

    put32(out, INFO_HEADER_SIZE);
    put32(out, uint32_t(picture.width));
    put32(out, uint32_t(picture.height));  // positive: bottom row first
    put16(out, 1);                         // planes
    put16(out, 1);                         // bits per pixel
    put32(out, 0);                         // no compression
    put32(out, image_size);
    put32(out, PIXELS_PER_METRE);
    put32(out, PIXELS_PER_METRE);
    put32(out, 2);  // colours used
    put32(out, 2);  // colours important

    // Colour table entries are blue, green, red, reserved.
    for (uint32_t color : picture.palette) {
        out.push_back(uint8_t(color));
        out.push_back(uint8_t(color >> 8));
        out.push_back(uint8_t(color >> 16));
        out.push_back(0);
    }

    for (int row = picture.height - 1; row >= 0; --row) {
        std::vector<uint8_t> line(stride, 0);
        const uint8_t* src = &picture.indices[size_t(row) * size_t(picture.width)];
        for (int x = 0; x < picture.width; ++x)
            if (src[x]) line[size_t(x) >> 3] |= uint8_t(0x80u >> (x & 7));
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}
