// The icon painter: classifying the head's picture, narrowing it for the
// small sizes, the layouts of the desktop sizes and the drawn icon.
//
// Grids are written as text: '#' ink, 'o' an enclosed area, '.' outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "icon_art.h"
#include "picture_text.h"

namespace {

using Rows = std::vector<std::string>;

// The desktop's sizes and the web manifest's (192, 512).
constexpr int DESKTOP_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};
constexpr int MASKABLE_SIZES[] = {192, 512};
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

// A text picture of rows of '#' and '.', with the palette given as its two
// lines (which character has which index and colour).
Picture picture_from(const Rows& rows, const std::string& palette) {
    std::string text = "bitmap " + std::to_string(rows[0].size()) + " " +
                       std::to_string(rows.size()) + "\n" + palette;
    for (const std::string& row : rows) text += row + "\n";
    Picture picture;
    std::string error;
    EXPECT_TRUE(picture_parse(text, "fixture.txt", picture, error)) << error;
    return picture;
}

const char* const BLACK_ON_WHITE = "# = 0 000000\n. = 1 FFFFFF\n";

Rows grid_rows(const HeadGrid& grid) {
    Rows rows;
    for (int y = 0; y < grid.height; ++y) {
        std::string row;
        for (int x = 0; x < grid.width; ++x) row += ".#o"[grid.at(x, y)];
        rows.push_back(row);
    }
    return rows;
}

HeadGrid grid_from(const Rows& rows) {
    HeadGrid grid;
    grid.height = int(rows.size());
    grid.width = rows.empty() ? 0 : int(rows[0].size());
    for (const std::string& row : rows)
        for (char c : row)
            grid.cells.push_back(c == '#' ? HEAD_INK : c == 'o' ? HEAD_INSIDE : HEAD_OUTSIDE);
    return grid;
}

int count_kind(const HeadGrid& grid, uint8_t kind) {
    return int(std::count(grid.cells.begin(), grid.cells.end(), kind));
}

