// Scene timelines, frame by frame, through the whole game on the headless
// backend: the warm-up, the intro, the title menu, the play field and the
// house. Frame numbers count from the first frame of the run.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "game/game.h"
#include "game/resources.h"
#include "game/scenes.h"
#include "game/theme.h"
#include "platform/headless/headless.h"
#include "tests/game/game_harness.h"

namespace {

using harness::GameRun;
using harness::Screen;
using V = std::vector<int>;

constexpr uint32_t INTRO = 31;           // the intro's first frame
constexpr uint32_t WAIT = INTRO + 129;   // first frame of the wait (reveal timer 0..128)
constexpr uint32_t SPACE = 200;          // Space pressed in the wait
constexpr uint32_t TITLE = SPACE + 264;  // sink 101 frames, rise 162 frames
constexpr Color GREEN = 0x007000, BLUE = 0x424EF5, YELLOW = 0xEFF542;

TEST(WarmUp, ThirtyBlackFramesThenTheIntro) {
    GameRun r;
    r.frames = 40;
    r.keep = {30, 31};
    r.run();
    const uint64_t black = Screen{std::vector<uint32_t>(192 * 320, 0)}.hash();
    for (uint32_t f = 1; f <= 30; ++f) EXPECT_EQ(r.hashes[f], black) << "frame " << f;
    EXPECT_NE(r.hashes[31], black);
    EXPECT_EQ(r.ran[31], &IntroScene);
    ASSERT_FALSE(r.sounds.empty());
    EXPECT_EQ(r.sounds.front(), (harness::SoundCall{31, 's', 0}));  // the intro's enter and update
}

TEST(Intro, RevealWaitAndPrompt) {
    GameRun r;
    r.frames = WAIT + 130;
    for (uint32_t f :
         {INTRO, INTRO + 49u, WAIT - 1, WAIT, WAIT + 62, WAIT + 63, WAIT + 126, WAIT + 127})
        r.keep.insert(f);
    r.run();
    ASSERT_EQ(r.status, 0);

    // The cover's top edge at 2 x (timer + 1); above it the background.
    struct Cover {
        uint32_t frame;
        int edge;
    } covers[] = {{INTRO, 2}, {INTRO + 49, 100}};
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.frame);
        const Screen& s = r.screens[c.frame];
        EXPECT_EQ(s.at(0, c.edge - 1), GREEN);
        EXPECT_EQ(s.count(0x000000, 0, c.edge, 192, 320), 192 * (320 - c.edge));
    }
    EXPECT_EQ(r.calls(WAIT - 1, 'm'), V{4});
    // The prompt, in the theme's colour on the black ground: not yet in the
    // last reveal frame, then shown 63 frames, hidden 64, shown again.
    struct Prompt {
        uint32_t frame;
        bool shown;
    } prompts[] = {{WAIT - 1, false},  {WAIT, true},        {WAIT + 62, true},
                   {WAIT + 63, false}, {WAIT + 126, false}, {WAIT + 127, true}};
    for (const Prompt& p : prompts) {
        SCOPED_TRACE(p.frame);
        EXPECT_EQ(r.screens[p.frame].count(GREEN, 0, 240, 192, 272) > 0, p.shown);
    }
    // Nothing else sounds until Space.
    for (const auto& c : r.sounds)
        if (c.kind != 'x') {
            EXPECT_TRUE(c.frame == INTRO || c.frame == WAIT - 1) << c.frame;
        }
}

