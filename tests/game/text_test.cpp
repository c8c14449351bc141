// Glyph fonts and text, on an open engine without the frame loop: fonts are
// built from the real glyph sheet and drawn onto a 192 x 320 surface.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/lines.h"
#include "game/resources.h"
#include "game/text.h"
#include "platform/headless/headless.h"
#include "tests/game/text_fixture.h"

namespace {

TEST_F(TextFixture, ColorZeroGivesNearBlackGlyphsThatStayVisible) {
    ASSERT_EQ(text_module.font_build(0, "GLYFEN16", 16, 16, 1, 0, 0), 1);
    clear();
    text_module.text_draw(0, 10, 10, glyphs("A"));
    const Canvas c = canvas();
    EXPECT_GT(c.count(0x010101), 20);
    EXPECT_EQ(c.count(0x010101) + c.count(BACKDROP), 192 * 320);
}

TEST_F(TextFixture, BuiltSlotFields) {
    struct Case {
        const char* name;
        uint8_t scale;
        int shadow;
        int16_t glyph;
        int16_t pitch;
        int overlap;
    } cases[] = {
        {"game font", 1, 0, 16, 32, 0},
        {"shadow", 1, 1, 17, 32, 1},
        {"scale 2 shadow", 2, 1, 34, 64, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(text_module.font_build(5, "GLYFEN16", 16, 16, k.scale, 0x00FF00, k.shadow), 1);
        const FontSlot* f = font_slot(5);
        EXPECT_EQ(f->in_use, 1);
        EXPECT_EQ(f->glyph_w, k.glyph);
        EXPECT_EQ(f->glyph_h, k.glyph);
        EXPECT_EQ(f->pitch_x, k.pitch);
        EXPECT_EQ(f->pitch_y, k.pitch);
        EXPECT_EQ(f->overlap, k.overlap);
        EXPECT_EQ(f->scale, k.scale);
        // The font surface is 16 cells of twice the glyph, and the build
        // leaves it as the drawing target.
        int32_t w = 0, h = 0;
        surface_size(f->surface, &w, &h);
        EXPECT_EQ(w, 16 * k.pitch);
        EXPECT_EQ(h, 16 * k.pitch);
        EXPECT_EQ(get_target(), f->surface);
    }
}

TEST_F(TextFixture, RefusedBuildsLeaveTheSlotUnbuilt) {
    EXPECT_EQ(text_module.font_build(32, "GLYFEN16", 16, 16, 1, 0, 0), 0);
    EXPECT_EQ(text_module.font_build(7, "NOSUCHSHEET", 16, 16, 1, 0, 0), 0);
    EXPECT_EQ(font_slot(7)->in_use, 0);
    EXPECT_EQ(font_slot(7)->glyph_w, 0);
    EXPECT_EQ(font_slot(32), nullptr);
}

TEST_F(TextFixture, GlyphsAdvanceSixteenPixels) {
    build_game_fonts();
    // "AB" drawn at x 20 is "A" at 20 and "B" at 36.
    text_module.text_draw(1, 20, 40, glyphs("AB"));
    const Canvas both = canvas();
    clear();
    text_module.text_draw(1, 20, 40, glyphs("A"));
    text_module.text_draw(1, 36, 40, glyphs("B"));
    EXPECT_EQ(both.pixels, canvas().pixels);
    EXPECT_GT(both.count(0x007000), 40);
}

TEST_F(TextFixture, ShadowFontsOverlapByOnePixel) {
    ASSERT_EQ(text_module.font_build(6, "GLYFEN16", 16, 16, 1, 0xFF0000, 1), 1);
    clear();
    text_module.text_draw(6, 0, 0, glyphs("II"));
    const Canvas both = canvas();
    clear();
    text_module.text_draw(6, 0, 0, glyphs("I"));
    text_module.text_draw(6, 16, 0, glyphs("I"));
    EXPECT_EQ(both.pixels, canvas().pixels);
    EXPECT_GT(both.count(0x000001), 0);  // the shadow copy
}

TEST_F(TextFixture, CentringRoundsDown) {
    build_game_fonts();
    struct Case {
        const char* text;
        int x;  // where the centred text starts
    } cases[] = {{"HELLO", 56}, {"ABCDEFGHIJKL", 0}, {"A", 88}, {"AB", 80}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        clear();
        text_module.text_draw_centred(2, 0, 100, 192, glyphs(k.text));
        const Canvas centred = canvas();
        clear();
        text_module.text_draw(2, k.x, 100, glyphs(k.text));
        EXPECT_EQ(centred.pixels, canvas().pixels);
    }
    // An odd spare width: (191 - 16) / 2 = 87.5 starts at 87.
    clear();
    text_module.text_draw_centred(2, 0, 100, 191, glyphs("A"));
    const Canvas odd = canvas();
    clear();
    text_module.text_draw(2, 87, 100, glyphs("A"));
    EXPECT_EQ(odd.pixels, canvas().pixels);
}

TEST_F(TextFixture, EmptyStringDrawsNothing) {
    build_game_fonts();
    const uint8_t empty[] = {GLYPH_END};
    EXPECT_EQ(text_module.text_draw(0, 0, 0, empty), 1);
    EXPECT_EQ(text_module.text_draw_centred(0, 0, 0, 192, empty), 1);
    EXPECT_EQ(canvas().count(BACKDROP), 192 * 320);
}

TEST_F(TextFixture, UnbuiltSlotShowsNothing) {
    build_game_fonts();
    EXPECT_EQ(text_module.text_draw(20, 0, 0, glyphs("ABC")), 1);
    EXPECT_EQ(canvas().count(BACKDROP), 192 * 320);
}

// Every line the game shows uses glyphs the sheet has, and centred lines
// fit the screen.
TEST_F(TextFixture, EveryGameLineIsDrawable) {
    build_game_fonts();
    struct Case {
        const char* name;
        GlyphString line;
        int max;
    } cases[] = {
        {"prompt 1", LINE_PROMPT_1, 12},   {"prompt 2", LINE_PROMPT_2, 12},
        {"heading 1", LINE_HEADING_1, 12}, {"heading 2", LINE_HEADING_2, 12},
        {"heading 3", LINE_HEADING_3, 12}, {"menu 0", LINE_MENU[0], 8},
        {"menu 1", LINE_MENU[1], 8},       {"menu 2", LINE_MENU[2], 8},
        {"house 1", LINE_HOUSE_1, 12},     {"house 2", LINE_HOUSE_2, 12},
        {"ending", LINE_ENDING, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int n = glyph_count(k.line);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, k.max);
        for (int i = 0; i < n; ++i) {
            if (k.line[i] == ' ') continue;
            clear();
            const uint8_t one[] = {k.line[i], GLYPH_END};
            text_module.text_draw(0, 0, 0, one);
            EXPECT_GT(canvas().count(0x010101), 0) << "no glyph for '" << char(k.line[i]) << "'";
        }
    }
}

}  // namespace
