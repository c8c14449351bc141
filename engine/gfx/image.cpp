// The image store: palette-indexed pictures read from 1- and 4-bit bitmaps,
// enlarged by a whole factor at load, drawn from 32-bit renderings that are
// built from the current palette (upright at load and refresh, the other
// orientations on their first draw). A rendering's pixels are filled, in
// the colours it was built with, when a draw first reads it.
#include "engine/gfx/image.h"

#include <cstring>

#include "engine/gfx/surface.h"
#include "engine/memory.h"
#include "platform/gfx.h"
#include "platform/system.h"

namespace {

struct Rendering {
    GfxContext* dc;  // null while the rendering is empty
    uint32_t* pixels;
    GfxObject* bitmap;
    // The pixels are owed: made, in these colours (the palette as the
    // rendering was built), when a draw first asks for the rendering. A
    // rendering rebuilt before any draw is never filled.
    bool owed;
    uint32_t colors[16];
};

struct Image {
    int32_t width;
    int32_t height;
    int32_t keyed;
    Color key;
    Palette palette;
    Palette saved;
    uint8_t* indices;
    Rendering renderings[4];
};

Image images[IMAGE_SLOTS];
uint32_t image_used[IMAGE_SLOTS];
// Slots at and above this have never been taken since the process started
// and still hold the zeros static storage starts with. Clearing only the
// slots below it keeps the 4 MB table out of memory until a game needs it.
int32_t image_touched = 0;
int32_t image_cursor = 0;

constexpr uint32_t BMP_SIGNATURE = 0x4D42;  // "BM"
constexpr uint32_t COLOR_TABLE_OFFSET = 54;
// Largest index buffer (and so rendering) accepted: its pixel count must fit
// the 32-bit sizes of the memory and drawing services.
constexpr uint64_t MAX_PIXELS = 0x1FFFFFFF;

int32_t image_slot_take() {
    int32_t slot = image_cursor;
    for (int32_t tried = 0; tried < IMAGE_SLOTS; ++tried) {
        if (!image_used[slot]) {
            image_used[slot] = 1;
            if (slot >= image_touched) image_touched = slot + 1;
            image_cursor = slot + 1 == IMAGE_SLOTS ? 0 : slot + 1;
            return slot;
        }
        slot = slot + 1 == IMAGE_SLOTS ? 0 : slot + 1;
    }
    return -1;
}

Image* image_get(ImageId id) {
    if (id < 0 || id >= IMAGE_SLOTS || !image_used[id]) return nullptr;
    return &images[id];
}

uint32_t read_u16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | p[1] << 8; }
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void rendering_release(Rendering& r) {
    if (!r.dc) return;
    gfx_delete_context(r.dc);
    if (r.bitmap) gfx_delete_object(r.bitmap);
    r = Rendering{};
}

void renderings_release(Image& img) {
    for (Rendering& r : img.renderings) rendering_release(r);
}

// Fills rendering v from the index buffer in the colours it was built with.
// Index row r and rendering row r both hold the bottom row of the picture,
// so flipping upside down reverses the rows and mirroring reverses each row.
void rendering_fill(const Image& img, uint32_t* pixels, uint32_t variant) {
    const uint32_t* colors = img.renderings[variant].colors;
    const size_t w = static_cast<size_t>(img.width);
    const size_t h = static_cast<size_t>(img.height);
    const bool mirror = variant & 1;
    const bool upside_down = variant & 2;
    for (size_t r = 0; r < h; ++r) {
        const uint8_t* src = img.indices + r * w;
        uint32_t* row = pixels + (upside_down ? h - 1 - r : r) * w;
        if (mirror) {
            for (size_t k = 0; k < w; ++k) row[w - 1 - k] = colors[src[k] & 0xF];
        } else {
            for (size_t k = 0; k < w; ++k) row[k] = colors[src[k] & 0xF];
        }
    }
}

