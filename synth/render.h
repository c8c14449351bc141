// A render of the synthesizer outside the game (the sound tool, the tests,
// the fuzzer, the browser's comparison), made the way the game's start-up
// leaves it: std::rand seeded, the synthesizer opened, and the requests made
// before the first block is mixed. The output then plays the blocks that
// output_start queued silent, before anything was mixed; what is heard
// starts with the block after them.
#pragma once

#include <cstdint>

#include "synth/mixer.h"
#include "synth/voice.h"

// The silent blocks every fresh output plays first.
constexpr uint32_t PRIMING_BLOCKS = OUTPUT_BLOCKS;
// The samples of one block: BLOCK_FRAMES interleaved stereo frames.
constexpr uint32_t RENDER_BLOCK_SAMPLES = 2 * BLOCK_FRAMES;

struct RenderRequest {
    unsigned seed = 1;  // for std::rand, before audio_open
    int music = -1;     // a track to start, or -1
    int sfx = -1;       // an effect to start, or -1
};

// The host's side of a render: plays frames frames of its wave output's
// time and copies what was played, interleaved stereo, into out (out null:
// dropped). Returns how many of those frames came from blocks the
// synthesizer queued: 0 when the output played none.
using RenderPull = uint32_t (*)(int16_t* out, uint32_t frames);

// Seeds std::rand, opens the synthesizer and makes the requests.
void render_open(const RenderRequest& request);

// Pulls the priming blocks and drops them; false when one of them did not
// come. The next pull brings the first block mixed.
bool render_skip_priming(RenderPull pull);
