// Filled rectangles, outlines, ellipses, lines and polygons: their pixels,
// and clipping at every edge of the bitmap.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/raster/raster_internal.h"
#include "tests/raster/raster_fixture.h"

namespace {

constexpr uint32_t BG = 0x00101010;
constexpr uint32_t PEN = 0x00FF0000;    // pixel order
constexpr uint32_t BRUSH = 0x0000FF00;  // pixel order
constexpr int64_t NO_BRUSH = -1;

TEST(RasterFillPixels, EveryLengthAndStartSetsThoseAndNoOthers) {
    // Spans shorter and longer than the stores of sixteen pixels and of
    // four, and their remainders, from starts of every alignment.
    for (int start = 0; start < 4; ++start) {
        for (int n = 0; n <= 70; ++n) {
            SCOPED_TRACE(std::to_string(start) + " + " + std::to_string(n));
            std::vector<uint32_t> px(80, BG);
            raster_fill_pixels(px.data() + start, n, BRUSH);
            for (int i = 0; i < 80; ++i)
                ASSERT_EQ(px[i], i >= start && i < start + n ? BRUSH : BG) << i;
        }
    }
}

TEST(RasterFillRect, FillsLeftTopInclusiveRightBottomExclusive) {
    struct Case {
        const char* name;
        GfxRect rect;
        GfxRect want;  // empty when nothing is painted
    };
    const Case cases[] = {
        {"inside", {2, 3, 7, 9}, {2, 3, 7, 9}},
        {"zero width", {10, 10, 10, 16}, {0, 0, 0, 0}},
        {"inverted", {7, 9, 2, 3}, {0, 0, 0, 0}},
        {"whole surface", {0, 0, 20, 16}, {0, 0, 20, 16}},
        {"off left and top", {-5, -5, 3, 3}, {0, 0, 3, 3}},
        {"off right and bottom", {15, 10, 40, 40}, {15, 10, 20, 16}},
        {"one row across", {-100, 2, 100, 3}, {0, 2, 20, 3}},
        {"outside", {25, 0, 30, 5}, {0, 0, 0, 0}},
        {"extreme", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 20, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(20, 16, BG);
        GfxObject* brush = gfx_create_brush(platform_color(BRUSH));
        EXPECT_TRUE(gfx_fill_rect(canvas.dc, &c.rect, brush));
        gfx_delete_object(brush);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool in =
                    x >= c.want.left && x < c.want.right && y >= c.want.top && y < c.want.bottom;
                ASSERT_EQ(canvas.at(x, y), in ? BRUSH : BG) << x << "," << y;
            }
    }
}

TEST(RasterFillRect, NullBrushPaintsNothingAndOtherObjectsAreRefused) {
    TestCanvas canvas(4, 4, BG);
    const GfxRect all{0, 0, 4, 4};
    EXPECT_TRUE(gfx_fill_rect(canvas.dc, &all, gfx_null_brush()));
    GfxObject* pen = gfx_create_pen(1, 0);
    EXPECT_FALSE(gfx_fill_rect(canvas.dc, &all, pen));
    EXPECT_FALSE(gfx_fill_rect(canvas.dc, nullptr, gfx_null_brush()));
    gfx_delete_object(pen);
    EXPECT_EQ(canvas.count(BG), 16);
}

TEST(RasterRectangle, BorderOfThePenWidthInsideTheBoxAndBrushInside) {
    struct Case {
        const char* name;
        int32_t l, t, r, b, pen_width;
        int64_t brush;
    };
    const Case cases[] = {
        {"outline", 2, 2, 12, 10, 1, NO_BRUSH},
        {"filled", 2, 2, 12, 10, 1, BRUSH},
        {"wide pen filled", 2, 2, 12, 10, 3, BRUSH},
        {"wide pen outline", 1, 3, 15, 9, 2, NO_BRUSH},
        {"pen width 0 is one pixel", 2, 2, 12, 10, 0, NO_BRUSH},
        {"inverted corners", 12, 10, 2, 2, 1, BRUSH},
        {"too small for the pen", 4, 4, 8, 9, 3, BRUSH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(16, 12, BG);
        {
            TestTools tools(canvas.dc, c.pen_width, platform_color(PEN),
                            c.brush < 0 ? NO_BRUSH : platform_color(uint32_t(c.brush)));
            EXPECT_TRUE(gfx_rectangle(canvas.dc, c.l, c.t, c.r, c.b));
        }
        const int32_t l = std::min(c.l, c.r), r = std::max(c.l, c.r);
        const int32_t t = std::min(c.t, c.b), b = std::max(c.t, c.b);
        const int32_t w = std::max(c.pen_width, 1);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                uint32_t want = BG;
                if (x >= l && x < r && y >= t && y < b) {
                    const bool border = x < l + w || x >= r - w || y < t + w || y >= b - w;
                    want = border ? PEN : c.brush < 0 ? BG : uint32_t(c.brush);
                }
                ASSERT_EQ(canvas.at(x, y), want) << x << "," << y << "\n"
                                                 << canvas.picture(BG, PEN);
            }
    }
}

TEST(RasterEllipse, InscribedSymmetricWithPenRingAndBrushInside) {
    struct Case {
        const char* name;
        int32_t l, t, r, b, pen_width;
        int64_t brush;
    };
    const Case cases[] = {
        {"circle outline", 2, 2, 22, 22, 1, NO_BRUSH},
        {"circle filled", 2, 2, 22, 22, 1, BRUSH},
        {"odd box wide pen", 3, 1, 20, 12, 3, BRUSH},
        {"flat", 1, 5, 23, 11, 2, NO_BRUSH},
        {"tall", 8, 0, 15, 24, 1, BRUSH},
        {"inverted corners", 22, 22, 2, 2, 2, BRUSH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(24, 24, BG);
        {
            TestTools tools(canvas.dc, c.pen_width, platform_color(PEN),
                            c.brush < 0 ? NO_BRUSH : platform_color(uint32_t(c.brush)));
            EXPECT_TRUE(gfx_ellipse(canvas.dc, c.l, c.t, c.r, c.b));
        }
        const std::string pic = canvas.picture(BG, PEN);
        const int32_t l = std::min(c.l, c.r), r = std::max(c.l, c.r);
        const int32_t t = std::min(c.t, c.b), b = std::max(c.t, c.b);
        // Inside its box, touching all four sides.
        GfxRect box;
        ASSERT_TRUE(canvas.ink_box(BG, &box));
        EXPECT_EQ(box.left, l) << pic;
        EXPECT_EQ(box.top, t) << pic;
        EXPECT_EQ(box.right, r) << pic;
        EXPECT_EQ(box.bottom, b) << pic;
        // Mirror symmetric about both axes of the box.
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) {
                ASSERT_EQ(canvas.at(x, y), canvas.at(l + r - 1 - x, y)) << x << "," << y << "\n"
                                                                        << pic;
                ASSERT_EQ(canvas.at(x, y), canvas.at(x, t + b - 1 - y)) << x << "," << y << "\n"
                                                                        << pic;
            }
        // Across the middle row: a pen run about as long as the pen is wide
        // (one more where a flat curve turns fast), then the inside.
        const int32_t mid = (t + b) / 2;
        const int32_t w = std::max(c.pen_width, 1);
        int32_t run = 0;
        while (canvas.at(l + run, mid) == PEN) ++run;
        EXPECT_GE(run, w) << pic;
        EXPECT_LE(run, w + 1) << pic;
        EXPECT_EQ(canvas.at(l + run, mid), c.brush < 0 ? BG : uint32_t(c.brush)) << pic;
        EXPECT_EQ(canvas.at((l + r) / 2, mid), c.brush < 0 ? BG : uint32_t(c.brush)) << pic;
        // The box's corners stay untouched.
        EXPECT_EQ(canvas.at(l, t), BG);
        EXPECT_EQ(canvas.at(r - 1, b - 1), BG);
    }
}

TEST(RasterLine, OnePixelLinesLeaveOutTheirEndPoint) {
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"right", 2, 3, 12, 3},      {"left", 12, 3, 2, 3},    {"down", 4, 1, 4, 11},
        {"up", 4, 11, 4, 1},         {"diagonal", 1, 1, 9, 9}, {"shallow", 1, 2, 14, 6},
        {"steep back", 9, 11, 6, 0}, {"one step", 5, 5, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(16, 12, BG);
        {
            TestTools tools(canvas.dc, 1, platform_color(PEN), NO_BRUSH);
            EXPECT_TRUE(gfx_move_to(canvas.dc, c.x0, c.y0));
            EXPECT_TRUE(gfx_line_to(canvas.dc, c.x1, c.y1));
        }
        const int32_t dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
        const std::string pic = canvas.picture(BG, PEN);
        EXPECT_EQ(canvas.count(PEN), std::max(dx, dy)) << pic;
        EXPECT_EQ(canvas.at(c.x0, c.y0), PEN) << pic;
        EXPECT_EQ(canvas.at(c.x1, c.y1), BG) << pic;
        // One pixel per step along the major axis, within the segment's box.
        GfxRect box;
        ASSERT_TRUE(canvas.ink_box(BG, &box));
        EXPECT_GE(box.left, std::min(c.x0, c.x1));
        EXPECT_LE(box.right, std::max(c.x0, c.x1) + 1);
        EXPECT_GE(box.top, std::min(c.y0, c.y1));
        EXPECT_LE(box.bottom, std::max(c.y0, c.y1) + 1);
        if (dx >= dy) {
            for (int32_t x = box.left; x < box.right; ++x) {
                int32_t n = 0;
                for (int32_t y = 0; y < 12; ++y) n += canvas.at(x, y) == PEN;
                EXPECT_EQ(n, 1) << "column " << x << "\n" << pic;
            }
        }
    }
}

