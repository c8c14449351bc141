// Frame costs of the game. Each scene's update (logic and all of its
// drawing) runs on an open engine, drawing into a screen-sized surface as in
// the game (192 x 320 at scale 3); a scene that hands over is entered again,
// so every benchmark keeps running its own scene. Target: at most 1 % of a
// 60 Hz frame (167 us). Start-up: from game_main's start (engine_open
// onwards) to the frame loop's first frame; target 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "game/game.h"
#include "game/resources.h"
#include "game/scenes.h"
#include "game/text.h"
#include "game/theme.h"
#include "platform/emu/emu.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "tools/run/run.h"

namespace {

// The game as start-up leaves it, without the frame loop.
struct OpenGame {
    OpenGame() {
        synth_reset();
        hl_reset();
        game_api = *engine_open();
        game_api.cfg_screen(192, 320, 3);
        game_synth = synth_module;
        game_synth.audio_open();
        res_module.res_init(&game_api);
        figure_load();
        text_module.text_init(&game_api);
        text_module.font_build(0, "GLYFEN16", 16, 16, 1, 0, 0);
        for (int t = 0; t < 3; ++t)
            text_module.font_build(t + 1, "GLYFEN16", 16, 16, 1, theme.theme_colors[t], 0);
        game_api.set_color_key(0xFFFFFF);
        for (const Scene* const* s = scene_list; *s; ++s) (*s)->init();
        screen = game_api.surface_create(576, 960, 0);
        game_api.set_target(screen);
    }
    ~OpenGame() {
        game_api.shutdown();
        synth_reset();
        hl_reset();
    }
    SurfaceId screen = -1;
};

void scene_frames(benchmark::State& state, const Scene* scene) {
    OpenGame game;
    theme_apply(1);
    scene->enter();
    for (auto _ : state) {
        const Scene* next = scene->update();
        if (next != scene) scene->enter();
        benchmark::DoNotOptimize(next);
    }
    theme_reset();
}

void BM_intro(benchmark::State& s) { scene_frames(s, &IntroScene); }
void BM_title(benchmark::State& s) { scene_frames(s, &TitleScene); }
void BM_play(benchmark::State& s) { scene_frames(s, &PlayScene); }
void BM_house(benchmark::State& s) { scene_frames(s, &HouseScene); }
void BM_ending(benchmark::State& s) { scene_frames(s, &EndingScene); }
BENCHMARK(BM_intro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_title)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_play)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_house)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ending)->Unit(benchmark::kMicrosecond);

// The play scene's entry alone: a new field of 4096 rows.
void BM_play_entry(benchmark::State& state) {
    OpenGame game;
    for (auto _ : state) {
        PlayScene.enter();
        benchmark::DoNotOptimize(PlayScene.update());
    }
}
BENCHMARK(BM_play_entry)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;

// Recording a run as it is played (the desktop's and the page's way): the
// frame hook taking the keys and the focus at every frame's start and the
// recorder keeping their changes, against the same frame starts without
// it and against a frame of play, all measured in one run, in turns.
// Target: at most 1 % of a 60 Hz frame. Counters: extra_ns (a frame's cost
// of recording), of_frame_pct (of 16.7 ms), of_play_pct (of a frame of the
// play scene's update and drawing).
RunRecorder bench_recorder;
void record_hook(uint32_t frame, EmuFrameInput* input, void*) {
    bench_recorder.frame(frame, input->keys, input->in_front);
}

double seconds_of(const std::function<void()>& step, int count) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) step();
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

void BM_run_recording(benchmark::State& state) {
    OpenGame game;
    theme_apply(1);
    PlayScene.enter();
    bench_recorder.start(1, 1);
    uint32_t frame = 0;
    // A lane change every 24 frames, held 6: busier than a player.
    const auto begin = [&frame] {
        ++frame;
        hl_set_key(frame % 48 < 24 ? 0x25 : 0x27, frame % 24 < 6);
        sys_frame_begin();
    };
    double bare = 0, recording = 0, play = 0;
    int rounds = 0;
    for (auto _ : state) {
        emu_set_frame_hook(nullptr, nullptr);
        bare += seconds_of(begin, 2000);
        emu_set_frame_hook(record_hook, nullptr);
        recording += seconds_of(begin, 2000);
        emu_set_frame_hook(nullptr, nullptr);
        play += seconds_of(
            [] {
                if (PlayScene.update() != &PlayScene) PlayScene.enter();
            },
            200);
        ++rounds;
        // A run of an hour holds some 20000 events; start again well before.
        if (bench_recorder.run.events.size() > 100000) bench_recorder.start(1, 1);
    }
    const double extra = (recording - bare) / rounds;
    state.counters["extra_ns"] = extra * 1e9;
    state.counters["of_frame_pct"] = extra / (1.0 / 60) * 100;
    state.counters["of_play_pct"] = extra / (play / rounds) * 100;
    theme_reset();
}
BENCHMARK(BM_run_recording)->Unit(benchmark::kMillisecond)->Iterations(30);

Clock::time_point first_frame;

void on_first_frame(uint32_t frame, void*) {
    if (frame == 1) {
        first_frame = Clock::now();
        hl_request_close();
    }
}

// Start-up: game_main from its first step to the first frame_step, that is
// engine open, configuration, audio, pictures, the four fonts, the scenes'
// init and run's own preparation (window and presentation).
void BM_startup_to_first_frame(benchmark::State& state) {
    for (auto _ : state) {
        synth_reset();
        hl_reset();
        hl_set_frame_begin_hook(on_first_frame, nullptr);
        const Clock::time_point start = Clock::now();
        game_main();
        state.SetIterationTime(std::chrono::duration<double>(first_frame - start).count());
    }
    synth_reset();
    hl_reset();
}
BENCHMARK(BM_startup_to_first_frame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
