// The plain per-sample synthesizer the shipped one is checked against.
#include "testkit/reference_synth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/resource.h"

namespace {

// Stereo frames in one mixed block. The mix buffer holds twice as many floats, left and right in
// turn, while scratch and the two send buffers hold one float per frame.
constexpr int FRAMES = 16384;
constexpr int NOISE_SIZE = 16384;
// Seconds per sample at 192000 samples a second: 1 / 192000.
constexpr double DT = 5.208333333333333e-06;
// Where a voice that doesn't loop ends up. Its frequency of 0 takes the fading branch of
// ref_voice_render, and the all-zero record ends it; loop is still 0 then, so the voice starts on
// this stream again and stays on it.
const NoteRecord REF_SILENT[2] = {{0, 0, 255}, {0, 0, 0}};

uint16_t freq_of(const NoteRecord& r) {
    return static_cast<uint16_t>(r.freq_lo | (r.freq_hi << 8));
}

// D: the product in single precision.
float length_of(const NoteRecord& r, float time_unit) {
    return static_cast<float>(r.duration) * time_unit;
}

}  // namespace

// Subtracts the finished record's length instead of clearing elapsed, so the overshoot counts
// towards the next record and rounding up to whole samples doesn't add up over a tune. The length
// has to be read before pos moves. A record of duration 0 marks the end and is not played: pos
// returns to 0, on the same stream when looping, otherwise on REF_SILENT. Phase and last are kept,
// so the wave runs on across records.
void ref_voice_advance(RefVoice* v, float time_unit) {
    v->elapsed -= length_of(v->stream[v->pos], time_unit);
    v->pos = static_cast<uint16_t>(v->pos + 1);
    if (v->stream[v->pos].duration == 0) {
        v->pos = 0;
        if (v->loop == 0) v->stream = REF_SILENT;
    }
}

// Phase here is in seconds within the period. The sample that ends a record moves to the next one
// and leaves the phase where it was.
void ref_voice_tick(RefVoice* v, float time_unit, float pitch_factor) {
    const NoteRecord& r = v->stream[v->pos];
    const uint16_t f = freq_of(r);
    v->elapsed += DT;
    if (v->elapsed < length_of(r, time_unit)) {
        if (f != 0) {
            const float t = (1.0f / static_cast<float>(f)) / pitch_factor;
            v->phase += DT;
            // At most one period is taken off per sample. A phase carried over from a lower note
            // can exceed the new, shorter period and then comes down over several samples: 0.0045
            // s into a period of 0.001 s takes four or more.
            if (v->phase >= t) v->phase -= t;
        }
    } else {
        ref_voice_advance(v, time_unit);
    }
}

