// The schedule quillar-music renders is the game's own: the whole game is
// run on the headless backend (the harness logs every music_play with its
// frame), Space pressed where the schedule waits, the autopilot through
// the seven levels, and its music calls compared with the schedule's cues.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/api.h"
#include "game/scenes.h"
#include "tests/game/game_harness.h"
#include "tools/music/music_stats.h"

namespace {

TEST(MusicSchedule, IsTheGamesOwn) {
    uint32_t total = 0;
    const std::vector<MusicCue> cues = music_schedule(&total);
    ASSERT_GE(cues.size(), 4u);
    // The schedule's two waits for Space: the intro's (ended by the sink's
    // silence) and the title's (ended by the silence before play).
    const uint32_t intro = harness::FIRST_SCENE_FRAME;
    harness::GameRun r;
    harness::Autopilot pilot;
    for (const MusicCue& c : cues)
        if (c.track == 0 && (std::string(c.moment).rfind("sink", 0) == 0 ||
                             std::string(c.moment).rfind("to play", 0) == 0))
            r.tap(intro + c.frame, VK_SPACE);
    r.frames = intro + total;
    r.before = [&](uint32_t f) {
        pilot.enabled = game_current_scene() == &PlayScene;
        pilot.before(f);
    };
    r.run();
    // The autopilot came through: the ending began, its reveal 160 frames long.
    ASSERT_EQ(r.first(&EndingScene), intro + cues.back().frame - 160);
    std::vector<std::pair<uint32_t, int>> game, schedule;
    for (const harness::SoundCall& s : r.sounds)
        if (s.kind == 'm' && s.frame >= intro) game.push_back({s.frame - intro, s.n});
    for (const MusicCue& c : cues) schedule.push_back({c.frame, c.track});
    EXPECT_EQ(game, schedule);
}

}  // namespace
