// The stored note data: the tracks and effects given note for note, and
// the rules every composed track keeps.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "synth/mixer.h"
#include "synth/synth.h"
#include "tests/synth/synth_fixture.h"

namespace {

using Notes = std::vector<std::pair<uint16_t, uint8_t>>;

struct EffectCase {
    const char* name;
    uint8_t unit, waveform;
    Notes notes;
};

TEST(StoredData, EffectsByteForByte) {
    const EffectCase cases[] = {
        {"SFX00", 45, 0, {{1319, 2}, {988, 12}, {0, 64}}},
        {"SFX01",
         30,
         3,
         {{400, 1},
          {40000, 1},
          {10000, 1},
          {5000, 1},
          {1000, 1},
          {500, 1},
          {250, 1},
          {100, 2},
          {20, 8},
          {0, 16}}},
        {"SFX02", 30, 0, {{800, 1}, {1600, 1}}},
        {"SFX03", 30, 1, {{800, 2}, {1600, 4}, {0, 8}}},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBuilder t(c.unit);
        t.channel(0, c.waveform, 100, 50, 0, c.notes);
        EXPECT_EQ(resource_bytes(c.name), t.bytes());
    }
    EXPECT_EQ(resource_bytes("SFX00").size(), 109u);
    EXPECT_EQ(resource_bytes("SFX01").size(), 130u);
    EXPECT_EQ(resource_bytes("SFX02").size(), 106u);
    EXPECT_EQ(resource_bytes("SFX03").size(), 109u);
}

TEST(StoredData, SilentTrackAndFirstLevel) {
    TrackBuilder silent(40);
    EXPECT_EQ(resource_bytes("BGM00"), silent.bytes());
    EXPECT_EQ(resource_bytes("BGM00").size(), 97u);

    TrackBuilder t(3);
    t.channel(0, 7, 60, 50, 0,
              {{10000, 1},
               {6000, 1},
               {2000, 1},
               {1000, 1},
               {800, 2},
               {600, 2},
               {500, 2},
               {400, 2},
               {300, 2},
               {200, 2},
               {150, 2},
               {100, 2},
               {88, 8},
               {77, 12},
               {66, 16},
               {55, 24},
               {0, 80}});
    t.channel(1, 7, 50, 50, 0, {{0, 80}, {110, 80}, {0, 80}, {110, 80}});
    Notes ch2;
    for (int i = 0; i < 5; ++i) ch2.insert(ch2.end(), {{880, 40}, {987, 40}, {1046, 40}});
    ch2.push_back({440, 40});
    t.channel(2, 7, 10, 50, 50, ch2);
    const std::vector<uint8_t> bytes = resource_bytes("BGM09");
    EXPECT_EQ(bytes, t.bytes());
    ASSERT_EQ(bytes.size(), 217u);
    EXPECT_EQ(bytes[65], 18);
    EXPECT_EQ(bytes[67], 5);
    EXPECT_EQ(bytes[69], 17);
}

// --- Composed tracks ----------------------------------------------------------

struct TrackCase {
    const char* name;
    size_t bytes;
    uint8_t unit;
    std::vector<uint8_t> waveforms;  // of channels 0.. with notes, in order
    int terminator_only;             // a channel holding only its terminator, or -1
};

const TrackCase TRACKS[] = {
    {"BGM01", 346, 100, {3, 1, 2}, -1},
    {"BGM02", 1075, 3, {7, 4, 4, 4, 3, 0, 0}, -1},
    {"BGM03", 880, 35, {3, 2, 1, 1, 3, 4, 5, 5}, 2},
    {"BGM04", 694, 25, {3, 6, 0, 1, 2, 3, 0}, -1},
    {"BGM05", 169, 18, {6}, -1},
    {"BGM06", 2875, 4, {5, 6, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 1, 2, 2}, -1},
    {"BGM07", 622, 120, {3, 0, 2, 1}, -1},
    {"BGM08", 805, 26, {3, 2, 0, 1, 2, 3}, -1},
    {"BGM0A", 433, 3, {5, 4, 3, 6}, -1},
};

TEST(StoredData, ComposedTracksKeepTheRules) {
    for (const TrackCase& c : TRACKS) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> b = resource_bytes(c.name);
        ASSERT_EQ(b.size(), c.bytes);
        EXPECT_EQ(b[0], c.unit);
        const MusicTrack* t = reinterpret_cast<const MusicTrack*>(b.data());
        size_t records = 0;
        for (int k = 0; k < 16; ++k) records += track_count(t, k);
        EXPECT_EQ(b.size(), 97 + 3 * records);

        std::vector<long> loops;
        size_t start = 97;
        for (int k = 0; k < 16; ++k) {
            SCOPED_TRACE(k);
            const int count = track_count(t, k);
            const NoteRecord* s = reinterpret_cast<const NoteRecord*>(b.data() + start);
            start += 3 * count;
            const bool has_notes =
                k < static_cast<int>(c.waveforms.size()) && k != c.terminator_only;
            if (k == c.terminator_only) {
                EXPECT_EQ(count, 1);
                EXPECT_EQ(s[0].duration, 0);
                EXPECT_EQ(note_freq(s[0]), 0);
                EXPECT_EQ(t->gain[k], 4);
                EXPECT_EQ(t->send[k], 20);
                EXPECT_EQ(t->waveform[k], c.waveforms[k]);
                continue;
            }
            if (!has_notes) {
                EXPECT_EQ(count, 0);
                EXPECT_EQ(t->gain[k] | t->send[k] | t->pan[k] | t->waveform[k], 0);
                continue;
            }
            ASSERT_GE(count, 2);
            EXPECT_EQ(t->waveform[k], c.waveforms[k]);
            EXPECT_GE(t->gain[k], 5);
            EXPECT_LE(t->gain[k], 100);
            EXPECT_LE(t->send[k], 70);
            EXPECT_LE(t->pan[k], 100);
            long loop = 0;
            int i = 0;
            for (; s[i].duration != 0; ++i) {
                ASSERT_LT(i, count);
                const uint16_t f = note_freq(s[i]);
                EXPECT_TRUE(f == 0 || (f >= 20 && f <= 40000)) << "record " << i << ": " << f;
                EXPECT_LE(s[i].duration, 192) << "record " << i;
                loop += s[i].duration;
            }
            EXPECT_GE(i, 1);
            EXPECT_LT(i, count);  // the terminator lies inside the counted records
            for (int j = i; j < count; ++j) {
                EXPECT_EQ(note_freq(s[j]), 0);
                EXPECT_EQ(s[j].duration, 0);
            }
            loops.push_back(loop);
        }
        // Loop lengths are whole multiples of each other.
        for (long a : loops)
            for (long b2 : loops) EXPECT_TRUE(a % b2 == 0 || b2 % a == 0) << a << " vs " << b2;
    }
}

// --- A render pinned by its hash ---------------------------------------------

// Any change to the synthesizer or to BGM06 that alters the sound changes
// this hash; when such a change is intended, listen to the new render
// (quillar-synth --music 6 --blocks 60) and update the value on purpose.
constexpr uint64_t BGM06_SEED1_60_BLOCKS = 0x9c0fdeddb8ff6d32ull;

TEST(StoredData, TitleTrackRenderHash) {
    synth_start(1);
    music_play(6);
    synth_skip_priming();
    std::vector<int16_t> all;
    for (int i = 0; i < 60; ++i) {  // 5.12 s
        const Block b = synth_play_block();
        all.insert(all.end(), b.begin(), b.end());
    }
    synth_stop();
    EXPECT_EQ(fnv1a(all), BGM06_SEED1_60_BLOCKS) << std::hex << fnv1a(all);
}

}  // namespace
