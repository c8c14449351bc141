// The mixer, the echo and the 16-bit conversion, on the headless output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "synth/echo.h"
#include "synth/mixer.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "tests/synth/synth_fixture.h"

namespace {

const Block SILENT(2 * BLOCK_FRAMES, 0);

TEST(Conversion, ClampAndScale) {
    const struct {
        float in;
        float clamped;
        int16_t sample;
    } cases[] = {
        {1.0f, 0.95f, 31128},
        {1.5f, 0.95f, 31128},
        {100.0f, 0.95f, 31128},
        {0.5f, 0.475f, 15564},
        {0.25f, 0.2375f, 7782},
        {0.0f, 0.0f, 0},
        {-0.5f, -0.475f, -15564},
        {-1.0f, -0.95f, -31128},
        {-7.0f, -0.95f, -31128},
        {1e-9f, 1e-9f * 0.95f, 0},
        {-0.00001f, -0.00001f * 0.95f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(sample_clamp(c.in), c.clamped);
        EXPECT_EQ(sample_convert(c.in), c.sample);
    }
}

class Echo : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(echo_init(&echo, 192000.0f)); }
    void TearDown() override { echo_free(&echo); }
    EchoUnit echo;
};

TEST_F(Echo, TapLayout) {
    EXPECT_EQ(echo.length, 1920000);
    EXPECT_EQ(echo.write_pos, 70080);
    for (int k = 0; k < ECHO_TAPS; ++k) {
        EXPECT_EQ(echo.left_taps[k], k * 9600);
        EXPECT_EQ(echo.right_taps[k], k * 5760);
    }
}

TEST_F(Echo, ImpulseResponsesTapByTap) {
    struct Tap {
        int delay;
        float weight;
    };
    const Tap left[] = {{2880, 1.0f / 128}, {12480, 1.0f / 64}, {22080, 1.0f / 32},
                        {31680, 1.0f / 16}, {41280, 1.0f / 8},  {50880, 1.0f / 4},
                        {60480, 1.0f / 2},  {70080, 1.0f}};
    const Tap right[] = {{29760, 1.0f / 128}, {35520, 1.0f / 64}, {41280, 1.0f / 32},
                         {47040, 1.0f / 16},  {52800, 1.0f / 8},  {58560, 1.0f / 4},
                         {64320, 1.0f / 2},   {70080, 1.0f}};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const Tap* taps = side == 0 ? left : right;
        EchoUnit e;
        ASSERT_TRUE(echo_init(&e, 192000.0f));
        const int n = 80000;
        std::vector<float> l(n, 0.0f), r(n, 0.0f);
        (side == 0 ? l : r)[0] = 1.0f;
        // In blocks, as the mixer runs it.
        for (int at = 0; at < n; at += BLOCK_FRAMES) {
            float* const io[2] = {l.data() + at, r.data() + at};
            echo_process(io, &e, std::min(BLOCK_FRAMES, n - at), 1.0f);
        }
        const std::vector<float>& out = side == 0 ? l : r;
        const std::vector<float>& other = side == 0 ? r : l;
        std::vector<float> expect(n, 0.0f);
        for (int k = 0; k < 8; ++k) expect[taps[k].delay] = taps[k].weight;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(out[i], expect[i]) << i;
            ASSERT_EQ(other[i], 0.0f) << i;
        }
        echo_free(&e);
    }
}

TEST_F(Echo, DryPartWithWetBelowOne) {
    std::vector<float> l(10, 0.0f), r(10, 0.0f);
    l[0] = 1.0f;
    r[1] = -1.0f;
    float* const io[2] = {l.data(), r.data()};
    echo_process(io, &echo, 10, 0.25f);
    EXPECT_EQ(l[0], 0.75f);
    EXPECT_EQ(r[1], -0.75f);
}

// --- Whole blocks -----------------------------------------------------------

using Mixer = SynthTest;

TEST_F(Mixer, SilentWithoutRequests) {
    synth_start();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(synth_play_block(), SILENT) << i;
    EXPECT_EQ(hl_audio_blocks_played(), 6u);
}

TEST_F(Mixer, FirstTwoBlocksSilentWhateverIsRequested) {
    synth_start();
    music_play(6);
    sfx_play(1);
    EXPECT_EQ(synth_play_block(), SILENT);
    EXPECT_EQ(synth_play_block(), SILENT);
    EXPECT_NE(synth_play_block(), SILENT);
}

TEST_F(Mixer, BlocksAlternate) {
    synth_start();
    std::vector<const void*> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(mixer.blocks[mixer.block_index].data);
        synth_play_block();
    }
    EXPECT_EQ(seen[0], mixer.blocks[0].data);
    EXPECT_EQ(seen[1], mixer.blocks[1].data);
    EXPECT_EQ(seen[2], mixer.blocks[0].data);
    EXPECT_EQ(seen[3], mixer.blocks[1].data);
    EXPECT_NE(seen[0], seen[1]);
}

