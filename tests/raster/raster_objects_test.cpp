// Bitmaps, contexts, selection and object lifetime of the software raster.
#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/raster.h"
#include "tests/raster/raster_fixture.h"

namespace {

TEST(RasterBitmap, NewPixelMemoryIsZeroAndRowsAreBottomUpWithoutGaps) {
    struct Case {
        int32_t w, h;
    };
    for (const Case c : {Case{3, 2}, Case{1, 1}, Case{5, 4}, Case{64, 56}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        uint32_t* bits = nullptr;
        GfxObject* bmp = gfx_create_bitmap(c.w, c.h, &bits);
        ASSERT_NE(bmp, nullptr);
        ASSERT_NE(bits, nullptr);
        for (int32_t i = 0; i < c.w * c.h; ++i) ASSERT_EQ(bits[i], 0u);
        GfxContext* dc = gfx_create_context();
        gfx_select(dc, bmp);
        // Fill the top row only: it is the last row in memory, and it is
        // exactly width pixels (width * 4 bytes) long.
        GfxObject* brush = gfx_create_brush(0x00FFFFFF);
        const GfxRect top_row{0, 0, c.w, 1};
        ASSERT_TRUE(gfx_fill_rect(dc, &top_row, brush));
        const auto* bytes = reinterpret_cast<const uint8_t*>(bits);
        const size_t row_bytes = size_t(c.w) * 4;
        for (size_t i = 0; i < row_bytes * size_t(c.h); ++i) {
            const bool in_top_row = i >= row_bytes * size_t(c.h - 1);
            const bool alpha_byte = i % 4 == 3;
            ASSERT_EQ(bytes[i], in_top_row && !alpha_byte ? 0xFF : 0x00) << "byte " << i;
        }
        gfx_delete_object(brush);
        gfx_delete_context(dc);
        EXPECT_TRUE(gfx_delete_object(bmp));
    }
}

TEST(RasterBitmap, RefusesEmptyAndHugeSizes) {
    struct Case {
        int32_t w, h;
    };
    for (const Case c :
         {Case{0, 5}, Case{5, 0}, Case{-1, 5}, Case{5, -3}, Case{1 << 20, 1 << 20}}) {
        uint32_t* bits = reinterpret_cast<uint32_t*>(&bits);
        EXPECT_EQ(gfx_create_bitmap(c.w, c.h, &bits), nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(bits, nullptr);
    }
}

TEST(RasterColor, PlatformOrderBecomesPixelOrder) {
    struct Case {
        uint32_t platform, pixel;
    };
    const Case cases[] = {
        {0x000000FF, 0x00FF0000},                            // red
        {0x0000FF00, 0x0000FF00},                            // green
        {0x00FF0000, 0x000000FF},                            // blue
        {0x00123456, 0x00563412}, {0xFF123456, 0x00563412},  // the top byte is dropped
    };
    for (const Case& c : cases) {
        TestCanvas canvas(2, 2);
        GfxObject* brush = gfx_create_brush(c.platform);
        const GfxRect all{0, 0, 2, 2};
        gfx_fill_rect(canvas.dc, &all, brush);
        EXPECT_EQ(canvas.at(1, 1), c.pixel) << std::hex << c.platform;
        const auto* bytes = reinterpret_cast<const uint8_t*>(canvas.bits);
        EXPECT_EQ(bytes[0], c.pixel & 0xFF);          // blue
        EXPECT_EQ(bytes[2], (c.pixel >> 16) & 0xFF);  // red
        gfx_delete_object(brush);
    }
}

TEST(RasterSelect, ReturnsThePreviousObjectOfTheSameKind) {
    GfxContext* dc = gfx_create_context();
    uint32_t* bits;
    GfxObject* bmp1 = gfx_create_bitmap(4, 4, &bits);
    GfxObject* bmp2 = gfx_create_bitmap(4, 4, &bits);
    GfxObject* pen1 = gfx_create_pen(1, 0);
    GfxObject* pen2 = gfx_create_pen(2, 0);
    GfxObject* brush1 = gfx_create_brush(0);
    GfxFontDesc fd{};
    GfxObject* font1 = gfx_create_font(&fd);
    GfxObject* font2 = gfx_create_font(&fd);

    // The context's initial objects come back first, and are stock objects
    // that nobody deletes.
    GfxObject* initial_bitmap = gfx_select(dc, bmp1);
    GfxObject* initial_pen = gfx_select(dc, pen1);
    GfxObject* initial_brush = gfx_select(dc, brush1);
    GfxObject* initial_font = gfx_select(dc, font1);
    for (GfxObject* o : {initial_bitmap, initial_pen, initial_brush, initial_font}) {
        EXPECT_NE(o, nullptr);
        for (GfxObject* mine : {bmp1, bmp2, pen1, pen2, brush1, font1, font2}) EXPECT_NE(o, mine);
    }
    // Selecting one kind leaves the others alone.
    EXPECT_EQ(gfx_select(dc, pen2), pen1);
    EXPECT_EQ(gfx_select(dc, bmp2), bmp1);
    EXPECT_EQ(gfx_select(dc, font2), font1);
    EXPECT_EQ(gfx_select(dc, gfx_null_brush()), brush1);
    EXPECT_EQ(gfx_select(dc, initial_brush), gfx_null_brush());
    EXPECT_EQ(gfx_select(dc, initial_pen), pen2);
    EXPECT_EQ(gfx_select(dc, initial_bitmap), bmp2);
    EXPECT_EQ(gfx_select(dc, initial_font), font2);
    EXPECT_EQ(gfx_select(dc, nullptr), nullptr);

    EXPECT_TRUE(gfx_delete_context(dc));
    for (GfxObject* o : {bmp1, bmp2, pen1, pen2, brush1, font1, font2})
        EXPECT_TRUE(gfx_delete_object(o));
}

TEST(RasterSelect, ABitmapLivesInOneContextAtATime) {
    GfxContext* a = gfx_create_context();
    GfxContext* b = gfx_create_context();
    uint32_t* bits;
    GfxObject* bmp = gfx_create_bitmap(2, 2, &bits);
    ASSERT_NE(gfx_select(a, bmp), nullptr);
    EXPECT_EQ(gfx_select(b, bmp), nullptr);
    EXPECT_EQ(gfx_select(a, bmp), bmp);  // already there: itself comes back
    gfx_delete_context(a);
    EXPECT_NE(gfx_select(b, bmp), nullptr);  // free again once a is gone
    gfx_delete_context(b);
    gfx_delete_object(bmp);
}

TEST(RasterContext, InitialToolsAreABlackPenAWhiteBrushAndOpaqueText) {
    TestCanvas c(8, 8, 0x00FF0000);
    ASSERT_TRUE(gfx_rectangle(c.dc, 1, 1, 7, 7));
    EXPECT_EQ(c.at(1, 1), 0x000000u);  // one-pixel black outline
    EXPECT_EQ(c.at(2, 2), 0xFFFFFFu);  // white inside
    EXPECT_EQ(c.at(0, 0), 0xFF0000u);
    EXPECT_EQ(c.count(0x000000), 20);

    EXPECT_EQ(gfx_set_text_color(c.dc, 0x0000FF), 0x000000u);
    EXPECT_EQ(gfx_set_text_color(c.dc, 0x123456), 0x0000FFu);
    EXPECT_EQ(gfx_set_bk_color(c.dc, 0x00FF00), 0xFFFFFFu);
    EXPECT_EQ(gfx_set_bk_color(c.dc, 0), 0x00FF00u);
    EXPECT_EQ(gfx_set_bk_mode(c.dc, GFX_TRANSPARENT), GFX_OPAQUE);
    EXPECT_EQ(gfx_set_bk_mode(c.dc, 7), 0);  // refused, unchanged
    EXPECT_EQ(gfx_set_bk_mode(c.dc, GFX_OPAQUE), GFX_TRANSPARENT);
}

TEST(RasterContext, WithoutABitmapNothingIsDrawn) {
    GfxContext* dc = gfx_create_context();
    TestCanvas other(4, 4, 0x111111);
    GfxObject* brush = gfx_create_brush(0xFFFFFF);
    const GfxRect r{0, 0, 4, 4};
    const GfxPoint pts[3] = {{0, 0}, {3, 0}, {0, 3}};
    EXPECT_FALSE(gfx_fill_rect(dc, &r, brush));
    EXPECT_FALSE(gfx_rectangle(dc, 0, 0, 4, 4));
    EXPECT_FALSE(gfx_ellipse(dc, 0, 0, 4, 4));
    EXPECT_FALSE(gfx_polygon(dc, pts, 3));
    EXPECT_FALSE(gfx_text_out(dc, 0, 0, "A", 1));
    EXPECT_FALSE(gfx_copy(dc, 0, 0, 4, 4, other.dc, 0, 0));
    EXPECT_FALSE(gfx_copy(other.dc, 0, 0, 4, 4, dc, 0, 0));
    EXPECT_FALSE(gfx_stretch(other.dc, 0, 0, 4, 4, dc, 0, 0, 2, 2));
    EXPECT_EQ(other.count(0x111111), 16);
    uint32_t* bits = nullptr;
    EXPECT_FALSE(raster_context_bitmap(dc, &bits, nullptr, nullptr));
    gfx_delete_object(brush);
    gfx_delete_context(dc);
}

TEST(RasterLifetime, DeletingInEitherOrderIsSafe) {
    // Context first, then its bitmap and font: the usual order.
    {
        GfxContext* dc = gfx_create_context();
        uint32_t* bits;
        GfxObject* bmp = gfx_create_bitmap(4, 4, &bits);
        GfxFontDesc fd{};
        GfxObject* font = gfx_create_font(&fd);
        gfx_select(dc, bmp);
        gfx_select(dc, font);
        EXPECT_TRUE(gfx_delete_context(dc));
        EXPECT_TRUE(gfx_delete_object(bmp));
        EXPECT_TRUE(gfx_delete_object(font));
    }
    // Objects first, while still selected: they stay usable until the
    // context lets go of them (the leak checker sees them freed).
    {
        GfxContext* dc = gfx_create_context();
        uint32_t* bits;
        GfxObject* bmp = gfx_create_bitmap(4, 4, &bits);
        GfxObject* pen = gfx_create_pen(1, 0x0000FF);
        gfx_select(dc, bmp);
        gfx_select(dc, pen);
        EXPECT_TRUE(gfx_delete_object(bmp));
        EXPECT_TRUE(gfx_delete_object(pen));
        EXPECT_FALSE(gfx_delete_object(bmp));  // already deleted
        gfx_move_to(dc, 0, 0);
        EXPECT_TRUE(gfx_line_to(dc, 4, 0));
        EXPECT_EQ(bits[3 * 4 + 3], 0xFF0000u);
        EXPECT_TRUE(gfx_delete_context(dc));
    }
}

TEST(RasterLifetime, ADeletedObjectIsFreedWhenDeselectedAndRefusedAfterwards) {
    GfxContext* dc = gfx_create_context();
    GfxFontDesc fd{};
    GfxObject* font1 = gfx_create_font(&fd);
    GfxObject* font2 = gfx_create_font(&fd);
    gfx_select(dc, font1);
    EXPECT_TRUE(gfx_delete_object(font1));
    EXPECT_EQ(gfx_select(dc, font1), nullptr);  // deleted: cannot be selected again
    EXPECT_EQ(gfx_select(dc, font2), font1);    // font1 is freed here
    EXPECT_FALSE(gfx_delete_object(font1));     // and is no longer a live object
    EXPECT_FALSE(gfx_delete_context(nullptr));
    EXPECT_TRUE(gfx_delete_context(dc));
    EXPECT_FALSE(gfx_delete_context(dc));
    EXPECT_TRUE(gfx_delete_object(font2));
    EXPECT_FALSE(gfx_delete_object(nullptr));
}

TEST(RasterLifetime, TheNullBrushIsAStockObjectThatSurvivesDeletion) {
    GfxObject* null_brush = gfx_null_brush();
    EXPECT_TRUE(gfx_delete_object(null_brush));
    EXPECT_EQ(gfx_null_brush(), null_brush);
    TestCanvas c(4, 4, 0x123456);
    const GfxRect all{0, 0, 4, 4};
    EXPECT_TRUE(gfx_fill_rect(c.dc, &all, null_brush));
    EXPECT_EQ(c.count(0x123456), 16);
}

}  // namespace
