// Whole runs: the loop through every scene, seven levels to the ending and
// back, the theme kept across scenes, and the window closed in any scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "game/scenes.h"
#include "platform/headless/headless.h"
#include "synth/synth_test.h"
#include "tests/game/game_harness.h"

namespace {

using harness::GameRun;
using V = std::vector<int>;

constexpr uint32_t SPACE = 200;
constexpr uint32_t TITLE = SPACE + 264;
constexpr uint32_t PLAY = TITLE + 10 + 62;
constexpr Color YELLOW = 0xEFF542, BLUE = 0x424EF5;

// The scenes in the order they ran, each visit once.
std::vector<const Scene*> visits(const GameRun& r) {
    std::vector<const Scene*> out;
    for (const Scene* s : r.ran)
        if (s && (out.empty() || out.back() != s)) out.push_back(s);
    return out;
}

uint32_t pf(uint32_t j) { return PLAY + j - 1; }  // frame of the play scene's j-th update

TEST(Runs, SevenLevelsToTheEndingAndBack) {
    harness::Autopilot pilot;
    std::map<uint32_t, PlayView> views;  // after each play frame
    GameRun r;
    r.tap(SPACE, VK_SPACE);
    r.tap(TITLE + 2, VK_UP);  // theme 2, yellow
    r.tap(TITLE + 10, VK_SPACE);
    // Level 2 begins in the play scene's frame 1200, with row 48 under test:
    // step into one of its barred lanes for exactly that frame.
    int dodge_back = 0;
    // Likewise for frame 4200, which ends the seventh level with row 330
    // under test.
    r.before = [&](uint32_t f) {
        pilot.enabled = (f < pf(1195) || f > pf(1202)) && f < pf(4195);
        pilot.before(f);
        if (f == pf(4199)) hl_set_key(VK_RIGHT, true);
        if (f == pf(4200)) hl_set_key(VK_RIGHT, false);
        if (f == pf(1199)) {
            hl_set_key(VK_RIGHT, true);
        } else if (f == pf(1200)) {
            hl_set_key(VK_RIGHT, false);
            hl_set_key(VK_LEFT, true);
            dodge_back = 1;
        } else if (f == pf(1201)) {
            hl_set_key(VK_LEFT, false);
        }
    };
    r.after = [&](uint32_t f) {
        if (r.ran[f] == &PlayScene) views[f] = play_view();
    };
    const uint32_t ending = pf(4201);
    r.tap(ending + 100, VK_SPACE);  // during the reveal: ignored
    r.tap(ending + 161, VK_SPACE);
    for (uint32_t f :
         {pf(100), ending + 50, ending + 170, ending + 171, ending + 172, ending + 300})
        r.keep.insert(f);
    r.frames = ending + 300;
    r.run();
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(dodge_back, 1);

    EXPECT_EQ(visits(r), (std::vector<const Scene*>{&IntroScene, &TitleScene, &PlayScene,
                                                    &EndingScene, &IntroScene}));
    // Level music at frames 600, 1200, ..., 3600; the end in 4200.
    struct Change {
        uint32_t j;
        V music;
        V sfx;
    } changes[] = {{1, {9}, {}},    {600, {1}, {}},  {1200, {8}, {}}, {1800, {10}, {}},
                   {2400, {3}, {}}, {3000, {2}, {}}, {3600, {4}, {}}, {4200, {0}, {0}}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.j);
        EXPECT_EQ(r.calls(pf(c.j), 'm'), c.music);
        if (!c.sfx.empty()) {
            EXPECT_EQ(r.calls(pf(c.j), 's'), c.sfx);
        }
    }
    // The dodge: in frame 1200 the tested row is barrier row 48 and the lane
    // is barred in it, yet no collision; in 1201 the lane is open again.
    const PlayView& before = views[pf(1199)];
    ASSERT_EQ(harness::tested_row(before.scroll), 48);
    EXPECT_EQ(before.field->rows[48][before.lane], LANE_BARRED);
    EXPECT_EQ(r.ran[pf(1201)], &PlayScene);
    EXPECT_EQ(views[pf(1200)].field->rows[48][views[pf(1200)].lane], LANE_OPEN);
    const PlayView& last = views[pf(4199)];
    ASSERT_EQ(harness::tested_row(last.scroll), 330);
    EXPECT_EQ(last.field->rows[330][last.lane], LANE_BARRED);
    // In frame 4200 the field does not move; the next frame is the ending's.
    EXPECT_EQ(views[pf(4200)].scroll, views[pf(4199)].scroll);
    EXPECT_EQ(views[pf(4199)].scroll - views[pf(4198)].scroll, 8.0);
    EXPECT_EQ(r.ran[pf(4200)], &PlayScene);
    EXPECT_EQ(r.ran[ending], &EndingScene);

