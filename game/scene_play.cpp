// The play scene: three 64-pixel lanes, black bars scrolling down, every
// barrier row leaving one lane open. Left and Right move the head between
// lanes, wrapping at the edges. Seven levels of 600 frames, each faster and
// with its own music; a barred lane in the tested row is a collision.
#include "game/game.h"
#include "game/resources.h"
#include "game/scene_clock.h"
#include "game/scenes.h"
#include "game/theme.h"

#include <cstdlib>

namespace {

struct Level {
    double speed;  // pixels the field moves down per frame
    int gap;       // rows from one barrier row to the next, at generation
    int music;     // track started when the level begins
};

constexpr Level level_table[] = {
    {2.0, 6, 9}, {3.0, 5, 1}, {4.0, 5, 8}, {5.0, 5, 10}, {6.0, 5, 3}, {7.0, 5, 2}, {8.0, 5, 4},
};
constexpr uint32_t LEVEL_COUNT = sizeof(level_table) / sizeof(level_table[0]);
constexpr uint32_t LEVEL_FRAMES = 600;

constexpr int LANE_W = 64;
constexpr int ROW_H = 64;
constexpr int BAR_TOP = 56;  // a bar is the bottom 8 pixels of its row's band
constexpr int HEAD_Y = 256;

PlayField field;
uint8_t lane = 0;
double scroll = 0.0;
uint32_t level = 0;
uint32_t level_frames = 0;
// A single running state: only the entered flag is used.
SceneClock clock = {0, 0, 0, 0};

// One rand() per barrier row, taken modulo 3, names its open lane.
void generate_field() {
    int a = 0;
    for (auto& row : field.rows) {
        if (a == 0) {
            const int open = std::rand() % 3;
            for (int l = 0; l < PLAY_LANES; ++l) row[l] = l == open ? LANE_OPEN : LANE_BARRED;
        } else {
            for (uint8_t& l : row) l = LANE_OPEN;
        }
        a = a + 1 == level_table[level].gap ? 0 : a + 1;
    }
}

int play_enter() { return scene_enter(clock); }

const Scene* play_update() {
    if (scene_fresh_start(clock, 0)) {
        lane = 0;
        scroll = 0.0;
        level = 0;
        level_frames = 0;
        game_synth.music_play(level_table[0].music);
        generate_field();
    }
    const Scene* result = &PlayScene;

    // The row whose bar lies level with the top of the head.
    int s = static_cast<int>(scroll);
    const int tested = (s + SCREEN_H) / ROW_H - 3;

    ++level_frames;
    bool ended = false;
    if (level_frames % LEVEL_FRAMES == 0) {
        ++level;
        if (level < LEVEL_COUNT) {
            game_synth.music_play(level_table[level].music);
        } else {
            game_synth.music_play(0);
            game_synth.sfx_play(0);
            result = &EndingScene;
            ended = true;
        }
    } else if (field.rows[tested][lane] == LANE_BARRED) {
        result = &HouseScene;
    }

    if (!ended) scroll += level_table[level].speed;

    if (key_pressed(VK_LEFT)) {
        game_synth.sfx_play(2);
        lane = static_cast<uint8_t>((lane + 2) % 3);
    } else if (key_pressed(VK_RIGHT)) {
        game_synth.sfx_play(2);
        lane = static_cast<uint8_t>((lane + 1) % 3);
    }

    fill_background();
    // Rows below the screen's bottom edge are skipped; those above the top
    // edge are not visited: row k's band starts at s + 320 - 64k.
    s = static_cast<int>(scroll);
    for (int k = 0; k < PLAY_ROWS; ++k) {
        const int y = s + SCREEN_H - ROW_H * k;
        if (y + ROW_H <= 0) break;
        if (y >= SCREEN_H) continue;
        for (int l = 0; l < PLAY_LANES; ++l)
            if (field.rows[k][l] == LANE_BARRED)
                fill_rect(LANE_W * l, y + BAR_TOP, LANE_W * l + LANE_W, y + ROW_H, BLACK);
    }
    figure_draw_head({LANE_W * lane, HEAD_Y});

    scene_step(clock);
    return result;
}

}  // namespace

const Scene PlayScene = {scene_nop, scene_nop, play_enter, scene_nop, play_update};

PlayView play_view() { return {&field, lane, scroll, level, level_frames}; }

double play_level_speed(uint32_t level) {
    return level < LEVEL_COUNT ? level_table[level].speed : 0.0;
}
