// The ending: after the seventh level the ENDING picture is uncovered from
// the top; once it is fully shown its music starts, a short word shivers
// under it, and Space leads back to the intro.
#include <cmath>

#include "game/game.h"
#include "game/lines.h"
#include "game/resources.h"
#include "game/scene_clock.h"
#include "game/scenes.h"
#include "game/theme.h"

namespace {

enum : uint8_t { REVEAL = 1, SHOWN = 2 };

constexpr int TEXT_X = 136;
constexpr int TEXT_Y = 272;

ImageId ending_image = -1;
SceneClock clock = {0, REVEAL, 0, 0};

int ending_init() {
    ending_image = res_module.res_load_image("ENDING", IMAGE_KEY_CURRENT, 2);
    return 1;
}

int ending_enter() { return scene_enter(clock); }

const Scene* ending_update() {
    scene_fresh_start(clock, REVEAL);
    const Scene* result = &EndingScene;

    switch (clock.state) {
        case REVEAL:
            if (2 * clock.timer == static_cast<uint32_t>(SCREEN_H)) {
                game_synth.music_play(7);
                clock.next = SHOWN;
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

    const uint32_t n = scene_tick(clock);
    fill_background();
    game_api.draw_image(ending_image, -32, 0, 0);
    const int shiver = static_cast<int>(3.0 * std::sin(static_cast<double>(n)));
    text_module.text_draw(0, TEXT_X, TEXT_Y + shiver, LINE_ENDING);
    if (clock.state == REVEAL) fill_rect(0, 2 * static_cast<int>(n), SCREEN_W, SCREEN_H, BLACK);

    scene_step(clock);
    return result;
}

}  // namespace

const Scene EndingScene = {ending_init, scene_nop, ending_enter, scene_nop, ending_update};