    // The ending: reveal of 161 frames, its music at timer 160, Space
    // during the reveal ignored, leaving with the silent track only.
    EXPECT_TRUE(r.calls(ending + 100, 'm').empty());
    EXPECT_EQ(r.ran[ending + 101], &EndingScene);
    EXPECT_EQ(r.calls(ending + 160, 'm'), V{7});
    EXPECT_EQ(r.calls(ending + 161, 'm'), V{0});
    EXPECT_TRUE(r.calls(ending + 161, 's').empty());
    EXPECT_EQ(r.ran[ending + 162], &IntroScene);
    const harness::Screen& covered = r.screens[ending + 50];
    EXPECT_EQ(covered.count(0x000000, 0, 102, 192, 320), 192 * 218);
    EXPECT_LT(covered.count(0x000000, 0, 101, 192, 102), 192);

    // The theme chosen on the title holds in play, the ending and the intro.
    EXPECT_GT(r.screens[pf(100)].count(YELLOW, 0, 0, 192, 320), 192 * 200);
    EXPECT_GT(r.screens[ending + 50].count(YELLOW, 0, 0, 192, 102), 192 * 20);
    EXPECT_EQ(r.screens[ending + 300].at(0, 0), YELLOW);
}

TEST(Runs, EndingLineShivers) {
    // The ending is reached here by leaving the play scene alone is not
    // possible, so the autopilot plays; the line's top edge follows
    // 272 + trunc(3 sin n).
    harness::Autopilot pilot;
    GameRun r;
    r.tap(SPACE, VK_SPACE);
    r.tap(TITLE + 10, VK_SPACE);
    r.before = [&](uint32_t f) { pilot.before(f); };
    const uint32_t ending = pf(4201);
    for (uint32_t k = 161; k < 171; ++k) r.keep.insert(ending + k);
    r.frames = ending + 171;
    r.run();
    ASSERT_EQ(r.ran[ending], &EndingScene);
    int first_top = -1;
    for (uint32_t k = 161; k < 171; ++k) {
        const harness::Screen& s = r.screens[ending + k];
        int top = -1;
        for (int y = 260; y < 300 && top < 0; ++y)
            if (s.count(0x010101, 136, y, 192, y + 1) > 0) top = y;
        ASSERT_GE(top, 0);
        const uint32_t n = k - 160;  // the state-2 timer after its increment
        const int shiver = static_cast<int>(3.0 * std::sin(static_cast<double>(n)));
        if (first_top < 0) first_top = top - shiver;
        EXPECT_EQ(top - shiver, first_top) << "frame " << k;
    }
}

TEST(Runs, LoopThroughTheHouseKeepsTheTheme) {
    GameRun r;
    r.tap(SPACE, VK_SPACE);
    r.tap(TITLE + 2, VK_DOWN);  // theme 1, blue
    r.tap(TITLE + 10, VK_SPACE);
    int open6 = -1;
    r.after = [&](uint32_t f) {
        if (f == PLAY) open6 = harness::open_lane(*play_view().field, 6);
    };
    r.before = [&](uint32_t f) {
        if (f == PLAY + 1) hl_set_key(VK_LEFT, open6 == 0);  // into a barred lane of row 6
        if (f == PLAY + 2) hl_set_key(VK_LEFT, false);
    };
    const uint32_t house = PLAY + 129;
    r.tap(house + 20, VK_SPACE);
    const uint32_t intro = house + 20 + 62;
    r.keep = {house + 5, intro, intro + 150};
    r.tap(intro + 200, VK_SPACE);  // and the intro plays again
    r.frames = intro + 200 + 264 + 2;
    r.run();
    EXPECT_EQ(visits(r), (std::vector<const Scene*>{&IntroScene, &TitleScene, &PlayScene,
                                                    &HouseScene, &IntroScene, &TitleScene}));
    EXPECT_EQ(r.ran[intro], &IntroScene);
    EXPECT_EQ(r.calls(intro, 's'), V{0});  // the reveal again, from the top
    EXPECT_GT(r.screens[house + 5].count(BLUE, 0, 0, 192, 320), 192 * 50);
    EXPECT_EQ(r.screens[intro].at(0, 0), BLUE);
    EXPECT_EQ(r.screens[intro].count(0x000000, 0, 2, 192, 320), 192 * 318);
    EXPECT_GT(r.screens[intro + 150].count(BLUE, 0, 240, 192, 272), 0);  // the prompt in blue
    EXPECT_EQ(r.calls(intro + 200, 'm'), V{0});
}