TEST(RasterLine, ZeroLengthDrawsNothingAndLineToMovesThePosition) {
    TestCanvas canvas(10, 10, BG);
    TestTools tools(canvas.dc, 1, platform_color(PEN), NO_BRUSH);
    gfx_move_to(canvas.dc, 3, 3);
    gfx_line_to(canvas.dc, 3, 3);
    EXPECT_EQ(canvas.count(PEN), 0);
    gfx_move_to(canvas.dc, 1, 1);
    gfx_line_to(canvas.dc, 6, 1);
    gfx_line_to(canvas.dc, 6, 6);  // continues from (6, 1)
    EXPECT_EQ(canvas.at(6, 1), PEN);
    EXPECT_EQ(canvas.at(6, 5), PEN);
    EXPECT_EQ(canvas.at(6, 6), BG);
    EXPECT_EQ(canvas.count(PEN), 10);
}

TEST(RasterLine, WidePensCoverThePenWidthAcrossTheLine) {
    for (int32_t w : {2, 3, 5, 8}) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        TestCanvas h(30, 30, BG), v(30, 30, BG);
        {
            TestTools tools(h.dc, w, platform_color(PEN), NO_BRUSH);
            gfx_move_to(h.dc, 8, 15);
            gfx_line_to(h.dc, 22, 15);
        }
        {
            TestTools tools(v.dc, w, platform_color(PEN), NO_BRUSH);
            gfx_move_to(v.dc, 15, 8);
            gfx_line_to(v.dc, 15, 22);
        }
        // Halfway along, the line is exactly w pixels thick, about the line.
        int32_t across_h = 0, across_v = 0;
        for (int32_t i = 0; i < 30; ++i) {
            across_h += h.at(15, i) == PEN;
            across_v += v.at(i, 15) == PEN;
        }
        EXPECT_EQ(across_h, w) << h.picture(BG, PEN);
        EXPECT_EQ(across_v, w) << v.picture(BG, PEN);
        EXPECT_EQ(h.at(15, 15), PEN);
        // Round ends reach past the end points by about half the width, no more.
        GfxRect box;
        ASSERT_TRUE(h.ink_box(BG, &box));
        EXPECT_EQ(box.left, 8 - w / 2);
        EXPECT_EQ(box.right, 22 - w / 2 + w);
        EXPECT_EQ(box.bottom - box.top, w);
    }
}

