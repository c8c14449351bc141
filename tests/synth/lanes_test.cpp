// The voice lanes on every build this processor runs: voices side by side
// against each voice rendered alone by the plain synthesizer, and the
// block's 16-bit conversion against the conversion as defined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "synth/voice.h"
#include "synth/voice_lanes.h"
#include "testkit/reference_synth.h"

namespace {

std::vector<LanePath> runnable_paths() {
    std::vector<LanePath> paths;
    for (int p = 0; p < LANE_PATHS; ++p)
        if (lane_path_available(static_cast<LanePath>(p))) paths.push_back(static_cast<LanePath>(p));
    return paths;
}

struct PathInUse {
    const LanePath before = lane_path_current();
    explicit PathInUse(LanePath p) { EXPECT_TRUE(lane_path_use(p)); }
    ~PathInUse() { lane_path_use(before); }
};

TEST(Lanes, BestPathInUseAtStart) {
#if defined(__x86_64__) && !defined(_WIN32)
    __builtin_cpu_init();
    EXPECT_EQ(lane_path_available(LANE_PATH_AVX2), __builtin_cpu_supports("avx2") != 0);
#endif
    const LanePath best =
        lane_path_available(LANE_PATH_AVX2) ? LANE_PATH_AVX2 : LANE_PATH_BASELINE;
    EXPECT_EQ(lane_path_current(), best);
    EXPECT_TRUE(lane_path_available(LANE_PATH_BASELINE));
    EXPECT_FALSE(lane_path_use(LANE_PATHS));
    EXPECT_EQ(lane_path_current(), best);
}

using Notes = std::vector<std::pair<uint16_t, uint8_t>>;

struct LaneVoice {
    const char* name;
    uint8_t waveform;
    uint8_t unit;
    Notes notes;
    double phase;  // at the start
    int loop;
};

// Voices whose records end at different samples, of every waveform and of
// different time units; a noise voice starting beyond its table's size
// (every sample of it taken one at a time); an effect falling silent; a
// voice whose records change every few samples.
const LaneVoice VOICES[] = {
    {"square", 0, 3, {{440, 3}, {0, 1}, {9000, 2}}, 0.0, 1},
    {"quarter", 1, 5, {{1234, 2}, {20, 1}}, 0.0, 1},
    {"eighth", 2, 7, {{40000, 1}, {0, 2}, {300, 1}}, 0.0, 1},
    {"noise", 3, 3, {{40000, 2}, {400, 1}, {0, 1}}, 0.0, 1},
    {"noise past its table", 3, 4, {{20000, 3}, {50, 2}}, 40000.5, 1},
    {"saw", 4, 3, {{110, 4}, {7919, 1}, {0, 1}}, 0.0, 1},
    {"triangle", 5, 9, {{220, 1}, {0, 1}, {13000, 1}}, 0.0, 1},
    {"stepped", 6, 3, {{55, 5}, {880, 2}}, 0.0, 1},
    {"sine", 7, 11, {{440, 2}, {6000, 1}, {0, 1}}, 0.0, 1},
    {"unknown waveform", 9, 3, {{440, 2}, {0, 1}}, 0.25, 1},
    {"effect", 0, 30, {{800, 1}, {1600, 1}}, 0.0, 0},
    {"short records", 4, 1, {{3000, 1}, {0, 1}, {250, 1}, {97, 1}}, 0.0, 1},
    {"long cycle into short", 4, 3, {{20, 4}, {9000, 3}}, 0.0, 1},
    {"square again", 0, 3, {{660, 2}, {0, 3}}, 0.0, 1},
    {"saw again", 4, 5, {{330, 3}, {0, 1}}, 0.0, 1},
    {"triangle again", 5, 3, {{1760, 1}, {0, 1}}, 0.0, 1},
    {"noise again", 3, 30, {{10000, 1}, {0, 1}}, 0.0, 1},
};
constexpr int VOICE_COUNT = sizeof(VOICES) / sizeof(VOICES[0]);
static_assert(VOICE_COUNT <= LANE_VOICES, "every voice in one call");

std::vector<NoteRecord> stream_of(const Notes& notes) {
    std::vector<NoteRecord> s;
    for (const auto& [hz, d] : notes)
        s.push_back({static_cast<uint8_t>(hz & 0xFF), static_cast<uint8_t>(hz >> 8), d});
    s.push_back({0, 0, 0});
    return s;
}

TEST(Lanes, SideBySideAsEachAlone) {
    std::srand(5);
    noise_fill();
    const std::vector<float> noise(noise_table, noise_table + NOISE_TABLE_SIZE);
    std::vector<std::vector<NoteRecord>> streams;
    for (const LaneVoice& d : VOICES) streams.push_back(stream_of(d.notes));
    // Groups of 1, 5, 8, 13 and every voice: each count of vectors of lanes.
    for (LanePath path : runnable_paths()) {
        const PathInUse use(path);
        for (int count : {1, 5, 8, 13, VOICE_COUNT}) {
            std::vector<Voice> v(count);
            std::vector<RefVoice> r(count);
            std::vector<float> units(count);
            for (int k = 0; k < count; ++k) {
                const LaneVoice& d = VOICES[k];
                std::memset(&v[k], 0, sizeof(Voice));
                v[k].stream = streams[k].data();
                v[k].waveform = d.waveform;
                v[k].phase = d.phase;
                v[k].loop = d.loop;
                r[k] = RefVoice{};
                r[k].stream = streams[k].data();
                r[k].waveform = d.waveform;
                r[k].phase = d.phase;
                r[k].loop = d.loop;
                units[k] = note_time_unit(d.unit);
            }
            std::vector<Voice*> ptrs(count);
            std::vector<std::vector<float>> got(count, std::vector<float>(LANE_CHUNK));
            std::vector<float*> outs(count);
            for (int k = 0; k < count; ++k) {
                ptrs[k] = &v[k];
                outs[k] = got[k].data();
            }
            std::vector<float> want(LANE_CHUNK);
            long done = 0;
            const int calls[] = {LANE_CHUNK, 1, 77, 0, LANE_CHUNK - 1, 3};
            for (int c = 0; done < 200000; ++c) {
                const int n = calls[c % 6];
                voices_render(ptrs.data(), units.data(), count, outs.data(), n);
                for (int k = 0; k < count; ++k) {
                    SCOPED_TRACE(std::string(lane_path_name(path)) + ", " + std::to_string(count) +
                                 " voices: " + VOICES[k].name);
                    ref_voice_render(&r[k], want.data(), n, units[k], 1.0f, noise.data());
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(got[k][i], want[i]) << "sample " << done + i;
                    ASSERT_EQ(v[k].elapsed, r[k].elapsed) << done + n;
                    ASSERT_EQ(v[k].phase, r[k].phase) << done + n;
                    ASSERT_EQ(v[k].pos, r[k].pos) << done + n;
                    ASSERT_EQ(v[k].last, r[k].last) << done + n;
                    ASSERT_EQ(v[k].stream == silent_stream, r[k].stream != streams[k].data());
                }
                done += n;
            }
        }
    }
}

int16_t convert_as_defined(float x) {
    const float limited = x > 0.0f ? (x < 1.0f ? x : 1.0f) : (x > -1.0f ? x : -1.0f);
    return static_cast<int16_t>(
        static_cast<float>(static_cast<double>(limited * 0.95f) * 32767.0));
}

TEST(Lanes, ConversionAsDefined) {
    // A spread over every float (each 613th bit pattern, both signs, every
    // exponent), the values where the clamp and the truncation turn, and
    // the ones that are not numbers.
    std::vector<float> values;
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 613) {
        float f;
        const uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b, sizeof(f));
        values.push_back(f);
    }
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           std::nextafter(1.0f, 0.0f),
                           std::nextafter(-1.0f, 0.0f),
                           1.0f / 32767.0f,
                           1.0f / (0.95f * 32767.0f),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    values.insert(values.end(), std::begin(edges), std::end(edges));
    // An odd count, so the last few take the one-at-a-time tail.
    if (values.size() % 2 == 0) values.push_back(0.5f);
    const int frames = static_cast<int>(values.size() / 2);
    std::vector<float> left(frames), right(frames), echo_left(frames), echo_right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = values[2 * i];
        right[i] = values[2 * i + 1];
        echo_left[i] = values[values.size() - 1 - i] * 0.5f;
        echo_right[i] = -values[i] * 0.25f;
    }
    for (LanePath path : runnable_paths()) {
        SCOPED_TRACE(lane_path_name(path));
        const PathInUse use(path);
        std::vector<int16_t> out(2 * frames);
        lanes_convert(left.data(), right.data(), nullptr, nullptr, out.data(), frames);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(out[2 * i], convert_as_defined(left[i])) << left[i];
            ASSERT_EQ(out[2 * i + 1], convert_as_defined(right[i])) << right[i];
        }
        lanes_convert(left.data(), right.data(), echo_left.data(), echo_right.data(), out.data(),
                      frames);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(out[2 * i], convert_as_defined(left[i] + echo_left[i])) << i;
            ASSERT_EQ(out[2 * i + 1], convert_as_defined(right[i] + echo_right[i])) << i;
        }
    }
}

}  // namespace
