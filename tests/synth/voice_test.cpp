// Voices: waveforms, timing of records, rests and the end of an effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "synth/voice.h"
#include "tests/synth/synth_fixture.h"

namespace {

using Notes = std::vector<NoteRecord>;

NoteRecord note(uint16_t hz, uint8_t duration) {
    return {static_cast<uint8_t>(hz & 0xFF), static_cast<uint8_t>(hz >> 8), duration};
}

Voice make_voice(const Notes& stream, uint8_t waveform, int loop = 1) {
    Voice v;
    std::memset(&v, 0, sizeof(v));
    v.stream = stream.data();
    v.waveform = waveform;
    v.loop = loop;
    return v;
}

std::vector<float> render(Voice& v, int n, float unit) {
    std::vector<float> out(n);
    voice_render(&v, out.data(), n, unit);
    return out;
}

// Renders one sample at a time until the voice reaches record pos.
void render_until_pos(Voice& v, uint16_t pos, float unit) {
    float s;
    for (int guard = 0; v.pos != pos && guard < 10000000; ++guard) voice_render(&v, &s, 1, unit);
    ASSERT_EQ(v.pos, pos);
}

struct FirstSampleCase {
    const char* name;
    uint8_t waveform;
    uint16_t hz;
    float expected;
};

TEST(Voice, FirstSampleOfANoteAfterARest) {
    const FirstSampleCase cases[] = {
        {"square half", WAVE_SQUARE_HALF, 440, 1.0f},
        {"square quarter", WAVE_SQUARE_QUARTER, 440, 1.0f},
        {"square eighth", WAVE_SQUARE_EIGHTH, 440, 1.0f},
        {"saw", WAVE_SAW, 440, -1.0f},
        {"triangle", WAVE_TRIANGLE, 440, 1.0f},
        {"stepped triangle", WAVE_TRIANGLE_STEPPED, 440, 1.0f},
        {"sine", WAVE_SINE, 440, static_cast<float>(std::sin(6.28 * 440 / 192000.0))},
        {"sine high", WAVE_SINE, 5000, static_cast<float>(std::sin(6.28 * 5000 / 192000.0))},
    };
    for (const FirstSampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Notes stream = {note(0, 3), note(c.hz, 10), note(0, 0)};
        Voice v = make_voice(stream, c.waveform);
        render_until_pos(v, 1, 0.005f);
        EXPECT_EQ(v.phase, 0.0);
        const std::vector<float> s = render(v, 1, 0.005f);
        if (c.waveform == WAVE_SINE)
            EXPECT_NEAR(s[0], c.expected, 1e-6);
        else
            EXPECT_EQ(s[0], c.expected);
    }
}

TEST(Voice, SquareDutyCycles) {
    // 1000 Hz: 192 samples a cycle; +1 for 96, 48 or 24 samples of it.
    const struct {
        uint8_t waveform;
        int high;
    } cases[] = {{WAVE_SQUARE_HALF, 96}, {WAVE_SQUARE_QUARTER, 48}, {WAVE_SQUARE_EIGHTH, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        const Notes stream = {note(1000, 200), note(0, 0)};
        Voice v = make_voice(stream, c.waveform);
        const std::vector<float> s = render(v, 192 * 10, 0.01f);
        int high = 0;
        for (int i = 192 * 5; i < 192 * 6; ++i) high += s[i] > 0;
        EXPECT_NEAR(high, c.high, 1);
        for (float x : s) EXPECT_TRUE(x == 1.0f || x == -1.0f);
    }
}

TEST(Voice, SteppedTriangleStaysOnTheQuarterGrid) {
    for (uint16_t hz : {110, 440, 1234, 5000}) {
        SCOPED_TRACE(hz);
        const Notes stream = {note(hz, 100), note(0, 0)};
        Voice stepped = make_voice(stream, WAVE_TRIANGLE_STEPPED);
        Voice plain = make_voice(stream, WAVE_TRIANGLE);
        const std::vector<float> a = render(stepped, 20000, 0.01f);
        const std::vector<float> b = render(plain, 20000, 0.01f);
        std::set<float> levels;
        for (size_t i = 0; i < a.size(); ++i) {
            levels.insert(a[i]);
            EXPECT_EQ(a[i] * 4.0f, std::trunc(a[i] * 4.0f)) << "off the grid at " << i;
            if (b[i] > -0.25f && b[i] < 0.25f) {
                EXPECT_EQ(a[i], 0.0f) << i;
            }
            EXPECT_EQ(a[i], std::trunc(4.0f * b[i]) * 0.25f) << i;
        }
        EXPECT_EQ(levels.count(0.875f), 0u);
        EXPECT_GE(levels.size(), 8u);  // -0.75 .. 1 at least
    }
}

TEST(Voice, SawAndTriangleCoverTheirRange) {
    const Notes stream = {note(1000, 100), note(0, 0)};
    Voice saw = make_voice(stream, WAVE_SAW);
    Voice tri = make_voice(stream, WAVE_TRIANGLE);
    const std::vector<float> s = render(saw, 192, 0.01f);
    const std::vector<float> t = render(tri, 192, 0.01f);
    EXPECT_EQ(s[0], -1.0f);
    EXPECT_NEAR(s[96], 0.0f, 0.02f);
    EXPECT_NEAR(s[191], 1.0f, 0.02f);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_NEAR(t[48], 0.0f, 0.02f);
    EXPECT_NEAR(t[96], -1.0f, 0.02f);
    EXPECT_NEAR(t[191], 1.0f, 0.03f);
    for (int i = 1; i < 192; ++i) EXPECT_GT(s[i], s[i - 1]);
}

struct NoiseCase {
    uint16_t hz;
    int min_hold, max_hold;
};

TEST(Voice, NoiseHoldsEachTableEntry) {
    // 8000 Hz steps 0.41666 entries a sample; 700 Hz 0.036458 (27.4 samples).
    const NoiseCase cases[] = {{8000, 2, 3}, {700, 27, 28}};
    std::srand(7);
    noise_fill();
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(c.hz);
        const Notes stream = {note(c.hz, 200), note(0, 0)};
        Voice v = make_voice(stream, WAVE_NOISE);
        int entry = -1, hold = 0, runs = 0;
        for (int i = 0; i < 20000; ++i) {
            float s;
            voice_render(&v, &s, 1, 0.01f);
            const int now = static_cast<int>(v.phase);
            EXPECT_EQ(s, noise_table[now]);
            if (now == entry) {
                ++hold;
                continue;
            }
            if (entry >= 0 && runs++ > 0) {  // the first run starts mid-entry
                EXPECT_GE(hold, c.min_hold);
                EXPECT_LE(hold, c.max_hold);
            }
            entry = now;
            hold = 1;
        }
        EXPECT_GT(runs, 100);
    }
}

TEST(Voice, NoiseTableFromRandBit14) {
    std::srand(3);
    std::vector<int> draws(NOISE_TABLE_SIZE);
    for (int& d : draws) d = std::rand();
    std::srand(3);
    noise_fill();
    int plus = 0;
    for (int i = 0; i < NOISE_TABLE_SIZE; ++i) {
        EXPECT_EQ(noise_table[i], (draws[i] & 0x4000) ? 1.0f : -1.0f);
        plus += noise_table[i] > 0;
    }
    EXPECT_GT(plus, NOISE_TABLE_SIZE / 3);
    EXPECT_LT(plus, 2 * NOISE_TABLE_SIZE / 3);
}

TEST(Voice, RestDecaysThenFlushesToZero) {
    const Notes stream = {note(0, 200), note(0, 0)};
    Voice v = make_voice(stream, WAVE_SQUARE_HALF);
    v.last = 1.0f;
    const std::vector<float> s = render(v, 400, 0.01f);
    EXPECT_EQ(s[0], 1.0f / 1.1f);
    EXPECT_FLOAT_EQ(s[0], 0.9090909f);
    EXPECT_EQ(s[1], s[0] / 1.1f);
    EXPECT_FLOAT_EQ(s[1], 0.82644628f);
    EXPECT_NE(s[143], 0.0f);
    for (int i = 144; i < 400; ++i) EXPECT_EQ(s[i], 0.0f) << i;  // from the 145th sample
    EXPECT_EQ(v.phase, 0.0);
}

TEST(Voice, MusicLoopRestartsWithOvershootCarried) {
    // 3.1 ms a unit: 595.2 samples a loop. With the overshoot carried the
    // k-th restart falls on sample ceil(k * 595.2), not k * 596.
    const Notes stream = {note(440, 1), note(0, 0)};
    Voice v = make_voice(stream, WAVE_SAW);
    const float unit = 3.0f * 0.001f + 0.0001f;
    const double length = static_cast<double>(1.0f * unit);
    std::vector<long> restarts;
    double elapsed_before = 0;
    for (long i = 0; i < 60000; ++i) {
        float s;
        elapsed_before = v.elapsed;
        voice_render(&v, &s, 1, unit);
        if (v.elapsed < elapsed_before) restarts.push_back(i + 1);  // restarted after sample i
    }
    ASSERT_GE(restarts.size(), 100u);
    for (size_t k = 0; k < 100; ++k) {
        const double exact = (k + 1) * length / 5.208333333333333e-06;
        EXPECT_NEAR(static_cast<double>(restarts[k]), std::ceil(exact), 1.0) << k;
    }
    EXPECT_EQ(v.pos, 0);
    EXPECT_EQ(v.stream, stream.data());
}

TEST(Voice, EffectStreamSfx02) {
    // 800 x 1, 1600 x 1 at 30 ms: 5761 samples of 800 Hz (the single
    // precision 0.03 s lies just above 5760 samples), 5760 of 1600 Hz with
    // the overshoot carried, then silent_stream's decaying rest.
    const std::vector<uint8_t> bytes = resource_bytes("SFX02");
    ASSERT_EQ(bytes.size(), 106u);
    const NoteRecord* stream = reinterpret_cast<const NoteRecord*>(bytes.data() + 97);
    Voice v;
    std::memset(&v, 0, sizeof(v));
    v.stream = stream;
    v.waveform = bytes[17];
    v.loop = 0;
    const float unit = note_time_unit(bytes[0]);
    std::vector<int> pos;
    std::vector<float> out;
    std::vector<const NoteRecord*> streams;
    for (int i = 0; i < 5761 + 5760 + 300; ++i) {
        pos.push_back(v.pos);
        streams.push_back(v.stream);
        float s;
        voice_render(&v, &s, 1, unit);
        out.push_back(s);
    }
    for (int i = 0; i < 5761; ++i) ASSERT_EQ(pos[i], 0) << i;
    for (int i = 5761; i < 5761 + 5760; ++i) ASSERT_EQ(pos[i], 1) << i;
    EXPECT_EQ(streams[5761 + 5760], silent_stream);
    EXPECT_EQ(streams[5761 + 5759], stream);
    // 800 Hz square: 120 samples high, 120 low.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(out[i], 1.0f) << i;
    for (int i = 120; i < 240; ++i) EXPECT_EQ(out[i], -1.0f) << i;
    // 1600 Hz: sign changes every 60 samples during the second note.
    int changes = 0;
    for (int i = 5762; i < 5761 + 5760; ++i) changes += out[i] != out[i - 1];
    EXPECT_NEAR(changes, 5760 / 60, 2);
    const int rest = 5761 + 5760;
    EXPECT_EQ(out[rest], out[rest - 1] / 1.1f);
    EXPECT_EQ(out[rest + 200], 0.0f);
}

TEST(Voice, SilentStreamRestsForever) {
    EXPECT_EQ(note_freq(silent_stream[0]), 0);
    EXPECT_EQ(silent_stream[0].duration, 255);
    EXPECT_EQ(silent_stream[1].duration, 0);
    const Notes stream = {note(500, 1), note(0, 0)};
    Voice v = make_voice(stream, WAVE_SQUARE_HALF, 0);
    // 255 units of 3 ms are 146880 samples: go round silent_stream twice.
    std::vector<float> s = render(v, 400000, 0.003f);
    EXPECT_EQ(v.stream, silent_stream);
    for (size_t i = 2000; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f);
}

TEST(Voice, UnknownWaveformIsSilentButKeepsTime) {
    const Notes stream = {note(440, 1), note(880, 1), note(0, 0)};
    Voice v = make_voice(stream, 9);
    const std::vector<float> s = render(v, 1000, 0.003f);
    for (float x : s) EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(v.pos, 1);  // 576 samples a record
}

TEST(Voice, PitchFactorScalesEveryFrequency) {
    // 1000 Hz at pitch factor 2 is 2000 Hz at factor 1, sample for sample.
    for (uint8_t w : {WAVE_SQUARE_HALF, WAVE_SAW, WAVE_TRIANGLE, WAVE_NOISE, WAVE_SINE}) {
        SCOPED_TRACE(static_cast<int>(w));
        const Notes low = {note(1000, 100), note(0, 0)};
        const Notes high = {note(2000, 100), note(0, 0)};
        Voice a = make_voice(low, w);
        Voice b = make_voice(high, w);
        pitch_factor = 2.0f;
        const std::vector<float> sa = render(a, 5000, 0.01f);
        pitch_factor = 1.0f;
        const std::vector<float> sb = render(b, 5000, 0.01f);
        EXPECT_EQ(sa, sb);
    }
}

}  // namespace