// Needs a non-null stream. Each sample is worked out from the record current at its start; the
// time step that may change pos or stream comes after the last use of that record. Waveforms 0, 1,
// 2, 4, 5 and 6 read the phase and then advance it, while 3 and 7 advance it first.
void ref_voice_render(RefVoice* v, float* out, int n, float time_unit, float pitch_factor,
                      const float* noise) {
    for (int i = 0; i < n; ++i) {
        const NoteRecord& r = v->stream[v->pos];
        const uint16_t f = freq_of(r);
        const float ff = static_cast<float>(f);
        float s = 0.0f;
        if (f == 0) {
            // A rest fades from the last sample instead of cutting off: 1.0, 0.909, 0.826 and so
            // on, reaching exact zero through the 1e-6 test below after about 145 samples.
            s = v->last / 1.1f;
            // The note after a rest starts at the beginning of its wave.
            v->phase = 0.0;
            ref_voice_tick(v, time_unit, pitch_factor);
        } else {
            switch (v->waveform) {
                case 0:
                case 1:
                case 2: {
                    // Pulse waves, high for a half, a quarter or an eighth of the period. Waveform
                    // 1 at 1000 Hz and pitch 1 is high while the phase is below 0.00025 s, about
                    // 48 of 192 samples.
                    const float duty = v->waveform == 0 ? 0.5f : v->waveform == 1 ? 0.25f : 0.125f;
                    const float threshold = duty / ff / pitch_factor;
                    s = threshold > v->phase ? 1.0f : -1.0f;
                    ref_voice_tick(v, time_unit, pitch_factor);
                    break;
                }
                case 4: {
                    const float t = (1.0f / ff) / pitch_factor;
                    // Narrowed to float before the division; dividing in double could give a
                    // different last bit.
                    const float p = static_cast<float>(v->phase);
                    s = 2.0f * (p / t) - 1.0f;
                    ref_voice_tick(v, time_unit, pitch_factor);
                    break;
                }
                case 5:
                case 6: {
                    // Half a period. The wave falls from 1 to -1 in the first half and climbs back
                    // in the second. The half is chosen with the double phase, but the value is
                    // computed from the float copy.
                    const float h = 0.5f / ff / pitch_factor;
                    const float p = static_cast<float>(v->phase);
                    if (h > v->phase)
                        s = 1.0f - 2.0f * (p / h);
                    else
                        s = 2.0f * ((p - h) / h) - 1.0f;
                    // Cuts the triangle into steps of a quarter, towards zero: 0.9 becomes 3.6,
                    // then 3, then 0.75, and -0.9 becomes -0.75.
                    if (v->waveform == 6) s = std::trunc(4.0f * s) * 0.25f;
                    ref_voice_tick(v, time_unit, pitch_factor);
                    break;
                }
                case 3:
                    // For noise the phase is a position in the table, not seconds, so
                    // ref_voice_tick can't be used and time is kept here. At 1000 Hz and pitch 1
                    // it moves about 0.052 entries a sample, holding each entry for some 19
                    // samples. The wrap below keeps the index under 16384.
                    v->phase += static_cast<double>(f) * 5.208333333333333e-05 * pitch_factor;
                    while (v->phase >= 16384) v->phase -= 16384;
                    s = noise[static_cast<int>(v->phase)];
                    v->elapsed += DT;
                    if (v->elapsed >= length_of(r, time_unit)) ref_voice_advance(v, time_unit);
                    break;
                case 7: {
                    // Samples per period, 192 at 1000 Hz and pitch 1. The phase is an angle here,
                    // and the step and the wrap must share the same full turn, 6.28, for a period
                    // to last that long.
                    const float inner = 192000.0f / (ff * pitch_factor);
                    v->phase += 6.28 / inner;
                    if (v->phase > 6.28) v->phase -= 6.28;
                    s = static_cast<float>(std::sin(v->phase));
                    v->elapsed += DT;
                    if (v->elapsed >= length_of(r, time_unit)) ref_voice_advance(v, time_unit);
                    break;
                }
                default:
                    // Not in the data; the shipped voice keeps time and sounds nothing.
                    s = 0.0f;
                    v->elapsed += DT;
                    if (v->elapsed >= length_of(r, time_unit)) ref_voice_advance(v, time_unit);
                    break;
            }
        }
        // Done before last is stored, so a fade really ends at zero.
        if (std::fabs(s) < 1e-6) s = 0.0f;
        out[i] = s;
        v->last = s;
    }
}

// Reseeds the process-wide std::rand, so later draws elsewhere follow from this seed too. One draw
// is made per entry, in order.
std::vector<float> ref_noise_table(unsigned seed) {
    std::srand(seed);
    std::vector<float> t(NOISE_SIZE);
    for (float& x : t) x = ((std::rand() >> 14) & 1) ? 1.0f : -1.0f;
    return t;
}