TEST(Intro, SpaceSinkRiseAndTitle) {
    GameRun r;
    r.frames = TITLE + 2;
    for (uint32_t f : {100u, SPACE, 250u, 350u}) r.tap(f, VK_SPACE);  // only the wait's counts
    for (uint32_t f = SPACE - 1; f <= SPACE + 101; ++f) r.keep.insert(f);
    r.keep.insert(SPACE + 102 + 50);
    r.run();

    EXPECT_TRUE(r.calls(100, 's').empty());
    EXPECT_EQ(r.calls(SPACE, 'm'), V{0});
    EXPECT_EQ(r.calls(SPACE, 's'), V{1});
    EXPECT_TRUE(r.calls(250, 's').empty() && r.calls(250, 'm').empty());
    EXPECT_TRUE(r.calls(350, 's').empty() && r.calls(350, 'm').empty());
    EXPECT_EQ(r.calls(SPACE + 101, 'm'), V{5});  // sink timer 100

    // In the Space frame the prompt still shows (counter 41).
    EXPECT_GT(r.screens[SPACE].count(GREEN, 0, 240, 192, 272), 0);
    // The ground sinks 0, 0, 1, 1, 2, 2, ... pixels a frame, to y 256 + 134.
    int y = 64;
    for (int t = 0; t <= 100; ++t) {
        y = std::min(y + t / 2, 256);
        const Screen& s = r.screens[SPACE + 1 + t];
        if (y + 134 < 320) {
            EXPECT_EQ(s.at(0, y + 133), GREEN) << "sink t " << t;
            EXPECT_EQ(s.at(0, y + 134), 0x000000u) << "sink t " << t;
        } else {
            EXPECT_EQ(s.count(0x000000, 0, 300, 1, 320), 0) << "sink t " << t;
        }
    }
    // The rise: the body stays at 310, the neck lines run up to the head.
    const Screen& rise = r.screens[SPACE + 102 + 50];
    EXPECT_EQ(rise.count(0x000000, 0, 300, 192, 301), 4);
    EXPECT_EQ(r.ran[TITLE - 1], &IntroScene);
    EXPECT_EQ(r.ran[TITLE], &TitleScene);
    EXPECT_EQ(r.calls(TITLE, 'm'), V{6});
}

TEST(Title, MenuKeysWrapAndRecolorAtOnce) {
    GameRun r;
    r.tap(SPACE, VK_SPACE);
    struct Step {
        uint32_t frame;
        std::vector<int32_t> keys;
        V sfx;
        V music;
        Color background;
    } steps[] = {
        {TITLE + 6, {VK_UP}, {2}, {}, YELLOW},            // 0 -> 2
        {TITLE + 16, {VK_UP}, {2}, {}, BLUE},             // 2 -> 1
        {TITLE + 26, {VK_DOWN}, {2}, {}, YELLOW},         // 1 -> 2
        {TITLE + 36, {VK_DOWN}, {2}, {}, GREEN},          // 2 -> 0
        {TITLE + 46, {VK_DOWN}, {2}, {}, BLUE},           // 0 -> 1
        {TITLE + 56, {VK_UP, VK_SPACE}, {2}, {}, GREEN},  // only Up
        {TITLE + 66, {VK_SPACE}, {3}, {0}, GREEN},
        {TITLE + 76, {VK_UP}, {}, {}, GREEN},  // leaving: ignored
        {TITLE + 86, {VK_DOWN}, {}, {}, GREEN},
    };
    for (const Step& s : steps) {
        for (int32_t k : s.keys) r.tap(s.frame, k);
        r.keep.insert(s.frame);
    }
    r.keep.insert(TITLE + 50);
    r.frames = TITLE + 66 + 63;
    r.run();

    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(r.calls(s.frame, 's'), s.sfx);
        EXPECT_EQ(r.calls(s.frame, 'm'), s.music);
        EXPECT_EQ(r.screens[s.frame].at(150, 100), s.background);
        EXPECT_EQ(r.ran[s.frame], &TitleScene);
    }
    // With theme 1 the cursor head is at (0, 168): left of the menu its black
    // pixels lie in rows 168..223 only.
    const Screen& s = r.screens[TITLE + 50];
    EXPECT_GT(s.count(0x000000, 0, 168, 64, 224), 0);
    EXPECT_EQ(s.count(0x000000, 0, 64, 64, 168) + s.count(0x000000, 0, 224, 64, 320), 0);
    // Space in frame F: the update of F + 61 returns the play scene.
    EXPECT_EQ(r.ran[TITLE + 66 + 61], &TitleScene);
    EXPECT_EQ(r.ran[TITLE + 66 + 62], &PlayScene);
    EXPECT_EQ(r.calls(TITLE + 66 + 62, 'm'), V{9});
}

