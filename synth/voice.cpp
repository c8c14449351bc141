// Voice rendering. The arithmetic is kept exactly as designed: elapsed time
// and phase in double precision so long loops do not drift, per-cycle values
// (cycle, duty threshold, half cycle, sine's inner quotient) in single.
#include "synth/voice.h"

#include <cmath>
#include <cstdlib>

float noise_table[NOISE_TABLE_SIZE];
float pitch_factor = 1.0f;
const NoteRecord silent_stream[2] = {{0, 0, 255}, {0, 0, 0}};

namespace {

constexpr double SAMPLE_STEP = 5.208333333333333e-06;  // 1 / 192000
constexpr double NOISE_STEP = 5.208333333333333e-05;   // 10 / 192000, per hertz
constexpr double SINE_CYCLE = 6.28;
constexpr float REST_DECAY = 1.1f;
constexpr double FLUSH_LEVEL = 1e-6;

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

namespace {

// Time step of the noise and the sine, which step their own phase.
inline void step_elapsed(Voice* v, float time_unit) {
    v->elapsed += SAMPLE_STEP;
    if (v->elapsed >= static_cast<double>(record_length(v->stream[v->pos], time_unit)))
        voice_advance(v, time_unit);
}

inline float triangle_level(double phase, float f) {
    const float half = 0.5f / f / pitch_factor;
    const float p = static_cast<float>(phase);
    if (static_cast<double>(half) > phase) return 1.0f - 2.0f * (p / half);
    return 2.0f * ((p - half) / half) - 1.0f;
}

inline float next_sample(Voice* v, float time_unit) {
    const NoteRecord& r = v->stream[v->pos];
    const uint16_t freq = note_freq(r);
    float s;
    if (freq == 0) {
        s = v->last / REST_DECAY;
        v->phase = 0.0;
        voice_tick(v, time_unit);
    } else {
        const float f = static_cast<float>(freq);
        switch (v->waveform) {
        case WAVE_SQUARE_HALF:
        case WAVE_SQUARE_QUARTER:
        case WAVE_SQUARE_EIGHTH: {
            const float duty = v->waveform == WAVE_SQUARE_HALF      ? 0.5f
                               : v->waveform == WAVE_SQUARE_QUARTER ? 0.25f
                                                                    : 0.125f;
            const float threshold = duty / f / pitch_factor;
            s = static_cast<double>(threshold) > v->phase ? 1.0f : -1.0f;
            voice_tick(v, time_unit);
            break;
        }
        case WAVE_SAW: {
            const float cycle = (1.0f / f) / pitch_factor;
            s = 2.0f * (static_cast<float>(v->phase) / cycle) - 1.0f;
            voice_tick(v, time_unit);
            break;
        }
        case WAVE_TRIANGLE:
            s = triangle_level(v->phase, f);
            voice_tick(v, time_unit);
            break;
        case WAVE_TRIANGLE_STEPPED:
            s = std::trunc(4.0f * triangle_level(v->phase, f)) * 0.25f;
            voice_tick(v, time_unit);
            break;
        case WAVE_NOISE:
            v->phase += static_cast<double>(freq) * NOISE_STEP * static_cast<double>(pitch_factor);
            while (v->phase >= NOISE_TABLE_SIZE) v->phase -= NOISE_TABLE_SIZE;
            s = noise_table[static_cast<int>(v->phase)];
            step_elapsed(v, time_unit);
            break;
        case WAVE_SINE: {
            const float inner = static_cast<float>(SAMPLE_RATE) / (f * pitch_factor);
            v->phase += SINE_CYCLE / static_cast<double>(inner);
            if (v->phase > SINE_CYCLE) v->phase -= SINE_CYCLE;
            s = static_cast<float>(std::sin(v->phase));
            step_elapsed(v, time_unit);
            break;
        }
        default:
            // Waveform bytes above 7 do not occur in the data; such a voice
            // keeps its timing but sounds nothing.
            s = 0.0f;
            step_elapsed(v, time_unit);
            break;
        }
    }
    if (std::fabs(static_cast<double>(s)) < FLUSH_LEVEL) s = 0.0f;
    return s;
}

}  // namespace

void voice_render(Voice* v, float* out, int n, float time_unit) {
    for (int i = 0; i < n; ++i) {
        const float s = next_sample(v, time_unit);
        out[i] = s;
        v->last = s;
    }
}
