// The engine core's per-frame costs on the headless backend: one frame step
// on the game's 192 x 320 screen at scale 3 (its 576 x 960 clear included),
// a frame step with a dozen 64 x 56 keyed image draws, and one paint that
// runs a frame and presents it with scanlines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/api.h"
#include "engine/frame.h"
#include "engine/present.h"
#include "platform/headless/headless.h"

namespace {

const EngineApi* engine = nullptr;
ImageId sprite = -1;

int32_t empty_frame() { return 1; }

int32_t sprite_frame() {
    for (int32_t i = 0; i < 12; ++i)
        engine->draw_image(sprite, (i % 3) * 64, (i / 3) * 64, static_cast<uint32_t>(i) & 3);
    return 1;
}

// A 64 x 56 4-bit bitmap: diagonal stripes of eight colours over index 0,
// which is the key.
std::vector<uint8_t> sprite_bitmap() {
    const uint32_t width = 64, height = 56, stride = 32;
    const uint32_t offset = 14 + 40 + 64;
    std::vector<uint8_t> bmp(offset + stride * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) bmp[at + b] = static_cast<uint8_t>(v >> (8 * b));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 4;
    for (uint32_t i = 0; i < 16; ++i) put32(54 + 4 * i, i == 0 ? 0xFF00FF : 0x111111 * i);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t v = static_cast<uint8_t>(((x + y) / 4) % 9);
            bmp[offset + y * stride + x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
    return bmp;
}

// An open engine with its screen made as run makes it, but no window.
bool open_screen(FrameFn frame, float scanlines) {
    hl_reset();
    engine = engine_open();
    if (!engine) return false;
    engine->cfg_screen(192, 320, 3);
    engine->cfg_scanlines(scanlines);
    if (frame == sprite_frame) {
        std::vector<uint8_t> bmp = sprite_bitmap();
        sprite = engine->image_load(bmp.data(), IMAGE_KEY_COLOR | 0xFF00FF, 1);
        if (sprite < 0) return false;
        // Build all four orientations before timing.
        sprite_frame();
    }
    return run_prepare(frame);
}

void close_screen() {
    engine->shutdown();
    hl_reset();
    sprite = -1;
}

void BM_FrameStep(benchmark::State& state) {
    if (!open_screen(empty_frame, 0.0f)) return state.SkipWithError("engine not opened");
    for (auto _ : state) benchmark::DoNotOptimize(frame_step());
    close_screen();
}
BENCHMARK(BM_FrameStep);

void BM_FrameStepTwelveKeyedImages(benchmark::State& state) {
    if (!open_screen(sprite_frame, 0.0f)) return state.SkipWithError("engine not opened");
    for (auto _ : state) benchmark::DoNotOptimize(frame_step());
    close_screen();
}
BENCHMARK(BM_FrameStepTwelveKeyedImages);

// A display-synchronised paint: frame step, enlarged copy into the window,
// 320 scanlines at full strength, end of the draw (no vertical refresh on
// the headless backend).
void BM_PresentFrame(benchmark::State& state) {
    if (!open_screen(empty_frame, 1.0f) || !presentation_open(frame_source()))
        return state.SkipWithError("presentation not opened");
    set_frames_in_paint(true);
    for (auto _ : state) benchmark::DoNotOptimize(present_frame());
    close_screen();
}
BENCHMARK(BM_PresentFrame);

}  // namespace

BENCHMARK_MAIN();
