// Voices side by side (see voice_lanes.h). This file is built once per
// instruction set: LANES_NS names the build's own namespace, so the builds
// live together in one program; the baseline build also holds the choice of
// the path.
//
// Per sample and per lane the time step is exactly the one voice_tick and
// voice_render take: elapsed += 1/192000, then, unless the record ends,
// phase += step with one conditional wrap. The lanes run many samples at a
// time with no test of the record's end: elapsed only grows, so when every
// lane is still short of its record's end after the run, no sample in it
// ended a record; when one is not (the estimate of the run was too long),
// the run is undone and taken again a sample at a time. A sample on which a
// record ends is taken lane by lane in scalar code, which also moves that
// voice on to its next record.
#include "synth/voice_lanes.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

#ifndef LANES_NS
#define LANES_NS lanes_baseline
#endif

// The vector helpers below have internal linkage and are inlined: no vector
// crosses a call boundary, so the ABI note about wide vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace LANES_NS {
namespace {

constexpr double SAMPLE_STEP = 5.208333333333333e-06;  // 1 / 192000
constexpr double NOISE_STEP = 5.208333333333333e-05;   // 10 / 192000, per hertz
constexpr double SINE_CYCLE = 6.28;
constexpr double NOISE_WRAP = NOISE_TABLE_SIZE;
constexpr float REST_DECAY = 1.1f;
constexpr double INF = std::numeric_limits<double>::infinity();
// |s| < 1e-6 (in double) holds for a float s exactly when |s| is below the
// first float above 1e-6: float(1e-6) itself lies just under it.
constexpr float FLUSH_FLOAT = 0x1.0c6f7cp-20f;
static_assert(static_cast<double>(FLUSH_FLOAT) > 1e-6 &&
                  static_cast<double>(0x1.0c6f7ap-20f) < 1e-6,
              "FLUSH_FLOAT is the first float above 1e-6");

// The widest vectors the build's instructions hold in registers: wider
// ones would be kept in memory between operations.
#if defined(__AVX__)
constexpr int VECTOR_BYTES = 32;
#else
constexpr int VECTOR_BYTES = 16;
#endif
constexpr int WIDTH = VECTOR_BYTES / 8;  // lanes a vector
constexpr int MAX_SEGMENTS = 8;

using vd = double __attribute__((vector_size(VECTOR_BYTES)));
using vm = long long __attribute__((vector_size(VECTOR_BYTES)));

inline vd splat(double x) {
    vd v;
    for (int k = 0; k < WIDTH; ++k) v[k] = x;
    return v;
}

inline vd select(vm mask, vd yes, vd no) {
    return reinterpret_cast<vd>((reinterpret_cast<vm>(yes) & mask) |
                                (reinterpret_cast<vm>(no) & ~mask));
}

inline bool any(vm m) {
#if defined(__AVX__)
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(m)) != 0;
#elif defined(__SSE2__)
    return _mm_movemask_pd(reinterpret_cast<__m128d>(m)) != 0;
#else
    long long bits = 0;
    for (int k = 0; k < WIDTH; ++k) bits |= m[k];
    return bits != 0;
#endif
}

using vf = float __attribute__((vector_size(VECTOR_BYTES)));
using vi = int __attribute__((vector_size(VECTOR_BYTES)));
using vs = short __attribute__((vector_size(VECTOR_BYTES / 2)));
constexpr int FLOATS = VECTOR_BYTES / 4;

inline vf splat(float x) {
    vf v;
    for (int k = 0; k < FLOATS; ++k) v[k] = x;
    return v;
}
inline vf load(const float* p) {
    vf v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}
inline void store(float* p, vf v) { __builtin_memcpy(p, &v, sizeof(v)); }
inline vf select(vi mask, vf yes, vf no) {
    return reinterpret_cast<vf>((reinterpret_cast<vi>(yes) & mask) |
                                (reinterpret_cast<vi>(no) & ~mask));
}

enum Kind : uint8_t { K_REST, K_SQUARE, K_SAW, K_TRIANGLE, K_STEPPED, K_NOISE, K_SINE, K_MUTE };

// A record's stretch of samples within the call, with what its waveform
// needs: each value formed exactly as the per-sample formula forms it.
struct Segment {
    int start;
    Kind kind;
    float cycle;       // (1 / f) / pitch_factor
    float half;        // 0.5 / f / pitch_factor
    double threshold;  // duty / f / pitch_factor, float
};

