// Shared set-up for the synthesizer tests: a fresh synthesizer on the
// headless wave output, and a way to play it block by block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "synth/notes.h"
#include "synth/voice_lanes.h"
#include "tests/synth/lane_cases.h"

using Block = std::vector<int16_t>;  // BLOCK_FRAMES interleaved stereo frames

// Resets the synthesizer and the headless output, seeds std::rand and runs
// audio_open; blocks played from then on are collected.
void synth_start(unsigned seed = 1);
// Advances device time by one block and returns the block that was played
// (the first two are the silent priming blocks). The callback then mixes
// the next block, which is played two calls later: a request made now is
// taken by the mix of this call and heard in the block returned two calls
// after it.
Block synth_play_block();
// Skips the two priming blocks.
void synth_skip_priming();
// Tears down after a test.
void synth_stop();

// FNV-1a over the bytes of the samples.
uint64_t fnv1a(const std::vector<int16_t>& samples, uint64_t hash = 0xcbf29ce484222325ull);

// The bytes of an embedded resource (empty when absent).
std::vector<uint8_t> resource_bytes(const char* name);

// Builds note data in the stored layout for tests.
struct TrackBuilder {
    uint8_t header[TRACK_HEADER_BYTES] = {};
    std::vector<uint8_t> streams;
    explicit TrackBuilder(uint8_t time_unit) { header[0] = time_unit; }
    // Channel k's header bytes and its notes; a terminator is appended.
    // With count_override >= 0 the stored count is that value instead.
    TrackBuilder& channel(int k, uint8_t waveform, uint8_t gain, uint8_t pan, uint8_t send,
                          const std::vector<std::pair<uint16_t, uint8_t>>& notes,
                          bool terminate = true);
    std::vector<uint8_t> bytes() const;
};

// Every build of the voice lanes this processor runs, to be put in use in
// turn with LanePathInUse, which puts the one before back afterwards.
std::vector<LanePath> runnable_lane_paths();
struct LanePathInUse {
    const LanePath before = lane_path_current();
    explicit LanePathInUse(LanePath path) { EXPECT_TRUE(lane_path_use(path)); }
    ~LanePathInUse() { lane_path_use(before); }
};

class SynthTest : public ::testing::Test {
  protected:
    void TearDown() override { synth_stop(); }
};
