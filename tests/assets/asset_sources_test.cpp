// The shipped picture and font sources: they compile, have the sizes and
// palettes the game loads them with, and fit together where the game joins them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "picture_text.h"

namespace {

Picture load_source(const std::string& relative) {
    const std::string path = std::string(QUILLAR_ASSET_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    std::string error;
    EXPECT_TRUE(picture_parse(text, path, p, error)) << error;
    return p;
}

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

struct Shipped {
    const char* source;
    int width;
    int height;
    uint32_t color0;
    uint32_t color1;
};

// Pictures are black lines (index 0) on white (index 1, the transparent key);
// the font sheet is white glyphs (index 1) on black (index 0, keyed out).
const Shipped SHIPPED[] = {
    {"art/GIRLHEAD.txt", 32, 28, 0x000000, 0xFFFFFF},
    {"art/GIRLBODY.txt", 32, 40, 0x000000, 0xFFFFFF},
    {"art/HOUSE.txt", 128, 138, 0x000000, 0xFFFFFF},
    {"art/ENDING.txt", 128, 158, 0x000000, 0xFFFFFF},
    {"font/GLYFEN16.txt", 256, 256, 0x000000, 0xFFFFFF},
};

TEST(AssetSources, CompileToBitmapsOfTheLoadedSizeAndPalette) {
    for (const Shipped& s : SHIPPED) {
        const Picture p = load_source(s.source);
        EXPECT_EQ(p.width, s.width) << s.source;
        EXPECT_EQ(p.height, s.height) << s.source;
        EXPECT_EQ(p.palette[0], s.color0) << s.source;
        EXPECT_EQ(p.palette[1], s.color1) << s.source;
        size_t ones = 0;
        for (uint8_t v : p.indices) ones += v;
        EXPECT_GT(ones, 0u) << s.source << " has no index-1 pixels";
        EXPECT_LT(ones, p.indices.size()) << s.source << " has no index-0 pixels";

        const std::vector<uint8_t> file = bitmap_encode(p);
        ASSERT_GE(file.size(), 62u);
        EXPECT_EQ(int32_t(read32(file, 18)), s.width) << s.source;
        EXPECT_EQ(int32_t(read32(file, 22)), s.height) << s.source;
        EXPECT_EQ(file[28], 1) << s.source;
        EXPECT_EQ(read32(file, 54) & 0xFFFFFF, s.color0) << s.source;
        EXPECT_EQ(read32(file, 58) & 0xFFFFFF, s.color1) << s.source;
        EXPECT_EQ(file.size(), 62u + bitmap_stride(s.width) * uint32_t(s.height)) << s.source;
    }
}

bool black(const Picture& p, int x, int y) { return p.indices[size_t(y * p.width + x)] == 0; }

// The game draws the head's bottom row over the body's top row and, when the
// head is raised, 2-pixel neck lines at screen x + 28 and x + 36, whose round
// pen covers x + 27..28 and x + 35..36. At the doubled size the pictures hold
// only even pairs of screen columns, so the neck drawn in both is two bitmap
// columns wide, 13-14 and 17-18 (x + 26..29, x + 34..37): the lines run on
// inside it.
TEST(AssetSources, HeadAndBodyMeetOnTheNeckLines) {
    const Picture head = load_source("art/GIRLHEAD.txt");
    const Picture body = load_source("art/GIRLBODY.txt");
    for (int x = 0; x < 32; ++x) {
        const bool neck = x == 13 || x == 14 || x == 17 || x == 18;
        EXPECT_EQ(black(head, x, 27), neck) << "head bottom row, column " << x;
        EXPECT_EQ(black(body, x, 0), neck) << "body top row, column " << x;
    }
}

// The house scene draws the head over the picture, keyed on white, so any
// picture line under the head's face would show through it. The picture is
// drawn at screen (-32, 32) and the head at (64, 172..174), both doubled:
// head pixel (x, y) falls on picture column 48 + x, rows 70 + y and 71 + y.
TEST(AssetSources, HouseLeavesTheFaceOfTheHeadClear) {
    const Picture head = load_source("art/GIRLHEAD.txt");
    const Picture house = load_source("art/HOUSE.txt");
    // The face: white pixels of the head that the outside cannot reach.
    std::vector<uint8_t> outside(size_t(head.width * head.height), 0);
    std::vector<int> stack;
    for (int y = 0; y < head.height; ++y)
        for (int x = 0; x < head.width; ++x)
            if ((x == 0 || y == 0 || x == head.width - 1 || y == head.height - 1) &&
                !black(head, x, y))
                stack.push_back(y * head.width + x);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (outside[size_t(i)]) continue;
        outside[size_t(i)] = 1;
        const int x = i % head.width, y = i / head.width;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next)
            if (n[0] >= 0 && n[1] >= 0 && n[0] < head.width && n[1] < head.height &&
                !black(head, n[0], n[1]) && !outside[size_t(n[1] * head.width + n[0])])
                stack.push_back(n[1] * head.width + n[0]);
    }
    int face = 0;
    for (int y = 0; y < head.height; ++y)
        for (int x = 0; x < head.width; ++x) {
            if (black(head, x, y) || outside[size_t(y * head.width + x)]) continue;
            ++face;
            for (int row : {70 + y, 71 + y})
                EXPECT_FALSE(black(house, 48 + x, row))
                    << "picture line under the face at head pixel (" << x << ", " << y << ")";
        }
    EXPECT_GT(face, 100) << "the head should have a face enclosed by hair and chin";
}

// The ending scene writes up to three glyphs at screen (136, 270..274) over
// the picture drawn at (-32, 0): picture columns 84..107, rows 135..144.
TEST(AssetSources, EndingLeavesRoomForItsTextLine) {
    const Picture ending = load_source("art/ENDING.txt");
    for (int y = 135; y <= 144; ++y)
        for (int x = 84; x <= 107; ++x)
            EXPECT_FALSE(black(ending, x, y)) << "picture line at (" << x << ", " << y << ")";
}

bool cell_empty(const Picture& sheet, int code) {
    const int x0 = (code & 15) * 16, y0 = (code >> 4) * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (sheet.indices[size_t((y0 + y) * 256 + x0 + x)]) return false;
    return true;
}

bool cells_equal(const Picture& sheet, int a, int b) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (sheet.indices[size_t(((a >> 4) * 16 + y) * 256 + (a & 15) * 16 + x)] !=
                sheet.indices[size_t(((b >> 4) * 16 + y) * 256 + (b & 15) * 16 + x)])
                return false;
    return true;
}

TEST(AssetSources, FontSheetHasTheGlyphsTheGameWrites) {
    const Picture sheet = load_source("font/GLYFEN16.txt");
    const std::string needed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?'-:;()/";
    for (char c : needed)
        EXPECT_FALSE(cell_empty(sheet, uint8_t(c))) << "no glyph for '" << c << "'";
    // Told apart: every pair of the needed glyphs differs.
    for (size_t i = 0; i < needed.size(); ++i)
        for (size_t j = i + 1; j < needed.size(); ++j)
            EXPECT_FALSE(cells_equal(sheet, uint8_t(needed[i]), uint8_t(needed[j])))
                << needed[i] << " and " << needed[j] << " are the same glyph";
    EXPECT_TRUE(cell_empty(sheet, ' ')) << "space must be an empty cell";
    EXPECT_TRUE(cell_empty(sheet, 0xFF)) << "0xFF ends a string and is never drawn";
}

}  // namespace
