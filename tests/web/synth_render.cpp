// The browser tests' render bundle (never shipped): one track through the
// web build's own synthesizer and wave queue, by the render recipe that
// quillar-synth follows natively (std::rand seeded, the synthesizer opened,
// the track asked for, the silent priming blocks skipped), then the blocks
// that follow. The browser tests compare the samples with the native
// renderer's.
#include <emscripten.h>

#include <cstdint>

#include "platform/emu/emu.h"
#include "synth/render.h"

namespace {

constexpr uint32_t FRAME_BYTES = 2 * sizeof(int16_t);

// The emulated wave output as a render pulls it, in frames.
uint32_t web_pull(int16_t* out, uint32_t frames) {
    return emu_audio_pull(out, frames * FRAME_BYTES) / FRAME_BYTES;
}

}  // namespace

// Writes blocks * BLOCK_FRAMES stereo frames to out; returns the bytes that
// came from blocks the synthesizer queued.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t quillar_web_render_music(int32_t track, uint32_t seed,
                                                                  uint32_t blocks, int16_t* out) {
    RenderRequest request;
    request.seed = seed;
    request.music = track;
    render_open(request);
    render_skip_priming(web_pull);
    uint32_t from_blocks = 0;
    for (uint32_t i = 0; i < blocks; ++i)
        from_blocks += FRAME_BYTES *
                       web_pull(out + static_cast<size_t>(i) * RENDER_BLOCK_SAMPLES, BLOCK_FRAMES);
    return from_blocks;
}
