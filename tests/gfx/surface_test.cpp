// The surface store: slot rotation, keys, wave settings, pixel memory and the
// engine-wide target and colour key.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/gfx/draw.h"
#include "engine/gfx/surface.h"

namespace {

class SurfaceStore : public ::testing::Test {
  protected:
    void SetUp() override { surface_store_open(); }
    void TearDown() override { surface_store_close(); }
};

TEST_F(SurfaceStore, IdsAreHandedOutInRotation) {
    EXPECT_EQ(surface_create(2, 2, 0), 0);
    EXPECT_EQ(surface_create(2, 2, 0), 1);
    surface_destroy(0);
    EXPECT_FALSE(surface_valid(0));
    EXPECT_EQ(surface_create(2, 2, 0), 2);  // not the freed 0
}

TEST_F(SurfaceStore, CursorWrapsFrom255ToTheNextFreeSlot) {
    for (int32_t i = 0; i < 255; ++i) ASSERT_EQ(surface_create(1, 1, 0), i);
    surface_destroy(0);
    surface_destroy(3);
    EXPECT_EQ(surface_create(1, 1, 0), 255);
    EXPECT_EQ(surface_create(1, 1, 0), 0);
    EXPECT_EQ(surface_create(1, 1, 0), 3);  // 1 and 2 are in use
}

TEST_F(SurfaceStore, FullTableGivesMinusOneAndRecovers) {
    for (int32_t i = 0; i < SURFACE_SLOTS; ++i) ASSERT_EQ(surface_create(1, 1, 0), i);
    EXPECT_EQ(surface_create(1, 1, 0), -1);
    EXPECT_EQ(surface_create(1, 1, 0), -1);
    surface_destroy(100);
    EXPECT_EQ(surface_create(1, 1, 0), 100);
}

TEST_F(SurfaceStore, EmptySizesAreRefusedWithoutTakingASlot) {
    const int32_t sizes[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {INT32_MIN, INT32_MIN}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        EXPECT_EQ(surface_create(s[0], s[1], 0), -1);
    }
    EXPECT_EQ(surface_create(1, 1, 0), 0);
}

TEST_F(SurfaceStore, OnlyBit24Keys) {
    struct Case {
        uint32_t flags;
        int32_t keyed;
        Color key;
    };
    const Case cases[] = {
        {0x10000FF, 1, 0x0000FF}, {0x2000000, 0, 0},         {0x30000FF, 1, 0x0000FF},
        {0x1FFFFFF, 1, 0xFFFFFF}, {0x1000000, 1, 0},         {0x00FFFFFF, 0, 0},
        {0xFEFFFFFF, 0, 0},       {0xFFFFFFFF, 1, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        const SurfaceId id = surface_create(3, 3, c.flags);
        ASSERT_GE(id, 0);
        EXPECT_EQ(surface_keyed(id), c.keyed);
        EXPECT_EQ(surface_key(id), c.key);
        surface_destroy(id);
    }
}

TEST_F(SurfaceStore, SizeAndDefaultFont) {
    const SurfaceId id = surface_create(7, 5, 0);
    int32_t w = -1, h = -1;
    surface_size(id, &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    surface_size(id, nullptr, &h);
    surface_size(id, &w, nullptr);
    const SurfaceFontInfo font = surface_font_info(id);
    EXPECT_STREQ(font.face, "System");
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.width, 8);
}

TEST_F(SurfaceStore, WaveParamsAndSwitch) {
    const SurfaceId id = surface_create(4, 4, 0);
    SurfaceWave w = surface_wave(id);
    EXPECT_EQ(w.on, 0);
    EXPECT_EQ(w.counter, 0u);
    EXPECT_EQ(w.band_height, 0);
    EXPECT_EQ(w.step, 0.0f);
    EXPECT_EQ(w.amplitude, 0.0f);

    surface_wave_params(id, 4, 10000, 6);
    w = surface_wave(id);
    EXPECT_EQ(w.on, 0);  // left off
    EXPECT_EQ(w.band_height, 4);
    EXPECT_EQ(w.step, 1.0f);
    EXPECT_EQ(w.amplitude, 6.0f);

    // The step is computed in single precision from the unsigned value.
    surface_wave_params(id, -2, 4000000000u, 4000000000u);
    w = surface_wave(id);
    EXPECT_EQ(w.band_height, -2);
    EXPECT_EQ(w.step, 4000000000.0f / 10000.0f);
    EXPECT_EQ(w.amplitude, 4000000000.0f);
    surface_wave_params(id, 1, 3, 0);
    EXPECT_EQ(surface_wave(id).step, 3.0f / 10000.0f);

    surface_wave_advance(id);
    surface_wave_advance(id);
    surface_wave_enable(id, 7);
    EXPECT_EQ(surface_wave(id).on, 7);
    surface_wave_enable(id, 0);
    w = surface_wave(id);
    EXPECT_EQ(w.on, 0);
    EXPECT_EQ(w.counter, 2u);  // not reset
}

TEST_F(SurfaceStore, ClearBlackensEveryPixel) {
    const SurfaceId id = surface_create(5, 3, 0);
    uint32_t* px = surface_pixels(id);
    for (int i = 0; i < 15; ++i) px[i] = 0xFFFFFFFF;
    surface_clear(id);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(px[i], 0u) << i;
}

// A screen-sized surface drawn on in a corner, as the game draws on the
// enlarged screen, then cleared: every pixel reads 0, whether the memory
// was only read, or also written, since the drawing.
TEST_F(SurfaceStore, ClearAfterDrawingLeavesNothingAnywhere) {
    constexpr int32_t W = 192 * 3, H = 320 * 3;
    struct Case {
        const char* name;
        bool write_behind;  // memory written through surface_pixels too
    };
    const Case cases[] = {{"drawn only", false}, {"drawn and written through the memory", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfaceId id = surface_create(W, H, 0);
        const SurfaceId sprite = surface_create(30, 20, 0);
        set_target(sprite);
        draw_rect(0, 0, 30, 20, 0, 0x00FF00, 1);
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            set_target(id);
            draw_rect(-4, -4, 100, 60, 2, 0x102030, 1);
            draw_line(0, 319, 191, 0, 3, 0xFFFFFF);
            draw_circle(180, 300, 25, 1, 0x0000FF, 1);
            draw_text(150, 310, "EDGE", 0xFFFF00);
            blit_surface(sprite, 170 + frame, 310);
            const uint32_t* view = surface_pixels_view(id);
            int32_t lit = 0;
            for (int32_t i = 0; i < W * H; ++i) lit += view[i] != 0;
            ASSERT_GT(lit, 0);
            if (c.write_behind) {
                uint32_t* px = surface_pixels(id);
                px[0] = 1;  // bottom-left, far from the drawing
                px[static_cast<size_t>(W) * H - 1] = 2;
            }
            surface_clear(id);
            lit = 0;
            for (int32_t i = 0; i < W * H; ++i) lit += view[i] != 0;
            EXPECT_EQ(lit, 0);
        }
        surface_destroy(sprite);
        surface_destroy(id);
    }
}

// Rows are exactly width x 4 bytes, bottom row first in memory.
TEST_F(SurfaceStore, ThreeWideRowsAreTwelveBytesBottomUp) {
    const SurfaceId id = surface_create(3, 2, 0);
    set_target(id);
    draw_rect(0, 0, 3, 1, 0, 0xFF0000, 1);  // the top row, red
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(surface_pixels(id));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Top row starts 12 bytes in; each pixel is blue, green, red, 0.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bytes[12 + 4 * k], 0x00);
        EXPECT_EQ(bytes[12 + 4 * k + 1], 0x00);
        EXPECT_EQ(bytes[12 + 4 * k + 2], 0xFF);
        EXPECT_EQ(bytes[12 + 4 * k + 3], 0x00);
    }
}

