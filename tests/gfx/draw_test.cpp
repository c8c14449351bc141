// Drawing and copying, checked on the pixels the software raster produces.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/color.h"
#include "engine/gfx/draw.h"
#include "engine/gfx/image.h"
#include "engine/gfx/surface.h"
#include "platform/gfx.h"
#include "tests/gfx/bmp_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        surface_store_open();
        image_store_open();
    }
    void TearDown() override {
        image_store_close();
        surface_store_close();
    }

    // Pixel (x, y) in top-left coordinates.
    static uint32_t at(SurfaceId id, int32_t x, int32_t y) {
        int32_t w, h;
        surface_size(id, &w, &h);
        return surface_pixels(id)[static_cast<size_t>(h - 1 - y) * w + x];
    }
    static void fill(SurfaceId id, uint32_t color) {
        int32_t w, h;
        surface_size(id, &w, &h);
        uint32_t* p = surface_pixels(id);
        for (int32_t i = 0; i < w * h; ++i) p[i] = color;
    }
    static int32_t count(SurfaceId id, uint32_t color) {
        int32_t w, h, n = 0;
        surface_size(id, &w, &h);
        const uint32_t* p = surface_pixels(id);
        for (int32_t i = 0; i < w * h; ++i) n += p[i] == color;
        return n;
    }
};

