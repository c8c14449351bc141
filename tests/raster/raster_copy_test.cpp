// Plain, keyed and enlarged copies: pixels, keys, clipping to both bitmaps.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/raster/raster_fixture.h"

namespace {

constexpr uint32_t BACKGROUND = 0x00202020;

// A source whose every pixel is distinct: 0x00yyxx plus a marker.
void fill_pattern(TestCanvas& c) {
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            c.at(x, y) = 0x00800000u | uint32_t(y << 8) | uint32_t(x);
}

// What a copy must give, one destination pixel at a time: the source pixel
// under it when both lie inside their bitmaps, else the destination as it
// was. The source block (sx, sy, sw, sh) is sampled at pixel centres.
void reference_copy(TestCanvas& d, int32_t x, int32_t y, int32_t w, int32_t h, const TestCanvas& s,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed, uint32_t key) {
    const int64_t i0 = std::max<int64_t>(0, -int64_t(x));
    const int64_t i1 = std::min<int64_t>(w, int64_t(d.width) - x);
    const int64_t j0 = std::max<int64_t>(0, -int64_t(y));
    const int64_t j1 = std::min<int64_t>(h, int64_t(d.height) - y);
    for (int64_t j = j0; j < j1; ++j)
        for (int64_t i = i0; i < i1; ++i) {
            const int64_t dx = x + i, dy = y + j;
            const int64_t cx = sx + (2 * i + 1) * sw / (2 * w);
            const int64_t cy = sy + (2 * j + 1) * sh / (2 * h);
            if (dx < 0 || dy < 0 || dx >= d.width || dy >= d.height) continue;
            if (cx < 0 || cy < 0 || cx >= s.width || cy >= s.height) continue;
            const uint32_t p = s.at(int32_t(cx), int32_t(cy));
            if (keyed && (p & 0xFFFFFF) == key) continue;
            d.at(int32_t(dx), int32_t(dy)) = p;
        }
}

void expect_same(const TestCanvas& got, const TestCanvas& want) {
    for (int32_t y = 0; y < got.height; ++y)
        for (int32_t x = 0; x < got.width; ++x)
            ASSERT_EQ(got.at(x, y), want.at(x, y)) << "at " << x << "," << y;
}

struct Block {
    const char* name;
    int32_t x, y, w, h, sx, sy;
};

// 1:1 blocks against a 10 x 8 destination from a 6 x 5 source, running off
// every edge of either bitmap.
const Block BLOCKS[] = {
    {"inside", 2, 1, 4, 3, 1, 1},
    {"whole source", 0, 0, 6, 5, 0, 0},
    {"off destination left", -2, 1, 4, 3, 0, 0},
    {"off destination top", 1, -2, 4, 4, 0, 0},
    {"off destination right", 8, 1, 4, 3, 0, 0},
    {"off destination bottom", 1, 6, 4, 4, 0, 0},
    {"off source left", 3, 2, 4, 3, -2, 1},
    {"off source top", 3, 2, 4, 3, 1, -2},
    {"off source right", 0, 0, 5, 3, 3, 0},
    {"off source bottom", 0, 0, 3, 5, 0, 3},
    {"off both at once", -3, -3, 12, 12, -1, -1},
    {"entirely outside destination", 10, 8, 3, 3, 0, 0},
    {"entirely outside source", 0, 0, 3, 3, 6, 5},
    {"far outside", -2000000000, 2000000000, 2000000000, 3, 0, 0},
    {"empty", 1, 1, 0, 3, 0, 0},
    {"negative size", 1, 1, -3, 3, 0, 0},
};

TEST(RasterCopy, PlainCopyMatchesThePixelModelAtEveryEdge) {
    for (const Block& b : BLOCKS) {
        SCOPED_TRACE(b.name);
        TestCanvas src(6, 5), got(10, 8, BACKGROUND), want(10, 8, BACKGROUND);
        fill_pattern(src);
        EXPECT_TRUE(gfx_copy(got.dc, b.x, b.y, b.w, b.h, src.dc, b.sx, b.sy));
        reference_copy(want, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.w, b.h, false, 0);
        expect_same(got, want);
    }
}

TEST(RasterCopy, KeyedCopyMatchesThePixelModelAtEveryEdge) {
    for (const Block& b : BLOCKS) {
        SCOPED_TRACE(b.name);
        TestCanvas src(6, 5), got(10, 8, BACKGROUND), want(10, 8, BACKGROUND);
        fill_pattern(src);
        const uint32_t key = src.at(2, 2) & 0xFFFFFF;
        src.at(4, 1) = key;
        EXPECT_TRUE(gfx_copy_keyed(got.dc, b.x, b.y, b.w, b.h, src.dc, b.sx, b.sy, b.w, b.h,
                                   platform_color(key)));
        reference_copy(want, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.w, b.h, true, key);
        expect_same(got, want);
    }
}

TEST(RasterCopy, KeyedBlackOverRedLeavesRed) {
    TestCanvas src(4, 4, 0x000000), dst(4, 4, 0xFF0000);
    src.at(1, 1) = 0x00FF00;
    EXPECT_TRUE(gfx_copy_keyed(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, 4, 0x000000));
    EXPECT_EQ(dst.at(1, 1), 0x00FF00u);
    EXPECT_EQ(dst.count(0xFF0000), 15);
}

TEST(RasterCopy, KeyComparesTheLowColorBitsInPlatformOrder) {
    struct Case {
        const char* name;
        uint32_t source_pixel;
        uint32_t key;  // platform order
        bool copied;
    };
    const Case cases[] = {
        {"equal colour", 0x00FF0000, 0x000000FF, false},
        {"top byte ignored", 0xAB0000FF, 0x00FF0000, false},
        {"key top byte ignored", 0x000000FF, 0x7FFF0000, false},
        {"key in pixel order does not match", 0x00FF0000, 0x00FF0000, true},
        {"near colour", 0x00FE0000, 0x000000FF, true},
    };
    for (const Case& c : cases) {
        TestCanvas src(1, 1, c.source_pixel), dst(1, 1, BACKGROUND);
        gfx_copy_keyed(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, c.key);
        EXPECT_EQ(dst.at(0, 0), c.copied ? c.source_pixel : BACKGROUND) << c.name;
    }
}

TEST(RasterCopy, CopyWithinOneBitmapReadsBeforeItWrites) {
    struct Case {
        int32_t dx, dy;
    };
    for (const Case c :
         {Case{0, 1}, Case{0, -1}, Case{1, 0}, Case{-1, 0}, Case{2, 2}, Case{-2, -1}}) {
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (keyed ? " keyed" : ""));
            TestCanvas self(8, 8), original(8, 8), want(8, 8);
            fill_pattern(self);
            fill_pattern(original);
            fill_pattern(want);
            const uint32_t key = original.at(3, 3);
            reference_copy(want, 2 + c.dx, 2 + c.dy, 4, 4, original, 2, 2, 4, 4, keyed, key);
            if (keyed) {
                gfx_copy_keyed(self.dc, 2 + c.dx, 2 + c.dy, 4, 4, self.dc, 2, 2, 4, 4,
                               platform_color(key));
            } else {
                gfx_copy(self.dc, 2 + c.dx, 2 + c.dy, 4, 4, self.dc, 2, 2);
            }
            expect_same(self, want);
        }
    }
}