// Points of a five-pointed star drawn in one stroke, centre (20, 20).
std::vector<GfxPoint> pentagram() {
    std::vector<GfxPoint> pts;
    for (int32_t k = 0; k < 5; ++k) {
        const double a = (-90.0 + 144.0 * k) * 3.14159265358979 / 180.0;
        pts.push_back({int32_t(std::lround(20 + 18 * std::cos(a))),
                       int32_t(std::lround(20 + 18 * std::sin(a)))});
    }
    return pts;
}

TEST(RasterPolygon, EvenOddFillLeavesAPentagramsCentreEmpty) {
    TestCanvas canvas(40, 40, BG);
    const std::vector<GfxPoint> star = pentagram();
    {
        TestTools tools(canvas.dc, 1, platform_color(PEN), platform_color(BRUSH));
        EXPECT_TRUE(gfx_polygon(canvas.dc, star.data(), int32_t(star.size())));
    }
    const std::string pic = canvas.picture(BG, PEN);
    EXPECT_EQ(canvas.at(20, 20), BG) << pic;    // covered twice: outside
    EXPECT_EQ(canvas.at(20, 8), BRUSH) << pic;  // in the top point
    EXPECT_EQ(canvas.at(star[0].x, star[0].y), PEN) << pic;
    EXPECT_EQ(canvas.at(0, 0), BG);
}