namespace {

// One channel as decoded. The stream points into the resource bytes and isn't owned; null means
// the channel is not rendered.
struct RefChannel {
    const NoteRecord* stream;
    uint8_t waveform;
    float gain, pan, send;
};

struct RefMusicBox {
    RefChannel ch[16];
    uint8_t unit;
};

// Decoded straight from the header bytes.
RefChannel ref_channel(const uint8_t* b, int k, uint32_t start) {
    // The header, for channel k: byte 0 is the time unit, then come 16 bytes each of send,
    // waveform, gain and pan from 1, 17, 33 and 49, then 16 two-byte record counts from 65, low
    // byte first. Records start at 65 + 32 = 97.
    const int count = b[65 + 2 * k] | (b[66 + 2 * k] << 8);
    RefChannel c;
    const NoteRecord* first = reinterpret_cast<const NoteRecord*>(b + start);
    // The count is tested first, so an empty channel never looks at what follows it, which may be
    // the next channel's records.
    c.stream = count == 0 || first->duration == 0 ? nullptr : first;
    c.waveform = b[17 + k];
    c.gain = b[33 + k] / 100.0f;
    // 0 is full left (-1), 50 the centre, 100 full right (1); 75 gives 0.5.
    c.pan = (static_cast<float>(b[49 + k]) - 50.0f) / 50.0f;
    c.send = b[1 + k] / 100.0f;
    return c;
}

struct RefEcho {
    std::vector<float> line[2];
    int write_pos = 0, length = 0;
    int taps[2][8] = {};
};

// At 192000 the left taps are 9600 samples apart, the right ones 5760, and writing starts at 2880
// + 7 x 9600 = 70080. The left delays thus run from 70080 samples (365 ms) at tap 0 down to 2880
// (15 ms) at tap 7.
void ref_echo_init(RefEcho& e, float rate) {
    const int n = static_cast<int>(rate);
    e.length = n * 10;
    e.line[0].assign(e.length, 0.0f);
    e.line[1].assign(e.length, 0.0f);
    const int right = static_cast<int>(rate / 33.333332f);
    const int left = static_cast<int>(rate / 20.0f);
    for (int k = 0; k < 8; ++k) {
        e.taps[0][k] = k * left;
        e.taps[1][k] = k * right;
    }
    e.write_pos = static_cast<int>(rate / 66.666664f) + e.taps[0][7];
}

// The line stores the input alone, never the output, so a sound is heard through eight taps and
// doesn't feed back. Tap 0, the longest delay, is the loudest, and each following tap has half the
// weight.
void ref_echo_process(float* io[2], RefEcho& e, int n, float wet) {
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float x = io[c][i];
            e.line[c][e.write_pos] = x;
            float y = (1.0f - wet) * x;
            float w = wet;
            for (int k = 0; k < 8; ++k) {
                y += w * e.line[c][e.taps[c][k]];
                if (++e.taps[c][k] == e.length) e.taps[c][k] = 0;
                w *= 0.5f;
            }
            io[c][i] = y;
        }
        if (++e.write_pos == e.length) e.write_pos = 0;
    }
}

// The 0.95 comes after the limit, so a full-scale sample ends up as 31128, not 32767.
float ref_clamp(float x) { return (x > 0.0f ? std::fmin(1.0f, x) : std::fmax(-1.0f, x)) * 0.95f; }

const uint8_t* ref_resource(const char* format, int n) {
    char name[8];
    std::snprintf(name, sizeof(name), format, n);
    return static_cast<const uint8_t*>(resource_find(name, nullptr));
}

}  // namespace

