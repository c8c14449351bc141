// The shipped voices and mixer against the plain per-sample synthesizer of
// reference_synth: every sample and every bit of voice state must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "synth/mixer.h"
#include "synth/synth.h"
#include "synth/voice.h"
#include "synth/voice_lanes.h"
#include "testkit/reference_synth.h"
#include "tests/synth/synth_fixture.h"

namespace {

// Renders both voices over `total` samples in calls of the given sizes (in
// turn), comparing samples and then the state after every call.
void expect_same_voice(const NoteRecord* stream, uint8_t waveform, int loop, float unit,
                       float pitch, long total, const std::vector<int>& calls) {
    Voice v;
    std::memset(&v, 0, sizeof(v));
    v.stream = stream;
    v.waveform = waveform;
    v.loop = loop;
    RefVoice r{};
    r.stream = stream;
    r.waveform = waveform;
    r.loop = loop;
    const std::vector<float> noise(noise_table, noise_table + NOISE_TABLE_SIZE);
    std::vector<float> a(BLOCK_FRAMES), b(BLOCK_FRAMES);
    pitch_factor = pitch;
    long done = 0;
    for (size_t c = 0; done < total; ++c) {
        const int n = static_cast<int>(std::min<long>(calls[c % calls.size()], total - done));
        voice_render(&v, a.data(), n, unit);
        ref_voice_render(&r, b.data(), n, unit, pitch, noise.data());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(a[i], b[i]) << "sample " << done + i << " (record " << r.pos << ")";
        done += n;
        ASSERT_EQ(v.elapsed, r.elapsed) << done;
        ASSERT_EQ(v.phase, r.phase) << done;
        ASSERT_EQ(v.pos, r.pos) << done;
        ASSERT_EQ(v.last, r.last) << done;
        ASSERT_EQ(v.stream == silent_stream, r.stream != stream) << done;
    }
    pitch_factor = 1.0f;
}

class ReferenceVoice : public ::testing::Test {
  protected:
    void SetUp() override {
        std::srand(11);
        noise_fill();
        pitch_factor = 1.0f;
    }
    void TearDown() override { pitch_factor = 1.0f; }
};

struct EdgeCase {
    const char* name;
    NoteList notes;
    uint8_t unit;  // time-unit byte
    float pitch;
    int loop;
};

// Streams that reach the corners: a long cycle carried into a short one
// (the wrap takes several samples), the highest and lowest frequencies,
// one-unit records at the shortest time unit, rests between notes, loop
// restarts, an effect's fall into silent_stream, other pitch factors.
const EdgeCase EDGES[] = {
    {"long cycle into short", {{20, 4}, {9000, 3}, {55, 2}, {7919, 5}}, 3, 1.0f, 1},
    {"highest and lowest", {{40000, 2}, {20, 2}, {40000, 1}, {0, 1}, {33333, 3}}, 3, 1.0f, 1},
    {"rests between", {{440, 1}, {0, 1}, {441, 1}, {0, 2}, {1046, 3}}, 7, 1.0f, 1},
    {"odd lengths", {{1234, 1}, {4321, 1}, {999, 1}, {12345, 1}}, 29, 1.0f, 1},
    {"effect ends", {{800, 1}, {1600, 1}, {0, 3}}, 30, 1.0f, 0},
    {"effect ends on a note", {{3000, 2}, {250, 1}}, 3, 1.0f, 0},
    {"pitch up", {{440, 3}, {6000, 2}, {0, 1}, {97, 4}}, 11, 1.5f, 1},
    {"pitch down", {{440, 3}, {6000, 2}, {0, 1}, {97, 4}}, 11, 0.75f, 1},
    {"pitch far up", {{13000, 2}, {31, 2}}, 5, 3.0f, 1},
};

TEST_F(ReferenceVoice, EdgeStreamsEveryWaveform) {
    const std::vector<int> calls = {16384, 1, 777, 4096, 3};
    for (LanePath path : runnable_lane_paths()) {
        const LanePathInUse use(path);
        for (const EdgeCase& c : EDGES) {
            for (uint8_t w : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
                SCOPED_TRACE(std::string(lane_path_name(path)) + ": " + c.name + ", waveform " +
                             std::to_string(w));
                const std::vector<NoteRecord> s = note_stream(c.notes);
                expect_same_voice(s.data(), w, c.loop, note_time_unit(c.unit), c.pitch, 200000,
                                  calls);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_F(ReferenceVoice, EveryStoredChannel) {
    // 40 blocks (3.4 s) of each channel with notes, in whole blocks as the
    // mixer renders them and in uneven calls.
    const char* names[] = {"BGM01", "BGM02", "BGM03", "BGM04", "BGM05", "BGM06", "BGM07",
                           "BGM08", "BGM09", "BGM0A", "SFX00", "SFX01", "SFX02", "SFX03"};
    for (LanePath path : runnable_lane_paths()) {
        const LanePathInUse use(path);
        for (const char* name : names) {
            const uint8_t* b = static_cast<const uint8_t*>(resource_find(name, nullptr));
            ASSERT_NE(b, nullptr) << name;
            const bool effect = name[0] == 'S';
            MusicMailbox box;
            track_decode(reinterpret_cast<const MusicTrack*>(b), &box);
            for (int k = 0; k < (effect ? 1 : TRACK_CHANNELS); ++k) {
                const ChannelSetup& c = box.channels[k];
                if (!c.stream) continue;
                SCOPED_TRACE(std::string(lane_path_name(path)) + ": " + name + " channel " +
                             std::to_string(k));
                for (const std::vector<int>& calls :
                     {std::vector<int>{BLOCK_FRAMES}, std::vector<int>{5000, 1, 11383}}) {
                    expect_same_voice(c.stream, c.waveform, effect ? 0 : 1, note_time_unit(b[0]),
                                      1.0f, 40L * BLOCK_FRAMES, calls);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST_F(ReferenceVoice, TickAndAdvanceOnTheirOwn) {
    // States on either side of the record's end and of the cycle's end, on
    // a note, a rest and the last record of a looping and a one-shot stream.
    const std::vector<NoteRecord> s = note_stream({{440, 2}, {0, 1}, {9000, 1}});
    const float unit = note_time_unit(3);
    const double d2 = static_cast<double>(2.0f * unit), d1 = static_cast<double>(unit);
    const double t440 = static_cast<double>((1.0f / 440.0f) / 1.0f);
    const double t9000 = static_cast<double>((1.0f / 9000.0f) / 1.0f);
    const double dt = 5.208333333333333e-06;
    const struct {
        const char* name;
        uint16_t pos;
        double elapsed, phase;
        int loop;
    } cases[] = {
        {"mid note", 0, 0.001, 0.0001, 1},
        {"cycle ends", 0, 0.001, t440 - dt, 1},
        {"cycle just short", 0, 0.001, t440 - dt - 1e-12, 1},
        {"carried phase", 0, 0.001, 3 * t440, 1},
        {"record ends", 0, d2 - dt, t440 - dt, 1},
        {"record just short", 0, d2 - dt - 1e-12, 0.0005, 1},
        {"rest", 1, 0.0, 0.0, 1},
        {"rest ends", 1, d1 - dt, 0.0, 1},
        {"last note loops", 2, d1, t9000 / 2, 1},
        {"last note of an effect", 2, d1, t9000 / 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int step = 0; step < 2; ++step) {
            Voice v;
            std::memset(&v, 0, sizeof(v));
            v.stream = s.data();
            v.pos = c.pos;
            v.elapsed = c.elapsed;
            v.phase = c.phase;
            v.loop = c.loop;
            RefVoice r{};
            r.stream = s.data();
            r.pos = c.pos;
            r.elapsed = c.elapsed;
            r.phase = c.phase;
            r.loop = c.loop;
            if (step == 0) {
                voice_tick(&v, unit);
                ref_voice_tick(&r, unit, 1.0f);
            } else {
                voice_advance(&v, unit);
                ref_voice_advance(&r, unit);
            }
            EXPECT_EQ(v.elapsed, r.elapsed) << step;
            EXPECT_EQ(v.phase, r.phase) << step;
            EXPECT_EQ(v.pos, r.pos) << step;
            EXPECT_EQ(v.stream == silent_stream, r.stream != s.data()) << step;
        }
    }
}

// --- Whole blocks ---------------------------------------------------------------

std::vector<int16_t> shipped_render(unsigned seed, const std::vector<RefRequest>& requests,
                                    int blocks) {
    synth_start(seed);
    std::vector<int16_t> all;
    // Call c of synth_play_block mixes block c - 2 ... its mix is block c.
    for (int c = 0; c < blocks + 2; ++c) {
        for (const RefRequest& r : requests) {
            if (r.before != c) continue;
            if (r.kind == 'm') music_play(r.n);
            if (r.kind == 's') sfx_play(r.n);
            if (r.kind == 'x') music_stop();
        }
        const Block b = synth_play_block();
        if (c >= 2) all.insert(all.end(), b.begin(), b.end());
    }
    synth_stop();
    return all;
}

struct MixCase {
    const char* name;
    unsigned seed;
    std::vector<RefRequest> requests;
    int blocks;
};

using ReferenceMix = SynthTest;

TEST_F(ReferenceMix, BlocksMatchSampleForSample) {
    std::vector<MixCase> cases;
    for (int t = 0; t <= 10; ++t) cases.push_back({"track alone", 1, {{0, 'm', t}}, 12});
    for (int e = 0; e <= 3; ++e)
        cases.push_back({"track and effect", 3, {{0, 'm', 2 + e}, {0, 's', e}}, 8});
    cases.push_back({"effect alone", 9, {{0, 's', 1}}, 4});
    // 10.9 s: past the end of the 10-second delay lines, where the write
    // position and then every tap wrap to the start.
    cases.push_back({"echo lines wrap", 1, {{0, 'm', 9}}, 128});
    cases.push_back({"switches, repeats, restarts and a stop",
                     77,
                     {{0, 'm', 9},
                      {3, 'm', 9},
                      {4, 's', 0},
                      {4, 's', 3},
                      {5, 'm', 6},
                      {7, 'm', 0},
                      {9, 'm', 8},
                      {9, 's', 2},
                      {10, 's', 2},
                      {13, 'x', 0},
                      {15, 's', 1}},
                     17});
    for (LanePath path : runnable_lane_paths()) {
        const LanePathInUse use(path);
        for (const MixCase& c : cases) {
            SCOPED_TRACE(std::string(lane_path_name(path)) + ": " + c.name + " " +
                         std::to_string(c.requests[0].n));
            const std::vector<int16_t> want = ref_render(c.seed, c.requests, c.blocks);
            const std::vector<int16_t> got = shipped_render(c.seed, c.requests, c.blocks);
            ASSERT_EQ(got.size(), want.size());
            size_t first = 0;
            while (first < got.size() && got[first] == want[first]) ++first;
            EXPECT_EQ(first, got.size())
                << "first difference at frame " << first / 2 << " of block "
                << first / (2 * BLOCK_FRAMES) << ": " << got[first] << " vs " << want[first];
        }
    }
}

}  // namespace