template <int NV>
struct Lanes {
    static constexpr int COUNT = NV * WIDTH;
    // The vector side: one lane a voice.
    vd elapsed[NV];
    vd phase[NV];
    vd end[NV];      // the record's length; -inf to take every sample in scalar code
    vd inc[NV];      // phase step; -0.0 leaves the phase as it is
    vd wrap_at[NV];  // the phase wraps when it reaches this
    vd wrap_by[NV];
    vm post[NV];  // all ones: the sample reads the phase after its step
    // The scalar side.
    Voice* voice[COUNT];
    float time_unit[COUNT];
    double length[COUNT];
    Kind kind[COUNT];
    bool pending[COUNT];  // moved on to a record not yet loaded
    int segments[COUNT];
    Segment segment[COUNT][MAX_SEGMENTS];
};

inline float record_length(const NoteRecord& r, float time_unit) {
    return static_cast<float>(r.duration) * time_unit;
}

Kind kind_of(uint16_t freq, uint8_t waveform) {
    if (freq == 0) return K_REST;
    switch (waveform) {
        case WAVE_SQUARE_HALF:
        case WAVE_SQUARE_QUARTER:
        case WAVE_SQUARE_EIGHTH:
            return K_SQUARE;
        case WAVE_SAW:
            return K_SAW;
        case WAVE_TRIANGLE:
            return K_TRIANGLE;
        case WAVE_TRIANGLE_STEPPED:
            return K_STEPPED;
        case WAVE_NOISE:
            return K_NOISE;
        case WAVE_SINE:
            return K_SINE;
        default:
            return K_MUTE;  // waveform bytes above 7: timing kept, nothing sounds
    }
}

template <int NV>
void lane_set(Lanes<NV>& L, int k, double elapsed, double phase, double end, double inc,
              double wrap_at, double wrap_by, bool post) {
    const int j = k / WIDTH, l = k % WIDTH;
    L.elapsed[j][l] = elapsed;
    L.phase[j][l] = phase;
    L.end[j][l] = end;
    L.inc[j][l] = inc;
    L.wrap_at[j][l] = wrap_at;
    L.wrap_by[j][l] = wrap_by;
    L.post[j][l] = post ? -1 : 0;
}

// Loads the voice's current record into lane k, its samples starting at i.
template <int NV>
void lane_load(Lanes<NV>& L, int k, int i) {
    Voice* v = L.voice[k];
    const float time_unit = L.time_unit[k];
    const NoteRecord& rec = v->stream[v->pos];
    const uint16_t freq = note_freq(rec);
    const Kind kind = kind_of(freq, v->waveform);
    const double length = static_cast<double>(record_length(rec, time_unit));
    L.length[k] = length;
    L.kind[k] = kind;
    L.pending[k] = false;
    Segment s{i, kind, 0.0f, 0.0f, 0.0};
    const float f = static_cast<float>(freq);
    switch (kind) {
        case K_REST:
            // The rest holds the phase at 0 from its first sample on; a lane is
            // loaded only when that sample is about to be taken.
            lane_set(L, k, v->elapsed, 0.0, length, -0.0, INF, 0.0, false);
            break;
        case K_MUTE:
            lane_set(L, k, v->elapsed, v->phase, length, -0.0, INF, 0.0, false);
            break;
        case K_SQUARE:
        case K_SAW:
        case K_TRIANGLE:
        case K_STEPPED: {
            s.cycle = (1.0f / f) / pitch_factor;
            const float duty = v->waveform == WAVE_SQUARE_HALF      ? 0.5f
                               : v->waveform == WAVE_SQUARE_QUARTER ? 0.25f
                                                                    : 0.125f;
            s.threshold = static_cast<double>(duty / f / pitch_factor);
            s.half = 0.5f / f / pitch_factor;
            const double cycle = static_cast<double>(s.cycle);
            lane_set(L, k, v->elapsed, v->phase, length, SAMPLE_STEP, cycle, cycle, false);
            break;
        }
        case K_NOISE: {
            const double step =
                static_cast<double>(freq) * NOISE_STEP * static_cast<double>(pitch_factor);
            // One conditional wrap is the voice's repeated one while phase and
            // step stay below the table's size; otherwise every sample of the
            // record is taken in scalar code.
            const bool one_wrap = v->phase < NOISE_WRAP && step < NOISE_WRAP;
            lane_set(L, k, v->elapsed, v->phase, one_wrap ? length : -INF, step, NOISE_WRAP,
                     NOISE_WRAP, true);
            break;
        }
        case K_SINE: {
            const float inner = static_cast<float>(SAMPLE_RATE) / (f * pitch_factor);
            // phase > 6.28 is phase >= the next double above 6.28.
            lane_set(L, k, v->elapsed, v->phase, length, SINE_CYCLE / static_cast<double>(inner),
                     std::nextafter(SINE_CYCLE, INF), SINE_CYCLE, true);
            break;
        }
    }
    L.segment[k][L.segments[k]++] = s;
}

