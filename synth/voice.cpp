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

// What the current record fixes for every sample it lasts, computed once
// when the voice reaches it. Each value is formed exactly as the per-sample
// formulas form it (same operations, same precision), so caching changes
// nothing in the output; it only saves the divisions.
struct RecordState {
    const NoteRecord* stream = nullptr;
    uint16_t pos = 0;
    uint16_t freq = 0;
    double length = 0;     // duration x time unit, the product in float
    double cycle = 0;      // (1 / f) / pitch_factor, float
    float cycle_f = 0;
    double threshold = 0;  // duty / f / pitch_factor, float
    float half = 0;        // 0.5 / f / pitch_factor, float
    double sine_step = 0;  // 6.28 / (192000 / (f x pitch_factor)), inner quotient float
    double noise_step = 0; // f x 10/192000 x pitch_factor, double
};

void record_load(RecordState& r, const Voice* v, float time_unit) {
    const NoteRecord& rec = v->stream[v->pos];
    r.stream = v->stream;
    r.pos = v->pos;
    r.freq = note_freq(rec);
    r.length = static_cast<double>(record_length(rec, time_unit));
    if (r.freq == 0) return;
    const float f = static_cast<float>(r.freq);
    r.cycle_f = (1.0f / f) / pitch_factor;
    r.cycle = static_cast<double>(r.cycle_f);
    const float duty = v->waveform == WAVE_SQUARE_HALF      ? 0.5f
                       : v->waveform == WAVE_SQUARE_QUARTER ? 0.25f
                                                            : 0.125f;
    r.threshold = static_cast<double>(duty / f / pitch_factor);
    r.half = 0.5f / f / pitch_factor;
    const float inner = static_cast<float>(SAMPLE_RATE) / (f * pitch_factor);
    r.sine_step = SINE_CYCLE / static_cast<double>(inner);
    r.noise_step = static_cast<double>(r.freq) * NOISE_STEP * static_cast<double>(pitch_factor);
}

inline float triangle_level(double phase, float half) {
    const float p = static_cast<float>(phase);
    if (static_cast<double>(half) > phase) return 1.0f - 2.0f * (p / half);
    return 2.0f * ((p - half) / half) - 1.0f;
}

enum RunKind { RUN_REST, RUN_SQUARE, RUN_SAW, RUN_TRIANGLE, RUN_STEPPED, RUN_NOISE, RUN_SINE, RUN_MUTE };

// Renders samples of the current record from out[i] on, until the record
// ends (the voice then advances) or n is reached; returns the next index.
// Per sample this is exactly voice_tick and the waveform's formula, with
// elapsed, phase and last held in locals for the length of the record.
template <RunKind KIND>
int run_record(Voice* v, const RecordState& r, float* out, int i, int n, float time_unit) {
    double elapsed = v->elapsed;
    double phase = v->phase;
    float last = v->last;
    while (i < n) {
        float s;
        // Waveforms 0-6 read the phase before this sample's step; the noise
        // and the sine step first and then read.
        if constexpr (KIND == RUN_REST) {
            s = last / REST_DECAY;
            phase = 0.0;
        } else if constexpr (KIND == RUN_SQUARE) {
            s = r.threshold > phase ? 1.0f : -1.0f;
        } else if constexpr (KIND == RUN_SAW) {
            s = 2.0f * (static_cast<float>(phase) / r.cycle_f) - 1.0f;
        } else if constexpr (KIND == RUN_TRIANGLE) {
            s = triangle_level(phase, r.half);
        } else if constexpr (KIND == RUN_STEPPED) {
            s = std::trunc(4.0f * triangle_level(phase, r.half)) * 0.25f;
        } else if constexpr (KIND == RUN_NOISE) {
            phase += r.noise_step;
            while (phase >= NOISE_TABLE_SIZE) phase -= NOISE_TABLE_SIZE;
            s = noise_table[static_cast<int>(phase)];
        } else if constexpr (KIND == RUN_SINE) {
            phase += r.sine_step;
            if (phase > SINE_CYCLE) phase -= SINE_CYCLE;
            s = static_cast<float>(std::sin(phase));
        } else {
            // Waveform bytes above 7 do not occur in the data; such a voice
            // keeps its timing but sounds nothing.
            s = 0.0f;
        }
        elapsed += SAMPLE_STEP;
        const bool ends = !(elapsed < r.length);
        if constexpr (KIND == RUN_SQUARE || KIND == RUN_SAW || KIND == RUN_TRIANGLE ||
                      KIND == RUN_STEPPED) {
            if (!ends) {
                phase += SAMPLE_STEP;
                if (phase >= r.cycle) phase -= r.cycle;
            }
        }
        if (std::fabs(static_cast<double>(s)) < FLUSH_LEVEL) s = 0.0f;
        out[i++] = s;
        last = s;
        if (ends) {
            v->elapsed = elapsed;
            v->phase = phase;
            v->last = last;
            voice_advance(v, time_unit);
            return i;
        }
    }
    v->elapsed = elapsed;
    v->phase = phase;
    v->last = last;
    return i;
}

RunKind run_kind(const Voice* v, const RecordState& r) {
    if (r.freq == 0) return RUN_REST;
    switch (v->waveform) {
    case WAVE_SQUARE_HALF:
    case WAVE_SQUARE_QUARTER:
    case WAVE_SQUARE_EIGHTH: return RUN_SQUARE;
    case WAVE_SAW: return RUN_SAW;
    case WAVE_TRIANGLE: return RUN_TRIANGLE;
    case WAVE_TRIANGLE_STEPPED: return RUN_STEPPED;
    case WAVE_NOISE: return RUN_NOISE;
    case WAVE_SINE: return RUN_SINE;
    default: return RUN_MUTE;
    }
}

}  // namespace

void voice_render(Voice* v, float* out, int n, float time_unit) {
    RecordState r;
    int i = 0;
    while (i < n) {
        record_load(r, v, time_unit);
        switch (run_kind(v, r)) {
        case RUN_REST: i = run_record<RUN_REST>(v, r, out, i, n, time_unit); break;
        case RUN_SQUARE: i = run_record<RUN_SQUARE>(v, r, out, i, n, time_unit); break;
        case RUN_SAW: i = run_record<RUN_SAW>(v, r, out, i, n, time_unit); break;
        case RUN_TRIANGLE: i = run_record<RUN_TRIANGLE>(v, r, out, i, n, time_unit); break;
        case RUN_STEPPED: i = run_record<RUN_STEPPED>(v, r, out, i, n, time_unit); break;
        case RUN_NOISE: i = run_record<RUN_NOISE>(v, r, out, i, n, time_unit); break;
        case RUN_SINE: i = run_record<RUN_SINE>(v, r, out, i, n, time_unit); break;
        case RUN_MUTE: i = run_record<RUN_MUTE>(v, r, out, i, n, time_unit); break;
        }
    }
}
