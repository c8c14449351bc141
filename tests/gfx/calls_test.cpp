// The drawing services each graphics call makes, in order, and what they are
// given: run against a recording stand-in of the services.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/draw.h"
#include "engine/gfx/image.h"
#include "engine/gfx/surface.h"
#include "engine/memory.h"
#include "tests/gfx/bmp_fixture.h"
#include "tests/gfx/gfx_spy.h"

using Lines = std::vector<std::string>;

namespace {

class GfxCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        surface_store_open();
        image_store_open();
        spy_reset();
    }
    void TearDown() override {
        image_store_close();
        surface_store_close();
        // Every object and context a call created has been given back.
        EXPECT_EQ(spy_live_objects(), 0);
        EXPECT_EQ(spy_live_contexts(), 0);
    }
};

// ---- Surfaces ----------------------------------------------------------

struct CreateCase {
    const char* name;
    uint32_t flags;
    Lines expected;
};

TEST_F(GfxCalls, SurfaceCreateBindsBitmapKeyAndDefaultFont) {
    const CreateCase cases[] = {
        {"unkeyed",
         0,
         {"create_bitmap 4x3 bitmap1", "create_context", "select bitmap1", "create_font font1",
          "select font1"}},
        {"keyed blue: background colour in platform order, transparent mode",
         0x10000FF,
         {"create_bitmap 4x3 bitmap1", "create_context", "select bitmap1", "bk_color FF0000",
          "bk_mode 1", "create_font font1", "select font1"}},
        {"bit 25 alone is not a key",
         0x2000000,
         {"create_bitmap 4x3 bitmap1", "create_context", "select bitmap1", "create_font font1",
          "select font1"}},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        surface_store_close();
        spy_reset();
        SurfaceId id = surface_create(4, 3, c.flags);
        ASSERT_GE(id, 0);
        EXPECT_EQ(spy_log(), c.expected);
    }
}

TEST_F(GfxCalls, DefaultFontIsSystem16By8FixedPitchNotAntialiased) {
    ASSERT_GE(surface_create(4, 3, 0), 0);
    const SpyFont f = spy_last_font();
    EXPECT_EQ(f.face, "System");
    EXPECT_EQ(f.desc.height, 16);
    EXPECT_EQ(f.desc.width, 8);
    EXPECT_EQ(f.desc.escapement, 0);
    EXPECT_EQ(f.desc.orientation, 0);
    EXPECT_EQ(f.desc.weight, 0);
    EXPECT_EQ(f.desc.italic, 0u);
    EXPECT_EQ(f.desc.underline, 0u);
    EXPECT_EQ(f.desc.strike_out, 0u);
    EXPECT_EQ(f.desc.charset, 1u);
    EXPECT_EQ(f.desc.out_precision, 0u);
    EXPECT_EQ(f.desc.clip_precision, 0u);
    EXPECT_EQ(f.desc.quality, 3u);
    EXPECT_EQ(f.desc.pitch_family, 1u);
}

struct FontCase {
    const char* name;
    const char* face;
    int32_t height, width;
    uint32_t flags;
    std::string want_face;
    int32_t want_height, want_width;
    uint32_t italic, underline, strike, pitch;
};

