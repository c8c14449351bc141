#include "synth/render.h"

#include <cstdlib>

#include "synth/synth.h"

void render_open(const RenderRequest& request) {
    std::srand(request.seed);
    audio_open();
    if (request.music >= 0) music_play(request.music);
    if (request.sfx >= 0) sfx_play(request.sfx);
}

bool render_skip_priming(RenderPull pull) {
    for (uint32_t i = 0; i < PRIMING_BLOCKS; ++i)
        if (pull(nullptr, BLOCK_FRAMES) == 0) return false;
    return true;
}
