// The headless wave output the synthesizer is captured on: device time
// follows the frames, blocks play back to back, each is seen by the sink
// and then handed back through the callback, on the calling thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/headless_audio.h"

namespace {

struct Log {
    std::vector<std::string> events;
    std::vector<uintptr_t> done;
};
Log log_;

void sink(const int16_t* frames, uint32_t count, void*) {
    log_.events.push_back("sink " + std::to_string(frames[0]) + " " + std::to_string(count));
}

void callback(WaveDevice*, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t) {
    log_.events.push_back("done " + std::to_string(message) + " " + std::to_string(instance));
    log_.done.push_back(param1);
}

WaveFormat stereo16(uint32_t rate) { return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0}; }

class HeadlessAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        hl_audio_reset();
        log_ = Log();
        hl_audio_set_sink(sink, nullptr);
        for (int b = 0; b < 2; ++b) {
            data[b].assign(2 * 16384, static_cast<int16_t>(b + 1));
            std::memset(&blocks[b], 0, sizeof(WaveBlock));
            blocks[b].data = data[b].data();
            blocks[b].length = 65536;
        }
    }
    void TearDown() override { hl_audio_reset(); }
    void open(uint32_t rate = 192000) {
        const WaveFormat f = stereo16(rate);
        ASSERT_EQ(wave_open(&device, &f, callback, 7), 0u);
        ASSERT_NE(device, nullptr);
        for (WaveBlock& b : blocks) ASSERT_EQ(wave_prepare(device, &b, sizeof(WaveBlock)), 0u);
    }
    WaveDevice* device = nullptr;
    WaveBlock blocks[2];
    std::vector<int16_t> data[2];
};

TEST_F(HeadlessAudio, BlocksPlayWhenFrameTimePassesTheirEnd) {
    // 3200 samples a frame at 60 Hz: 16384 are reached in the sixth frame,
    // 32768 in the eleventh.
    open();
    wave_write(device, &blocks[0], sizeof(WaveBlock));
    wave_write(device, &blocks[1], sizeof(WaveBlock));
    const struct {
        int frames;
        uint64_t played;
    } steps[] = {{5, 0}, {1, 1}, {4, 1}, {1, 2}, {20, 2}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.frames; ++i) hl_audio_frame();
        EXPECT_EQ(hl_audio_blocks_played(), s.played);
    }
    const std::vector<std::string> expect = {"sink 1 16384", "done 957 7", "sink 2 16384",
                                             "done 957 7"};
    EXPECT_EQ(log_.events, expect);
    ASSERT_EQ(log_.done.size(), 2u);
    EXPECT_EQ(log_.done[0], reinterpret_cast<uintptr_t>(&blocks[0]));
    EXPECT_EQ(log_.done[1], reinterpret_cast<uintptr_t>(&blocks[1]));
}

TEST_F(HeadlessAudio, FrameRemaindersAreCarried) {
    // 192000 / 7 per frame is not whole: a block of exactly one second
    // plays at the seventh frame only if the remainders are carried
    // (7 x 27428 = 191996 would fall short).
    hl_audio_set_frame_rate(7);
    open();
    blocks[0].length = 192000 * 4;  // the sink reads only its first sample
    wave_write(device, &blocks[0], sizeof(WaveBlock));
    for (int i = 0; i < 6; ++i) hl_audio_frame();
    EXPECT_EQ(hl_audio_blocks_played(), 0u);
    hl_audio_frame();
    EXPECT_EQ(hl_audio_blocks_played(), 1u);
    // A block queued on an idle device starts at the current time.
    wave_write(device, &blocks[1], sizeof(WaveBlock));
    hl_audio_advance_samples(16383);
    EXPECT_EQ(hl_audio_blocks_played(), 1u);
    hl_audio_advance_samples(1);
    EXPECT_EQ(hl_audio_blocks_played(), 2u);
}

TEST_F(HeadlessAudio, FailedOpenAndUnpreparedBlocks) {
    hl_audio_fail_open(true);
    const WaveFormat f = stereo16(192000);
    WaveDevice* d = reinterpret_cast<WaveDevice*>(1);
    EXPECT_NE(wave_open(&d, &f, callback, 0), 0u);
    EXPECT_EQ(d, nullptr);
    hl_audio_fail_open(false);
    ASSERT_EQ(wave_open(&d, &f, callback, 0), 0u);
    WaveBlock loose{};
    loose.data = data[0].data();
    loose.length = 65536;
    EXPECT_NE(wave_write(d, &loose, sizeof(WaveBlock)), 0u);  // never prepared
    hl_audio_advance_samples(100000);
    EXPECT_EQ(hl_audio_blocks_played(), 0u);
    EXPECT_TRUE(log_.events.empty());
}

TEST_F(HeadlessAudio, NoDeviceNoTime) {
    hl_audio_frame();
    hl_audio_advance_samples(1 << 20);
    int16_t out[4] = {};
    EXPECT_EQ(hl_audio_pull(out, 2), 0u);
    EXPECT_EQ(hl_audio_blocks_played(), 0u);
}

TEST_F(HeadlessAudio, PullCopiesWhatIsPlayed) {
    // Block 0 holds 1s, block 1 2s; each pull plays on from where the last
    // one stopped, the played hook and the callback running as blocks end.
    open();
    wave_write(device, &blocks[0], sizeof(WaveBlock));
    wave_write(device, &blocks[1], sizeof(WaveBlock));
    const struct {
        const char* name;
        uint32_t frames;
        bool copy;
        uint32_t from_blocks;
        int16_t first, last;  // of the copy
        uint64_t played;
    } rows[] = {
        {"half of block 0", 8192, true, 8192, 1, 1, 0},
        {"the rest of block 0, then half of block 1", 16384, true, 16384, 1, 2, 1},
        {"the rest of block 1, dropped", 8192, false, 8192, 0, 0, 2},
        {"past the queue: silence", 100, true, 0, 0, 0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int16_t> out(2 * row.frames, 0x7777);
        EXPECT_EQ(hl_audio_pull(row.copy ? out.data() : nullptr, row.frames), row.from_blocks);
        EXPECT_EQ(hl_audio_blocks_played(), row.played);
        if (!row.copy) continue;
        EXPECT_EQ(out.front(), row.first);
        EXPECT_EQ(out.back(), row.last);
    }
    const std::vector<std::string> expect = {"sink 1 16384", "done 957 7", "sink 2 16384",
                                             "done 957 7"};
    EXPECT_EQ(log_.events, expect);
}

}  // namespace
