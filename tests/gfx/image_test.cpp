// The image store: bitmap reading, enlargement, key modes, renderings and
// palettes, against the software raster.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/gfx/draw.h"
#include "engine/gfx/image.h"
#include "engine/gfx/palette.h"
#include "engine/gfx/surface.h"
#include "engine/memory.h"
#include "platform/raster/raster.h"
#include "tests/gfx/bmp_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

class ImageStore : public ::testing::Test {
  protected:
    void SetUp() override {
        surface_store_open();
        image_store_open();
    }
    void TearDown() override {
        image_store_close();
        surface_store_close();
    }
};

uint32_t grey_of(uint32_t i) { return i * 0x111111; }

std::vector<uint8_t> indices_of(ImageId id) {
    int32_t w, h;
    image_size(id, &w, &h);
    const uint8_t* p = image_indices(id);
    return std::vector<uint8_t>(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
}

// A rendering's pixels, top row of the picture first.
Pixels rendering_top_down(ImageId id, uint32_t variant) {
    uint32_t* bits = nullptr;
    int32_t w = 0, h = 0;
    if (!raster_context_bitmap(image_rendering(id, variant), &bits, &w, &h)) return {};
    Pixels out;
    for (int32_t r = h - 1; r >= 0; --r) {
        out.insert(out.end(), bits + static_cast<size_t>(r) * w,
                   bits + static_cast<size_t>(r + 1) * w);
    }
    return out;
}

// A surface's pixels, top row first.
Pixels surface_top_down(SurfaceId id) {
    int32_t w, h;
    surface_size(id, &w, &h);
    const uint32_t* bits = surface_pixels(id);
    Pixels out;
    for (int32_t r = h - 1; r >= 0; --r) {
        out.insert(out.end(), bits + static_cast<size_t>(r) * w,
                   bits + static_cast<size_t>(r + 1) * w);
    }
    return out;
}

// The 1-bit 8 x 1 bitmap with the row byte 0xA0, written out byte by byte.
const uint8_t ONE_BIT_8X1[] = {
    'B',  'M',  66,   0,    0, 0, 0,    0,    0,    0,    62, 0, 0, 0,  // file header, pixels at 62
    40,   0,    0,    0,    8, 0, 0,    0,    1,    0,    0,  0,  // info size, width 8, height 1
    1,    0,    1,    0,    0, 0, 0,    0,                        // 1 plane, 1 bit, unencoded
    0,    0,    0,    0,    0, 0, 0,    0,    0,    0,    0,  0, 0, 0,
    0,    0,    0,    0,    0, 0, 0x30, 0x20, 0x10, 0x00,  // entry 0: 0x102030
    0xFF, 0xEE, 0xDD, 0x00,                                // entry 1: 0xDDEEFF
    0xA0, 0x00, 0x00, 0x00,                                // the row, padded to 4 bytes
};

TEST_F(ImageStore, OneBitRowIsReadMostSignificantBitFirst) {
    const ImageId id = image_load(ONE_BIT_8X1, 0, 1);
    ASSERT_GE(id, 0);
    int32_t w, h;
    image_size(id, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(indices_of(id), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    const Palette* p = image_palette(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->entries[0], 0x102030u);
    EXPECT_EQ(p->entries[1], 0xDDEEFFu);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(p->entries[i], 0u) << i;
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{0xDDEEFF, 0x102030, 0xDDEEFF, 0x102030, 0x102030,
                                                 0x102030, 0x102030, 0x102030}));
}

struct IndexCase {
    const char* name;
    BmpSpec bmp;
    uint32_t scale;
    int32_t width, height;
    std::vector<uint8_t> indices;  // first stored row first
};

TEST_F(ImageStore, StoredRowsUnpackAndEnlarge) {
    const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    const std::vector<uint32_t> sixteen = bmp_table16(grey_of);
    const IndexCase cases[] = {
        {"4 bits, 3 wide: stride 4, high nibble first",
         {3, 2, 4, sixteen, {{0x12, 0x30}, {0x45, 0x6F}}},
         1,
         3,
         2,
         {1, 2, 3, 4, 5, 6}},
        {"1 bit, 33 wide: stride 8",
         {33, 2, 1, two, {{0x00, 0x00, 0x00, 0x00, 0x80}, {0x80}}},
         1,
         33,
         2,
         [] {
             std::vector<uint8_t> v(66, 0);
             v[32] = 1;
             v[33] = 1;
             return v;
         }()},
        {"1 bit, bytes after the row's last pixel are skipped",
         {3, 2, 1, two, {{0xBF, 0xFF, 0xFF, 0xFF}, {0x5F}}},
         1,
         3,
         2,
         {1, 0, 1, 0, 1, 0}},
        {"scale 2 of a, b: a, a, b, b twice",
         {2, 1, 4, sixteen, {{0x37}}},
         2,
         4,
         2,
         {3, 3, 7, 7, 3, 3, 7, 7}},
        {"scale 3: every pixel a 3 x 3 block",
         {2, 2, 1, two, {{0x80}, {0x40}}},
         3,
         6,
         6,
         {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0,
          0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1}},
        {"scale 257 acts as 1", {2, 1, 4, sixteen, {{0x37}}}, 257, 2, 1, {3, 7}},
        {"only the low byte of scale counts",
         {2, 1, 4, sixteen, {{0x37}}},
         0xFFFFFF02,
         4,
         2,
         {3, 3, 7, 7, 3, 3, 7, 7}},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = make_bmp(c.bmp);
        const ImageId id = image_load(data.data(), 0, c.scale);
        ASSERT_GE(id, 0);
        int32_t w, h;
        image_size(id, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(indices_of(id), c.indices);
        image_free(id);
    }
}

TEST_F(ImageStore, EnlargementGivesBackItsTemporaryBuffer) {
    const Bytes data = make_bmp({2, 1, 4, bmp_table16(grey_of), {{0x37}}});
    const MemStats before = mem_stats();
    const ImageId id = image_load(data.data(), 0, 5);
    ASSERT_GE(id, 0);
    const MemStats loaded = mem_stats();
    EXPECT_EQ(loaded.allocs - before.allocs, 2u);
    EXPECT_EQ(loaded.frees - before.frees, 1u);
    image_free(id);
    EXPECT_EQ(mem_stats().frees - before.frees, 2u);
}

TEST_F(ImageStore, PaletteAsLoaded) {
    std::vector<uint32_t> table = bmp_table16(grey_of);
    table[5] = 0xAB123456;  // reserved byte set
    const Bytes data = make_bmp({2, 1, 4, table, {{0x05}}});
    const ImageId id = image_load(data.data(), 0, 1);
    ASSERT_GE(id, 0);
    const Palette* p = image_palette(id);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p->entries[i], table[i]) << i;
    // Rendering takes the low 24 bits only.
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{0x000000, 0x123456}));
}