TEST_F(Mixer, OtherMessagesAreIgnored) {
    synth_start();
    music_play(9);
    const int index = mixer.block_index;
    mix_callback(mixer.device, WAVE_MSG_DONE + 1, 0, 0, 0);
    mix_callback(mixer.device, 955, 0, 0, 0);
    EXPECT_EQ(mixer.block_index, index);
    EXPECT_TRUE(music_pending.load());
}

// An effect of one half-square note at gain 100 and the given pan byte.
std::vector<uint8_t> square_effect(uint8_t pan) {
    TrackBuilder t(30);
    t.channel(0, WAVE_SQUARE_HALF, 100, pan, 0, {{1000, 4}});
    return t.bytes();
}

TEST_F(Mixer, EffectLevelAndPan) {
    // The first sample of a square is +1: a centred effect adds 0.25 to
    // both channels, pan byte 0 to the left only, 100 to the right only.
    const struct {
        uint8_t pan;
        int16_t left, right;
    } cases[] = {{50, 7782, 7782}, {0, 7782, 0}, {100, 0, 7782}, {25, 7782, 3891}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        synth_start();
        const std::vector<uint8_t> fx = square_effect(c.pan);
        effect_load(reinterpret_cast<const SoundEffect*>(fx.data()));
        synth_skip_priming();
        const Block b = synth_play_block();
        EXPECT_EQ(b[0], c.left);
        EXPECT_EQ(b[1], c.right);
    }
}

TEST_F(Mixer, MusicVoicePanAndSend) {
    // One saw channel at gain 50, full left, send 50: the block is the dry
    // voice at half gain plus the echo of the send, whose taps at 2880
    // (1/128) and 12480 (1/64) samples fall inside the first block.
    TrackBuilder t(100);
    t.channel(0, WAVE_SAW, 50, 0, 50, {{1000, 100}});
    const std::vector<uint8_t> bytes = t.bytes();
    synth_start();
    track_load(reinterpret_cast<const MusicTrack*>(bytes.data()));
    synth_skip_priming();
    const Block b = synth_play_block();

    Voice v;
    std::memset(&v, 0, sizeof(v));
    v.stream = reinterpret_cast<const NoteRecord*>(bytes.data() + 97);
    v.waveform = WAVE_SAW;
    v.loop = 1;
    std::vector<float> s(BLOCK_FRAMES);
    voice_render(&v, s.data(), BLOCK_FRAMES, note_time_unit(100));
    const float gain = 0.5f, send = 0.5f;
    for (int i = 0; i < BLOCK_FRAMES; ++i) {
        const float x7 = i >= 2880 ? gain * (s[i - 2880] * send) : 0.0f;
        const float x6 = i >= 12480 ? gain * (s[i - 12480] * send) : 0.0f;
        const float echo = (0.0f + (1.0f / 64) * x6) + (1.0f / 128) * x7;
        ASSERT_EQ(b[2 * i], sample_convert(gain * s[i] + echo)) << i;
        ASSERT_EQ(b[2 * i + 1], 0) << i;
    }
}

TEST_F(Mixer, NewTrackRestartsChannelsWhileOldEchoesGoOn) {
    // Track 9 then track 1: the first block of track 1 carries the echo of
    // track 9 (channel 2 sends at 50 %) over a fresh start of every channel.
    synth_start();
    music_play(1);
    synth_play_block();  // mixes track 1's first block
    Voice fresh_voices[MUSIC_VOICES];
    std::memcpy(fresh_voices, mixer.music, sizeof(fresh_voices));
    synth_play_block();
    const Block fresh = synth_play_block();

    synth_start();
    music_play(9);
    synth_skip_priming();
    for (int i = 0; i < 10; ++i) synth_play_block();
    music_play(1);
    synth_play_block();  // mixes the switch
    for (int k = 0; k < MUSIC_VOICES; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(mixer.music[k].stream, fresh_voices[k].stream);
        EXPECT_EQ(mixer.music[k].pos, fresh_voices[k].pos);
        EXPECT_EQ(mixer.music[k].elapsed, fresh_voices[k].elapsed);
        EXPECT_EQ(mixer.music[k].phase, fresh_voices[k].phase);
    }
    synth_play_block();
    const Block switched = synth_play_block();
    EXPECT_NE(switched, fresh);
    // The difference is the old track's echo alone: it fades within 365 ms.
    // Switching to the silent track lets the echoes die away the same way.
    music_play(0);
    synth_play_block();
    synth_play_block();
    EXPECT_NE(synth_play_block(), SILENT);
    for (int i = 0; i < 4; ++i) synth_play_block();
    EXPECT_EQ(synth_play_block(), SILENT);
}

TEST_F(Mixer, OutputNeverExceedsTheClamp) {
    synth_start();
    music_play(6);
    sfx_play(1);
    synth_skip_priming();
    for (int i = 0; i < 12; ++i) {
        const Block b = synth_play_block();
        for (int16_t s : b) ASSERT_LE(std::abs(static_cast<int>(s)), 31128);
    }
}

TEST_F(Mixer, PitchFactorResetAtMusicHandOff) {
    synth_start();
    pitch_factor = 1.5f;
    music_play(9);
    synth_play_block();
    EXPECT_EQ(pitch_factor, 1.0f);
}

}  // namespace
