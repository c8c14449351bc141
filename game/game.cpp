#include "game/game.h"

#include <cstdio>
#include <cstdlib>

#include "game/resources.h"
#include "game/scenes.h"
#include "game/text.h"
#include "game/theme.h"
#include "platform/system.h"

EngineApi game_api;
SynthModule game_synth;

namespace {

const Scene* current_scene = &IntroScene;
int enter_pending = 1;
uint32_t warmup_counter = 0;
bool seed_given = false;
uint64_t given_seed = 0;
uint64_t seed_read = 0;

constexpr const char* FONT_SHEET = "GLYFEN16";

// The scene machine and the game's modules as at program load, so that a
// second run in the same process starts like the first.
void game_state_reset() {
    current_scene = &IntroScene;
    enter_pending = 1;
    warmup_counter = 0;
    theme_reset();
    fonts_reset();
    figure_reset();
}

}  // namespace

int scene_nop() { return 1; }

const Scene* const scene_list[SCENE_COUNT + 1] = {
    &TitleScene, &EndingScene, &PlayScene, &HouseScene, &IntroScene, nullptr,
};

void fill_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, Color color) {
    game_api.draw_rect(left, top, right, bottom, 1, color, 1);
}

void fill_background() { fill_rect(0, 0, SCREEN_W, SCREEN_H, theme.background_color); }

int32_t game_frame() {
    if (warmup_counter < WARMUP_FRAMES) {
        ++warmup_counter;
        return 1;
    }
    if (enter_pending) {
        enter_pending = 0;
        current_scene->enter();
    }
    const Scene* next = current_scene->update();
    if (next != current_scene) {
        current_scene->leave();
        enter_pending = 1;
        current_scene = next;
    }
    return next ? 1 : 0;
}

const Scene* game_current_scene() { return current_scene; }

void game_set_seed(const uint64_t* seed) {
    seed_given = seed != nullptr;
    given_seed = seed ? *seed : 0;
}

uint64_t game_seed() { return seed_read; }

bool game_start() {
    game_state_reset();
    game_synth = synth_module;

    const EngineApi* table = engine_open();
    if (!table) {
        std::fprintf(stderr, "quillar: the engine could not be opened\n");
        return false;
    }
    static_assert(sizeof(EngineApi) == 53 * sizeof(void*));
    game_api = *table;  // all 53 slots; from here on only the copy is used

    game_api.cfg_frame_rate(60);
    game_api.cfg_title("QUILLAR");
    game_api.cfg_screen(SCREEN_W, SCREEN_H, 0);
    game_api.cfg_scanlines(1.0f);

    seed_read = seed_given ? given_seed : sys_timestamp();
    std::srand(static_cast<unsigned>(seed_read & 0xFFFFFFFFu));
    game_synth.audio_open();

    res_module.res_init(&game_api);
    figure_load();
    text_module.text_init(&game_api);
    text_module.font_build(0, FONT_SHEET, 16, 16, 1, 0, 0);
    text_module.font_build(1, FONT_SHEET, 16, 16, 1, theme.theme_colors[0], 0);
    text_module.font_build(2, FONT_SHEET, 16, 16, 1, theme.theme_colors[1], 0);
    text_module.font_build(3, FONT_SHEET, 16, 16, 1, theme.theme_colors[2], 0);
    game_api.set_color_key(WHITE);

    for (const Scene* const* s = scene_list; *s; ++s) (*s)->init();
    return true;
}

void game_finish() {
    for (const Scene* const* s = scene_list; *s; ++s) (*s)->cleanup();
    game_api.shutdown();
    game_synth.music_stop();
}

int game_main() {
    if (!game_start()) return 1;
    game_api.run(game_frame);
    game_finish();
    return 0;
}