TEST_F(ImageStore, FourBitTableIsReadWhole) {
    // Sixteen entries even when the colours-used field says two.
    Bytes data = make_bmp({1, 1, 4, bmp_table16(grey_of), {{0xF0}}});
    bmp_put32(data, 46, 2);
    const ImageId id = image_load(data.data(), 0, 1);
    ASSERT_GE(id, 0);
    EXPECT_EQ(image_palette(id)->entries[15], grey_of(15));
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{grey_of(15)}));
}

struct KeyCase {
    const char* name;
    uint32_t key_mode;
    int32_t keyed;
    Color key;
};

TEST_F(ImageStore, KeyModeByTopByte) {
    const KeyCase cases[] = {
        {"0: not keyed", 0, 0, 0},
        {"0 with low bits: still not keyed", 0x0FFFFFF, 0, 0},
        {"1: the default key at load", 0x1000000, 1, 0xFFFFFF},
        {"1: its low bits do not count", 0x1123456, 1, 0xFFFFFF},
        {"2: the low 24 bits", 0x2ABCDEF, 1, 0xABCDEF},
        {"2 with black", 0x2000000, 1, 0},
    };
    const Bytes data = make_bmp({2, 1, 1, {0, 0xFFFFFF}, {{0x40}}});
    set_color_key(0xFFFFFF);
    std::vector<ImageId> ids;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageId id = image_load(data.data(), c.key_mode, 1);
        ASSERT_GE(id, 0);
        EXPECT_EQ(image_keyed(id), c.keyed);
        EXPECT_EQ(image_key(id), c.key);
        ids.push_back(id);
    }
    // Later changes of the default key reach no image already loaded.
    set_color_key(0);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(image_key(ids[i]), cases[i].key);
}

struct FailCase {
    const char* name;
    Bytes data;
    uint32_t key_mode, scale;
    bool takes_slot;  // a slot was taken (and given back): the cursor moved
};