std::vector<int16_t> ref_render(unsigned seed, const std::vector<RefRequest>& requests,
                                int blocks) {
    const std::vector<float> noise = ref_noise_table(seed);
    float pitch = 1.0f;
    // The echo line (10 s a side) is kept between renders: allocating and
    // zeroing 15 MB afresh cost more than a block of mixing.
    thread_local RefEcho echo;
    // Clears the line as well, so nothing is left from an earlier render.
    ref_echo_init(echo, 192000.0f);

    // The game's side.
    int current = -1;
    RefMusicBox music_box{};
    RefChannel effect_box{};
    uint8_t effect_unit = 0;
    bool music_pending = false, music_active = false, effect_pending = false;

    // The mixer's side.
    RefVoice music[16] = {};
    RefVoice effect{};
    float send_level[16] = {};
    float music_unit = 0, effect_time = 0;
    bool effect_active = false;

    std::vector<float> mix(2 * FRAMES), scratch(FRAMES), send_l(FRAMES), send_r(FRAMES);
    std::vector<int16_t> out;
    for (int b = 0; b < blocks; ++b) {
        for (const RefRequest& r : requests) {
            // Requests for the same block take effect in the order of the vector.
            if (r.before != b) continue;
            // Asking for the music already current does nothing. A resource that isn't found
            // leaves current and the playing music as they were.
            if (r.kind == 'm' && r.n != current) {
                const uint8_t* t = ref_resource("BGM%02X", r.n);
                if (!t) continue;
                current = r.n;
                music_box = RefMusicBox{};
                music_box.unit = t[0];
                uint32_t start = 97;
                for (int k = 0; k < 16; ++k) {
                    music_box.ch[k] = ref_channel(t, k, start);
                    // Three bytes a record; channels lie one after another, so empty ones must be
                    // counted too.
                    start += 3u * (t[65 + 2 * k] | (t[66 + 2 * k] << 8));
                }
                music_pending = true;
                music_active = true;
            } else if (r.kind == 's') {
                const uint8_t* t = ref_resource("SFX%02X", r.n);
                if (!t) continue;
                effect_box = ref_channel(t, 0, 97);
                effect_unit = t[0];
                effect_pending = true;
            } else if (r.kind == 'x') {
                // Voices and echo stand still while music is inactive, so the echo's tail stops
                // with the music.
                music_active = false;
            }
        }

        std::fill(mix.begin(), mix.end(), 0.0f);
        if (effect_pending) {
            effect_pending = false;
            // A new effect replaces the one sounding, from its first record.
            effect = RefVoice{};
            effect.stream = effect_box.stream;
            effect.waveform = effect_box.waveform;
            effect.gain = effect_box.gain;
            effect.pan = effect_box.pan;
            effect.loop = 0;
            effect_time = static_cast<float>(effect_unit) * 0.001f;
            effect_active = true;
        }
        if (effect_active && effect.stream) {
            ref_voice_render(&effect, scratch.data(), FRAMES, effect_time, pitch, noise.data());
            // Pan lowers only the far side: 0.5 gives left half the gain and right all of it, and
            // the centre gives both in full.
            const float l = effect.gain * (effect.pan < 0 ? 1.0f : 1.0f - effect.pan);
            const float r = effect.gain * (effect.pan < 0 ? 1.0f + effect.pan : 1.0f);
            for (int i = 0; i < FRAMES; ++i) {
                mix[2 * i] += l * (scratch[i] * 0.25f);
                mix[2 * i + 1] += r * (scratch[i] * 0.25f);
            }
        }
        if (music_active) {
            if (music_pending) {
                music_pending = false;
                // New music resets voices and pitch but not the echo line, so echoes of the
                // previous music can still sound over it.
                pitch = 1.0f;
                music_unit = static_cast<float>(music_box.unit) * 0.001f;
                for (int k = 0; k < 16; ++k) {
                    music[k] = RefVoice{};
                    music[k].stream = music_box.ch[k].stream;
                    music[k].waveform = music_box.ch[k].waveform;
                    music[k].pan = music_box.ch[k].pan;
                    music[k].gain = music_box.ch[k].gain;
                    music[k].loop = 1;
                    send_level[k] = music_box.ch[k].send;
                }
            }
            std::fill(send_l.begin(), send_l.end(), 0.0f);
            std::fill(send_r.begin(), send_r.end(), 0.0f);
            for (int k = 0; k < 16; ++k) {
                RefVoice& v = music[k];
                if (!v.stream) continue;
                ref_voice_render(&v, scratch.data(), FRAMES, music_unit, pitch, noise.data());
                const float l = v.gain * (v.pan < 0 ? 1.0f : 1.0f - v.pan);
                const float r = v.gain * (v.pan < 0 ? 1.0f + v.pan : 1.0f);
                const float e = send_level[k];
                for (int i = 0; i < FRAMES; ++i) {
                    const float s = scratch[i];
                    // Sample times send first, then the pan gain, with voices added in channel
                    // order; another grouping can round differently and break the exact match.
                    send_l[i] += l * (s * e);
                    send_r[i] += r * (s * e);
                    mix[2 * i] += l * s;
                    mix[2 * i + 1] += r * s;
                }
            }
            float* io[2] = {send_l.data(), send_r.data()};
            // Fully wet: the buffers come back holding echo only, as the dry sound is already in
            // mix.
            ref_echo_process(io, echo, FRAMES, 1.0f);
            for (int i = 0; i < FRAMES; ++i) {
                mix[2 * i] += send_l[i];
                mix[2 * i + 1] += send_r[i];
            }
        }
        for (int i = 0; i < 2 * FRAMES; ++i)
            out.push_back(static_cast<int16_t>(static_cast<float>(ref_clamp(mix[i]) * 32767.0)));
    }
    return out;
}
