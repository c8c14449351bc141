// An open engine without the frame loop: the game's copy of the table, the
// resource and text modules set up as start-up does, and a 192 x 320
// canvas surface (filled with a backdrop colour) as the drawing target.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/surface.h"
#include "game/game.h"
#include "game/resources.h"
#include "game/text.h"
#include "platform/headless/headless.h"

struct Canvas {
    std::vector<uint32_t> pixels;  // top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * 192 + x]; }
    int count(uint32_t c) const {
        int n = 0;
        for (uint32_t p : pixels) n += p == c;
        return n;
    }
    int count_in(uint32_t c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == c;
        return n;
    }
};

class TextFixture : public ::testing::Test {
  protected:
    static constexpr uint32_t BACKDROP = 0x808080;

    void SetUp() override {
        hl_reset();
        fonts_reset();
        figure_reset();
        const EngineApi* table = engine_open();
        ASSERT_NE(table, nullptr);
        game_api = *table;
        res_module.res_init(&game_api);
        text_module.text_init(&game_api);
        canvas_id = game_api.surface_create(192, 320, 0);
        ASSERT_GE(canvas_id, 0);
        clear();
    }

    void TearDown() override {
        game_api.shutdown();
        fonts_reset();
        figure_reset();
        hl_reset();
    }

    void build_game_fonts() {
        ASSERT_EQ(text_module.font_build(0, "GLYFEN16", 16, 16, 1, 0, 0), 1);
        ASSERT_EQ(text_module.font_build(1, "GLYFEN16", 16, 16, 1, 0x007000, 0), 1);
        ASSERT_EQ(text_module.font_build(2, "GLYFEN16", 16, 16, 1, 0x424EF5, 0), 1);
        ASSERT_EQ(text_module.font_build(3, "GLYFEN16", 16, 16, 1, 0xEFF542, 0), 1);
        clear();
    }

    // Makes the canvas the target and fills it with the backdrop.
    void clear() {
        game_api.set_target(canvas_id);
        game_api.draw_rect(0, 0, 192, 320, 1, BACKDROP, 1);
    }

    Canvas canvas() const {
        Canvas c;
        const uint32_t* p = surface_pixels(canvas_id);
        c.pixels.resize(192 * 320);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 192; ++x)
                c.pixels[static_cast<size_t>(y) * 192 + x] =
                    p[static_cast<size_t>(319 - y) * 192 + x] & 0xFFFFFF;
        return c;
    }

    // Text as a GlyphString (kept alive by the fixture).
    GlyphString glyphs(const char* text) {
        std::vector<uint8_t>& s = strings.emplace_back(text, text + std::strlen(text));
        s.push_back(GLYPH_END);
        return s.data();
    }

    SurfaceId canvas_id = -1;
    std::vector<std::vector<uint8_t>> strings{};
};