// A lane that renders nothing and never ends.
template <int NV>
void lane_idle(Lanes<NV>& L, int k) {
    L.voice[k] = nullptr;
    L.time_unit[k] = 0.0f;
    L.length[k] = INF;
    L.kind[k] = K_MUTE;
    L.pending[k] = false;
    L.segments[k] = 0;
    lane_set(L, k, 0.0, 0.0, INF, -0.0, INF, 0.0, false);
}

// m samples from i on, no lane ending a record in them.
//
// A phase waits on the one before it: the step, the wrap's test and the
// choice between the two. The choice is taken by a branch instead (a lane
// wraps once a cycle of its note, so samples where none does are the
// rule), which leaves only the step to wait for; measured, this pays for
// the music's sixteen voices too, not only for a few.
// The loops over the vectors are unrolled so that every lane's elapsed time
// and phase stay in registers from sample to sample.
template <int NV>
void run_lanes(Lanes<NV>& L, double* buf, int i, int m) {
    constexpr int S = Lanes<NV>::COUNT;
    vd e[NV], p[NV];
    for (int j = 0; j < NV; ++j) {
        e[j] = L.elapsed[j];
        p[j] = L.phase[j];
    }
    const vd dt = splat(SAMPLE_STEP);
    for (int s = 0; s < m; ++s) {
        double* row = buf + (i + s) * S;
        vd t[NV];
        vm wraps = {};
#pragma GCC unroll 16
        for (int j = 0; j < NV; ++j) {
            e[j] += dt;
            t[j] = p[j] + L.inc[j];
            wraps |= t[j] >= L.wrap_at[j];
        }
        if (any(wraps)) {
#pragma GCC unroll 16
            for (int j = 0; j < NV; ++j) {
                const vd np = select(t[j] >= L.wrap_at[j], t[j] - L.wrap_by[j], t[j]);
                const vd o = select(L.post[j], np, p[j]);
                __builtin_memcpy(row + j * WIDTH, &o, sizeof(o));
                p[j] = np;
            }
        } else {
#pragma GCC unroll 16
            for (int j = 0; j < NV; ++j) {
                const vd o = select(L.post[j], t[j], p[j]);
                __builtin_memcpy(row + j * WIDTH, &o, sizeof(o));
                p[j] = t[j];
            }
        }
    }
    for (int j = 0; j < NV; ++j) {
        L.elapsed[j] = e[j];
        L.phase[j] = p[j];
    }
}

// Whether one more sample would end a record in some lane.
template <int NV>
bool next_ends(const Lanes<NV>& L) {
    const vd dt = splat(SAMPLE_STEP);
    // Tested as the record's end is: !(elapsed < end), so a NaN ends.
    vm m = ~(L.elapsed[0] + dt < L.end[0]);
    for (int j = 1; j < NV; ++j) m |= ~(L.elapsed[j] + dt < L.end[j]);
    return any(m);
}

// Whether every lane is still short of its record's end.
template <int NV>
bool all_short(const Lanes<NV>& L) {
    vm m = ~(L.elapsed[0] < L.end[0]);
    for (int j = 1; j < NV; ++j) m |= ~(L.elapsed[j] < L.end[j]);
    return !any(m);
}