HeadGrid real_head() {
    std::ifstream in(QUILLAR_HEAD_PICTURE, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << QUILLAR_HEAD_PICTURE;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    std::string error;
    EXPECT_TRUE(picture_parse(text, QUILLAR_HEAD_PICTURE, picture, error)) << error;
    return head_classify(picture);
}

uint32_t alpha(uint32_t argb) { return argb >> 24; }

// ---------------------------------------------------------------------------
// head_classify

struct ClassifyCase {
    const char* name;
    Rows picture;
    const char* palette;
    Rows grid;
};

const ClassifyCase CLASSIFY_CASES[] = {
    {"enclosed_square",
     {".......", "..###..", "..#.#..", "..###..", ".......", "......."},
     BLACK_ON_WHITE,
     {"###", "#o#", "###"}},
    // A light pixel beside the hole, four-way, lets the outside in.
    {"four_way_gap_leaks",
     {".....", ".###.", ".#...", ".###.", "....."},
     BLACK_ON_WHITE,
     {"###", "#..", "###"}},
    // Light pixels that only touch corner to corner are not joined: the
    // bottom right corner is open diagonally and the inside stays enclosed.
    {"diagonal_gap_holds",
     {"......", ".####.", ".#..#.", ".#..#.", ".###..", "......"},
     BLACK_ON_WHITE,
     {"####", "#oo#", "#oo#", "###."}},
    {"two_areas_one_open",
     {"#######", "#.#....", "#######"},
     BLACK_ON_WHITE,
     {"#######", "#o#....", "#######"}},
    // Ink on the picture's edge still encloses; a light pixel on the edge is
    // outside however much ink surrounds it.
    {"ink_on_the_edge", {"####", "#..#", "####"}, BLACK_ON_WHITE, {"####", "#oo#", "####"}},
    {"open_to_the_left", {"####", "...#", "####"}, BLACK_ON_WHITE, {"####", "...#", "####"}},
    {"open_to_the_right", {"####", "#...", "####"}, BLACK_ON_WHITE, {"####", "#...", "####"}},
    {"open_at_the_top", {"#.##", "#..#", "####"}, BLACK_ON_WHITE, {"#.##", "#..#", "####"}},
    {"open_at_the_bottom", {"####", "#..#", "##.#"}, BLACK_ON_WHITE, {"####", "#..#", "##.#"}},
    // The colour makes a pixel ink, not its palette index.
    {"palette_swapped",
     {".....", ".###.", ".#.#.", ".###.", "....."},
     "# = 1 000000\n. = 0 FFFFFF\n",
     {"###", "#o#", "###"}},
    {"coloured_palette", {"....", ".##.", "...."}, "# = 1 1020A0\n. = 0 EFF542\n", {"##"}},
    // Cropped to what is not outside, wherever that sits in the picture.
    {"crop_off_centre",
     {"........", "........", "......#.", "...###..", "...#.#..", "...###..", "........"},
     BLACK_ON_WHITE,
     {"...#", "###.", "#o#.", "###."}},
    {"all_ink", {"###", "###"}, BLACK_ON_WHITE, {"###", "###"}},
    {"no_ink", {"....", "....", "...."}, BLACK_ON_WHITE, {}},
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.name; }

class HeadClassify : public testing::TestWithParam<ClassifyCase> {};

TEST_P(HeadClassify, GivesTheExpectedGrid) {
    const ClassifyCase& c = GetParam();
    const HeadGrid grid = head_classify(picture_from(c.picture, c.palette));
    ASSERT_EQ(grid.cells.size(), size_t(grid.width) * grid.height);
    EXPECT_EQ(grid_rows(grid), c.grid);
    if (c.grid.empty()) {
        EXPECT_EQ(grid.width, 0);
        EXPECT_EQ(grid.height, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, HeadClassify, testing::ValuesIn(CLASSIFY_CASES),
                         [](const testing::TestParamInfo<ClassifyCase>& info) {
                             return info.param.name;
                         });

// The shipped head: its face is closed only four-way (the chin's corners
// touch the outside diagonally), so it must come out as an enclosed area
// larger than the shine in the hair, and every row and column of the crop
// holds something that is not outside.
TEST(HeadClassifyRealHead, FaceIsEnclosedAndCropIsTight) {
    const HeadGrid head = real_head();
    ASSERT_GT(head.width, 0);
    ASSERT_GT(head.height, 0);
    EXPECT_GT(count_kind(head, HEAD_INSIDE), head.width * head.height / 8);
    for (int y = 0; y < head.height; ++y) {
        bool any = false;
        for (int x = 0; x < head.width; ++x) any |= head.at(x, y) != HEAD_OUTSIDE;
        EXPECT_TRUE(any) << "row " << y;
    }
    for (int x = 0; x < head.width; ++x) {
        bool any = false;
        for (int y = 0; y < head.height; ++y) any |= head.at(x, y) != HEAD_OUTSIDE;
        EXPECT_TRUE(any) << "column " << x;
    }
}

// ---------------------------------------------------------------------------
// head_narrow

struct NarrowCase {
    const char* name;
    Rows grid;
    int width;
    int height;
    Rows expected;
};

const NarrowCase NARROW_CASES[] = {
    {"fits_exactly", {"#o#", "###"}, 3, 2, {"#o#", "###"}},
    {"fits_with_room", {"#o#", "###"}, 40, 40, {"#o#", "###"}},
    {"repeated_row_goes", {".##.", "#oo#", "#oo#", "####"}, 4, 3, {".##.", "#oo#", "####"}},
    {"repeated_column_goes", {".#oo#", "##oo#", ".####"}, 4, 3, {".#o#", "##o#", ".###"}},
    // Of two runs of equal rows, the longer loses a row first, though the
    // shorter lies nearer the middle.
    {"longest_run_first",
     {"###", "###", "###", "#o#", "#o#", ".#.", "#.."},
     3,
     6,
     {"###", "###", "#o#", "#o#", ".#.", "#.."}},
    // Both repeats go before any line that differs from its neighbours.
    {"repeats_of_both_axes", {"#.##", "#o##", "#o##", "#..."}, 3, 3, {"#.#", "#o#", "#.."}},
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

class HeadNarrow : public testing::TestWithParam<NarrowCase> {};

TEST_P(HeadNarrow, TakesOutTheCheapestLines) {
    const NarrowCase& c = GetParam();
    const HeadGrid out = head_narrow(grid_from(c.grid), c.width, c.height);
    ASSERT_EQ(out.cells.size(), size_t(out.width) * out.height);
    EXPECT_EQ(grid_rows(out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Grids, HeadNarrow, testing::ValuesIn(NARROW_CASES),
                         [](const testing::TestParamInfo<NarrowCase>& info) {
                             return info.param.name;
                         });

// A change between ink and an enclosed area (an eye) weighs more than a
// change of outline, so the row with the eye survives even though, counted
// pixel for pixel, it is as cheap to lose as the others and nearer the
// middle.
TEST(HeadNarrowWeights, EyeOutlastsOutline) {
    const HeadGrid out = head_narrow(grid_from({"###", "#o#", "###", "##."}), 3, 3);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(count_kind(out, HEAD_INSIDE), 1) << testing::PrintToString(grid_rows(out));
}

// Narrowed to any size, the real head comes out exactly as large as asked
// (never larger, never smaller than needed), and only along the axes that
// were too big.
TEST(HeadNarrowRealHead, NeverExceedsTheRequestedSize) {
    const HeadGrid head = real_head();
    ASSERT_GT(head.width, 1);
    for (int w = 1; w <= head.width + 2; ++w) {
        for (int h = 1; h <= head.height + 2; h += 3) {
            const HeadGrid out = head_narrow(head, w, h);
            ASSERT_EQ(out.width, std::min(w, head.width)) << w << " x " << h;
            ASSERT_EQ(out.height, std::min(h, head.height)) << w << " x " << h;
            ASSERT_EQ(out.cells.size(), size_t(out.width) * out.height);
        }
    }
}

// ---------------------------------------------------------------------------
// icon_layout

TEST(IconLayout, EveryDesktopSizeHasOne) {
    for (int size : DESKTOP_SIZES) {
        const IconLayout* layout = icon_layout(size);
        ASSERT_NE(layout, nullptr) << size;
        EXPECT_EQ(layout->size, size);
        EXPECT_GE(layout->scale, 1) << size;
        EXPECT_GE(layout->fit_width, 1) << size;
        EXPECT_GE(layout->fit_height, 1) << size;
    }
}

TEST(IconLayout, OtherSizesHaveNone) {
    for (int size : {-16, 0, 1, 8, 15, 17, 20, 23, 31, 33, 96, 255, 257, 511, 1024})
        EXPECT_EQ(icon_layout(size), nullptr) << size;
    for (int size : {0, 16, 32, 64, 128, 256, 511, 1024})
        EXPECT_EQ(icon_maskable_layout(size), nullptr) << size;
}

// ---------------------------------------------------------------------------
// Maskable icons: opaque to every edge in the plain fill, the whole head
// drawn at the layout's scale, and all of it inside the central circle of
// 40 % of the size that every launcher's shape keeps.
TEST(IconDraw, MaskableIsFullBleedWithTheHeadInTheSafeCircle) {
    const HeadGrid head = real_head();
    ASSERT_GT(head.width, 0);
    for (int size : MASKABLE_SIZES) {
        SCOPED_TRACE(size);
        const IconLayout* layout = icon_maskable_layout(size);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->size, size);
        const HeadGrid narrowed = head_narrow(head, layout->fit_width, layout->fit_height);
        const std::vector<uint32_t> icon = icon_draw(narrowed, *layout);
        ASSERT_EQ(icon.size(), size_t(size) * size);
        const uint32_t fill = icon[0];
        EXPECT_EQ(alpha(fill), 0xFFu);
        const float centre = size / 2.0f, safe = 0.4f * size;
        int black = 0, white = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t p = icon[size_t(y) * size + x];
                if (p != OPAQUE_BLACK && p != OPAQUE_WHITE) {
                    EXPECT_EQ(p, fill) << "pixel " << x << ", " << y;
                    continue;
                }
                (p == OPAQUE_BLACK ? black : white)++;
                // The pixel's farthest corner from the centre.
                const float dx = std::max(std::abs(x - centre), std::abs(x + 1 - centre));
                const float dy = std::max(std::abs(y - centre), std::abs(y + 1 - centre));
                EXPECT_LE(dx * dx + dy * dy, safe * safe) << "head pixel " << x << ", " << y;
            }
        const int blocks = layout->scale * layout->scale;
        EXPECT_EQ(black, count_kind(narrowed, HEAD_INK) * blocks);
        EXPECT_EQ(white, count_kind(narrowed, HEAD_INSIDE) * blocks);
    }
}

// ---------------------------------------------------------------------------
// icon_draw

// The real head drawn at every size: narrowed to the layout, all of it is
// drawn (no pixel clipped away), every pixel of it lies on the rounded
// square's plain fill (clear of the corners and the edge line), and the
// square shows unchanged around it.
TEST(IconDraw, RealHeadFitsInsideItsSquare) {
    const HeadGrid head = real_head();
    ASSERT_GT(head.width, 0);
    for (int size : DESKTOP_SIZES) {
        SCOPED_TRACE(size);
        const IconLayout& layout = *icon_layout(size);
        const HeadGrid narrowed = head_narrow(head, layout.fit_width, layout.fit_height);
        EXPECT_LE(narrowed.width * layout.scale, size - 2 * layout.margin);
        EXPECT_LE(narrowed.height * layout.scale, size - 2 * layout.margin);

        const std::vector<uint32_t> icon = icon_draw(narrowed, layout);
        const std::vector<uint32_t> square = icon_draw(HeadGrid{}, layout);
        ASSERT_EQ(icon.size(), size_t(size) * size);
        ASSERT_EQ(square.size(), icon.size());
        const uint32_t fill = square[size_t(size / 2) * size + size / 2];
        ASSERT_EQ(alpha(fill), 0xFFu);
        int black = 0, white = 0;
        for (size_t i = 0; i < icon.size(); ++i) {
            if (icon[i] != OPAQUE_BLACK && icon[i] != OPAQUE_WHITE) {
                EXPECT_EQ(icon[i], square[i]) << "pixel " << i % size << ", " << i / size;
                continue;
            }
            (icon[i] == OPAQUE_BLACK ? black : white)++;
            EXPECT_EQ(square[i], fill) << "head pixel " << i % size << ", " << i / size;
        }
        const int blocks = layout.scale * layout.scale;
        EXPECT_EQ(black, count_kind(narrowed, HEAD_INK) * blocks);
        EXPECT_EQ(white, count_kind(narrowed, HEAD_INSIDE) * blocks);
    }
}

TEST(IconDraw, SquareCornersTransparentCentreOpaqueManyColors) {
    const HeadGrid head = real_head();
    for (int size : DESKTOP_SIZES) {
        SCOPED_TRACE(size);
        const IconLayout& layout = *icon_layout(size);
        const std::vector<uint32_t> icon =
            icon_draw(head_narrow(head, layout.fit_width, layout.fit_height), layout);
        ASSERT_EQ(icon.size(), size_t(size) * size);
        const int last = size - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(alpha(icon[size_t(y) * size + x]), 0u) << "corner " << x << ", " << y;
        EXPECT_EQ(alpha(icon[size_t(size / 2) * size + size / 2]), 0xFFu);
        // The edge is smoothed: some pixels are neither clear nor opaque.
        EXPECT_TRUE(std::any_of(icon.begin(), icon.end(),
                                [](uint32_t p) { return alpha(p) > 0 && alpha(p) < 0xFF; }));
        // Ink, the enclosed areas, the fill and its edge at least.
        const std::set<uint32_t> colors(icon.begin(), icon.end());
        EXPECT_GT(colors.size(), 2u);
        EXPECT_TRUE(colors.count(OPAQUE_BLACK));
        EXPECT_TRUE(colors.count(OPAQUE_WHITE));
    }
}

// A small grid whose neighbouring cells all differ, its corners not outside,
// drawn at every layout's scale: each cell is a scale x scale block of its
// colour, the whole head is centred, and outside cells show the square.
TEST(IconDraw, HeadPixelsAreSquareBlocksOfTheScale) {
    const HeadGrid grid = grid_from({"#o#o#", "o.#.o", "#o.o#"});
    for (int size : DESKTOP_SIZES) {
        SCOPED_TRACE(size);
        const IconLayout& layout = *icon_layout(size);
        const int s = layout.scale;
        const std::vector<uint32_t> icon = icon_draw(grid, layout);
        const std::vector<uint32_t> square = icon_draw(HeadGrid{}, layout);
        ASSERT_EQ(icon.size(), size_t(size) * size);

        int x0 = size, y0 = size, x1 = -1, y1 = -1;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t p = icon[size_t(y) * size + x];
                if (p != OPAQUE_BLACK && p != OPAQUE_WHITE) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_EQ(x1 - x0 + 1, grid.width * s);
        ASSERT_EQ(y1 - y0 + 1, grid.height * s);
        EXPECT_LE(std::abs(x0 - (size - 1 - x1)), 1);
        EXPECT_LE(std::abs(y0 - (size - 1 - y1)), 1);

        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint8_t kind = grid.at((x - x0) / s, (y - y0) / s);
                const size_t i = size_t(y) * size + x;
                const uint32_t want = kind == HEAD_INK      ? OPAQUE_BLACK
                                      : kind == HEAD_INSIDE ? OPAQUE_WHITE
                                                            : square[i];
                ASSERT_EQ(icon[i], want) << "pixel " << x << ", " << y;
            }
    }
}

}  // namespace
