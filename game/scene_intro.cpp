// The intro: the figure is uncovered from the top, waits for Space with its
// head bobbing and a blinking prompt, sinks to the bottom of the screen,
// then raises its head on ever longer neck lines until it has left the top;
// the title follows.
#include <algorithm>

#include "game/game.h"
#include "game/lines.h"
#include "game/resources.h"
#include "game/scene_clock.h"
#include "game/scenes.h"
#include "game/theme.h"

namespace {

enum : uint8_t { REVEAL = 1, WAIT = 2, SINK = 3, RISE = 4 };

constexpr int FIGURE_X = 64;  // centres the 64-pixel figure
constexpr int START_Y = 64;
constexpr int SINK_FLOOR = 256;  // where the play scene draws the head
constexpr uint32_t REVEAL_FRAMES = 128;
constexpr uint32_t SINK_FRAMES = 100;

SceneClock clock = {0, REVEAL, 0, 0};
int figure_y = START_Y;
uint32_t prompt_counter = 0;

void intro_draw(int y, int lift, int show, int reset) {
    if (reset) prompt_counter = 0;
    if (show) ++prompt_counter;
    figure_draw({FIGURE_X, y}, lift, show, reset);
    // The black ground the figure stands on.
    fill_rect(0, y + lift + figure_height(), SCREEN_W, SCREEN_H, BLACK);
    if (show && (prompt_counter & 127) < 64) {
        text_module.text_draw_centred(theme_font(), 0, 240, SCREEN_W, LINE_PROMPT_1);
        text_module.text_draw_centred(theme_font(), 0, 256, SCREEN_W, LINE_PROMPT_2);
    }
}

int intro_enter() { return scene_enter(clock); }

const Scene* intro_update() {
    const bool fresh = scene_fresh_start(clock, REVEAL);
    if (fresh) figure_y = START_Y;
    const Scene* result = &IntroScene;
    int lift = 0;
    const uint32_t timer = clock.timer;
    const int t = static_cast<int>(timer);

    switch (clock.state) {
        case REVEAL:
            if (timer == 0) game_synth.sfx_play(0);
            if (timer == REVEAL_FRAMES) {
                game_synth.music_play(4);
                clock.next = WAIT;
            }
            break;
        case WAIT:
            if (key_pressed(VK_SPACE)) {
                game_synth.music_play(0);
                game_synth.sfx_play(1);
                clock.next = SINK;
            }
            break;
        case SINK:
            figure_y = std::min(figure_y + t / 2, SINK_FLOOR);
            if (timer == SINK_FRAMES) {
                game_synth.music_play(5);
                clock.next = RISE;
            }
            break;
        case RISE:
            lift = 2 * t;
            if (figure_y - 2 * t + 64 < 0) result = &TitleScene;
            break;
    }

    const uint32_t n = scene_tick(clock);
    fill_background();
    intro_draw(figure_y, lift, clock.state == WAIT, fresh);
    // The cover over what is not yet revealed.
    if (clock.state == REVEAL) fill_rect(0, 2 * static_cast<int>(n), SCREEN_W, SCREEN_H, BLACK);

    scene_step(clock);
    return result;
}

}  // namespace

const Scene IntroScene = {scene_nop, scene_nop, intro_enter, scene_nop, intro_update};