// Sample i in every lane, in scalar code: the voice's own per-sample step.
template <int NV>
void step_scalar(Lanes<NV>& L, double* buf, int i) {
    constexpr int S = Lanes<NV>::COUNT;
    for (int k = 0; k < S; ++k) {
        const int j = k / WIDTH, l = k % WIDTH;
        double e = L.elapsed[j][l];
        double p = L.phase[j][l];
        e += SAMPLE_STEP;
        const bool ends = !(e < L.length[k]);
        double o = p;
        switch (L.kind[k]) {
            case K_SQUARE:
            case K_SAW:
            case K_TRIANGLE:
            case K_STEPPED:
                if (!ends) {
                    p += L.inc[j][l];
                    if (p >= L.wrap_at[j][l]) p -= L.wrap_by[j][l];
                }
                break;  // the sample reads the phase before its step
            case K_REST:
                p = 0.0;
                o = p;
                break;
            case K_MUTE:
                break;
            case K_NOISE:
                p += L.inc[j][l];
                while (p >= NOISE_WRAP) p -= NOISE_WRAP;
                o = p;
                break;
            case K_SINE:
                p += L.inc[j][l];
                if (p > SINE_CYCLE) p -= SINE_CYCLE;
                o = p;
                break;
        }
        buf[i * S + k] = o;
        L.elapsed[j][l] = e;
        L.phase[j][l] = p;
        Voice* v = L.voice[k];
        if (ends && v) {
            v->elapsed = e;
            v->phase = p;
            voice_advance(v, L.time_unit[k]);
            L.pending[k] = true;  // loaded before the lane takes another sample
        }
    }
}

inline float flush(float s) { return std::fabs(s) < FLUSH_FLOAT ? 0.0f : s; }

// The triangle's level at a phase p (as a float): falling over the first
// half cycle (half > phase, the phase in double), rising over the second.
inline float triangle(float p, bool falling, float half) {
    // p - 0 is p, the sign of a zero included.
    const float q = (p - (falling ? 0.0f : half)) / half;
    return falling ? 1.0f - 2.0f * q : 2.0f * q - 1.0f;
}

// std::trunc, in operations every vector unit has: below 2^23 through an
// integer, its sign kept (so -0.5 gives -0); from 2^23 on (and for what is
// not a number) the value is whole already.
inline float truncated(float y) {
    const bool small = std::fabs(y) < 8388608.0f;
    const float in_range = small ? y : 0.0f;
    const float whole = std::copysign(static_cast<float>(static_cast<int>(in_range)), y);
    return small ? whole : y;
}

// The same two and flush on vectors: the same operations lane by lane.
inline vi magnitude_bits(vf x) { return reinterpret_cast<vi>(x) & 0x7FFFFFFF; }
inline vf vector_flush(vf s) {
    return select(reinterpret_cast<vf>(magnitude_bits(s)) < splat(FLUSH_FLOAT), splat(0.0f), s);
}
inline vf vector_triangle(vf p, vi falling, float half) {
    const vf h = splat(half);
    const vf q = (p - select(falling, splat(0.0f), h)) / h;
    return select(falling, splat(1.0f) - splat(2.0f) * q, splat(2.0f) * q - splat(1.0f));
}
inline vf vector_truncated(vf y) {
    const vi small = reinterpret_cast<vf>(magnitude_bits(y)) < splat(8388608.0f);
    const vf in_range = select(small, y, splat(0.0f));
    const vf whole = __builtin_convertvector(__builtin_convertvector(in_range, vi), vf);
    const vi sign = reinterpret_cast<vi>(y) & static_cast<int>(0x80000000u);
    return select(small, reinterpret_cast<vf>(magnitude_bits(whole) | sign), y);
}