TEST(Title, HeadingBlinksEvery128Frames) {
    GameRun r;
    r.tap(SPACE, VK_SPACE);
    r.keep = {TITLE, TITLE + 126, TITLE + 127, TITLE + 254, TITLE + 255};
    r.frames = TITLE + 256;
    r.run();
    // Heading line 2 (y 32..48) is the only theme colour in rows 40..47.
    struct Case {
        uint32_t frame;
        bool lines_1_and_2;
    } cases[] = {{TITLE, true},
                 {TITLE + 126, true},
                 {TITLE + 127, false},
                 {TITLE + 254, false},
                 {TITLE + 255, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const Screen& s = r.screens[c.frame];
        EXPECT_EQ(s.count(GREEN, 0, 40, 192, 48) > 0, c.lines_1_and_2);
        EXPECT_GT(s.count(GREEN, 0, 16, 192, 40), 0);  // line 1 or line 3
        EXPECT_EQ(s.count(0x000000, 0, 0, 192, 64) + s.count(GREEN, 0, 0, 192, 64), 192 * 64);
    }
}

// Into the play scene at PLAY; returns the run with its field read at the
// end of the play scene's first frame.
constexpr uint32_t PLAY = TITLE + 10 + 62;

GameRun play_run() {
    GameRun r;
    r.tap(SPACE, VK_SPACE);
    r.tap(TITLE + 10, VK_SPACE);
    return r;
}

TEST(Play, FirstFrameAndTheFirstTestOfRowSix) {
    GameRun r = play_run();
    r.frames = PLAY + 140;
    r.keep = {PLAY};
    int open6 = -1;
    r.after = [&](uint32_t f) {
        if (f == PLAY) open6 = harness::open_lane(*play_view().field, 6);
    };
    // Into a barred lane of row 6 if lane 0 is its open one.
    r.before = [&](uint32_t f) {
        if (f == PLAY + 1) hl_set_key(VK_RIGHT, open6 == 0);
        if (f == PLAY + 2) hl_set_key(VK_RIGHT, false);
    };
    r.run();
    ASSERT_GE(open6, 0);
    EXPECT_EQ(r.calls(PLAY, 'm'), V{9});
    // Rows 1 to 5 are open; of row 6 only the bottom two bar rows show, in
    // the two barred lanes.
    const Screen& s = r.screens[PLAY];
    EXPECT_EQ(s.count(0x000000, 0, 2, 192, 256), 0);
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_EQ(s.count(0x000000, 64 * lane, 0, 64 * lane + 64, 2), lane == open6 ? 0 : 128);
    // Row 6 is first tested at scroll 256: in the run's frame 129.
    EXPECT_EQ(r.ran[PLAY + 127], &PlayScene);
    EXPECT_EQ(r.ran[PLAY + 128], &PlayScene);
    EXPECT_EQ(r.ran[PLAY + 129], &HouseScene);
    EXPECT_EQ(r.calls(PLAY + 129, 'm'), V{7});
}

TEST(Play, LeftAndRightWrap) {
    GameRun r = play_run();
    struct Step {
        uint32_t frame;
        std::vector<int32_t> keys;
        int lane;
    } steps[] = {
        {PLAY + 5, {VK_LEFT}, 2},
        {PLAY + 10, {VK_RIGHT}, 0},
        {PLAY + 15, {VK_RIGHT}, 1},
        {PLAY + 20, {VK_LEFT, VK_RIGHT}, 0},  // only Left
    };
    std::map<uint32_t, int> lanes;
    for (const Step& s : steps)
        for (int32_t k : s.keys) r.tap(s.frame, k);
    r.after = [&](uint32_t f) { lanes[f] = play_view().lane; };
    r.keep = {PLAY + 20};
    r.frames = PLAY + 30;
    r.run();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(lanes[s.frame], s.lane);
        EXPECT_EQ(lanes[s.frame - 1], s.frame == PLAY + 5 ? 0 : lanes[s.frame - 5]);
        EXPECT_EQ(r.calls(s.frame, 's'), V{2});
    }
    // The head is drawn in its new lane in the same frame.
    const Screen& s = r.screens[PLAY + 20];
    EXPECT_GT(s.count(0x000000, 0, 256, 64, 312), 0);
    EXPECT_EQ(s.count(0x000000, 64, 256, 192, 312), 0);
}

