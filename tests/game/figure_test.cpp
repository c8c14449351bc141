// Resources and the figure: lookups, the figure's geometry, neck lines and
// bob, on an open engine drawing into a canvas.
#include <gtest/gtest.h>

#include "game/resources.h"
#include "tests/game/text_fixture.h"

namespace {

// The rectangle that holds every black pixel of the canvas.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // x1, y1 exclusive
};
Box black_box(const Canvas& c, int x_from = 0, int x_to = 192) {
    Box b;
    for (int y = 0; y < 320; ++y)
        for (int x = x_from; x < x_to; ++x)
            if (c.at(x, y) == 0x000000) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

class FigureFixture : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        game_api.set_color_key(0xFFFFFF);
        figure_load();
        clear();
    }
};

TEST_F(FigureFixture, ResourceLookups) {
    int size = -5;
    EXPECT_EQ(res_module.res_find("NOSUCHNAME", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(res_module.res_find("NOSUCHNAME", nullptr), nullptr);
    EXPECT_EQ(res_module.res_load_image("NOSUCHNAME", 0x1000000, 2), -1);
    const void* head = res_module.res_find("GIRLHEAD", &size);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(static_cast<const char*>(head)[0], 'B');  // a bitmap file
    EXPECT_GT(size, 54);
    EXPECT_GE(figure_state().head_image, 0);
    EXPECT_GE(figure_state().body_image, 0);
    EXPECT_EQ(figure_height(), 134);
}

TEST_F(FigureFixture, HeadAloneAtItsPosition) {
    figure_draw_head({20, 30});
    const Box b = black_box(canvas());
    EXPECT_GE(b.x0, 20);
    EXPECT_GE(b.y0, 30);
    EXPECT_LE(b.x1, 84);
    EXPECT_LE(b.y1, 86);
    EXPECT_GT(b.x1 - b.x0, 32);  // the picture, enlarged twice, is there
}

TEST_F(FigureFixture, StillFigureHeadOverBodyAndNoNeck) {
    figure_draw_head({64, 40});
    const Box head = black_box(canvas());
    clear();
    figure_draw({64, 40}, 0, 0, 1);
    const Canvas whole = canvas();
    const Box all = black_box(whole);
    EXPECT_EQ(all.y0, head.y0);  // the head's top is the figure's
    EXPECT_GE(all.x0, 64);
    EXPECT_LE(all.x1, 128);
    EXPECT_LE(all.y1, 40 + 134);
    EXPECT_GT(all.y1, 40 + 100);  // the body, from y + 54, is drawn
}

TEST_F(FigureFixture, RaisedHeadJoinedByNeckLines) {
    struct Case {
        const char* name;
        int lift;
    } cases[] = {{"lift 20", 20}, {"lift 60", 60}};
    figure_draw({64, 150}, 0, 0, 1);
    const int still_top = black_box(canvas()).y0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear();
        figure_draw({64, 150}, k.lift, 0, 1);
        const Canvas c = canvas();
        // Both lines, two pixels wide at x + 28 and x + 36 (give or take the
        // platform's wide-pen placement), run from the head's bottom (150 -
        // lift + 54) to the body's top (204); between them there is no figure.
        const int mid = 150 - k.lift + 56 + (k.lift - 2) / 2;
        int left = 0, right = 0;
        for (int x = 64 + 26; x < 64 + 31; ++x) left += c.at(x, mid) == 0x000000;
        for (int x = 64 + 34; x < 64 + 39; ++x) right += c.at(x, mid) == 0x000000;
        EXPECT_EQ(left, 2);
        EXPECT_EQ(right, 2);
        EXPECT_EQ(c.count_in(0x000000, 64, mid, 64 + 26, mid + 1), 0);
        EXPECT_EQ(c.count_in(0x000000, 64 + 39, mid, 128, mid + 1), 0);
        // The head moved up by the lift.
        EXPECT_EQ(black_box(c).y0, still_top - k.lift);
    }
}

TEST(FigureBob, Values) {
    struct Case {
        uint32_t k;
        int bob;
    } cases[] = {{0, 2},
                 {1, 1},
                 {3, 1},
                 {5, 0},
                 {6, 0},
                 {7, 0},
                 {9, -1},
                 {12, -1},
                 {17, 0},
                 {18, 0},
                 {21, 1},
                 {24, 1},
                 {100, 0},
                 // Where k / 3.8 in single precision gives another bob than in
                 // double precision (double would give 0 for both).
                 {27943, -1},
                 {29292, 1}};
    for (const Case& c : cases) EXPECT_EQ(figure_bob(c.k), c.bob) << "k = " << c.k;
    // Only k = 0 reaches 2; the others stay within one pixel.
    for (uint32_t k = 1; k < 2000; ++k) {
        EXPECT_LE(figure_bob(k), 1) << k;
        EXPECT_GE(figure_bob(k), -1) << k;
    }
}

TEST_F(FigureFixture, BobMovesTheHeadAndCountsOn) {
    figure_draw({64, 100}, 0, 0, 1);
    const int still = black_box(canvas()).y0;
    // With reset and bob: k = 0, bob 2, the head two pixels higher; then
    // each call moves it by the next truncated bob.
    for (uint32_t k = 0; k < 30; ++k) {
        clear();
        figure_draw({64, 100}, 0, 1, k == 0);
        EXPECT_EQ(black_box(canvas()).y0, still - figure_bob(k)) << "k = " << k;
    }
    EXPECT_EQ(figure_state().bob_counter, 30u);
    // Without bob the counter stays.
    figure_draw({64, 100}, 0, 0, 0);
    EXPECT_EQ(figure_state().bob_counter, 30u);
}

}  // namespace