// Samples [a, b) of one voice from the phases its samples read (stride S).
void shape(const Segment& g, const double* ph, int S, float* out, int a, int b, float last) {
    // The record's values in locals: out could otherwise be taken to reach them.
    const float half = g.half, cycle = g.cycle;
    const double threshold = g.threshold;
    switch (g.kind) {
        case K_REST: {
            // Each sample is the last one over 1.1 until it falls below the
            // flush level; from then on it is 0.
            float s = last;
            int i = a;
            for (; i < b && s != 0.0f; ++i) {
                s = flush(s / REST_DECAY);
                out[i] = s;
            }
            for (; i < b; ++i) out[i] = 0.0f;
            break;
        }
        case K_SQUARE:
            for (int i = a; i < b; ++i) out[i] = threshold > ph[i * S] ? 1.0f : -1.0f;
            break;
        case K_SAW:
            for (int i = a; i < b; ++i) {
                const float p = static_cast<float>(ph[i * S]);
                out[i] = flush(2.0f * (p / cycle) - 1.0f);
            }
            break;
        case K_TRIANGLE:
        case K_STEPPED: {
            // The phases as floats and which half of the cycle each lies in,
            // then the levels from those alone, many samples at a time.
            float p[LANE_CHUNK];
            int falling[LANE_CHUNK];
            for (int i = a; i < b; ++i) {
                p[i] = static_cast<float>(ph[i * S]);
                falling[i] = static_cast<double>(half) > ph[i * S] ? -1 : 0;
            }
            const bool stepped = g.kind == K_STEPPED;
            int i = a;
            for (; i + FLOATS <= b; i += FLOATS) {
                vi down;
                __builtin_memcpy(&down, falling + i, sizeof(down));
                vf level = vector_triangle(load(p + i), down, half);
                if (stepped) level = vector_truncated(splat(4.0f) * level) * splat(0.25f);
                store(out + i, vector_flush(level));
            }
            for (; i < b; ++i) {
                const float level = triangle(p[i], falling[i] != 0, half);
                out[i] = flush(stepped ? truncated(4.0f * level) * 0.25f : level);
            }
            break;
        }
        case K_NOISE:
            for (int i = a; i < b; ++i) out[i] = noise_table[static_cast<int>(ph[i * S])];
            break;
        case K_SINE:
            for (int i = a; i < b; ++i) out[i] = flush(static_cast<float>(std::sin(ph[i * S])));
            break;
        case K_MUTE:
            for (int i = a; i < b; ++i) out[i] = 0.0f;
            break;
    }
}

// Turns every voice's samples up to b (from its first segment's start) into
// its waveform, then keeps each lane's current record as its only segment,
// starting at b.
template <int NV>
void shape_all(Lanes<NV>& L, const double* buf, float* const* out, int b) {
    constexpr int S = Lanes<NV>::COUNT;
    for (int k = 0; k < S; ++k) {
        Voice* v = L.voice[k];
        if (!v) continue;
        const int n = L.segments[k];
        for (int g = 0; g < n; ++g) {
            const int from = L.segment[k][g].start;
            const int to = g + 1 < n ? L.segment[k][g + 1].start : b;
            if (to <= from) continue;
            shape(L.segment[k][g], buf + k, S, out[k], from, to, v->last);
            v->last = out[k][to - 1];
        }
        if (n > 0) {
            L.segment[k][0] = L.segment[k][n - 1];
            L.segment[k][0].start = b;
            L.segments[k] = 1;
        }
    }
}

template <int NV>
void render(Voice* const* voices, const float* time_units, int count, float* const* out, int n) {
    constexpr int S = Lanes<NV>::COUNT;
    alignas(32) double buf[LANE_CHUNK * S];
    Lanes<NV> L;
    for (int k = 0; k < S; ++k) {
        lane_idle(L, k);
        if (k < count) {
            L.voice[k] = voices[k];
            L.time_unit[k] = time_units[k];
            L.pending[k] = true;
        }
    }
    int i = 0;
    while (i < n) {
        for (int k = 0; k < count; ++k) {
            if (!L.pending[k]) continue;
            if (L.segments[k] == MAX_SEGMENTS) {
                shape_all(L, buf, out, i);
            }
            lane_load(L, k, i);
        }
        // The samples every lane can surely take before a record ends: the
        // estimate leaves two samples of margin, and is checked after.
        int m = n - i;
        for (int k = 0; k < count; ++k) {
            const int j = k / WIDTH, l = k % WIDTH;
            const double room = (L.end[j][l] - L.elapsed[j][l]) / SAMPLE_STEP;
            if (!(room >= 3.0)) {
                m = 0;
            } else if (room < static_cast<double>(m) + 3.0) {
                m = static_cast<int>(room) - 2;
            }
        }
        if (m > 0) {
            vd e[NV], p[NV];
            for (int j = 0; j < NV; ++j) {
                e[j] = L.elapsed[j];
                p[j] = L.phase[j];
            }
            run_lanes(L, buf, i, m);
            if (all_short(L)) {
                i += m;
            } else {
                for (int j = 0; j < NV; ++j) {
                    L.elapsed[j] = e[j];
                    L.phase[j] = p[j];
                }
            }
        }
        // A sample at a time up to the next record's end.
        while (i < n && !next_ends(L)) {
            run_lanes(L, buf, i, 1);
            ++i;
        }
        if (i < n) {
            step_scalar(L, buf, i);
            ++i;
        }
    }
    shape_all(L, buf, out, n);
    for (int k = 0; k < count; ++k) {
        if (L.pending[k]) continue;
        const int j = k / WIDTH, l = k % WIDTH;
        L.voice[k]->elapsed = L.elapsed[j][l];
        L.voice[k]->phase = L.phase[j][l];
    }
}

