// Decoding of note data and the game's audio calls (which request reaches
// the mixer, and when).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/headless/headless_audio.h"
#include "synth/mixer.h"
#include "synth/notes.h"
#include "synth/render.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "tests/synth/synth_fixture.h"

namespace {

struct PanCase {
    uint8_t byte;
    float pan;
};

TEST(NoteDecoding, PanBytes) {
    const PanCase cases[] = {{0, -1.0f}, {25, -0.5f}, {50, 0.0f}, {75, 0.5f}, {100, 1.0f}};
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(note_pan(c.byte), c.pan);  // exact, not approximately
    }
    EXPECT_FALSE(std::signbit(note_pan(50)));
}

TEST(NoteDecoding, GainsSendsAndTimeUnits) {
    struct Case {
        uint8_t byte;
        float level;
        float unit;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f},
        {5, 5.0f / 100.0f, 5.0f * 0.001f},
        {50, 0.5f, 0.05f},
        {70, 0.7f, 70.0f * 0.001f},
        {100, 1.0f, 100.0f * 0.001f},
        {3, 0.03f, 3.0f * 0.001f},
        {120, 1.2f, 120.0f * 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(note_gain(c.byte), c.level);
        EXPECT_EQ(note_send(c.byte), c.level);
        EXPECT_EQ(note_time_unit(c.byte), c.unit);
    }
}

// A track with notes on channels 0, 2 and 5, a count-0 channel between
// them, a channel holding only its terminator, and a count-0 channel after
// the notes.
std::vector<uint8_t> mixed_track() {
    TrackBuilder t(40);
    t.channel(0, 7, 100, 0, 70, {{440, 4}, {0, 2}});
    t.channel(1, 0, 0, 0, 0, {}, false);  // count 0
    t.channel(2, 4, 60, 100, 20, {{220, 8}});
    t.channel(3, 1, 4, 50, 20, {});       // only a terminator
    t.channel(4, 0, 0, 0, 0, {}, false);  // count 0
    t.channel(5, 3, 5, 25, 0, {{1000, 1}, {2000, 1}, {0, 1}});
    t.channel(6, 2, 30, 75, 10, {}, false);  // count 0 after the notes
    return t.bytes();
}

TEST(NoteDecoding, ChannelSetups) {
    const std::vector<uint8_t> bytes = mixed_track();
    const MusicTrack* track = reinterpret_cast<const MusicTrack*>(bytes.data());
    MusicMailbox box;
    std::memset(&box, 0xAB, sizeof(box));
    track_decode(track, &box);
    EXPECT_EQ(box.time_unit, 40);

    struct Expect {
        int k;
        long stream_offset;  // -1: no stream
        uint8_t waveform;
        float gain, pan, send;
    };
    const Expect cases[] = {
        {0, 97, 7, 1.0f, -1.0f, 0.7f},        {1, -1, 0, 0.0f, -1.0f, 0.0f},
        {2, 97 + 3 * 3, 4, 0.6f, 1.0f, 0.2f}, {3, -1, 1, 0.04f, 0.0f, 0.2f},
        {4, -1, 0, 0.0f, -1.0f, 0.0f},        {5, 97 + 3 * 6, 3, 0.05f, -0.5f, 0.0f},
        {6, -1, 2, 0.3f, 0.5f, 0.1f},         {15, -1, 0, 0.0f, -1.0f, 0.0f},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.k);
        const ChannelSetup& c = box.channels[e.k];
        if (e.stream_offset < 0)
            EXPECT_EQ(c.stream, nullptr);
        else
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(c.stream), bytes.data() + e.stream_offset);
        EXPECT_EQ(c.waveform, e.waveform);
        EXPECT_EQ(c.gain, e.gain);
        EXPECT_EQ(c.pan, e.pan);
        EXPECT_EQ(c.send_level, e.send);
    }
    EXPECT_EQ(bytes.size(), 97u + 3 * (3 + 2 + 1 + 4));
}

