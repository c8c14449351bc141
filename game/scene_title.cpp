// The title: a blinking heading on a black band and a menu of the three
// colour themes. Up and Down move the head that serves as the cursor and
// switch the theme at once; Space starts the game 60 frames later.
#include "game/game.h"
#include "game/lines.h"
#include "game/resources.h"
#include "game/scene_clock.h"
#include "game/scenes.h"
#include "game/theme.h"

namespace {

enum : uint8_t { MENU = 2, LEAVING = 3 };

constexpr uint32_t LEAVE_FRAMES = 60;
constexpr int BAND_H = 64;  // the black band behind the heading
constexpr int MENU_X = 64;
constexpr int MENU_Y[THEME_COUNT] = {128, 192, 256};

SceneClock clock = {0, MENU, 0, 0};
uint32_t blink_counter = 0;

int title_enter() { return scene_enter(clock); }

const Scene* title_update() {
    if (scene_fresh_start(clock, MENU)) {
        game_synth.music_play(6);
        blink_counter = 0;
    }
    const Scene* result = &TitleScene;

    if (clock.state == MENU) {
        if (key_pressed(VK_UP)) {
            theme_apply(theme.theme_index == 0 ? 2 : theme.theme_index - 1);
            game_synth.sfx_play(2);
        } else if (key_pressed(VK_DOWN)) {
            theme_apply(theme.theme_index == 2 ? 0 : theme.theme_index + 1);
            game_synth.sfx_play(2);
        } else if (key_pressed(VK_SPACE)) {
            game_synth.music_play(0);
            clock.next = LEAVING;
            game_synth.sfx_play(3);
        }
    }
    if (clock.state == LEAVING && clock.timer == LEAVE_FRAMES) result = &PlayScene;

    scene_tick(clock);
    ++blink_counter;
    fill_background();
    fill_rect(0, 0, SCREEN_W, BAND_H, BLACK);
    if ((blink_counter & 255) < 128) {
        text_module.text_draw_centred(theme_font(), 0, 16, SCREEN_W, LINE_HEADING_1);
        text_module.text_draw_centred(theme_font(), 0, 32, SCREEN_W, LINE_HEADING_2);
    } else {
        text_module.text_draw_centred(theme_font(), 0, 24, SCREEN_W, LINE_HEADING_3);
    }
    for (int k = 0; k < THEME_COUNT; ++k) text_module.text_draw(0, MENU_X, MENU_Y[k], LINE_MENU[k]);
    figure_draw_head({0, MENU_Y[theme.theme_index] - 24});

    scene_step(clock);
    return result;
}

}  // namespace

const Scene TitleScene = {scene_nop, scene_nop, title_enter, scene_nop, title_update};