TEST_F(SurfaceStore, EngineWideValues) {
    EXPECT_EQ(get_target(), -1);
    EXPECT_EQ(get_color_key(), 0u);
    set_target(1234);  // stored unchecked
    EXPECT_EQ(get_target(), 1234);
    set_color_key(0xFFFFFF);
    EXPECT_EQ(get_color_key(), 0xFFFFFFu);
    set_screen_surface(3);
    EXPECT_EQ(screen_surface(), 3);
    surface_store_open();
    EXPECT_EQ(get_target(), -1);
    EXPECT_EQ(get_color_key(), 0u);
}

// Ids out of range or not in use read as absent and change nothing.
TEST_F(SurfaceStore, AbsentIdsReadAsNothing) {
    const SurfaceId live = surface_create(4, 4, SURFACE_KEYED | 0x123456);
    const SurfaceId gone = surface_create(4, 4, 0);
    surface_destroy(gone);
    for (SurfaceId id : {-1, gone, SURFACE_SLOTS, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(surface_valid(id));
        EXPECT_EQ(surface_dc(id), nullptr);
        EXPECT_EQ(surface_pixels(id), nullptr);
        EXPECT_EQ(surface_keyed(id), 0);
        EXPECT_EQ(surface_key(id), 0u);
        int32_t w = 9, h = 9;
        surface_size(id, &w, &h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(surface_wave(id).on, 0);
        EXPECT_EQ(surface_font_info(id).face[0], '\0');
        surface_clear(id);
        surface_font(id, "X", 1, 1, 0);
        surface_wave_params(id, 1, 1, 1);
        surface_wave_enable(id, 1);
        surface_wave_advance(id);
        surface_destroy(id);
    }
    EXPECT_TRUE(surface_valid(live));
    EXPECT_EQ(surface_key(live), 0x123456u);
    EXPECT_EQ(surface_wave(live).on, 0);
    EXPECT_STREQ(surface_font_info(live).face, "System");
}

}  // namespace
