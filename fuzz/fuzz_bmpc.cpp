// The text picture compiler on arbitrary text. A picture it accepts is
// encoded as a bitmap and read back by the engine's own loader
// (image_load, an independent decoder): the size, the two colours and every
// pixel must come back as parsed. The bitmap is bounded by the rule bmpc
// states: a plain picture has no more pixels than its source has
// characters, a glyph sheet at most 1024 x 1024 of them. The parser reads
// a line at a time and keeps only the picture: the heap it uses stays
// within twice the source and a sheet's 1 MiB (memory_bound.h).
#include <cstdint>
#include <string>

#include "bitmap_file.h"
#include "engine/gfx/image.h"
#include "engine/gfx/surface.h"
#include "memory_bound.h"
#include "picture_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = surface_store_open() && image_store_open();
    (void)opened;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Picture p;
    std::string error;
    const memory_bound::Watch watch;
    const bool parsed = picture_parse(text, "fuzz.txt", p, error);
    if (watch.most() > 2 * size + (1u << 20) + 4096) __builtin_trap();
    if (!parsed) {
        if (error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
        return 0;
    }
    if (p.width < 1 || p.height < 1 ||
        p.indices.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
        __builtin_trap();
    // A sheet's header says "font"; a plain picture's pixels are all in the text.
    const bool sheet = text.find("font") != std::string::npos;
    const size_t pixels = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    if (pixels > (sheet ? 1024u * 1024u : size)) __builtin_trap();
    const std::vector<uint8_t> bmp = bitmap_encode(p);
    const size_t row_bytes = (static_cast<size_t>(p.width) + 31) / 32 * 4;
    if (bmp.size() > 62 + row_bytes * static_cast<size_t>(p.height)) __builtin_trap();
    const ImageId id = image_load(bmp.data(), 0, 1);
    if (id < 0) __builtin_trap();
    int32_t w = 0, h = 0;
    image_size(id, &w, &h);
    if (w != p.width || h != p.height) __builtin_trap();
    const Palette* pal = image_palette(id);
    for (int i = 0; i < 2; ++i)
        if ((pal->entries[i] & 0xFFFFFF) != p.palette[i]) __builtin_trap();
    // The loader keeps the bitmap's row order: bottom row first.
    const uint8_t* idx = image_indices(id);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (idx[static_cast<size_t>(y) * w + x] !=
                p.indices[static_cast<size_t>(h - 1 - y) * w + x])
                __builtin_trap();
    image_free(id);
    return 0;
}
