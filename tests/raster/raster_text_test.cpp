// Text in the built-in face: backgrounds, styles, scaling and pitch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/raster/raster_fixture.h"

namespace {

constexpr uint32_t BG = 0x00101010;
constexpr uint32_t INK = 0x00FF0000;    // pixel order
constexpr uint32_t PAPER = 0x0000FF00;  // pixel order

struct FontStyle {
    int32_t height = 0, width = 0;
    bool italic = false, underline = false, strike = false, variable = false;
};

// A canvas with a font of the given style selected, ink and paper set.
struct TextCanvas : TestCanvas {
    GfxObject* font;
    GfxObject* old_font;
    TextCanvas(int32_t w, int32_t h, const FontStyle& s, int32_t mode) : TestCanvas(w, h, BG) {
        GfxFontDesc fd{};
        fd.height = s.height;
        fd.width = s.width;
        fd.italic = s.italic;
        fd.underline = s.underline;
        fd.strike_out = s.strike;
        fd.charset = 1;
        fd.quality = 3;
        fd.pitch_family = s.variable ? 2 : 1;
        fd.face = "System";
        font = gfx_create_font(&fd);
        old_font = gfx_select(dc, font);
        gfx_set_text_color(dc, platform_color(INK));
        gfx_set_bk_color(dc, platform_color(PAPER));
        gfx_set_bk_mode(dc, mode);
    }
    ~TextCanvas() {
        gfx_select(dc, old_font);
        gfx_delete_object(font);
    }
    void text(int32_t x, int32_t y, const std::string& s) {
        EXPECT_TRUE(gfx_text_out(dc, x, y, s.data(), int32_t(s.size())));
    }
};

TEST(RasterText, OpaqueFillsTheCellsTransparentDrawsOnlyTheShapes) {
    TextCanvas opaque(40, 24, FontStyle{}, GFX_OPAQUE);
    TextCanvas clear(40, 24, FontStyle{}, GFX_TRANSPARENT);
    opaque.text(3, 4, "Ab!");
    clear.text(3, 4, "Ab!");
    // The default cell is 8 x 16: three cells are 24 x 16, all paper or ink.
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool cell = x >= 3 && x < 27 && y >= 4 && y < 20;
            const uint32_t o = opaque.at(x, y), t = clear.at(x, y);
            if (!cell) {
                ASSERT_EQ(o, BG) << x << "," << y;
                ASSERT_EQ(t, BG) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(o == INK || o == PAPER) << x << "," << y;
            ASSERT_EQ(t, o == INK ? INK : BG) << x << "," << y;  // same shapes
        }
    EXPECT_GT(clear.count(INK), 20);
}

TEST(RasterText, UnderlineAndStrikeOutAreRowsAcrossTheAdvance) {
    struct Case {
        const char* name;
        bool underline, strike;
        int32_t rows;  // full ink rows under a run of spaces
    };
    for (const Case c : {Case{"plain", false, false, 0}, Case{"underline", true, false, 1},
                         Case{"strike", false, true, 1}, Case{"both", true, true, 2}}) {
        SCOPED_TRACE(c.name);
        FontStyle s;
        s.underline = c.underline;
        s.strike = c.strike;
        TextCanvas canvas(32, 16, s, GFX_TRANSPARENT);
        canvas.text(0, 0, "    ");
        int32_t full_rows = 0, underline_row = -1, strike_row = -1;
        for (int32_t y = 0; y < 16; ++y) {
            int32_t n = 0;
            for (int32_t x = 0; x < 32; ++x) n += canvas.at(x, y) == INK;
            if (n == 32) {
                ++full_rows;
                (y > 11 ? underline_row : strike_row) = y;
            } else {
                EXPECT_EQ(n, 0) << "row " << y;
            }
        }
        EXPECT_EQ(full_rows, c.rows);
        // The underline sits below the baseline, the strike through the
        // middle of the small letters.
        if (c.underline) {
            EXPECT_GT(underline_row, 11);
        }
        if (c.strike) {
            EXPECT_GE(strike_row, 6);
            EXPECT_LE(strike_row, 10);
        }
    }
}

TEST(RasterText, ItalicShearsTheTopRightOfTheBaseline) {
    FontStyle slanted;
    slanted.italic = true;
    TextCanvas upright(16, 16, FontStyle{}, GFX_TRANSPARENT),
        italic(16, 16, slanted, GFX_TRANSPARENT);
    upright.text(2, 0, "|");
    italic.text(2, 0, "|");
    // The bar in its top row and in its bottom row: upright they are in the
    // same column, italic the top is further right.
    auto first_ink = [](const TestCanvas& c, int32_t y) {
        for (int32_t x = 0; x < c.width; ++x)
            if (c.at(x, y) == INK) return x;
        return -1;
    };
    GfxRect box;
    ASSERT_TRUE(upright.ink_box(BG, &box));
    const int32_t top = box.top, bottom = box.bottom - 1;
    EXPECT_EQ(first_ink(upright, top), first_ink(upright, bottom));
    EXPECT_GT(first_ink(italic, top), first_ink(italic, bottom) + 1) << italic.picture(BG, INK);
    EXPECT_EQ(italic.count(INK), upright.count(INK));
}

TEST(RasterText, FixedPitchAdvancesACellVariablePitchTheInkWidth) {
    // The advance of one character shows as the width of its opaque cell.
    auto advance = [](const FontStyle& s, const char* ch) {
        TextCanvas c(80, 40, s, GFX_OPAQUE);
        c.text(0, 0, ch);
        GfxRect box;
        c.ink_box(BG, &box);
        return box.right - box.left;
    };
    FontStyle fixed, variable;
    variable.variable = true;
    for (const char* ch : {"i", "m", "W", " ", "."}) EXPECT_EQ(advance(fixed, ch), 8) << ch;
    EXPECT_LT(advance(variable, "i"), advance(variable, "m"));
    EXPECT_LT(advance(variable, "."), advance(variable, "W"));
    EXPECT_EQ(advance(variable, " "), 4);
    EXPECT_LE(advance(variable, "m"), 8);
    // A wider cell scales both.
    FontStyle wide_fixed, wide_variable;
    wide_fixed.width = 16;
    wide_variable.width = 16;
    wide_variable.variable = true;
    EXPECT_EQ(advance(wide_fixed, "i"), 16);
    EXPECT_EQ(advance(wide_variable, "i"), 2 * advance(variable, "i"));
}

TEST(RasterText, FontSizesScaleTheCell) {
    struct Case {
        const char* name;
        int32_t height, width;
        int32_t cell_w, cell_h;
    };
    const Case cases[] = {
        {"default", 0, 0, 8, 16},  {"natural", 16, 8, 8, 16},
        {"double", 32, 0, 16, 32}, {"negative height", -32, 0, 16, 32},
        {"narrow", 24, 6, 6, 24},  {"negative width", 16, -12, 12, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontStyle s;
        s.height = c.height;
        s.width = c.width;
        TextCanvas canvas(80, 80, s, GFX_OPAQUE);
        canvas.text(1, 2, "H");
        GfxRect box;
        ASSERT_TRUE(canvas.ink_box(BG, &box));
        EXPECT_EQ(box.left, 1);
        EXPECT_EQ(box.top, 2);
        EXPECT_EQ(box.right - box.left, c.cell_w);
        EXPECT_EQ(box.bottom - box.top, c.cell_h);
    }
}

TEST(RasterText, EveryPrintableCharacterHasItsOwnShapeAndOthersABox) {
    std::set<std::string> shapes;
    for (int32_t ch = 0x21; ch < 0x7F; ++ch) {
        TextCanvas canvas(8, 16, FontStyle{}, GFX_TRANSPARENT);
        const std::string s(1, char(ch));
        canvas.text(0, 0, s);
        EXPECT_GT(canvas.count(INK), 0) << char(ch);
        shapes.insert(canvas.picture(BG, INK));
    }
    EXPECT_EQ(shapes.size(), size_t(0x7F - 0x21));
    // Codes outside the printable range share one visible box.
    std::set<std::string> boxes;
    for (int32_t ch : {0x01, 0x7F, 0x80, 0xE9, 0xFF}) {
        TextCanvas canvas(8, 16, FontStyle{}, GFX_TRANSPARENT);
        canvas.text(0, 0, std::string(1, char(ch)));
        EXPECT_GT(canvas.count(INK), 0);
        boxes.insert(canvas.picture(BG, INK));
    }
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(shapes.count(*boxes.begin()), 0u);
}

TEST(RasterText, LengthLimitsTheTextAndBadArgumentsAreRefused) {
    TextCanvas canvas(40, 16, FontStyle{}, GFX_OPAQUE);
    EXPECT_TRUE(gfx_text_out(canvas.dc, 0, 0, "ABCDE", 2));
    GfxRect box;
    ASSERT_TRUE(canvas.ink_box(BG, &box));
    EXPECT_EQ(box.right, 16);
    EXPECT_FALSE(gfx_text_out(canvas.dc, 0, 0, "A", -1));
    EXPECT_FALSE(gfx_text_out(canvas.dc, 0, 0, nullptr, 3));
    EXPECT_TRUE(gfx_text_out(canvas.dc, 0, 0, nullptr, 0));
    EXPECT_EQ(gfx_create_font(nullptr), nullptr);
}

}  // namespace
