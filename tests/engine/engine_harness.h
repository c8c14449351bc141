// A small harness over the headless backend: every test starts from a reset
// backend and a freshly opened engine, gives the frame loop a body (the
// frame's number counted from 1 is passed in) and reads what the virtual
// window showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/api.h"
#include "platform/headless/headless.h"

namespace harness {

// The body of every frame; returns nonzero to go on.
inline std::function<int32_t(uint32_t)> frame_body;
inline uint32_t frames_called = 0;

inline int32_t frame_trampoline() {
    ++frames_called;
    return frame_body ? frame_body(frames_called) : 0;
}

// The window image after run, copied out.
struct WindowImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline WindowImage window_image() {
    WindowImage image;
    const uint32_t* pixels = hl_window_image(&image.width, &image.height);
    if (pixels)
        image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
    return image;
}

inline HlWindowInfo window_info() {
    HlWindowInfo info{};
    hl_window_info(&info);
    return info;
}

}  // namespace harness

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hl_reset();
        harness::frame_body = nullptr;
        harness::frames_called = 0;
        api = engine_open();
        ASSERT_NE(api, nullptr);
    }

    void TearDown() override {
        if (api) api->shutdown();
        hl_reset();
        harness::frame_body = nullptr;
    }

    // Runs the frame loop with the given body until it returns 0 or the
    // window is closed.
    void run(std::function<int32_t(uint32_t)> body) {
        harness::frame_body = std::move(body);
        harness::frames_called = 0;
        api->run(harness::frame_trampoline);
    }

    // Runs exactly count frames (the body, if any, sees each of them).
    void run_frames(uint32_t count, std::function<void(uint32_t)> body = nullptr) {
        run([count, body](uint32_t frame) -> int32_t {
            if (body) body(frame);
            return frame < count ? 1 : 0;
        });
    }

    // The game's usual screen: 192 x 320 with automatic scale.
    void portrait_screen(float scanlines = 0.0f) {
        ASSERT_EQ(api->cfg_screen(192, 320, 0), 1);
        ASSERT_EQ(api->cfg_scanlines(scanlines), 1);
    }

    const EngineApi* api = nullptr;
};
