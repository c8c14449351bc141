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
#include "tests/synth/synth_fixture.h"

namespace {

TEST(Lanes, BestPathInUseAtStart) {
#if defined(__x86_64__) && !defined(_WIN32)
    __builtin_cpu_init();
    EXPECT_EQ(lane_path_available(LANE_PATH_AVX2), __builtin_cpu_supports("avx2") != 0);
#endif
    const LanePath best = lane_path_available(LANE_PATH_AVX2) ? LANE_PATH_AVX2 : LANE_PATH_BASELINE;
    EXPECT_EQ(lane_path_current(), best);
    EXPECT_TRUE(lane_path_available(LANE_PATH_BASELINE));
    EXPECT_FALSE(lane_path_use(LANE_PATHS));
    EXPECT_EQ(lane_path_current(), best);
}

TEST(Lanes, SideBySideAsEachAlone) {
    // Groups of 1, 5, 8, 13 and every voice: each count of vectors of lanes.
    const int all = static_cast<int>(LANE_VOICE_CASES.size());
    ASSERT_LE(all, LANE_VOICES);
    for (LanePath path : runnable_lane_paths()) {
        const LanePathInUse use(path);
        for (int count : {1, 5, 8, 13, all})
            EXPECT_EQ(lanes_against_reference(count), "") << lane_path_name(path) << ", " << count;
    }
}

int16_t convert_as_defined(float x) {
    const float limited = x > 0.0f ? (x < 1.0f ? x : 1.0f) : (x > -1.0f ? x : -1.0f);
    return static_cast<int16_t>(static_cast<float>(static_cast<double>(limited * 0.95f) * 32767.0));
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
    for (LanePath path : runnable_lane_paths()) {
        SCOPED_TRACE(lane_path_name(path));
        const LanePathInUse use(path);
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
