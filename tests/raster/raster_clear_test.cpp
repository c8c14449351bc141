// gfx_clear_bitmap over the software raster: whatever a drawing call wrote,
// wherever it was clipped, reads 0 after the clear, exactly as if the whole
// bitmap had been zeroed; memory handed out and bitmaps with owed pixels
// are cleared whole.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/raster/raster.h"
#include "tests/raster/raster_fixture.h"

namespace {

constexpr int32_t W = 96, H = 64;
constexpr uint32_t INK = 0x00C08040;  // platform order; never zero in either order

// A source picture for the copies: a ramp of non-zero pixels, one column
// (x == 3) in the key colour.
struct Source {
    TestCanvas canvas{20, 12};
    Source() {
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x)
                canvas.at(x, y) = x == 3 ? platform_color(INK) : 0x00010101u * uint32_t(1 + x + y);
    }
};

// One drawing call at (x, y): the call's box or first point is there.
struct DrawCase {
    const char* name;
    void (*draw)(TestCanvas& c, const Source& s, int32_t x, int32_t y);
};

void font_text(TestCanvas& c, int32_t x, int32_t y, int32_t height, uint32_t italic,
               uint32_t underline, int32_t mode, uint32_t pitch) {
    GfxFontDesc desc{height, 0, 0, 0, 0, italic, underline, 0, 1, 0, 0, 3, pitch, "System"};
    GfxObject* font = gfx_create_font(&desc);
    GfxObject* old = gfx_select(c.dc, font);
    gfx_set_text_color(c.dc, INK);
    gfx_set_bk_color(c.dc, 0x00203040);
    gfx_set_bk_mode(c.dc, mode);
    gfx_text_out(c.dc, x, y, "Wg_|W", 5);
    gfx_select(c.dc, old);
    gfx_delete_object(font);
}

const DrawCase DRAWS[] = {
    {"copy", [](TestCanvas& c, const Source& s, int32_t x,
                int32_t y) { gfx_copy(c.dc, x, y, 20, 12, s.canvas.dc, 0, 0); }},
    {"copy within the bitmap",
     [](TestCanvas& c, const Source& s, int32_t x, int32_t y) {
         gfx_copy(c.dc, 0, 0, 20, 12, s.canvas.dc, 0, 0);
         gfx_copy(c.dc, x, y, 20, 12, c.dc, 0, 0);
     }},
    {"keyed copy",
     [](TestCanvas& c, const Source& s, int32_t x, int32_t y) {
         gfx_copy_keyed(c.dc, x, y, 20, 12, s.canvas.dc, 0, 0, 20, 12, INK);
     }},
    {"keyed enlarged copy",
     [](TestCanvas& c, const Source& s, int32_t x, int32_t y) {
         gfx_copy_keyed(c.dc, x, y, 40, 36, s.canvas.dc, 0, 0, 20, 12, INK);
     }},
    {"stretch, whole ratio",
     [](TestCanvas& c, const Source& s, int32_t x, int32_t y) {
         gfx_stretch(c.dc, x, y, 60, 36, s.canvas.dc, 0, 0, 20, 12);
     }},
    {"stretch, uneven ratio",
     [](TestCanvas& c, const Source& s, int32_t x, int32_t y) {
         gfx_stretch(c.dc, x, y, 33, 17, s.canvas.dc, 1, 1, 19, 11);
     }},
    {"stretch, same size",
     [](TestCanvas& c, const Source& s, int32_t x, int32_t y) {
         gfx_stretch(c.dc, x, y, 20, 12, s.canvas.dc, 0, 0, 20, 12);
     }},
    {"fill rect",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         GfxObject* brush = gfx_create_brush(INK);
         const GfxRect r{x, y, x + 17, y + 9};
         gfx_fill_rect(c.dc, &r, brush);
         gfx_delete_object(brush);
     }},
    {"rectangle, wide pen and brush",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 3, INK, 0x00102030);
         gfx_rectangle(c.dc, x, y, x + 25, y + 14);
     }},
    {"rectangle, outline only",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 1, INK, -1);
         gfx_rectangle(c.dc, x + 25, y + 14, x, y);  // inverted box
     }},
    {"ellipse",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 2, INK, 0x00102030);
         gfx_ellipse(c.dc, x, y, x + 31, y + 19);
     }},
    {"circle, outline only",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 1, INK, -1);
         gfx_ellipse(c.dc, x, y, x + 16, y + 16);
     }},
    {"thin lines",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 1, INK, -1);
         gfx_move_to(c.dc, x, y);
         gfx_line_to(c.dc, x + 40, y + 7);
         gfx_line_to(c.dc, x + 3, y + 30);
         gfx_line_to(c.dc, x, y);
     }},
    {"wide line",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 5, INK, -1);
         gfx_move_to(c.dc, x + 30, y + 20);
         gfx_line_to(c.dc, x, y);
     }},
    {"polygon",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 1, INK, 0x00102030);
         const GfxPoint star[] = {
             {x + 10, y}, {x + 16, y + 19}, {x, y + 7}, {x + 20, y + 7}, {x + 4, y + 19}};
         gfx_polygon(c.dc, star, 5);
     }},
    {"polygon, wide outline only",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         TestTools t(c.dc, 4, INK, -1);
         const GfxPoint tri[] = {{x, y}, {x + 30, y + 5}, {x + 8, y + 25}};
         gfx_polygon(c.dc, tri, 3);
     }},
    {"text, opaque", [](TestCanvas& c, const Source&, int32_t x,
                        int32_t y) { font_text(c, x, y, 16, 0, 0, GFX_OPAQUE, 1); }},
    {"text, transparent italic underlined",
     [](TestCanvas& c, const Source&, int32_t x, int32_t y) {
         font_text(c, x, y, 24, 1, 1, GFX_TRANSPARENT, 1);
     }},
    {"text, variable pitch", [](TestCanvas& c, const Source&, int32_t x,
                                int32_t y) { font_text(c, x, y, 32, 0, 0, GFX_TRANSPARENT, 2); }},
};