// Applied one after another to one surface that starts with the default font.
TEST_F(GfxCalls, FontRulesApplyCallByCall) {
    const FontCase cases[] = {
        {"null face, zero sizes keep; bit 4 gives variable pitch", nullptr, 0, 0, 0x10, "System",
         16, 8, 0, 0, 0, 2},
        {"style bits 0 to 2", nullptr, 0, 0, 0x7, "System", 16, 8, 1, 1, 1, 1},
        {"styles are not remembered", nullptr, 0, 0, 0, "System", 16, 8, 0, 0, 0, 1},
        {"other bits are ignored", nullptr, 0, 0, 0xFFFFFFF8, "System", 16, 8, 0, 0, 0, 2},
        {"new face and height, width kept", "Courier", 12, 0, 0x2, "Courier", 12, 8, 0, 1, 0, 1},
        {"-1 asks for the default size", nullptr, -1, -1, 0, "Courier", 0, 0, 0, 0, 0, 1},
        {"zero keeps the default", nullptr, 0, 0, 0, "Courier", 0, 0, 0, 0, 0, 1},
        {"other values are stored", "Arial", 20, 11, 0x1, "Arial", 20, 11, 1, 0, 0, 1},
        {"long names keep 63 characters",
         "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ0123456789", 0, 0, 0,
         "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ012", 20, 11, 0, 0, 0, 1},
    };
    const SurfaceId id = surface_create(4, 3, 0);
    ASSERT_GE(id, 0);
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        surface_font(id, c.face, c.height, c.width, c.flags);
        const SpyFont f = spy_last_font();
        EXPECT_EQ(f.face, c.want_face);
        EXPECT_EQ(f.desc.height, c.want_height);
        EXPECT_EQ(f.desc.width, c.want_width);
        EXPECT_EQ(f.desc.italic, c.italic);
        EXPECT_EQ(f.desc.underline, c.underline);
        EXPECT_EQ(f.desc.strike_out, c.strike);
        EXPECT_EQ(f.desc.pitch_family, c.pitch);
        const SurfaceFontInfo info = surface_font_info(id);
        EXPECT_EQ(std::string(info.face), c.want_face);
        EXPECT_EQ(info.height, c.want_height);
        EXPECT_EQ(info.width, c.want_width);
    }
}

TEST_F(GfxCalls, NewFontIsSelectedBeforeTheOldOneIsReleased) {
    const SurfaceId id = surface_create(4, 3, 0);
    spy_clear_log();
    surface_font(id, nullptr, 0, 0, 0);
    EXPECT_EQ(spy_log(), (Lines{"create_font font2", "select font2", "delete font1"}));
}

TEST_F(GfxCalls, DestroyReleasesContextBitmapAndFont) {
    const SurfaceId id = surface_create(4, 3, 0);
    spy_clear_log();
    surface_destroy(id);
    EXPECT_EQ(spy_log(), (Lines{"delete_context", "delete bitmap1", "delete font1"}));
    EXPECT_FALSE(surface_valid(id));
}

// A clear writes the pixel memory only after the drawing calls the system
// may still be batching have landed, whichever way it clears: by itself once
// the memory was handed out, through the platform's clear otherwise (which
// flushes on its own).
TEST_F(GfxCalls, ClearFlushesBatchedDrawingBeforeWritingThePixels) {
    struct ClearCase {
        const char* name;
        bool handed_out;
        Lines expected;
    };
    const ClearCase cases[] = {
        {"pixels handed out", true, {"flush"}},
        {"pixels kept", false, {}},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceId id = surface_create(4, 3, 0);
        uint32_t* pixels = c.handed_out ? surface_pixels(id) : nullptr;
        if (pixels) pixels[5] = 0x123456;
        spy_clear_log();
        surface_clear(id);
        EXPECT_EQ(spy_log(), c.expected);
        const uint32_t* view = surface_pixels_view(id);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(view[i], 0u) << i;
        surface_destroy(id);
    }
}

TEST_F(GfxCalls, FailedPixelMemoryLeavesTheSlotFreeButMovesTheCursor) {
    spy_fail_bitmaps(true);
    EXPECT_EQ(surface_create(4, 3, 0), -1);
    EXPECT_FALSE(surface_valid(0));
    spy_fail_bitmaps(false);
    EXPECT_EQ(surface_create(4, 3, 0), 1);
}

TEST_F(GfxCalls, FailedContextGivesBackThePixelMemory) {
    spy_fail_contexts(true);
    EXPECT_EQ(surface_create(4, 3, 0), -1);
    EXPECT_FALSE(surface_valid(0));
    EXPECT_EQ(spy_live_objects(), 0);
}

// ---- Shapes and text ---------------------------------------------------

struct DrawCase {
    const char* name;
    std::function<void()> call;
    Lines expected;
};