void rendering_build(Image& img, uint32_t variant) {
    Rendering& r = img.renderings[variant];
    // Both callers build only empty renderings; anything else is a broken
    // engine and must not go on.
    if (r.dc) sys_fatal();
    r.dc = gfx_create_context();
    if (!r.dc) return;
    uint32_t* bits = nullptr;
    GfxObject* bitmap = gfx_create_bitmap(img.width, img.height, &bits);
    if (!bitmap || !bits) {
        // The rendering keeps its context and has no pixels: draws from it
        // copy nothing.
        if (bitmap) gfx_delete_object(bitmap);
        return;
    }
    r.bitmap = bitmap;
    r.pixels = bits;
    gfx_select(r.dc, bitmap);
    for (int32_t i = 0; i < 16; ++i) r.colors[i] = img.palette.entries[i] & 0xFFFFFF;
    r.owed = true;
}

// Each byte of a 1-bit row as the eight indices it holds, leftmost first.
struct EightIndices {
    uint8_t bytes[8];
};
constexpr auto BIT_SPREAD = [] {
    struct Table {
        EightIndices entry[256];
        constexpr const EightIndices& operator[](size_t i) const { return entry[i]; }
    } table{};
    for (uint32_t b = 0; b < 256; ++b) {
        for (uint32_t bit = 0; bit < 8; ++bit) {
            table.entry[b].bytes[bit] = static_cast<uint8_t>(b >> (7 - bit) & 1);
        }
    }
    return table;
}();

// Unpacks the stored rows of a 1- or 4-bit bitmap into width x height bytes,
// first stored row first.
void unpack_rows(const uint8_t* rows, size_t stride, int32_t width, int32_t height, uint32_t bpp,
                 uint8_t* out) {
    const size_t w = static_cast<size_t>(width);
    for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
        const uint8_t* src = rows + r * stride;
        uint8_t* dst = out + r * w;
        // Whole bytes first, then the pixels of a last, partly used byte.
        size_t k = 0;
        if (bpp == 1) {
            for (; k + 8 <= w; k += 8) std::memcpy(dst + k, BIT_SPREAD[src[k >> 3]].bytes, 8);
            for (; k < w; ++k) dst[k] = src[k >> 3] >> (7 - (k & 7)) & 1;
        } else {
            for (; k + 2 <= w; k += 2) {
                const uint32_t b = src[k >> 1];
                dst[k] = static_cast<uint8_t>(b >> 4);
                dst[k + 1] = static_cast<uint8_t>(b & 0xF);
            }
            if (k < w) dst[k] = src[k >> 1] >> 4;
        }
    }
}

}  // namespace

int32_t image_store_open() {
    std::memset(images, 0, sizeof(Image) * static_cast<size_t>(image_touched));
    std::memset(image_used, 0, sizeof(uint32_t) * static_cast<size_t>(image_touched));
    image_cursor = 0;
    return 1;
}

void image_store_close() {
    // Slots never taken hold nothing to free; their pages stay untouched.
    for (int32_t id = 0; id < image_touched; ++id) {
        if (image_used[id]) image_free(id);
    }
}