// Where each call is made: inside, and running off every edge and corner.
struct Place {
    const char* name;
    int32_t x, y;
};

const Place PLACES[] = {
    {"inside", 30, 20},
    {"off the top left", -7, -5},
    {"off the top right", W - 9, -4},
    {"off the bottom left", -6, H - 7},
    {"off the bottom right", W - 12, H - 7},
    {"off the left", -11, 25},
    {"off the bottom", 40, H - 10},
};

int32_t lit(const TestCanvas& c) { return c.width * c.height - c.count(0); }

TEST(RasterClear, EveryDrawingCallAtEveryPlaceReadsZeroAfterTheClear) {
    const Source source;
    for (const DrawCase& d : DRAWS) {
        SCOPED_TRACE(d.name);
        // One bitmap for every place, so that each clear also starts from
        // the box the clear before it reset.
        TestCanvas c(W, H);
        for (const Place& p : PLACES) {
            SCOPED_TRACE(p.name);
            d.draw(c, source, p.x, p.y);
            ASSERT_GT(lit(c), 0) << "the call drew nothing, so the clear shows nothing";
            ASSERT_TRUE(gfx_clear_bitmap(c.bitmap));
            EXPECT_EQ(lit(c), 0) << c.picture(0, platform_color(INK));
        }
    }
}

TEST(RasterClear, CallsAtOppositeCornersAreClearedTogether) {
    const Source source;
    for (const DrawCase& d : DRAWS) {
        SCOPED_TRACE(d.name);
        TestCanvas c(W, H);
        d.draw(c, source, -7, -5);
        d.draw(c, source, W - 12, H - 7);
        d.draw(c, source, 30, 20);
        ASSERT_TRUE(gfx_clear_bitmap(c.bitmap));
        EXPECT_EQ(lit(c), 0) << c.picture(0, platform_color(INK));
    }
}

TEST(RasterClear, FullWidthAndSinglePixelBoxes) {
    struct Box {
        const char* name;
        GfxRect rect;
    };
    const Box boxes[] = {
        {"whole bitmap", {-5, -5, W + 5, H + 5}},
        {"full-width band", {-1, 10, W, 13}},
        {"top row", {0, 0, W, 1}},
        {"bottom row", {0, H - 1, W, H}},
        {"one pixel at the origin", {0, 0, 1, 1}},
        {"one pixel at the far corner", {W - 1, H - 1, W, H}},
    };
    GfxObject* brush = gfx_create_brush(INK);
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        TestCanvas c(W, H);
        gfx_fill_rect(c.dc, &b.rect, brush);
        ASSERT_GT(lit(c), 0);
        ASSERT_TRUE(gfx_clear_bitmap(c.bitmap));
        EXPECT_EQ(lit(c), 0);
    }
    gfx_delete_object(brush);
}

TEST(RasterClear, HandedOutMemoryIsClearedWholeFromThenOn) {
    TestCanvas c(W, H);
    uint32_t* bits = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(raster_context_bitmap(c.dc, &bits, &w, &h));
    // Written behind the raster's back, far from anything it drew; twice,
    // so that the second clear too is whole.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bits[0] = 1;
        bits[size_t(w) * size_t(h) - 1] = 2;
        bits[size_t(w) * 30 + 50] = 3;
        ASSERT_TRUE(gfx_clear_bitmap(c.bitmap));
        EXPECT_EQ(lit(c), 0);
    }
}

// An owner of owed pixels that writes them straight into the memory when
// asked to settle, as the presentation's deferred picture does.
struct OwedRow : RasterDeferral {
    uint32_t* bits = nullptr;
    int32_t count = 0;  // pixels owed
    int32_t settled = 0;
};

TEST(RasterClear, OwedPixelsAreDrawnThenCleared) {
    TestCanvas c(W, H);
    OwedRow owed;
    owed.bits = c.bits;
    owed.count = W;
    owed.settle = [](RasterDeferral* self) {
        auto* o = static_cast<OwedRow*>(self);
        for (int32_t i = 0; i < o->count; ++i) o->bits[i] = 0x00ABCDEF;
        o->count = 0;
        ++o->settled;
    };
    owed.offer_stretch = [](RasterDeferral*, const RasterStretch&) { return false; };
    raster_defer(c.bitmap, &owed);
    ASSERT_TRUE(gfx_clear_bitmap(c.bitmap));
    raster_defer(c.bitmap, nullptr);
    EXPECT_EQ(owed.settled, 1);
    EXPECT_EQ(lit(c), 0);
}

TEST(RasterClear, RefusesWhatIsNoBitmap) {
    GfxObject* brush = gfx_create_brush(INK);
    EXPECT_FALSE(gfx_clear_bitmap(nullptr));
    EXPECT_FALSE(gfx_clear_bitmap(brush));
    gfx_delete_object(brush);
}

}  // namespace