// The house, reached by a collision with row 6; PLAY + 129 is its first frame.
constexpr uint32_t HOUSE = PLAY + 129;

GameRun house_run(std::function<void(uint32_t)> extra_before = nullptr) {
    GameRun r = play_run();
    auto open6 = std::make_shared<int>(-1);
    r.after = [open6](uint32_t f) {
        if (f == PLAY) *open6 = harness::open_lane(*play_view().field, 6);
    };
    r.before = [open6, extra_before](uint32_t f) {
        if (f == PLAY + 1) hl_set_key(VK_RIGHT, *open6 == 0);
        if (f == PLAY + 2) hl_set_key(VK_RIGHT, false);
        if (extra_before) extra_before(f);
    };
    return r;
}

TEST(House, KeysEffectsAndTheWayBack) {
    GameRun a = house_run();
    struct Step {
        uint32_t frame;
        std::vector<int32_t> keys;
        V sfx;
        V music;
    } steps[] = {
        {HOUSE + 10, {VK_UP}, {2}, {}},
        {HOUSE + 20, {VK_DOWN}, {2}, {}},
        {HOUSE + 30, {VK_UP, VK_SPACE}, {2}, {}},  // only Up
        {HOUSE + 40, {VK_SPACE}, {1}, {0}},
        {HOUSE + 50, {VK_UP}, {}, {}},  // leaving: nothing
        {HOUSE + 60, {VK_DOWN}, {}, {}},
    };
    for (const Step& s : steps)
        for (int32_t k : s.keys) a.tap(s.frame, k);
    a.frames = HOUSE + 110;
    a.run();
    ASSERT_EQ(a.ran[HOUSE], &HouseScene);
    EXPECT_EQ(a.calls(HOUSE, 'm'), V{7});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(a.calls(s.frame, 's'), s.sfx);
        EXPECT_EQ(a.calls(s.frame, 'm'), s.music);
    }
    EXPECT_EQ(a.ran[HOUSE + 40 + 61], &HouseScene);
    EXPECT_EQ(a.ran[HOUSE + 40 + 62], &IntroScene);
    EXPECT_EQ(a.calls(HOUSE + 40 + 62, 's'), V{0});

    // Up and Down leave the screen as it would have been without them.
    GameRun b = house_run();
    b.frames = HOUSE + 40;
    b.run();
    for (uint32_t f = HOUSE; f < HOUSE + 40; ++f) EXPECT_EQ(a.hashes[f], b.hashes[f]) << f;
}

