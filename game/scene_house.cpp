// The house: after a collision, the HOUSE picture with the figure's head
// bobbing inside its window and a line of text that switches between two
// wordings. Space leads back to the intro 60 frames later.
#include <cmath>

#include "game/game.h"
#include "game/lines.h"
#include "game/resources.h"
#include "game/scene_clock.h"
#include "game/scenes.h"

namespace {

enum : uint8_t { WAITING = 2, LEAVING = 3 };

constexpr uint32_t LEAVE_FRAMES = 60;
constexpr int HEAD_X = 64;
constexpr int HEAD_Y = 173;
constexpr double HALF_PI = 1.5707963267948966;

ImageId house_image = -1;
SceneClock clock = {0, WAITING, 0, 0};
uint32_t house_counter = 0;

int house_init() {
    house_image = res_module.res_load_image("HOUSE", IMAGE_KEY_CURRENT, 2);
    return 1;
}

int house_enter() { return scene_enter(clock); }

const Scene* house_update() {
    if (scene_fresh_start(clock, WAITING)) {
        game_synth.music_play(7);
        house_counter = 0;
    }
    const Scene* result = &HouseScene;

    if (clock.state == WAITING) {
        if (key_pressed(VK_UP)) {
            game_synth.sfx_play(2);
        } else if (key_pressed(VK_DOWN)) {
            game_synth.sfx_play(2);
        } else if (key_pressed(VK_SPACE)) {
            game_synth.music_play(0);
            game_synth.sfx_play(1);
            clock.next = LEAVING;
        }
    }
    if (clock.state == LEAVING && clock.timer == LEAVE_FRAMES) result = &IntroScene;

    scene_tick(clock);
    ++house_counter;
    const int head_y = HEAD_Y + house_bob(house_counter);

    fill_background();
    // The text first: the picture's black lines cover it where they cross.
    text_module.text_draw_centred(0, 0, 80, SCREEN_W,
                                  (house_counter & 255) < 128 ? LINE_HOUSE_1 : LINE_HOUSE_2);
    game_api.draw_image(house_image, -32, 32, 0);
    figure_draw_head({HEAD_X, head_y});

    scene_step(clock);
    return result;
}

}  // namespace

int house_bob(uint32_t n) {
    const float phase = static_cast<float>(n) / 4.5f;
    return static_cast<int>(-2.0 * std::sin(static_cast<double>(phase) + HALF_PI));
}

const Scene HouseScene = {house_init, scene_nop, house_enter, scene_nop, house_update};