TEST_F(GfxCalls, ShapesCreateSelectDrawRestoreAndDelete) {
    const int32_t square[] = {0, 10, 5};
    const int32_t tall[] = {0, 0, 8};
    const DrawCase cases[] = {
        {"filled rectangle: a solid brush handed to the fill, no pen",
         [] { draw_rect(1, 2, 30, 40, 3, 0x0000FF, 1); },
         {"create_brush FF0000 brush1", "fill_rect 1 2 30 40 brush1", "delete brush1"}},
        {"outlined rectangle: pen and null brush",
         [] { draw_rect(1, 2, 30, 40, 3, 0x0000FF, 0); },
         {"create_pen 3 FF0000 pen1", "select pen1", "select null_brush",
          "rectangle 1 2 30 40 pen1 null_brush", "select stock_brush", "select stock_pen",
          "delete pen1"}},
        {"filled circle: box around the centre, solid brush",
         [] { draw_circle(50, 60, 10, 2, 0x123456, 1); },
         {"create_pen 2 563412 pen1", "create_brush 563412 brush1", "select pen1", "select brush1",
          "ellipse 40 50 60 70 pen1 brush1", "select stock_brush", "select stock_pen",
          "delete brush1", "delete pen1"}},
        {"hollow circle",
         [] { draw_circle(5, 6, 3, 1, 0xFFFFFF, 0); },
         {"create_pen 1 FFFFFF pen1", "select pen1", "select null_brush",
          "ellipse 2 3 8 9 pen1 null_brush", "select stock_brush", "select stock_pen",
          "delete pen1"}},
        {"line",
         [] { draw_line(1, 2, 3, 4, 5, 0xFF0000); },
         {"create_pen 5 0000FF pen1", "select pen1", "move_to 1 2", "line_to 3 4 pen1",
          "select stock_pen", "delete pen1"}},
        {"filled polygon",
         [&] { draw_polygon(square, tall, 3, 1, 0x00FF00, 1); },
         {"create_pen 1 00FF00 pen1", "create_brush 00FF00 brush1", "select pen1", "select brush1",
          "polygon 3 0,0 10,0 5,8 pen1 brush1", "select stock_brush", "select stock_pen",
          "delete brush1", "delete pen1"}},
        {"hollow polygon",
         [&] { draw_polygon(square, tall, 3, 2, 0x00FF00, 0); },
         {"create_pen 2 00FF00 pen1", "select pen1", "select null_brush",
          "polygon 3 0,0 10,0 5,8 pen1 null_brush", "select stock_brush", "select stock_pen",
          "delete pen1"}},
        {"polygon of no points draws nothing", [&] { draw_polygon(square, tall, 0, 1, 0, 1); }, {}},
    };
    const SurfaceId target = surface_create(64, 64, 0);
    set_target(target);
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t live = spy_live_objects();
        spy_reset();
        c.call();
        EXPECT_EQ(spy_log(), c.expected);
        EXPECT_EQ(spy_live_objects(), live);
        const SpyContextState state = spy_context_state(surface_dc(target));
        EXPECT_EQ(state.pen, "stock_pen");
        EXPECT_EQ(state.brush, "stock_brush");
    }
}

TEST_F(GfxCalls, PolygonBufferOnlyAbove64Points) {
    std::vector<int32_t> xs(65), ys(65);
    for (int32_t i = 0; i < 65; ++i) {
        xs[i] = i;
        ys[i] = i * 2;
    }
    set_target(surface_create(64, 64, 0));

    MemStats before = mem_stats();
    draw_polygon(xs.data(), ys.data(), 64, 1, 0, 1);
    MemStats after = mem_stats();
    EXPECT_EQ(after.allocs, before.allocs);
    EXPECT_EQ(after.frees, before.frees);

    spy_clear_log();
    before = mem_stats();
    draw_polygon(xs.data(), ys.data(), 65, 1, 0, 1);
    after = mem_stats();
    EXPECT_EQ(after.allocs, before.allocs + 1);
    EXPECT_EQ(after.last_alloc_size, 520u);
    EXPECT_EQ(after.frees, before.frees + 1);
    // Every point reaches the platform, paired from the two arrays.
    EXPECT_EQ(spy_lines("polygon"), (Lines{"polygon 65 0,0 1,2 2,4 3,6 ... 64,128 pen2 brush2"}));
}