TEST(RasterStretch, WholeScaleMakesEverySourcePixelASolidBlock) {
    for (int32_t scale : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        TestCanvas src(6, 5), dst(6 * scale, 5 * scale, BACKGROUND);
        fill_pattern(src);
        EXPECT_TRUE(gfx_stretch(dst.dc, 0, 0, 6 * scale, 5 * scale, src.dc, 0, 0, 6, 5));
        for (int32_t y = 0; y < dst.height; ++y)
            for (int32_t x = 0; x < dst.width; ++x)
                ASSERT_EQ(dst.at(x, y), src.at(x / scale, y / scale)) << x << "," << y;
    }
}

struct Scaled {
    const char* name;
    int32_t x, y, w, h, sx, sy, sw, sh;
};

// Against a 20 x 16 destination from a 6 x 5 source.
const Scaled SCALED[] = {
    {"scale 3 inside", 1, 1, 18, 15, 0, 0, 6, 5},
    {"scale 3 off the destination's left and top", -4, -5, 18, 15, 0, 0, 6, 5},
    {"scale 3 off the destination's right and bottom", 7, 5, 18, 15, 0, 0, 6, 5},
    {"scale 3 off the source's left and top", 0, 0, 18, 15, -2, -1, 6, 5},
    {"scale 3 off the source's right and bottom", 0, 0, 18, 15, 3, 2, 6, 5},
    {"ratio 5/3", 0, 0, 10, 15, 1, 0, 3, 5},
    {"ratio 7/4 off the source", -1, 2, 14, 7, 4, 1, 4, 4},
    {"shrink 2/5", 3, 3, 2, 2, 0, 0, 5, 5},
    {"shrink off the destination", 18, 14, 4, 4, 0, 0, 6, 5},
    {"wider only", 0, 0, 12, 5, 0, 0, 6, 5},
    {"taller only", 0, 0, 6, 15, 0, 0, 6, 5},
    {"entirely outside the source", 0, 0, 10, 10, 6, 0, 3, 3},
    {"empty destination", 0, 0, 0, 10, 0, 0, 3, 3},
};

TEST(RasterStretch, MatchesThePixelModelAtEveryRatioAndEdge) {
    for (const Scaled& b : SCALED) {
        SCOPED_TRACE(b.name);
        TestCanvas src(6, 5), got(20, 16, BACKGROUND), want(20, 16, BACKGROUND);
        fill_pattern(src);
        EXPECT_TRUE(gfx_stretch(got.dc, b.x, b.y, b.w, b.h, src.dc, b.sx, b.sy, b.sw, b.sh));
        reference_copy(want, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.sw, b.sh, false, 0);
        expect_same(got, want);
    }
}

TEST(RasterStretch, KeyedCopyOfDifferentSizesStretchesAndKeys) {
    for (const Scaled& b : SCALED) {
        SCOPED_TRACE(b.name);
        TestCanvas src(6, 5), got(20, 16, BACKGROUND), want(20, 16, BACKGROUND);
        fill_pattern(src);
        const uint32_t key = src.at(1, 1);
        src.at(3, 2) = key;
        gfx_copy_keyed(got.dc, b.x, b.y, b.w, b.h, src.dc, b.sx, b.sy, b.sw, b.sh,
                       platform_color(key));
        reference_copy(want, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.sw, b.sh, true, key);
        expect_same(got, want);
    }
}

}  // namespace
