// Synthesizer timings. A block of 16384 frames lasts 85.33 ms; realtime_x is
// the block's duration over the time to mix it, so real time is the
// baseline every run carries with it. The target: 300 times real time for
// the heaviest track (6, the title, sixteen channels) on one core, on every
// build of the voice lanes (the second argument: 0 baseline, 1 AVX2).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "synth/echo.h"
#include "synth/mixer.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "synth/voice.h"
#include "synth/voice_lanes.h"

namespace {

constexpr double BLOCK_SECONDS = static_cast<double>(BLOCK_FRAMES) / SAMPLE_RATE;

void open_synth() {
    synth_reset();
    hl_audio_reset();
    std::srand(1);
    audio_open();
}

// One mixed block of track n with effect 1 sounding (requested again every
// block, so its noise sweep is always being rendered).
void BM_MixBlock(benchmark::State& state) {
    const int track = static_cast<int>(state.range(0));
    const LanePath path = static_cast<LanePath>(state.range(1));
    if (!lane_path_use(path)) {
        state.SkipWithError("this processor cannot run this build of the lanes");
        return;
    }
    state.SetLabel(lane_path_name(path));
    open_synth();
    music_play(track);
    for (int i = 0; i < 4; ++i) mix_callback(mixer.device, WAVE_MSG_DONE, 0, 0, 0);
    for (auto _ : state) {
        sfx_play(1);
        mix_callback(mixer.device, WAVE_MSG_DONE, 0, 0, 0);
        benchmark::DoNotOptimize(mixer.blocks[0].data);
    }
    state.counters["realtime_x"] = benchmark::Counter(
        BLOCK_SECONDS * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    synth_reset();
    hl_audio_reset();
    lane_path_use(LANE_PATH_AVX2) || lane_path_use(LANE_PATH_BASELINE);
}
BENCHMARK(BM_MixBlock)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 10, 1), {LANE_PATH_BASELINE, LANE_PATH_AVX2}})
    ->Unit(benchmark::kMicrosecond);

// One voice, one block, a stream of short notes so records change often.
void BM_VoiceRender(benchmark::State& state) {
    const uint8_t waveform = static_cast<uint8_t>(state.range(0));
    std::srand(1);
    noise_fill();
    static const NoteRecord stream[] = {
        {0xB8, 0x01, 20}, {0x6E, 0x00, 20}, {0x00, 0x00, 5}, {0x10, 0x27, 20}, {0x00, 0x00, 0}};
    Voice v;
    std::memset(&v, 0, sizeof(v));
    v.stream = stream;
    v.waveform = waveform;
    v.loop = 1;
    std::vector<float> out(BLOCK_FRAMES);
    for (auto _ : state) {
        voice_render(&v, out.data(), BLOCK_FRAMES, note_time_unit(3));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_FRAMES);
}
BENCHMARK(BM_VoiceRender)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_EchoProcess(benchmark::State& state) {
    EchoUnit echo;
    if (!echo_init(&echo, static_cast<float>(SAMPLE_RATE))) {
        state.SkipWithError("no memory for the delay lines");
        return;
    }
    std::vector<float> left(BLOCK_FRAMES, 0.1f), right(BLOCK_FRAMES, -0.1f);
    for (auto _ : state) {
        float* const io[2] = {left.data(), right.data()};
        echo_process(io, &echo, BLOCK_FRAMES, 1.0f);
        benchmark::DoNotOptimize(left.data());
    }
    echo_free(&echo);
}
BENCHMARK(BM_EchoProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