TEST_F(GfxCalls, TextOnUnkeyedTargetRestoresItsBackgroundMode) {
    const SurfaceId target = surface_create(64, 64, 0);
    set_target(target);
    spy_clear_log();
    draw_text(5, 6, "Hi", 0x0000FF);
    EXPECT_EQ(spy_log(),
              (Lines{"bk_mode 1", "text_color FF0000", "text_out 5 6 Hi 2", "bk_mode 2"}));
    const SpyContextState state = spy_context_state(surface_dc(target));
    EXPECT_EQ(state.bk_mode, GFX_OPAQUE);
    EXPECT_EQ(state.text_color, 0xFF0000u);  // the text colour stays set
}

TEST_F(GfxCalls, TextOnKeyedTargetLeavesTheModeAlone) {
    const SurfaceId target = surface_create(64, 64, SURFACE_KEYED | 0x00FF00);
    set_target(target);
    spy_clear_log();
    draw_text(0, 0, "abc", 0x010203);
    EXPECT_EQ(spy_log(), (Lines{"text_color 030201", "text_out 0 0 abc 3"}));
    EXPECT_EQ(spy_context_state(surface_dc(target)).bk_mode, GFX_TRANSPARENT);
}

TEST_F(GfxCalls, NoValidTargetDrawsNothing) {
    const int32_t xs[] = {0, 1, 2};
    const int32_t ys[] = {0, 1, 0};
    const SurfaceId source = surface_create(8, 8, 0);
    const std::vector<uint8_t> bmp = make_bmp({2, 1, 1, {0x000000, 0xFFFFFF}, {{0x80}}});
    const ImageId image = image_load(bmp.data(), 0, 1);
    const SurfaceId gone = surface_create(8, 8, 0);
    surface_destroy(gone);
    const SurfaceId targets[] = {-1, SURFACE_SLOTS, gone, INT32_MIN};
    for (SurfaceId target : targets) {
        SCOPED_TRACE(target);
        set_target(target);
        spy_clear_log();
        draw_rect(0, 0, 4, 4, 1, 0, 1);
        draw_rect(0, 0, 4, 4, 1, 0, 0);
        draw_circle(2, 2, 2, 1, 0, 1);
        draw_line(0, 0, 3, 3, 1, 0);
        draw_polygon(xs, ys, 3, 1, 0, 1);
        draw_text(0, 0, "x", 0);
        draw_image(image, 0, 0, 0);
        blit_surface(source, 0, 0);
        EXPECT_EQ(spy_log(), Lines{});
    }
}

TEST_F(GfxCalls, InvalidSourcesDrawNothing) {
    const SurfaceId target = surface_create(8, 8, 0);
    set_target(target);
    const std::vector<uint8_t> bmp = make_bmp({2, 1, 1, {0x000000, 0xFFFFFF}, {{0x80}}});
    const ImageId freed = image_load(bmp.data(), 0, 1);
    image_free(freed);
    spy_clear_log();
    for (int32_t id : {-1, freed, IMAGE_SLOTS, 12345}) {
        draw_image(id, 0, 0, 0);
        draw_image_part(id, 0, 0, 0, 0, 2, 1, 3);
    }
    for (int32_t id : {-1, SURFACE_SLOTS, 77}) {
        blit_surface(id, 0, 0);
        blit_surface_part(id, 0, 0, 0, 0, 4, 4);
    }
    draw_text(0, 0, nullptr, 0);
    draw_polygon(nullptr, nullptr, 3, 1, 0, 1);
    EXPECT_EQ(spy_log(), Lines{});
}

// ---- Images ------------------------------------------------------------

