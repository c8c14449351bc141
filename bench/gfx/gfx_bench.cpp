// Costs of the drawing paths the game leans on each frame, and of loading a
// picture.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdint>
#include <vector>

#include "engine/gfx/draw.h"
#include "engine/gfx/image.h"
#include "engine/gfx/surface.h"

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap file of width x height at bpp bits with a patterned body.
std::vector<uint8_t> make_bitmap(int32_t width, int32_t height, uint16_t bpp) {
    const size_t entries = bpp == 1 ? 2 : 16;
    const size_t offset = 54 + entries * 4;
    const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    std::vector<uint8_t> out(offset + stride * static_cast<size_t>(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 10, static_cast<uint32_t>(offset));
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));
    out[26] = 1;
    out[28] = static_cast<uint8_t>(bpp);
    for (size_t i = 0; i < entries; ++i)
        put32(out, 54 + 4 * i, static_cast<uint32_t>(i * 0x111111));
    for (size_t i = offset; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    return out;
}

void open_stores() {
    surface_store_open();
    image_store_open();
}

void close_stores() {
    image_store_close();
    surface_store_close();
}

// The figure: a keyed 64 x 56 picture onto the enlarged screen.
void BM_KeyedImageDraw64x56(benchmark::State& state) {
    open_stores();
    set_target(surface_create(576, 960, 0));
    const std::vector<uint8_t> data = make_bitmap(64, 56, 4);
    const ImageId image = image_load(data.data(), IMAGE_KEY_COLOR, 1);
    int32_t x = 0;
    for (auto _ : state) {
        draw_image(image, 100 + (x & 63), 300, 0);
        ++x;
    }
    benchmark::DoNotOptimize(surface_pixels(get_target()));
    state.SetItemsProcessed(state.iterations() * 64 * 56);
    close_stores();
}
BENCHMARK(BM_KeyedImageDraw64x56);

// One glyph cell from a keyed font sheet.
void BM_KeyedGlyphCopy16x16(benchmark::State& state) {
    open_stores();
    const SurfaceId sheet = surface_create(512, 512, SURFACE_KEYED);
    uint32_t* p = surface_pixels(sheet);
    for (size_t i = 0; i < 512u * 512u; ++i) p[i] = (i * 2654435761u >> 13) & 1 ? 0xFFFFFF : 0;
    set_target(surface_create(576, 960, 0));
    int32_t n = 0;
    for (auto _ : state) {
        const int32_t cell = n & 1023;
        blit_surface_part(sheet, (n * 16) % 560, 200, cell % 32 * 16, cell / 32 * 16, 16, 16);
        ++n;
    }
    benchmark::DoNotOptimize(surface_pixels(get_target()));
    state.SetItemsProcessed(state.iterations() * 16 * 16);
    close_stores();
}
BENCHMARK(BM_KeyedGlyphCopy16x16);

// Loading a 256 x 256 1-bit picture at scale 1 (the free is not timed).
void BM_ImageLoad256x256OneBit(benchmark::State& state) {
    open_stores();
    const std::vector<uint8_t> data = make_bitmap(256, 256, 1);
    for (auto _ : state) {
        const ImageId id = image_load(data.data(), IMAGE_KEY_CURRENT, 1);
        benchmark::DoNotOptimize(id);
        state.PauseTiming();
        image_free(id);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
    close_stores();
}
BENCHMARK(BM_ImageLoad256x256OneBit);

// The background of every frame: a filled rectangle over the whole screen.
void BM_FullScreenFill192x320(benchmark::State& state) {
    open_stores();
    set_target(surface_create(192, 320, 0));
    Color c = 0;
    for (auto _ : state) {
        draw_rect(0, 0, 192, 320, 0, c, 1);
        c += 0x010101;
    }
    benchmark::DoNotOptimize(surface_pixels(get_target()));
    state.SetItemsProcessed(state.iterations() * 192 * 320);
    close_stores();
}
BENCHMARK(BM_FullScreenFill192x320);

// The baseline of the fill above, in the same run: the same surface's
// pixels set one by one, row by row, as the fill did before it stored
// sixteen bytes at a time.
void BM_FullScreenFill192x320PixelByPixel(benchmark::State& state) {
    open_stores();
    set_target(surface_create(192, 320, 0));
    uint32_t* const pixels = surface_pixels(get_target());
    uint32_t c = 0;
    for (auto _ : state) {
        for (int y = 0; y < 320; ++y) std::fill(pixels + y * 192, pixels + (y + 1) * 192, c);
        benchmark::ClobberMemory();
        c += 0x010101;
    }
    benchmark::DoNotOptimize(pixels);
    state.SetItemsProcessed(state.iterations() * 192 * 320);
    close_stores();
}
BENCHMARK(BM_FullScreenFill192x320PixelByPixel);

// The frame's clear of the enlarged screen (scale x 192 by scale x 320)
// after the game has drawn its 192 x 320 corner. Arguments: the scale;
// whether the screen's memory was handed out for writing, which makes every
// clear zero the whole surface as every clear once did (the baseline, in
// the same run, for the clear that zeroes only what was drawn); and whether
// the drawing is timed with the clear (pausing the timer costs more than
// the small clear it would leave out).
void BM_FrameClear(benchmark::State& state) {
    const int32_t scale = static_cast<int32_t>(state.range(0));
    const bool whole = state.range(1) != 0;
    const bool with_fill = state.range(2) != 0;
    open_stores();
    const SurfaceId screen = surface_create(scale * 192, scale * 320, 0);
    set_target(screen);
    if (whole) benchmark::DoNotOptimize(surface_pixels(screen));
    surface_clear(screen);  // every page touched once before timing
    for (auto _ : state) {
        if (!with_fill) state.PauseTiming();
        draw_rect(0, 0, 192, 320, 0, 0x010101, 1);
        if (!with_fill) state.ResumeTiming();
        surface_clear(screen);
        benchmark::ClobberMemory();
    }
    state.SetLabel(whole ? "whole surface (before)" : "drawn corner (after)");
    close_stores();
}
BENCHMARK(BM_FrameClear)
    ->ArgsProduct({{3, 6}, {1, 0}, {0, 1}})
    ->ArgNames({"scale", "whole", "with_fill"});

}  // namespace

BENCHMARK_MAIN();