TEST(NoteDecoding, StoredTrackStreamStarts) {
    // BGM09: counts 18, 5, 17; streams at 97, 151 and 166.
    const std::vector<uint8_t> bytes = resource_bytes("BGM09");
    ASSERT_EQ(bytes.size(), 217u);
    MusicMailbox box;
    track_decode(reinterpret_cast<const MusicTrack*>(bytes.data()), &box);
    const long starts[3] = {97, 151, 166};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(box.channels[k].stream),
                  bytes.data() + starts[k]);
    for (int k = 3; k < 16; ++k) EXPECT_EQ(box.channels[k].stream, nullptr);
    EXPECT_EQ(box.channels[2].send_level, 0.5f);
    EXPECT_EQ(box.channels[0].gain, 0.6f);
}

TEST(NoteDecoding, EffectReadsChannelZeroOnly) {
    TrackBuilder t(30);
    t.channel(0, 1, 80, 0, 99, {{800, 2}});
    t.channel(1, 7, 100, 100, 50, {{900, 2}});
    const std::vector<uint8_t> bytes = t.bytes();
    EffectMailbox box;
    effect_decode(reinterpret_cast<const SoundEffect*>(bytes.data()), &box);
    EXPECT_EQ(box.time_unit, 30);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(box.stream), bytes.data() + 97);
    EXPECT_EQ(box.waveform, 1);
    EXPECT_EQ(box.gain, 0.8f);
    EXPECT_EQ(box.pan, -1.0f);

    TrackBuilder empty(30);
    empty.channel(0, 0, 100, 50, 0, {});
    const std::vector<uint8_t> silent = empty.bytes();
    effect_decode(reinterpret_cast<const SoundEffect*>(silent.data()), &box);
    EXPECT_EQ(box.stream, nullptr);
}

// --- The audio calls, seen from the mixer's side -------------------------

using AudioCalls = SynthTest;

TEST_F(AudioCalls, FirstPlayOfTrackZeroLoadsSilence) {
    synth_start();
    EXPECT_EQ(synth_current_track(), -1);
    EXPECT_FALSE(music_active.load());
    music_play(0);
    EXPECT_EQ(synth_current_track(), 0);
    EXPECT_TRUE(music_pending.load());
    EXPECT_TRUE(music_active.load());
    synth_skip_priming();
    const Block b = synth_play_block();
    EXPECT_FALSE(music_pending.load());
    for (const Voice& v : mixer.music) EXPECT_EQ(v.stream, nullptr);
    EXPECT_EQ(b, Block(2 * BLOCK_FRAMES, 0));
    music_play(0);  // the same number again: nothing
    EXPECT_FALSE(music_pending.load());
}

// Voices compared field by field (their state after a number of blocks).
void expect_same_voices(const Voice* a, const Voice* b) {
    for (int k = 0; k < MUSIC_VOICES; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a[k].stream, b[k].stream);
        EXPECT_EQ(a[k].pos, b[k].pos);
        EXPECT_EQ(a[k].elapsed, b[k].elapsed);
        EXPECT_EQ(a[k].phase, b[k].phase);
        EXPECT_EQ(a[k].last, b[k].last);
    }
}

TEST_F(AudioCalls, SameTrackTwiceStartsOnce) {
    synth_start();
    music_play(9);
    synth_skip_priming();
    synth_play_block();
    synth_play_block();
    Voice once[MUSIC_VOICES];
    std::memcpy(once, mixer.music, sizeof(once));

    synth_start();
    music_play(9);
    synth_skip_priming();
    synth_play_block();
    music_play(9);
    EXPECT_FALSE(music_pending.load());
    synth_play_block();
    expect_same_voices(mixer.music, once);
}

TEST_F(AudioCalls, NineZeroNineRestartsTrackNine) {
    synth_start();
    music_play(9);
    synth_play_block();  // the first mix takes track 9
    Voice fresh[MUSIC_VOICES];
    std::memcpy(fresh, mixer.music, sizeof(fresh));
    for (int i = 0; i < 5; ++i) synth_play_block();
    music_play(0);
    music_play(9);
    EXPECT_EQ(synth_current_track(), 9);
    synth_play_block();
    expect_same_voices(mixer.music, fresh);
}