ImageId image_load(const void* data, uint32_t key_mode, uint32_t scale) {
    const uint32_t s = scale & 0xFF;
    if (s == 0 || !data) return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (read_u16(bytes) != BMP_SIGNATURE) return -1;
    const uint32_t pixel_offset = read_u32(bytes + 10);
    const int32_t bmp_width = static_cast<int32_t>(read_u32(bytes + 18));
    const int32_t bmp_height = static_cast<int32_t>(read_u32(bytes + 22));
    const uint32_t bpp = read_u16(bytes + 28);

    const ImageId id = image_slot_take();
    if (id < 0) return -1;
    Image& img = images[id];
    std::memset(&img, 0, sizeof img);

    if (bpp != 1 && bpp != 4) {
        image_free(id);
        return -1;
    }
    const uint32_t table_entries = bpp == 1 ? 2 : 16;
    for (uint32_t i = 0; i < table_entries; ++i) {
        img.saved.entries[i] = read_u32(bytes + COLOR_TABLE_OFFSET + 4 * i);
    }

    // Top-down rows (negative height) and negative widths are not supported,
    // and sizes past the 32-bit services would wrap: refuse them. A picture
    // with no rows or no columns loads as an empty image; its renderings get
    // a context but no pixel memory, so drawing it copies nothing.
    const uint64_t wide = static_cast<uint64_t>(bmp_width >= 0 ? bmp_width : 0) * s;
    const uint64_t high = static_cast<uint64_t>(bmp_height >= 0 ? bmp_height : 0) * s;
    if (bmp_width < 0 || bmp_height < 0 || wide > MAX_PIXELS || high > MAX_PIXELS ||
        wide * high > MAX_PIXELS) {
        image_free(id);
        return -1;
    }
    img.width = bmp_width * static_cast<int32_t>(s);
    img.height = bmp_height * static_cast<int32_t>(s);

    const size_t stride = (static_cast<size_t>(bmp_width) * bpp + 31) / 32 * 4;
    const uint8_t* rows = bytes + pixel_offset;
    const uint32_t size = static_cast<uint32_t>(img.width) * static_cast<uint32_t>(img.height);
    img.indices = static_cast<uint8_t*>(mem_alloc(size));
    if (!img.indices) {
        image_free(id);
        return -1;
    }
    if (s == 1) {
        unpack_rows(rows, stride, bmp_width, bmp_height, bpp, img.indices);
    } else {
        const uint32_t source_size =
            static_cast<uint32_t>(bmp_width) * static_cast<uint32_t>(bmp_height);
        uint8_t* source = static_cast<uint8_t*>(mem_alloc(source_size));
        if (!source) {
            image_free(id);
            return -1;
        }
        unpack_rows(rows, stride, bmp_width, bmp_height, bpp, source);
        // Each source row gives one enlarged row written pixel by pixel and
        // s - 1 whole-row copies of it.
        const size_t w = static_cast<size_t>(img.width);
        uint8_t* dst = img.indices;
        for (int32_t r = 0; r < bmp_height; ++r) {
            const uint8_t* src = source + static_cast<size_t>(r) * static_cast<size_t>(bmp_width);
            uint8_t* out = dst;
            for (int32_t k = 0; k < bmp_width; ++k) {
                std::memset(out, src[k], s);
                out += s;
            }
            for (uint32_t copy = 1; copy < s; ++copy) std::memcpy(dst + copy * w, dst, w);
            dst += w * s;
        }
        mem_free(source);
    }

    switch (key_mode & IMAGE_KEY_MODE_BITS) {
        case IMAGE_KEY_NONE:
            break;
        case IMAGE_KEY_CURRENT:
            img.keyed = 1;
            img.key = get_color_key();
            break;
        case IMAGE_KEY_COLOR:
            img.keyed = 1;
            img.key = key_mode & FLAGS_COLOR_BITS;
            break;
        default:
            image_free(id);
            return -1;
    }

    img.palette = img.saved;
    image_refresh(id);
    return id;
}

void image_free(ImageId id) {
    Image* img = image_get(id);
    if (!img) return;
    image_used[id] = 0;
    if (img->indices) mem_free(img->indices);
    img->indices = nullptr;
    renderings_release(*img);
}

void image_refresh(ImageId id) {
    Image* img = image_get(id);
    if (!img) return;
    renderings_release(*img);
    rendering_build(*img, 0);
}

Palette* image_palette(ImageId id) {
    Image* img = image_get(id);
    return img ? &img->palette : nullptr;
}

void image_palette_reset(ImageId id) {
    Image* img = image_get(id);
    if (!img) return;
    img->palette = img->saved;
}

bool image_valid(ImageId id) { return image_get(id) != nullptr; }

void image_size(ImageId id, int32_t* width, int32_t* height) {
    Image* img = image_get(id);
    if (width) *width = img ? img->width : 0;
    if (height) *height = img ? img->height : 0;
}

int32_t image_keyed(ImageId id) {
    Image* img = image_get(id);
    return img ? img->keyed : 0;
}

Color image_key(ImageId id) {
    Image* img = image_get(id);
    return img ? img->key : 0;
}

const uint8_t* image_indices(ImageId id) {
    Image* img = image_get(id);
    return img ? img->indices : nullptr;
}

GfxContext* image_rendering(ImageId id, uint32_t variant) {
    Image* img = image_get(id);
    if (!img || variant > 3) return nullptr;
    Rendering& r = img->renderings[variant];
    if (!r.dc) rendering_build(*img, variant);
    if (r.owed) {
        rendering_fill(*img, r.pixels, variant);
        r.owed = false;
    }
    return r.dc;
}

bool image_rendering_built(ImageId id, uint32_t variant) {
    Image* img = image_get(id);
    return img && variant <= 3 && img->renderings[variant].dc != nullptr;
}
