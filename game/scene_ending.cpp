// The ending: after the seventh level the ENDING picture is uncovered from
// the top; once it is fully shown its music starts, a short word shivers
// under it, and Space leads back to the intro.
#include <cmath>

#include "game/lines.h"
#include "game/scenes.h"
#include "game/resources.h"

namespace {

enum : uint8_t { REVEAL = 1, SHOWN = 2 };

constexpr int TEXT_X = 136;
constexpr int TEXT_Y = 272;

ImageId ending_image = -1;
int entered = 0;
uint8_t state = REVEAL;
uint32_t state_timer = 0;

int ending_init() {
    ending_image = res_module.res_load_image("ENDING", IMAGE_KEY_CURRENT, 2);
    return 1;
}

int ending_enter() {
    entered = 1;
    return 1;
}

const Scene* ending_update() {
    if (entered) {
        state_timer = 0;
        state = REVEAL;
    }
    const Scene* result = &EndingScene;
    uint8_t next = 0;

    switch (state) {
    case REVEAL:
        if (2 * state_timer == static_cast<uint32_t>(SCREEN_H)) {
            game_synth.music_play(7);
            next = SHOWN;
        }
        break;
    case SHOWN:
        // Leaving plays no effect, only the silent track.
        if (key_pressed(VK_SPACE)) {
            game_synth.music_play(0);
            result = &IntroScene;
        }
        break;
    }

    const uint32_t n = ++state_timer;
    fill_background();
    game_api.draw_image(ending_image, -32, 0, 0);
    const int shiver = static_cast<int>(3.0 * std::sin(static_cast<double>(n)));
    text_module.text_draw(0, TEXT_X, TEXT_Y + shiver, LINE_ENDING);
    if (state == REVEAL)
        game_api.draw_rect(0, 2 * static_cast<int>(n), SCREEN_W, SCREEN_H, 1, 0x000000, 1);

    if (next) {
        state = next;
        state_timer = 0;
    }
    entered = 0;
    return result;
}

}  // namespace

const Scene EndingScene = {ending_init, scene_nop, ending_enter, scene_nop, ending_update};