constexpr float EFFECT_LEVEL = 0.25f;  // an effect is a quarter as loud as a music voice

// sample_clamp, then the product with 32767 truncated (see sample_convert).
inline vi convert(vf x) {
    const vf one = splat(1.0f), minus_one = splat(-1.0f);
    const vf limited =
        select(x > splat(0.0f), select(x < one, x, one), select(x > minus_one, x, minus_one));
    return __builtin_convertvector(limited * splat(0.95f) * splat(32767.0f), vi);
}

inline int16_t convert_one(float x) {
    const float limited = x > 0.0f ? (x < 1.0f ? x : 1.0f) : (x > -1.0f ? x : -1.0f);
    return static_cast<int16_t>(limited * 0.95f * 32767.0f);
}

// Vectors of lanes in one group at most: what the registers hold (each
// vector's elapsed time, phase and next phase) with room to spare.
constexpr int GROUP_VECTORS = 5;

// render<NV> for the fewest vectors that hold count lanes.
template <int NV>
void render_vectors(int vectors, Voice* const* voices, const float* time_units, int count,
                    float* const* out, int n) {
    if constexpr (NV < GROUP_VECTORS) {
        if (vectors > NV) return render_vectors<NV + 1>(vectors, voices, time_units, count, out, n);
    }
    render<NV>(voices, time_units, count, out, n);
}

}  // namespace

void voices_render(Voice* const* voices, const float* time_units, int count, float* const* out,
                   int n) {
    if (n <= 0 || count <= 0) return;
    // The voices do not depend on each other: more than a group holds are
    // rendered as groups of about the same size, one after the other.
    constexpr int MOST = GROUP_VECTORS * WIDTH;
    const int groups = (count + MOST - 1) / MOST;
    const int size = (count + groups - 1) / groups;
    for (int g = 0; g < count; g += size) {
        const int c = count - g < size ? count - g : size;
        render_vectors<1>((c + WIDTH - 1) / WIDTH, voices + g, time_units + g, c, out + g, n);
    }
}

void lanes_mix(const LaneMix* voices, int count, int n, float* mix_left, float* mix_right,
               float* send_left, float* send_right) {
    // Each voice's gains as vectors, made once.
    vf left[LANE_VOICES], right[LANE_VOICES], send[LANE_VOICES];
    for (int c = 0; c < count && c < LANE_VOICES; ++c) {
        left[c] = splat(voices[c].left);
        right[c] = splat(voices[c].right);
        send[c] = splat(voices[c].effect ? EFFECT_LEVEL : voices[c].send);
    }
    int i = 0;
    for (; i + FLOATS <= n && count <= LANE_VOICES; i += FLOATS) {
        vf ml = load(mix_left + i), mr = load(mix_right + i);
        vf sl = load(send_left + i), sr = load(send_right + i);
        for (int c = 0; c < count; ++c) {
            const vf s = load(voices[c].samples + i);
            const vf q = s * send[c];
            if (voices[c].effect) {
                ml += left[c] * q;
                mr += right[c] * q;
            } else {
                sl += left[c] * q;
                sr += right[c] * q;
                ml += left[c] * s;
                mr += right[c] * s;
            }
        }
        store(mix_left + i, ml);
        store(mix_right + i, mr);
        store(send_left + i, sl);
        store(send_right + i, sr);
    }
    for (; i < n; ++i) {
        for (int c = 0; c < count; ++c) {
            const LaneMix& v = voices[c];
            const float s = v.samples[i];
            if (v.effect) {
                mix_left[i] += v.left * (s * EFFECT_LEVEL);
                mix_right[i] += v.right * (s * EFFECT_LEVEL);
            } else {
                send_left[i] += v.left * (s * v.send);
                send_right[i] += v.right * (s * v.send);
                mix_left[i] += v.left * s;
                mix_right[i] += v.right * s;
            }
        }
    }
}