TEST(House, TextSwitchesEvery128FramesUnderThePicture) {
    // In one frame, the house's drawing calls in order (through the game's
    // own table, whose slots the test wraps for that frame).
    static std::vector<char> order;
    static EngineApi saved;
    GameRun r = house_run([](uint32_t f) {
        if (f == HOUSE + 5) {
            saved = game_api;
            game_api.blit_surface_part = [](SurfaceId s, int32_t x, int32_t y, int32_t sx,
                                            int32_t sy, int32_t w, int32_t h) {
                order.push_back('t');
                saved.blit_surface_part(s, x, y, sx, sy, w, h);
            };
            game_api.draw_image = [](ImageId i, int32_t x, int32_t y, uint32_t flip) {
                order.push_back('i');
                saved.draw_image(i, x, y, flip);
            };
        } else if (f == HOUSE + 6) {
            game_api = saved;
        }
    });
    order.clear();
    r.keep = {HOUSE, HOUSE + 126, HOUSE + 127, HOUSE + 254, HOUSE + 255};
    r.frames = HOUSE + 256;
    r.run();
    // Text glyphs first (one copy each), then the picture, then the head.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::string(order.end() - 2, order.end()), "ii");
    EXPECT_EQ(std::string(order.begin(), order.end() - 2), std::string(order.size() - 2, 't'));

    auto band = [&](uint32_t f) { return r.screens[f].hash(80, 96); };
    EXPECT_EQ(band(HOUSE), band(HOUSE + 126));
    EXPECT_NE(band(HOUSE + 126), band(HOUSE + 127));
    EXPECT_EQ(band(HOUSE + 127), band(HOUSE + 254));
    EXPECT_NE(band(HOUSE + 254), band(HOUSE + 255));
    EXPECT_EQ(band(HOUSE + 255), band(HOUSE));
    EXPECT_GT(r.screens[HOUSE].count(0x010101, 0, 80, 192, 96), 0);  // the line, in font 0
}

// Where the head picture is drawn, frame by frame, seen through the game's
// own table (the test wraps its draw_image slot).
std::map<uint32_t, std::vector<Position>> head_draws;
uint32_t draw_frame = 0;
void (*real_draw_image)(ImageId, int32_t, int32_t, uint32_t) = nullptr;
void spy_draw_image(ImageId image, int32_t x, int32_t y, uint32_t flip) {
    if (image == figure_state().head_image) head_draws[draw_frame].push_back({x, y});
    real_draw_image(image, x, y, flip);
}
void spy_heads(uint32_t frame) {
    draw_frame = frame;
    if (game_api.draw_image != spy_draw_image) {
        real_draw_image = game_api.draw_image;
        game_api.draw_image = spy_draw_image;
    }
}

TEST(House, HeadBobsBetween172And174) {
    head_draws.clear();
    GameRun r = house_run(spy_heads);
    r.frames = HOUSE + 60;
    r.run();
    std::set<int> seen;
    for (uint32_t f = HOUSE; f < HOUSE + 60; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(head_draws[f].size(), 1u);
        const uint32_t n = f - HOUSE + 1;  // the house counter, just incremented
        EXPECT_EQ(head_draws[f][0].x, 64);
        EXPECT_EQ(head_draws[f][0].y, 173 + house_bob(n));
        seen.insert(head_draws[f][0].y);
    }
    EXPECT_EQ(seen, (std::set<int>{172, 173, 174}));
}

TEST(House, BobValues) {
    struct Case {
        uint32_t n;
        int bob;
    } cases[] = {{1, -1},
                 {4, -1},
                 {5, 0},
                 {8, 0},
                 {10, 1},
                 {17, 1},
                 {20, 0},
                 {100, 1},
                 // Where n / 4.5 in single precision gives another bob than in
                 // double precision (0), and where adding pi/2 in single
                 // precision would (0).
                 {42944, -1},
                 {46139, -1},
                 {37275, 1}};
    for (const Case& c : cases) EXPECT_EQ(house_bob(c.n), c.bob) << "n = " << c.n;
}

TEST(Heads, CursorAndPlayerPositions) {
    head_draws.clear();
    GameRun r = play_run();
    r.tap(TITLE + 3, VK_DOWN);  // theme 1
    r.tap(PLAY + 3, VK_LEFT);   // lane 2
    r.before = spy_heads;
    r.frames = PLAY + 5;
    r.run();
    EXPECT_EQ(head_draws[TITLE + 2].at(0).y, 128 - 24);
    EXPECT_EQ(head_draws[TITLE + 3].at(0).y, 168);  // recoloured and moved at once
    EXPECT_EQ(head_draws[TITLE + 3].at(0).x, 0);
    EXPECT_EQ(head_draws[PLAY + 2].at(0).x, 0);
    EXPECT_EQ(head_draws[PLAY + 2].at(0).y, 256);
    EXPECT_EQ(head_draws[PLAY + 3].at(0).x, 128);
}

}  // namespace
