// The browser tests' render bundle (never shipped): one track through the
// web build's own synthesizer and wave queue, in the steps quillar-synth
// takes natively: std::rand seeded, the synthesizer opened, the track asked
// for, the two silent priming blocks skipped, then the blocks that follow.
// The browser tests compare the samples with the native renderer's.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "platform/emu/emu.h"
#include "synth/synth.h"
#include "synth/voice.h"

namespace {
constexpr uint32_t PRIMING_BLOCKS = 2;
constexpr uint32_t BLOCK_BYTES = BLOCK_FRAMES * 2 * sizeof(int16_t);
}  // namespace

// Writes blocks * BLOCK_FRAMES stereo frames to out; returns the bytes that
// came from blocks the synthesizer queued.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t quillar_web_render_music(int32_t track, uint32_t seed,
                                                                  uint32_t blocks, int16_t* out) {
    std::srand(seed);
    audio_open();
    music_play(track);
    uint32_t from_blocks = 0;
    for (uint32_t i = 0; i < PRIMING_BLOCKS; ++i) emu_audio_pull(nullptr, BLOCK_BYTES);
    for (uint32_t i = 0; i < blocks; ++i)
        from_blocks += emu_audio_pull(out + static_cast<size_t>(i) * BLOCK_FRAMES * 2, BLOCK_BYTES);
    return from_blocks;
}