void lanes_convert(const float* mix_left, const float* mix_right, const float* echo_left,
                   const float* echo_right, int16_t* out, int n) {
    int i = 0;
    for (; i + FLOATS <= n; i += FLOATS) {
        vf l = load(mix_left + i), r = load(mix_right + i);
        if (echo_left) {
            l += load(echo_left + i);
            r += load(echo_right + i);
        }
        const vi a = convert(l), b = convert(r);
#if defined(__AVX__)
        const vs lo =
            __builtin_convertvector(__builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11), vs);
        const vs hi =
            __builtin_convertvector(__builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15), vs);
#else
        const vs lo = __builtin_convertvector(__builtin_shufflevector(a, b, 0, 4, 1, 5), vs);
        const vs hi = __builtin_convertvector(__builtin_shufflevector(a, b, 2, 6, 3, 7), vs);
#endif
        __builtin_memcpy(out + 2 * i, &lo, sizeof(lo));
        __builtin_memcpy(out + 2 * i + FLOATS, &hi, sizeof(hi));
    }
    for (; i < n; ++i) {
        out[2 * i] = convert_one(echo_left ? mix_left[i] + echo_left[i] : mix_left[i]);
        out[2 * i + 1] = convert_one(echo_right ? mix_right[i] + echo_right[i] : mix_right[i]);
    }
}

}  // namespace LANES_NS

#ifndef LANES_SECOND_BUILD

#if defined(QUILLAR_LANES_AVX2)
namespace lanes_avx2 {
void voices_render(Voice* const* voices, const float* time_units, int count, float* const* out,
                   int n);
void lanes_mix(const LaneMix* voices, int count, int n, float* mix_left, float* mix_right,
               float* send_left, float* send_right);
void lanes_convert(const float* mix_left, const float* mix_right, const float* echo_left,
                   const float* echo_right, int16_t* out, int n);
}  // namespace lanes_avx2
#endif

namespace {

struct Kernels {
    decltype(&lanes_baseline::voices_render) render;
    decltype(&lanes_baseline::lanes_mix) mix;
    decltype(&lanes_baseline::lanes_convert) convert;
};

bool available(LanePath path) {
    switch (path) {
        case LANE_PATH_BASELINE:
            return true;
        case LANE_PATH_AVX2:
#if defined(QUILLAR_LANES_AVX2)
            // Also says whether the system saves the wide registers.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        default:
            return false;
    }
}

Kernels kernels_of(LanePath path) {
#if defined(QUILLAR_LANES_AVX2)
    if (path == LANE_PATH_AVX2)
        return {lanes_avx2::voices_render, lanes_avx2::lanes_mix, lanes_avx2::lanes_convert};
#endif
    (void)path;
    return {lanes_baseline::voices_render, lanes_baseline::lanes_mix,
            lanes_baseline::lanes_convert};
}

LanePath best_path() { return available(LANE_PATH_AVX2) ? LANE_PATH_AVX2 : LANE_PATH_BASELINE; }

LanePath current_path = best_path();
Kernels current = kernels_of(current_path);

}  // namespace

void voices_render(Voice* const* voices, const float* time_units, int count, float* const* out,
                   int n) {
    current.render(voices, time_units, count, out, n);
}

void lanes_mix(const LaneMix* voices, int count, int n, float* mix_left, float* mix_right,
               float* send_left, float* send_right) {
    current.mix(voices, count, n, mix_left, mix_right, send_left, send_right);
}

void lanes_convert(const float* mix_left, const float* mix_right, const float* echo_left,
                   const float* echo_right, int16_t* out, int n) {
    current.convert(mix_left, mix_right, echo_left, echo_right, out, n);
}

bool lane_path_available(LanePath path) { return available(path); }

bool lane_path_use(LanePath path) {
    if (!available(path)) return false;
    current_path = path;
    current = kernels_of(path);
    return true;
}

LanePath lane_path_current() { return current_path; }

const char* lane_path_name(LanePath path) {
    switch (path) {
        case LANE_PATH_BASELINE:
            return "baseline";
        case LANE_PATH_AVX2:
            return "avx2";
        default:
            return "unknown";
    }
}

#endif  // LANES_SECOND_BUILD
