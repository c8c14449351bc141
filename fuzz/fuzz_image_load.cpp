// image_load with arbitrary sizes, bit depths, offsets, key modes and
// scales. The input's first bytes choose the header fields; the bitmap is
// then laid out in a buffer exactly as long as what image_load will read
// (the loader trusts its data to hold what the header says, as the
// executable's own resources do), filled with the rest of the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gfx/image.h"
#include "engine/gfx/surface.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    uint8_t byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
};

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t HEADER = 54;
// The loader refuses pictures past this many pixels (after enlargement)
// before it reads a row; pictures it accepts are kept small enough here for
// the fuzzer's memory limit.
constexpr uint64_t LOADER_MAX_PIXELS = 0x1FFFFFFF;
constexpr uint64_t FUZZ_MAX_PIXELS = 1u << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = surface_store_open() && image_store_open();
    (void)opened;
    Reader in{data, size};
    // Mostly the three key modes, now and then any top byte.
    uint32_t key_mode = in.u32();
    if ((key_mode >> 24) > 2 && (key_mode >> 24) < 0xF0) key_mode &= 0x03FFFFFF;
    const uint32_t scale = in.u32();
    const int32_t width = static_cast<int32_t>(in.u32());
    const int32_t height = static_cast<int32_t>(in.u32());
    const uint8_t depth_pick = in.byte();
    const uint16_t bpp = depth_pick < 200 ? ((depth_pick & 1) ? 4 : 1) : depth_pick;
    const uint32_t gap = in.byte();  // bytes between the colour table and the rows

    const uint32_t s = scale & 0xFF;
    const uint64_t w = width >= 0 ? static_cast<uint64_t>(width) : 0;
    const uint64_t h = height >= 0 ? static_cast<uint64_t>(height) : 0;
    // Whether the loader reads the rows: the key mode is looked at after them.
    const bool reads_rows = s != 0 && width >= 0 && height >= 0 && (bpp == 1 || bpp == 4) &&
                            w * s <= LOADER_MAX_PIXELS && h * s <= LOADER_MAX_PIXELS &&
                            w * s * h * s <= LOADER_MAX_PIXELS;
    const uint32_t key = key_mode & 0xFF000000;
    const bool known_key =
        key == IMAGE_KEY_NONE || key == IMAGE_KEY_CURRENT || key == IMAGE_KEY_COLOR;
    const bool refused = !reads_rows || !known_key;
    // An empty picture still walks its rows: each side is capped too.
    if (reads_rows &&
        (w * s * h * s > FUZZ_MAX_PIXELS || w * s > FUZZ_MAX_PIXELS || h * s > FUZZ_MAX_PIXELS))
        return 0;

    const uint32_t table = (bpp == 4 ? 16 : 2) * 4;
    const uint64_t stride = (w * (bpp == 4 ? 4 : 1) + 31) / 32 * 4;
    const uint64_t offset = HEADER + 64 + gap;  // room for the largest colour table
    const uint64_t total = reads_rows ? offset + stride * h : HEADER + 64;
    std::vector<uint8_t> bmp(total, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(&bmp[2], static_cast<uint32_t>(total));
    put32(&bmp[10], static_cast<uint32_t>(offset));
    put32(&bmp[14], 40);
    put32(&bmp[18], static_cast<uint32_t>(width));
    put32(&bmp[22], static_cast<uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = static_cast<uint8_t>(bpp);
    bmp[29] = static_cast<uint8_t>(bpp >> 8);
    for (uint32_t i = 0; i < table; ++i) bmp[HEADER + i] = in.byte();
    for (uint64_t i = offset; i < total && in.size; ++i) bmp[i] = in.byte();
    // Rows past the input repeat it, so large pictures are not all zero.
    for (uint64_t i = offset, j = 0; i < total && size; ++i, ++j)
        if (bmp[i] == 0) bmp[i] = data[j % size];

    const ImageId id = image_load(bmp.data(), key_mode, scale);
    if (id < 0) {
        if (!refused) __builtin_trap();  // a picture the loader should take
        return 0;
    }
    if (refused) __builtin_trap();
    int32_t iw = 0, ih = 0;
    image_size(id, &iw, &ih);
    if (static_cast<uint64_t>(iw) != w * s || static_cast<uint64_t>(ih) != h * s) __builtin_trap();
    // Every index is within the palette's 16 entries (1-bit: 0 or 1).
    const uint8_t* idx = image_indices(id);
    for (uint64_t i = 0; idx && i < static_cast<uint64_t>(iw) * static_cast<uint64_t>(ih); ++i)
        if (idx[i] >= (bpp == 1 ? 2 : 16)) __builtin_trap();
    for (uint32_t v = 1; v < 4; ++v) image_rendering(id, v);
    image_refresh(id);
    image_free(id);
    return 0;
}
