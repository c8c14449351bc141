// The game's spine: its copies of the engine's and the synthesizer's
// tables, the fixed list of scenes, the frame callback that drives the
// current scene, and the program's start-up and tear-down.
#pragma once

#include <cstdint>

#include "engine/api.h"
#include "game/scenes.h"
#include "synth/synth.h"

// Title, ending, play, house, intro, then null: the order of the init and
// cleanup calls only; play order follows the update results.
constexpr int SCENE_COUNT = 5;
extern const Scene* const scene_list[SCENE_COUNT + 1];

constexpr uint32_t WARMUP_FRAMES = 30;

// The game's own copy of the engine table; every engine call goes through it.
extern EngineApi game_api;
// The game's own copy of the synthesizer's table, made at start-up; every
// sound call goes through it.
extern SynthModule game_synth;

// True when the key went down this frame.
inline bool key_pressed(int32_t code) { return (game_api.key_state(code) & KEY_BIT_PRESSED) != 0; }

// The screen every scene draws.
constexpr int32_t SCREEN_W = 192;
constexpr int32_t SCREEN_H = 320;

// A filled rectangle from (left, top) to (right, bottom), through the game's
// engine table.
void fill_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, Color color);
// Fills the whole screen with the theme's background colour: the first
// drawing of every update.
void fill_background();

// The FrameFn handed to run: warm-up, then enter / update / leave.
int32_t game_frame();

// The whole program: start-up, the frame loop, tear-down. Returns the exit
// status: 0 after a normal end, 1 when the engine could not be opened.
int game_main();
// game_main in its three parts, for programs that run the frames
// themselves (the benchmarks): start-up up to the frame loop (false, with a
// line on stderr, when the engine could not be opened), then game_frame
// run as the frame loop would, then the tear-down.
bool game_start();
void game_finish();

// The scene that runs the next frame (for tests and tools).
const Scene* game_current_scene();

// The seed: the time-stamp counter value start-up read for the random
// field, or, when set before game_main, the value given (the seed of a run
// being replayed). null: read the counter again.
void game_set_seed(const uint64_t* seed);
uint64_t game_seed();
