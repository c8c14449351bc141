// Contexts and bitmaps used from several threads at once share no mutable
// state: each thread's drawing comes out as it does alone. Run under the
// thread sanitizer, this also checks the object registry's guarding.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "tests/raster/raster_fixture.h"

namespace {

// One frame of everything: tools created, selected, used and deleted, as
// the engine's drawing calls do.
void draw_frame(TestCanvas& c, const TestCanvas& sprite, int32_t seed) {
    GfxObject* pen = gfx_create_pen(1 + seed % 3, 0x0000FF);
    GfxObject* brush = gfx_create_brush(0x00FF00 + uint32_t(seed));
    GfxObject* old_pen = gfx_select(c.dc, pen);
    GfxObject* old_brush = gfx_select(c.dc, brush);
    const GfxRect r{seed % 7, 2, 30, 20};
    gfx_fill_rect(c.dc, &r, brush);
    gfx_rectangle(c.dc, 1, 1, 40, 30);
    gfx_ellipse(c.dc, 5, 5, 35, 28);
    gfx_move_to(c.dc, 0, seed % 30);
    gfx_line_to(c.dc, 47, 31 - seed % 30);
    const GfxPoint tri[] = {{2, 30}, {24, 3}, {46, 30}};
    gfx_polygon(c.dc, tri, 3);
    gfx_select(c.dc, gfx_null_brush());
    gfx_ellipse(c.dc, 10, 10, 20, 20);
    GfxFontDesc fd{};
    fd.height = 12 + seed % 5;
    fd.italic = seed & 1;
    GfxObject* font = gfx_create_font(&fd);
    GfxObject* old_font = gfx_select(c.dc, font);
    gfx_text_out(c.dc, 3, 3, "Frame", 5);
    gfx_copy_keyed(c.dc, seed % 20, 8, 16, 16, sprite.dc, 0, 0, 16, 16, 0);
    gfx_select(c.dc, old_font);
    gfx_select(c.dc, old_pen);
    gfx_select(c.dc, old_brush);
    gfx_delete_object(font);
    gfx_delete_object(pen);
    gfx_delete_object(brush);
}

TEST(RasterThreads, SeparateContextsDrawIndependently) {
    constexpr int32_t THREADS = 4, FRAMES = 60;
    TestCanvas sprite(16, 16, 0);
    for (int32_t i = 0; i < 16; ++i) sprite.at(i, i) = 0xFFFFFF;
    // What each thread must end with, drawn alone first.
    std::vector<std::vector<uint32_t>> expected;
    for (int32_t t = 0; t < THREADS; ++t) {
        TestCanvas c(48, 32);
        for (int32_t f = 0; f < FRAMES; ++f) draw_frame(c, sprite, t * 100 + f);
        expected.emplace_back(c.bits, c.bits + 48 * 32);
    }
    std::vector<std::vector<uint32_t>> got(THREADS);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            TestCanvas c(48, 32);
            for (int32_t f = 0; f < FRAMES; ++f) draw_frame(c, sprite, t * 100 + f);
            got[size_t(t)].assign(c.bits, c.bits + 48 * 32);
        });
    for (std::thread& th : threads) th.join();
    for (int32_t t = 0; t < THREADS; ++t) EXPECT_EQ(got[size_t(t)], expected[size_t(t)]) << t;
}

TEST(RasterThreads, FramesDrawnOnOneThreadAndStretchedOnAnotherUnderALock) {
    // The game thread draws whole frames into the screen under the frame
    // lock; the window thread stretches the screen into its own context
    // under the same lock, and must always see a finished frame.
    TestCanvas screen(16, 10), window(48, 30);
    std::mutex frame_lock;
    bool torn = false;
    std::thread game([&] {
        for (int32_t f = 0; f < 300; ++f) {
            std::lock_guard<std::mutex> hold(frame_lock);
            GfxObject* brush = gfx_create_brush(uint32_t(f) & 0xFF);
            const GfxRect all{0, 0, 16, 10};
            gfx_fill_rect(screen.dc, &all, brush);
            gfx_delete_object(brush);
        }
    });
    for (int32_t p = 0; p < 300; ++p) {
        std::lock_guard<std::mutex> hold(frame_lock);
        gfx_stretch(window.dc, 0, 0, 48, 30, screen.dc, 0, 0, 16, 10);
        torn = torn || window.count(window.at(0, 0)) != 48 * 30;
    }
    game.join();
    EXPECT_FALSE(torn);
}

}  // namespace