TEST_F(ImageStore, FailedLoadsLeaveNothingBehind) {
    const std::vector<uint32_t> two = {0, 0xFFFFFF};
    const Bytes good = make_bmp({2, 2, 1, two, {{0x80}, {0x40}}});
    Bytes not_bm = good;
    not_bm[1] = 'N';
    Bytes eight_bit = good;
    bmp_put16(eight_bit, 28, 8);
    Bytes negative_width = good;
    bmp_put32(negative_width, 18, static_cast<uint32_t>(-2));
    Bytes top_down = good;
    bmp_put32(top_down, 22, static_cast<uint32_t>(-2));
    Bytes huge = good;
    bmp_put32(huge, 18, 0x40000000);
    bmp_put32(huge, 22, 0x40000000);
    const FailCase cases[] = {
        {"scale 0", good, 0, 0, false},
        {"scale 256", good, 0, 256, false},
        {"not a bitmap", not_bm, 0, 1, false},
        {"8 bits a pixel", eight_bit, 0, 1, true},
        {"key mode 3", good, 0x3000000, 1, true},
        {"key mode 0xFF", good, 0xFF000000, 2, true},
        {"negative width", negative_width, 0, 1, true},
        {"negative height", top_down, 0, 1, true},
        {"too large for the services", huge, 0, 1, true},
        {"too large once enlarged", make_bmp({0x8000, 0x8000, 1, two, {}}), 0, 255, true},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        image_store_close();
        image_store_open();
        const MemStats before = mem_stats();
        EXPECT_EQ(image_load(c.data.data(), c.key_mode, c.scale), -1);
        const MemStats after = mem_stats();
        EXPECT_EQ(after.allocs - before.allocs, after.frees - before.frees);
        EXPECT_FALSE(image_valid(0));
        EXPECT_EQ(image_load(good.data(), 0, 1), c.takes_slot ? 1 : 0);
    }
    EXPECT_EQ(image_load(nullptr, 0, 1), -1);
}

// No rows or no columns is still a bitmap: the load succeeds with an empty
// image, and drawing it leaves the target as it was.
TEST_F(ImageStore, EmptyPicturesLoadAndDrawNothing) {
    struct EmptyCase {
        const char* name;
        int32_t width, height;
        uint32_t bpp, scale;
        int32_t want_width, want_height;
    };
    const EmptyCase cases[] = {
        {"no columns", 0, 3, 1, 1, 0, 3},
        {"no rows", 5, 0, 4, 1, 5, 0},
        {"no columns, enlarged", 0, 2, 4, 3, 0, 6},
        {"no rows, enlarged", 7, 0, 1, 2, 14, 0},
    };
    const SurfaceId target = surface_create(4, 4, 0);
    set_target(target);
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        image_store_close();
        image_store_open();
        const std::vector<uint32_t> table(c.bpp == 1 ? 2 : 16, 0xFFFFFF);
        const Bytes data =
            make_bmp({c.width, c.height, static_cast<uint16_t>(c.bpp), table,
                      std::vector<std::vector<uint8_t>>(c.width > 0 ? 0 : c.height)});
        const MemStats before = mem_stats();
        const ImageId id = image_load(data.data(), 0, c.scale);
        ASSERT_EQ(id, 0);
        int32_t w = -1, h = -1;
        image_size(id, &w, &h);
        EXPECT_EQ(w, c.want_width);
        EXPECT_EQ(h, c.want_height);
        EXPECT_EQ(image_palette(id)->entries[1], 0xFFFFFFu);
        surface_clear(target);
        for (uint32_t flags = 0; flags < 4; ++flags) draw_image(id, 0, 0, flags);
        EXPECT_EQ(surface_top_down(target), Pixels(16, 0));
        image_free(id);
        const MemStats after = mem_stats();
        EXPECT_EQ(after.allocs - before.allocs, after.frees - before.frees);
    }
}

TEST_F(ImageStore, IdsRotateAndAFullTableGivesMinusOne) {
    const Bytes data = make_bmp({1, 1, 1, {0, 0xFFFFFF}, {{0x80}}});
    EXPECT_EQ(image_load(data.data(), 0, 1), 0);
    EXPECT_EQ(image_load(data.data(), 0, 1), 1);
    image_free(0);
    EXPECT_EQ(image_load(data.data(), 0, 1), 2);
    for (int32_t i = 3; i < IMAGE_SLOTS; ++i) ASSERT_EQ(image_load(data.data(), 0, 1), i);
    EXPECT_EQ(image_load(data.data(), 0, 1), 0);  // wrapped round to the free 0
    EXPECT_EQ(image_load(data.data(), 0, 1), -1);
    image_free(5000);
    EXPECT_EQ(image_load(data.data(), 0, 1), 5000);
}