// Closing the window ends the game in any scene: the frame loop stops, the
// tear-down runs (music_stop last) and the exit status is 0.
TEST(Runs, ClosingInAnySceneExitsWithZero) {
    struct Case {
        const char* name;
        uint32_t frame;
        const Scene* scene;
        int32_t refresh;
        bool autopilot;  // survive the play scene
        bool collide;    // collide with row 6
    } cases[] = {
        {"warm-up", 10, nullptr, 60, false, false},
        {"intro", 100, &IntroScene, 60, false, false},
        {"intro, threaded", 100, &IntroScene, 59, false, false},
        {"title", TITLE + 5, &TitleScene, 60, false, false},
        {"play", PLAY + 50, &PlayScene, 60, false, false},
        {"house", PLAY + 200, &HouseScene, 60, false, true},
        {"ending", pf(4201) + 20, &EndingScene, 60, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Autopilot pilot;
        pilot.enabled = c.autopilot;
        GameRun r;
        r.refresh = c.refresh;
        r.tap(SPACE, VK_SPACE);
        r.tap(TITLE + 10, VK_SPACE);
        int open6 = -1;
        r.after = [&](uint32_t f) {
            if (f == PLAY) open6 = harness::open_lane(*play_view().field, 6);
        };
        r.before = [&](uint32_t f) {
            pilot.before(f);
            if (c.collide && f == PLAY + 1) hl_set_key(VK_RIGHT, open6 == 0);
            if (c.collide && f == PLAY + 2) hl_set_key(VK_RIGHT, false);
        };
        r.frames = c.frame;
        r.run();
        EXPECT_EQ(r.status, 0);
        ASSERT_GE(r.ran.size(), c.frame + 1);
        EXPECT_EQ(r.ran[c.frame], c.scene);
        ASSERT_FALSE(r.sounds.empty());
        EXPECT_EQ(r.sounds.back().kind, 'x');
        EXPECT_EQ(std::count_if(r.sounds.begin(), r.sounds.end(),
                                [](const harness::SoundCall& s) { return s.kind == 'x'; }),
                  1);
        if (c.refresh == 60) {
            EXPECT_EQ(r.frames_run, c.frame);
        }
    }
}

// A second game in the same process starts like the first: the same frames.
TEST(Runs, RepeatableInOneProcess) {
    GameRun a, b;
    for (GameRun* r : {&a, &b}) {
        r->tap(SPACE, VK_SPACE);
        r->tap(TITLE + 2, VK_DOWN);
        r->frames = TITLE + 20;
        r->run();
    }
    EXPECT_EQ(a.hashes, b.hashes);
    EXPECT_EQ(a.sounds, b.sounds);
}

}  // namespace

namespace {

// When the engine cannot be opened (here: it is open already), the game
// uses no table, says so in one line and ends with status 1.
TEST(Runs, NoEngineTableEndsWithStatusOne) {
    synth_reset();
    hl_reset();
    const EngineApi* held = engine_open();
    ASSERT_NE(held, nullptr);
    testing::internal::CaptureStderr();
    const int status = game_main();
    const std::string err = testing::internal::GetCapturedStderr();
    HlWindowInfo window{};
    hl_window_info(&window);
    held->shutdown();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_NE(err.find("engine"), std::string::npos);
    EXPECT_FALSE(window.class_registered);  // the frame loop never started
    hl_reset();
}

}  // namespace