TEST_F(AudioCalls, OnlyTheLastEffectBeforeABlockIsHeard) {
    synth_start();
    sfx_play(2);
    synth_skip_priming();
    const Block alone = synth_play_block();

    synth_start();
    sfx_play(0);
    sfx_play(2);
    synth_skip_priming();
    const Block both = synth_play_block();
    EXPECT_EQ(both, alone);
    EXPECT_NE(alone, Block(2 * BLOCK_FRAMES, 0));
}

TEST_F(AudioCalls, SoundingEffectRestarts) {
    synth_start();
    sfx_play(1);
    synth_skip_priming();
    const Block first = synth_play_block();
    sfx_play(1);
    synth_play_block();  // mixed before the request
    synth_play_block();
    EXPECT_EQ(synth_play_block(), first);
}

TEST_F(AudioCalls, AbsentOrOutOfRangeNumbersAreIgnored) {
    synth_start();
    for (int n : {-1, 11, 15, 16, 1000}) {
        SCOPED_TRACE(n);
        music_play(n);
        sfx_play(n);
        EXPECT_EQ(synth_current_track(), -1);
        EXPECT_FALSE(music_pending.load());
        EXPECT_FALSE(effect_pending.load());
    }
    for (int n : {4, 5})  // effects 4 and 5 do not exist
        sfx_play(n);
    EXPECT_FALSE(effect_pending.load());
}

TEST_F(AudioCalls, MusicStopSilencesTheMusic) {
    synth_start();
    music_play(9);
    synth_skip_priming();
    EXPECT_NE(synth_play_block(), Block(2 * BLOCK_FRAMES, 0));
    music_stop();
    EXPECT_FALSE(music_active.load());
    synth_play_block();  // mixed before the stop
    synth_play_block();
    EXPECT_EQ(synth_play_block(), Block(2 * BLOCK_FRAMES, 0));
}

TEST_F(AudioCalls, WithoutADeviceRequestsStillDecode) {
    synth_reset();
    hl_audio_reset();
    hl_audio_fail_open(true);
    audio_open();
    EXPECT_FALSE(mixer.output_ready);
    EXPECT_EQ(mixer.mix_buffer, nullptr);
    music_play(9);
    sfx_play(3);
    EXPECT_TRUE(music_pending.load());
    EXPECT_TRUE(effect_pending.load());
    music_stop();  // no device: does nothing
    EXPECT_TRUE(music_active.load());
    hl_audio_advance_samples(10 * BLOCK_FRAMES);
    EXPECT_EQ(hl_audio_blocks_played(), 0u);
}

TEST_F(AudioCalls, RenderRecipe) {
    const Block silence(RENDER_BLOCK_SAMPLES, 0);
    const struct {
        const char* name;
        bool device_refused;
        RenderRequest request;
        bool primed;
        bool heard;  // the first block after the priming ones sounds
    } rows[] = {
        {"no device: the priming blocks never come", true, {1, 9, -1}, false, false},
        {"nothing asked: silence after the priming blocks", false, {1, -1, -1}, true, false},
        {"a track asked: heard in the first block mixed", false, {1, 9, -1}, true, true},
        {"an effect asked: heard in the first block mixed", false, {1, -1, 3}, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        synth_reset();
        hl_audio_reset();
        hl_audio_fail_open(row.device_refused);
        render_open(row.request);
        EXPECT_EQ(synth_current_track(), row.request.music);
        EXPECT_EQ(render_skip_priming(hl_audio_pull), row.primed);
        EXPECT_EQ(hl_audio_blocks_played(), row.primed ? PRIMING_BLOCKS : 0u);
        if (!row.primed) continue;
        EXPECT_EQ(synth_play_block() != silence, row.heard);
    }
}

}  // namespace