TEST(RasterPolygon, FillSamplesPixelCentresAndTheOutlineClosesTheShape) {
    TestCanvas canvas(14, 12, BG);
    const GfxPoint square[] = {{2, 2}, {10, 2}, {10, 8}, {2, 8}};
    {
        TestTools tools(canvas.dc, 1, platform_color(PEN), platform_color(BRUSH));
        EXPECT_TRUE(gfx_polygon(canvas.dc, square, 4));
    }
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 14; ++x) {
            const bool on_outline = (x >= 2 && x <= 10 && (y == 2 || y == 8)) ||
                                    (y >= 2 && y <= 8 && (x == 2 || x == 10));
            const bool inside = x > 2 && x < 10 && y > 2 && y < 8;
            ASSERT_EQ(canvas.at(x, y), on_outline ? PEN
                                       : inside   ? BRUSH
                                                  : BG)
                << x << "," << y << "\n"
                << canvas.picture(BG, PEN);
        }
}

TEST(RasterPolygon, SelfCrossingShapesAndPointCounts) {
    // A bow tie fills its left and right triangles, not the gap between.
    {
        TestCanvas canvas(12, 12, BG);
        const GfxPoint bow[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
        TestTools tools(canvas.dc, 1, platform_color(PEN), platform_color(BRUSH));
        gfx_polygon(canvas.dc, bow, 4);
        EXPECT_EQ(canvas.at(2, 5), BRUSH) << canvas.picture(BG, PEN);
        EXPECT_EQ(canvas.at(8, 5), BRUSH);
        EXPECT_EQ(canvas.at(5, 2), BG);
        EXPECT_EQ(canvas.at(5, 8), BG);
    }
    // Fewer than two points draw nothing; two are a line there and back.
    {
        TestCanvas canvas(12, 12, BG);
        TestTools tools(canvas.dc, 1, platform_color(PEN), platform_color(BRUSH));
        const GfxPoint two[] = {{1, 1}, {8, 1}};
        EXPECT_FALSE(gfx_polygon(canvas.dc, two, 1));
        EXPECT_FALSE(gfx_polygon(canvas.dc, two, 0));
        EXPECT_FALSE(gfx_polygon(canvas.dc, nullptr, 3));
        EXPECT_EQ(canvas.count(BG), 144);
        EXPECT_TRUE(gfx_polygon(canvas.dc, two, 2));
        EXPECT_EQ(canvas.count(PEN), 8);
        EXPECT_EQ(canvas.count(BRUSH), 0);
    }
    // Many points (past any small fixed buffer) fill like a circle.
    {
        TestCanvas canvas(40, 40, BG);
        std::vector<GfxPoint> ring;
        for (int32_t k = 0; k < 200; ++k) {
            const double a = k * 2 * 3.14159265358979 / 200;
            ring.push_back({int32_t(std::lround(20 + 15 * std::cos(a))),
                            int32_t(std::lround(20 + 15 * std::sin(a)))});
        }
        TestTools tools(canvas.dc, 1, platform_color(PEN), platform_color(BRUSH));
        EXPECT_TRUE(gfx_polygon(canvas.dc, ring.data(), int32_t(ring.size())));
        EXPECT_EQ(canvas.at(20, 20), BRUSH);
        EXPECT_EQ(canvas.at(20, 3), BG);
        EXPECT_GT(canvas.count(BRUSH), 600);
    }
}

TEST(RasterClip, ExtremeCoordinatesNeitherOverflowNorReachOutside) {
    TestCanvas canvas(16, 12, BG);
    TestTools tools(canvas.dc, 3, platform_color(PEN), platform_color(BRUSH));
    // A box far larger than the bitmap: only its inside shows.
    EXPECT_TRUE(gfx_rectangle(canvas.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    EXPECT_EQ(canvas.count(BRUSH), 16 * 12);
    EXPECT_TRUE(gfx_ellipse(canvas.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    EXPECT_EQ(canvas.count(BRUSH), 16 * 12);
    // Shapes far away leave the bitmap alone.
    TestCanvas clean(16, 12, BG);
    TestTools clean_tools(clean.dc, 1, platform_color(PEN), platform_color(BRUSH));
    gfx_rectangle(clean.dc, INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX);
    gfx_ellipse(clean.dc, INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10);
    gfx_move_to(clean.dc, INT_MIN, INT_MAX);
    gfx_line_to(clean.dc, INT_MAX, INT_MAX);
    const GfxPoint far_away[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, -1}};
    gfx_polygon(clean.dc, far_away, 3);
    gfx_text_out(clean.dc, INT_MAX - 3, 0, "WW", 2);
    gfx_text_out(clean.dc, INT_MIN, INT_MIN, "WW", 2);
    EXPECT_EQ(clean.count(BG), 16 * 12);
    // A line across the whole range still crosses the bitmap.
    gfx_move_to(clean.dc, INT_MIN, INT_MIN);
    gfx_line_to(clean.dc, INT_MAX, INT_MAX);
    EXPECT_EQ(clean.at(5, 5), PEN);
    EXPECT_EQ(clean.count(PEN), 12);
}

// Clipping: a shape drawn across an edge of a small bitmap must give the
// same pixels as the same shape drawn on a large bitmap around it, seen
// through a window of the small one's size.
using Draw = std::function<void(GfxContext*, int32_t dx, int32_t dy)>;

struct ClipCase {
    const char* name;
    Draw draw;
};

void tools_and(GfxContext* dc, int32_t pen_width, int64_t brush, const std::function<void()>& f) {
    TestTools tools(dc, pen_width, platform_color(PEN),
                    brush < 0 ? NO_BRUSH : platform_color(uint32_t(brush)));
    f();
}

TEST(RasterClip, EveryCallClipsAtAllFourEdges) {
    const ClipCase cases[] = {
        {"fill rect",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             GfxObject* brush = gfx_create_brush(platform_color(BRUSH));
             const GfxRect r{dx + 2, dy + 3, dx + 14, dy + 11};
             gfx_fill_rect(dc, &r, brush);
             gfx_delete_object(brush);
         }},
        {"rectangle",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             tools_and(dc, 2, BRUSH, [&] { gfx_rectangle(dc, dx + 1, dy + 2, dx + 15, dy + 12); });
         }},
        {"ellipse",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             tools_and(dc, 2, BRUSH, [&] { gfx_ellipse(dc, dx + 1, dy + 2, dx + 16, dy + 13); });
         }},
        {"thin line",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             tools_and(dc, 1, NO_BRUSH, [&] {
                 gfx_move_to(dc, dx - 30, dy + 1);
                 gfx_line_to(dc, dx + 40, dy + 12);
                 gfx_line_to(dc, dx + 3, dy - 25);
             });
         }},
        {"wide line",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             tools_and(dc, 4, NO_BRUSH, [&] {
                 gfx_move_to(dc, dx + 1, dy + 14);
                 gfx_line_to(dc, dx + 15, dy);
             });
         }},
        {"polygon",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             const GfxPoint p[] = {
                 {dx + 8, dy - 4}, {dx + 19, dy + 14}, {dx - 3, dy + 9}, {dx + 12, dy + 2}};
             tools_and(dc, 2, BRUSH, [&] { gfx_polygon(dc, p, 4); });
         }},
        {"opaque italic text",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             GfxFontDesc fd{};
             fd.height = 20;
             fd.italic = 1;
             fd.underline = 1;
             GfxObject* font = gfx_create_font(&fd);
             GfxObject* old = gfx_select(dc, font);
             gfx_set_text_color(dc, platform_color(PEN));
             gfx_set_bk_color(dc, platform_color(BRUSH));
             gfx_text_out(dc, dx - 3, dy - 2, "Wgj", 3);
             gfx_select(dc, old);
             gfx_delete_object(font);
         }},
        {"copy",
         [](GfxContext* dc, int32_t dx, int32_t dy) {
             TestCanvas src(12, 9, BRUSH);
             src.at(0, 0) = PEN;
             src.at(11, 8) = PEN;
             gfx_copy(dc, dx + 2, dy + 1, 12, 9, src.dc, 0, 0);
             gfx_copy_keyed(dc, dx + 5, dy + 4, 12, 9, src.dc, 0, 0, 12, 9, platform_color(BRUSH));
             gfx_stretch(dc, dx - 6, dy + 7, 24, 18, src.dc, 0, 0, 12, 9);
         }},
    };
    constexpr int32_t W = 16, H = 12, M = 40;
    struct Offset {
        const char* edge;
        int32_t dx, dy;
    };
    const Offset offsets[] = {{"inside", 0, 0}, {"left", -7, 0},  {"right", 8, 0},
                              {"top", 0, -6},   {"bottom", 0, 6}, {"corner", -9, 7}};
    for (const ClipCase& c : cases)
        for (const Offset& o : offsets) {
            SCOPED_TRACE(testing::Message() << c.name << " across the " << o.edge << " edge");
            TestCanvas small(W, H, BG), large(W + 2 * M, H + 2 * M, BG);
            c.draw(small.dc, o.dx, o.dy);
            c.draw(large.dc, o.dx + M, o.dy + M);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    ASSERT_EQ(small.at(x, y), large.at(x + M, y + M)) << x << "," << y;
        }
}

}  // namespace
