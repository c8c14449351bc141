// Voice rendering. The arithmetic is kept exactly as designed: elapsed time
// and phase in double precision so long loops do not drift, per-cycle values
// (cycle, duty threshold, half cycle, sine's inner quotient) in single. The
// samples themselves are rendered by the lanes (voice_lanes.h), a voice on
// its own as one lane.
#include "synth/voice.h"

#include "synth/voice_lanes.h"

#include <cmath>
#include <cstdlib>

float noise_table[NOISE_TABLE_SIZE];
float pitch_factor = 1.0f;
const NoteRecord silent_stream[2] = {{0, 0, 255}, {0, 0, 0}};

namespace {

constexpr double SAMPLE_STEP = 5.208333333333333e-06;  // 1 / 192000

// Record length in seconds: the product in single precision.
inline float record_length(const NoteRecord& r, float time_unit) {
    return static_cast<float>(r.duration) * time_unit;
}

}  // namespace

void noise_fill() {
    for (int i = 0; i < NOISE_TABLE_SIZE; ++i)
        noise_table[i] = (std::rand() & 0x4000) ? 1.0f : -1.0f;
}

void voice_advance(Voice* v, float time_unit) {
    v->elapsed -= static_cast<double>(record_length(v->stream[v->pos], time_unit));
    v->pos = static_cast<uint16_t>(v->pos + 1);
    if (v->stream[v->pos].duration == 0) {
        v->pos = 0;
        if (!v->loop) v->stream = silent_stream;
    }
}

void voice_tick(Voice* v, float time_unit) {
    const NoteRecord& r = v->stream[v->pos];
    v->elapsed += SAMPLE_STEP;
    if (v->elapsed < static_cast<double>(record_length(r, time_unit))) {
        const uint16_t f = note_freq(r);
        if (f != 0) {
            const float cycle = (1.0f / static_cast<float>(f)) / pitch_factor;
            v->phase += SAMPLE_STEP;
            if (v->phase >= static_cast<double>(cycle)) v->phase -= static_cast<double>(cycle);
        }
        return;
    }
    voice_advance(v, time_unit);
}

void voice_render(Voice* v, float* out, int n, float time_unit) {
    Voice* const voices[1] = {v};
    for (int i = 0; i < n; i += LANE_CHUNK) {
        float* const outs[1] = {out + i};
        voices_render(voices, &time_unit, 1, outs, n - i < LANE_CHUNK ? n - i : LANE_CHUNK);
    }
}