TEST_F(GfxCalls, ImageDrawsCopyFromTheRenderingOfTheFlipFlags) {
    set_target(surface_create(64, 64, 0));
    // 2 x 2, 4 bits: one byte a row.
    const std::vector<uint8_t> bmp =
        make_bmp({2, 2, 4, std::vector<uint32_t>(16, 0x111111), {{0x12}, {0x34}}});
    const ImageId plain = image_load(bmp.data(), 0, 1);
    const ImageId keyed = image_load(bmp.data(), 0x20000FF, 1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(keyed, 0);

    struct Case {
        const char* name;
        std::function<void()> call;
        Lines copies;
        uint32_t built;  // rendering that must exist afterwards
    };
    const Case cases[] = {
        {"plain image, whole picture",
         [&] { draw_image(plain, 3, 4, 0); },
         {"copy 3 4 2 2 from 0 0"},
         0},
        {"flags 4 draw like 0", [&] { draw_image(plain, 3, 4, 4); }, {"copy 3 4 2 2 from 0 0"}, 0},
        {"keyed image: equal sizes, key in platform order",
         [&] { draw_image(keyed, -1, 7, 0); },
         {"copy_keyed -1 7 2 2 from 0 0 2 2 key FF0000"},
         0},
        {"part of the mirrored picture",
         [&] { draw_image_part(plain, 9, 8, 1, 0, 1, 2, 1); },
         {"copy 9 8 1 2 from 1 0"},
         1},
        {"flags 6 draw like 2",
         [&] { draw_image_part(keyed, 0, 0, 0, 1, 2, 1, 6); },
         {"copy_keyed 0 0 2 1 from 0 1 2 1 key FF0000"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy_clear_log();
        c.call();
        EXPECT_EQ(spy_lines("copy"), c.copies);
    }
    EXPECT_TRUE(image_rendering_built(plain, 1));
    EXPECT_FALSE(image_rendering_built(plain, 2));
    EXPECT_TRUE(image_rendering_built(keyed, 2));
    EXPECT_FALSE(image_rendering_built(keyed, 1));
}

TEST_F(GfxCalls, RenderingIsBuiltOnceAndReleasedByRefreshAndFree) {
    const std::vector<uint8_t> bmp = make_bmp({3, 2, 1, {0, 0xFFFFFF}, {{0x40}, {0xE0}}});
    const ImageId id = image_load(bmp.data(), 0, 1);
    ASSERT_GE(id, 0);
    EXPECT_EQ(spy_log(), (Lines{"create_context", "create_bitmap 3x2 bitmap1", "select bitmap1"}));

    spy_clear_log();
    set_target(surface_create(8, 8, 0));
    draw_image(id, 0, 0, 3);
    draw_image(id, 0, 0, 3);
    EXPECT_EQ(spy_lines("create_bitmap"),
              (Lines{"create_bitmap 8x8 bitmap2", "create_bitmap 3x2 bitmap3"}));

    spy_clear_log();
    image_refresh(id);
    EXPECT_EQ(spy_log(),
              (Lines{"delete_context", "delete bitmap1", "delete_context", "delete bitmap3",
                     "create_context", "create_bitmap 3x2 bitmap4", "select bitmap4"}));
    EXPECT_FALSE(image_rendering_built(id, 3));

    spy_clear_log();
    const MemStats before = mem_stats();
    image_free(id);
    EXPECT_EQ(spy_log(), (Lines{"delete_context", "delete bitmap4"}));
    EXPECT_EQ(mem_stats().frees, before.frees + 1);  // the index buffer
    EXPECT_FALSE(image_valid(id));
}

TEST_F(GfxCalls, RenderingWithoutPixelMemoryKeepsItsContextUntilFreed) {
    const std::vector<uint8_t> bmp = make_bmp({3, 2, 1, {0, 0xFFFFFF}, {{0x40}, {0xE0}}});
    set_target(surface_create(8, 8, 0));
    spy_fail_bitmaps(true);
    const ImageId id = image_load(bmp.data(), 0, 1);
    ASSERT_GE(id, 0);  // the load itself succeeds
    EXPECT_TRUE(image_rendering_built(id, 0));
    spy_clear_log();
    image_free(id);
    EXPECT_EQ(spy_log(), (Lines{"delete_context"}));
}

// ---- Waved copies ------------------------------------------------------

struct WaveCase {
    const char* name;
    int32_t on;
    int32_t band;
    uint32_t step, amplitude;
    uint32_t counter;  // waved copies made before
    int32_t sy, height;
    uint32_t key_flags;
    Lines copies;
    int32_t y = 20;  // where the copy lands in the 64-row target
};

TEST_F(GfxCalls, WavedCopiesShiftEachBand) {
    const WaveCase cases[] = {
        {"wave off: one copy", 0, 4, 10000, 9, 0, 0, 10, 0, {"copy 10 20 8 10 from 0 0"}},
        {"bands of 4 over 10 rows: three full bands",
         1,
         4,
         0,
         0,
         0,
         0,
         10,
         0,
         {"copy 10 20 8 4 from 0 0", "copy 10 24 8 4 from 0 4", "copy 10 28 8 4 from 0 8"}},
        {"counter 16, amplitude 5: sin 1.6 x 5 = 4.998 shifts by 4",
         1,
         5,
         0,
         5,
         16,
         0,
         10,
         0,
         {"copy 14 20 8 5 from 0 0", "copy 14 25 8 5 from 0 5"}},
        {"one radian a band, amplitude 10: 0, 8, 9",
         1,
         2,
         10000,
         10,
         0,
         0,
         6,
         0,
         {"copy 10 20 8 2 from 0 0", "copy 18 22 8 2 from 0 2", "copy 19 24 8 2 from 0 4"}},
        {"negative shifts truncate toward zero: sin 4 x 10 = -7.57 gives -7",
         1,
         3,
         40000,
         10,
         0,
         0,
         6,
         0,
         {"copy 10 20 8 3 from 0 0", "copy 3 23 8 3 from 0 3"}},
        {"keyed source: every band keyed",
         1,
         5,
         0,
         0,
         0,
         0,
         10,
         SURFACE_KEYED | 0x0000FF,
         {"copy_keyed 10 20 8 5 from 0 0 8 5 key FF0000",
          "copy_keyed 10 25 8 5 from 0 5 8 5 key FF0000"}},
        {"band height 0: one band of the whole copy, first band's shift",
         1,
         0,
         10000,
         5,
         16,
         0,
         10,
         0,
         {"copy 14 20 8 10 from 0 0"}},
        {"negative band height likewise", 1, -3, 0, 5, 16, 2, 7, 0, {"copy 14 20 8 7 from 0 2"}},
        {"bands starting below the source are not copied",
         1,
         4,
         0,
         0,
         0,
         30,
         30,
         0,
         {"copy 10 20 8 4 from 0 30", "copy 10 24 8 4 from 0 34", "copy 10 28 8 4 from 0 38"}},
        {"no rows: nothing copied", 1, 4, 0, 0, 0, 0, 0, 0, {}},
        {"bands landing below the target are still copied",
         1,
         8,
         0,
         0,
         0,
         0,
         40,
         0,
         {"copy 10 60 8 8 from 0 0", "copy 10 68 8 8 from 0 8", "copy 10 76 8 8 from 0 16",
          "copy 10 84 8 8 from 0 24", "copy 10 92 8 8 from 0 32"},
         60},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        surface_store_close();
        const SurfaceId target = surface_create(64, 64, 0);
        const SurfaceId source = surface_create(8, 40, c.key_flags);
        set_target(target);
        surface_wave_params(source, c.band, c.step, c.amplitude);
        surface_wave_enable(source, c.on);
        for (uint32_t i = 0; i < c.counter; ++i) surface_wave_advance(source);
        spy_clear_log();
        blit_surface_part(source, 10, c.y, 0, c.sy, 8, c.height);
        EXPECT_EQ(spy_lines("copy"), c.copies);
        EXPECT_EQ(surface_wave(source).counter, c.counter + (c.on ? 1u : 0u));
    }
}

TEST_F(GfxCalls, BlitSurfaceCopiesTheWholeSource) {
    const SurfaceId target = surface_create(64, 64, 0);
    const SurfaceId source = surface_create(7, 5, 0);
    set_target(target);
    spy_clear_log();
    blit_surface(source, -2, 3);
    EXPECT_EQ(spy_lines("copy"), (Lines{"copy -2 3 7 5 from 0 0"}));
}

}  // namespace