TEST(ColorToPlatform, SwapsRedAndBlueAndDropsTheTopByte) {
    struct Case {
        Color in;
        uint32_t out;
    };
    const Case cases[] = {{0xFF0000, 0x0000FF},
                          {0x00FF00, 0x00FF00},
                          {0xFF0000FF, 0xFF0000},
                          {0x123456, 0x563412},
                          {0xFFFFFFFF, 0xFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(color_to_platform(c.in), c.out) << std::hex << c.in;
}

TEST_F(Drawing, FullScreenFillColorsEveryPixel) {
    const SurfaceId screen = surface_create(192, 320, 0);
    set_target(screen);
    draw_rect(0, 0, 192, 320, 0, 0x424EF5, 1);
    EXPECT_EQ(count(screen, 0x424EF5), 192 * 320);
}

TEST_F(Drawing, FilledRectangleCoversLeftToRightTopToBottomExclusive) {
    const SurfaceId t = surface_create(16, 16, 0);
    set_target(t);
    draw_rect(10, 10, 10, 20, 1, 0xFFFFFF, 1);  // empty
    EXPECT_EQ(count(t, 0), 256);
    draw_rect(2, 3, 5, 7, 9, 0x00FF00, 1);
    EXPECT_EQ(count(t, 0x00FF00), 12);
    EXPECT_EQ(at(t, 2, 3), 0x00FF00u);
    EXPECT_EQ(at(t, 4, 6), 0x00FF00u);
    EXPECT_EQ(at(t, 5, 6), 0u);
    EXPECT_EQ(at(t, 4, 7), 0u);
    // Clipped to the target.
    draw_rect(-100, -100, 100, 1, 1, 0xFF0000, 1);
    EXPECT_EQ(count(t, 0xFF0000), 16);
}

TEST_F(Drawing, ShapesDrawInTheirColor) {
    const SurfaceId t = surface_create(40, 40, 0);
    set_target(t);
    struct Case {
        const char* name;
        void (*draw)();
        int32_t inside_x, inside_y;    // a pixel the shape must colour
        int32_t outside_x, outside_y;  // one it must leave
    };
    const Case cases[] = {
        {"line", [] { draw_line(2, 5, 30, 5, 1, 0x123456); }, 10, 5, 10, 8},
        {"outlined rectangle", [] { draw_rect(5, 5, 30, 30, 1, 0x123456, 0); }, 5, 15, 15, 15},
        {"filled circle", [] { draw_circle(20, 20, 8, 1, 0x123456, 1); }, 20, 20, 2, 2},
        {"hollow circle", [] { draw_circle(20, 20, 8, 1, 0x123456, 0); }, 12, 20, 20, 20},
        {"filled polygon",
         [] {
             const int32_t xs[] = {5, 35, 35, 5};
             const int32_t ys[] = {5, 5, 35, 35};
             draw_polygon(xs, ys, 4, 1, 0x123456, 1);
         },
         20, 20, 1, 1},
        {"hollow polygon",
         [] {
             const int32_t xs[] = {5, 35, 35, 5};
             const int32_t ys[] = {5, 5, 35, 35};
             draw_polygon(xs, ys, 4, 1, 0x123456, 0);
         },
         5, 20, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface_clear(t);
        c.draw();
        EXPECT_EQ(at(t, c.inside_x, c.inside_y), 0x123456u);
        EXPECT_EQ(at(t, c.outside_x, c.outside_y), 0u);
    }
}

TEST_F(Drawing, PolygonOfManyPointsIsFilled) {
    const SurfaceId t = surface_create(40, 40, 0);
    set_target(t);
    // A 100-point square outline: 25 points a side.
    std::vector<int32_t> xs, ys;
    for (int32_t i = 0; i < 25; ++i) xs.push_back(5 + i), ys.push_back(5);
    for (int32_t i = 0; i < 25; ++i) xs.push_back(30), ys.push_back(5 + i);
    for (int32_t i = 0; i < 25; ++i) xs.push_back(30 - i), ys.push_back(30);
    for (int32_t i = 0; i < 25; ++i) xs.push_back(5), ys.push_back(30 - i);
    draw_polygon(xs.data(), ys.data(), 100, 1, 0xFF00FF, 1);
    EXPECT_EQ(at(t, 17, 17), 0xFF00FFu);
    EXPECT_EQ(at(t, 35, 35), 0u);
}

TEST_F(Drawing, KeyedBlackImageOverRedLeavesRed) {
    const SurfaceId t = surface_create(4, 1, 0);
    set_target(t);
    fill(t, 0xFF0000);
    // 4 x 1: black, white, black, white.
    const Bytes data = make_bmp({4, 1, 1, {0x000000, 0xFFFFFF}, {{0x50}}});
    const ImageId id = image_load(data.data(), 0x2000000, 1);
    ASSERT_GE(id, 0);
    draw_image(id, 0, 0, 0);
    EXPECT_EQ(at(t, 0, 0), 0xFF0000u);
    EXPECT_EQ(at(t, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(at(t, 2, 0), 0xFF0000u);
    EXPECT_EQ(at(t, 3, 0), 0xFFFFFFu);

    // Unkeyed, the black pixels are copied too.
    const ImageId plain = image_load(data.data(), 0, 1);
    draw_image(plain, 0, 0, 1);
    EXPECT_EQ(at(t, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(t, 1, 0), 0u);
}

TEST_F(Drawing, ImageKeyIgnoresTheReservedByte) {
    const SurfaceId t = surface_create(2, 1, 0);
    set_target(t);
    fill(t, 0x0000FF);
    // Entry 1 carries a reserved byte; its low 24 bits equal the key.
    const Bytes data = make_bmp({2, 1, 1, {0x000000, 0x7F00FF00}, {{0x40}}});
    const ImageId id = image_load(data.data(), 0x200FF00, 1);
    draw_image(id, 0, 0, 0);
    EXPECT_EQ(at(t, 0, 0), 0u);
    EXPECT_EQ(at(t, 1, 0), 0x0000FFu);
}

TEST_F(Drawing, ImagePartIsTakenFromTheFlippedPicture) {
    const SurfaceId t = surface_create(3, 1, 0);
    set_target(t);
    // Colours 1, 2, 3 in one row.
    std::vector<uint32_t> table(16);
    for (uint32_t i = 0; i < 16; ++i) table[i] = 0x010000 * i;
    const Bytes data = make_bmp({3, 1, 4, table, {{0x12, 0x30}}});
    const ImageId id = image_load(data.data(), 0, 1);
    draw_image_part(id, 0, 0, 0, 0, 1, 1, 1);  // left edge of the mirrored picture: 3
    draw_image_part(id, 1, 0, 0, 0, 1, 1, 0);  // left edge upright: 1
    draw_image_part(id, 2, 0, 1, 0, 1, 1, 5);  // middle: 2
    EXPECT_EQ(at(t, 0, 0), 0x030000u);
    EXPECT_EQ(at(t, 1, 0), 0x010000u);
    EXPECT_EQ(at(t, 2, 0), 0x020000u);
}

// A glyph sheet as the text module keeps it: a keyed surface whose key
// pixels leave the target alone.
TEST_F(Drawing, KeyedSurfaceCopyLeavesKeyPixels) {
    const SurfaceId sheet = surface_create(4, 4, SURFACE_KEYED | 0x00FF00);
    const SurfaceId t = surface_create(4, 4, 0);
    fill(sheet, 0x00FF00);
    set_target(sheet);
    draw_rect(1, 1, 3, 3, 0, 0xFFFFFF, 1);
    set_target(t);
    fill(t, 0x0000FF);
    blit_surface_part(sheet, 0, 0, 1, 1, 2, 2);
    EXPECT_EQ(at(t, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(at(t, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(at(t, 2, 2), 0x0000FFu);
    fill(t, 0x0000FF);
    blit_surface(sheet, 0, 0);
    EXPECT_EQ(at(t, 0, 0), 0x0000FFu);
    EXPECT_EQ(at(t, 1, 2), 0xFFFFFFu);
    EXPECT_EQ(count(t, 0x00FF00), 0);
}

// Each source row y holds the colour y + 1.
SurfaceId striped_source(int32_t width, int32_t height) {
    const SurfaceId s = surface_create(width, height, 0);
    int32_t w, h;
    surface_size(s, &w, &h);
    uint32_t* p = surface_pixels(s);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(h - 1 - y) * w + x] = y + 1;
    }
    return s;
}

TEST_F(Drawing, WavedCopyCopiesWholeBands) {
    const SurfaceId source = striped_source(4, 16);
    const SurfaceId t = surface_create(4, 16, 0);
    set_target(t);
    surface_wave_params(source, 4, 0, 0);
    surface_wave_enable(source, 1);
    blit_surface_part(source, 0, 0, 0, 0, 4, 10);
    // Three bands of 4 rows: rows 0 to 11, past the asked height of 10.
    for (int32_t y = 0; y < 12; ++y) EXPECT_EQ(at(t, 0, y), static_cast<uint32_t>(y + 1)) << y;
    EXPECT_EQ(at(t, 0, 12), 0u);
    EXPECT_EQ(surface_wave(source).counter, 1u);

    surface_wave_enable(source, 0);
    surface_clear(t);
    blit_surface_part(source, 0, 0, 0, 0, 4, 10);
    EXPECT_EQ(at(t, 0, 9), 10u);
    EXPECT_EQ(at(t, 0, 10), 0u);
    EXPECT_EQ(surface_wave(source).counter, 1u);
}

TEST_F(Drawing, WavedCopyShiftsBandsSideways) {
    const SurfaceId source = striped_source(4, 4);
    const SurfaceId t = surface_create(12, 4, 0);
    set_target(t);
    surface_wave_params(source, 2, 0, 5);
    surface_wave_enable(source, 1);
    for (int i = 0; i < 16; ++i) surface_wave_advance(source);
    blit_surface_part(source, 2, 0, 0, 0, 4, 4);
    // sin(1.6) x 5 = 4.998: every band 4 pixels to the right.
    EXPECT_EQ(at(t, 5, 0), 0u);
    EXPECT_EQ(at(t, 6, 0), 1u);
    EXPECT_EQ(at(t, 9, 3), 4u);
    EXPECT_EQ(at(t, 10, 3), 0u);
}

// The last band reaches past the source's bottom row; nothing is read
// outside the source and nothing below it lands in the target.
TEST_F(Drawing, LastBandIsClippedToTheSource) {
    const SurfaceId source = striped_source(4, 6);
    const SurfaceId t = surface_create(4, 12, 0);
    set_target(t);
    fill(t, 0xABCDEF);
    surface_wave_params(source, 4, 0, 0);
    surface_wave_enable(source, 1);
    blit_surface(source, 0, 0);
    for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(at(t, 0, y), static_cast<uint32_t>(y + 1)) << y;
    for (int32_t y = 6; y < 12; ++y) EXPECT_EQ(at(t, 0, y), 0xABCDEFu) << y;
}

TEST_F(Drawing, TextLeavesAnUnkeyedTargetsBackgroundMode) {
    const SurfaceId t = surface_create(64, 32, 0);
    set_target(t);
    draw_text(1, 1, "Quillar", 0xFFFFFF);
    EXPECT_GT(count(t, 0xFFFFFF), 0);  // the characters are drawn
    EXPECT_GT(count(t, 0), 0);         // with no background box
    // Setting the mode again returns the one the text left behind.
    EXPECT_EQ(gfx_set_bk_mode(surface_dc(t), GFX_OPAQUE), GFX_OPAQUE);
    EXPECT_EQ(gfx_set_text_color(surface_dc(t), 0), color_to_platform(0xFFFFFF));

    const SurfaceId keyed = surface_create(64, 32, SURFACE_KEYED);
    set_target(keyed);
    draw_text(1, 1, "Quillar", 0xFFFFFF);
    EXPECT_EQ(gfx_set_bk_mode(surface_dc(keyed), GFX_TRANSPARENT), GFX_TRANSPARENT);
}

TEST_F(Drawing, DrawingIntoNoTargetOrFromNothingIsHarmless) {
    const SurfaceId t = surface_create(8, 8, 0);
    const int32_t xs[] = {0, 7, 7};
    const int32_t ys[] = {0, 0, 7};
    for (SurfaceId target : {-1, 9, SURFACE_SLOTS}) {
        set_target(target);
        draw_rect(0, 0, 8, 8, 1, 0xFFFFFF, 1);
        draw_circle(4, 4, 3, 1, 0xFFFFFF, 1);
        draw_line(0, 0, 7, 7, 1, 0xFFFFFF);
        draw_polygon(xs, ys, 3, 1, 0xFFFFFF, 1);
        draw_text(0, 0, "x", 0xFFFFFF);
        blit_surface(t, 0, 0);
    }
    set_target(t);
    draw_image(-1, 0, 0, 0);
    draw_image_part(-1, 0, 0, 0, 0, 8, 8, 3);
    blit_surface(-1, 0, 0);
    blit_surface_part(200, 0, 0, 0, 0, 8, 8);
    EXPECT_EQ(count(t, 0), 64);
}

}  // namespace