// Top row 1, 2 over bottom row 3, 4; stored bottom row first.
TEST_F(ImageStore, FourOrientations) {
    const Bytes data = make_bmp({2, 2, 4, bmp_table16(grey_of), {{0x34}, {0x12}}});
    const ImageId id = image_load(data.data(), 0, 1);
    ASSERT_GE(id, 0);
    const uint32_t c1 = grey_of(1), c2 = grey_of(2), c3 = grey_of(3), c4 = grey_of(4);
    const Pixels want[4] = {{c1, c2, c3, c4}, {c2, c1, c4, c3}, {c3, c4, c1, c2}, {c4, c3, c2, c1}};
    EXPECT_TRUE(image_rendering_built(id, 0));
    for (uint32_t v = 1; v < 4; ++v) EXPECT_FALSE(image_rendering_built(id, v));
    const SurfaceId target = surface_create(2, 2, 0);
    set_target(target);
    for (uint32_t v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(rendering_top_down(id, v), want[v]);
        // Flags beyond bits 0 and 1 pick the same rendering.
        for (uint32_t flags : {v, v | 4, v | 0xFFFFFFFC}) {
            surface_clear(target);
            draw_image(id, 0, 0, flags);
            EXPECT_EQ(surface_top_down(target), want[v]);
        }
    }
    EXPECT_EQ(image_rendering(id, 4), nullptr);
}

TEST_F(ImageStore, WiderPictureMirrorsEachRow) {
    const Bytes data =
        make_bmp({5, 2, 4, bmp_table16(grey_of), {{0x12, 0x34, 0x50}, {0x67, 0x89, 0xA0}}});
    const ImageId id = image_load(data.data(), 0, 1);
    ASSERT_GE(id, 0);
    auto g = grey_of;
    EXPECT_EQ(rendering_top_down(id, 1),
              (Pixels{g(10), g(9), g(8), g(7), g(6), g(5), g(4), g(3), g(2), g(1)}));
    EXPECT_EQ(rendering_top_down(id, 3),
              (Pixels{g(5), g(4), g(3), g(2), g(1), g(10), g(9), g(8), g(7), g(6)}));
}

TEST_F(ImageStore, PaletteChangesShowAfterRefreshOrInNewRenderings) {
    const Bytes data = make_bmp({2, 1, 4, bmp_table16(grey_of), {{0x12}}});
    const ImageId id = image_load(data.data(), 0, 1);
    ASSERT_GE(id, 0);
    pal_set(image_palette(id), 1, 0xFF0000);
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{grey_of(1), grey_of(2)}));
    EXPECT_EQ(rendering_top_down(id, 1), (Pixels{grey_of(2), 0xFF0000}));  // built now
    image_refresh(id);
    EXPECT_FALSE(image_rendering_built(id, 1));
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{0xFF0000, grey_of(2)}));

    // The reset brings back the loaded colours and rebuilds nothing.
    image_palette_reset(id);
    EXPECT_EQ(image_palette(id)->entries[1], grey_of(1));
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{0xFF0000, grey_of(2)}));
    image_refresh(id);
    EXPECT_EQ(rendering_top_down(id, 0), (Pixels{grey_of(1), grey_of(2)}));
}

TEST_F(ImageStore, AbsentIdsReadAsNothing) {
    const Bytes data = make_bmp({1, 1, 1, {0, 0xFFFFFF}, {{0x80}}});
    const ImageId live = image_load(data.data(), 0x2000001, 1);
    const ImageId gone = image_load(data.data(), 0, 1);
    image_free(gone);
    for (ImageId id : {-1, gone, IMAGE_SLOTS, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(image_valid(id));
        EXPECT_EQ(image_palette(id), nullptr);
        EXPECT_EQ(image_indices(id), nullptr);
        EXPECT_EQ(image_rendering(id, 0), nullptr);
        EXPECT_FALSE(image_rendering_built(id, 0));
        EXPECT_EQ(image_keyed(id), 0);
        EXPECT_EQ(image_key(id), 0u);
        int32_t w = 9, h = 9;
        image_size(id, &w, &h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        image_refresh(id);
        image_palette_reset(id);
        image_free(id);
        // What the game does with a picture that failed to load.
        pal_set(image_palette(id), 1, 0);
    }
    EXPECT_TRUE(image_valid(live));
    EXPECT_EQ(image_key(live), 1u);
}

}  // namespace
