// How the music sounds, measured. First the listener's measures on small
// signals and hand-built note data, each shown to catch what it is for;
// then every level, rendered alone and channel by channel by the game's
// synthesizer, against what the game asks of its levels: loudness that
// builds, brightness that never falls away, no dead air, the tune above
// the kit, every part heard, the kit under 20 kHz, echoes in time, no
// level repeating the one before, and the title's pedal following its
// chords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "synth/notes.h"
#include "synth/voice.h"
#include "tools/music/music_frontier.h"
#include "tools/music/music_measures.h"
#include "tools/music/music_stats.h"

namespace {

// --- Fixtures -------------------------------------------------------------------

// Interleaved stereo frames of a sine of the given amplitude (full scale)
// in each channel (0 for none), `seconds` long.
std::vector<int16_t> sine(double hz, double left, double right, double seconds) {
    std::vector<int16_t> out;
    const long n = std::lround(seconds * SAMPLE_RATE);
    for (long i = 0; i < n; ++i) {
        const double s = std::sin(2 * M_PI * hz * i / SAMPLE_RATE);
        out.push_back(static_cast<int16_t>(std::lround(32767 * left * s)));
        out.push_back(static_cast<int16_t>(std::lround(32767 * right * s)));
    }
    return out;
}
std::vector<int16_t> silence(double seconds) {
    return std::vector<int16_t>(2 * static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)), 0);
}
std::vector<int16_t> join(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
double db(double amplitude) { return 20 * std::log10(amplitude); }

// --- The measures ------------------------------------------------------------------

TEST(Loudness, KWeightedAsTheRecommendationReadsIt) {
    // A 997 Hz sine of full scale in both channels reads 0 LUFS; a level
    // or a channel less is what it says; the weighting cuts the deep bass
    // and lifts the top, 10 kHz by 3.3 dB over 1 kHz (4.0 and 0.7 dB).
    const double full = loudness_lufs(sine(997, 1, 1, 1));
    const struct {
        const char* name;
        std::vector<int16_t> frames;
        double lo, hi;
    } cases[] = {
        {"997 Hz full scale, both channels", sine(997, 1, 1, 1), -0.05, 0.05},
        {"half scale in one channel", sine(997, 0.5, 0, 1), db(0.5) - 3.01 - 0.05,
         db(0.5) - 3.01 + 0.05},
        {"20 Hz is cut", sine(20, 1, 1, 1), -200, full - 10},
        {"10 kHz is lifted", sine(10000, 1, 1, 1), full + 3.1, full + 3.5},
        {"silence", silence(0.5), -200, -200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double l = loudness_lufs(c.frames);
        EXPECT_GE(l, c.lo);
        EXPECT_LE(l, c.hi);
    }
    // Over a part of the frames only: the quiet half alone.
    const std::vector<int16_t> two = join({sine(997, 1, 1, 1), sine(997, 0.1, 0.1, 1)});
    EXPECT_NEAR(loudness_lufs(two, SAMPLE_RATE), db(0.1), 0.05);
}

TEST(DeadAir, LongestRunUnderTheFloor) {
    const struct {
        const char* name;
        std::vector<int16_t> frames;
        double longest, at;
    } cases[] = {
        {"the longer of two silences",
         join({sine(440, 0.5, 0.5, 0.5), silence(0.3), sine(440, 0.5, 0.5, 0.2), silence(0.1)}),
         0.3, 0.5},
        {"a tone at -50 dBFS is dead air",
         join({sine(440, 0.5, 0.5, 0.2), sine(440, 0.0045, 0.0045, 0.4)}), 0.4, 0.2},
        {"a tone at -40 dBFS is not",
         join({sine(440, 0.5, 0.5, 0.2), sine(440, 0.014, 0.014, 0.4)}), 0.0, 0.0},
        {"one channel carries it", sine(440, 0, 0.1, 0.5), 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double at = -1;
        EXPECT_NEAR(longest_dead_air(c.frames, &at), c.longest, 0.011);
        if (c.longest > 0) {
            EXPECT_NEAR(at, c.at, 0.011);
        }
    }
}

TEST(Spectrum, ShareAbove20kAndHeadroom) {
    EXPECT_GT(share_above_20k(sine(30000, 0.5, 0.5, 0.5)), 0.99);
    EXPECT_LT(share_above_20k(sine(5000, 0.5, 0.5, 0.5)), 0.01);
    const std::vector<int16_t> both = [] {
        std::vector<int16_t> a = sine(5000, 0.25, 0.25, 0.5), b = sine(30000, 0.25, 0.25, 0.5);
        for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(a[i] + b[i]);
        return a;
    }();
    EXPECT_NEAR(share_above_20k(both), 0.5, 0.02);
    const SpectrumPower p = spectrum_power(both);
    EXPECT_NEAR(p.above_20k / p.total, share_above_20k(both), 1e-12);
    // Headroom is counted from the output's clamp, 31128.
    EXPECT_NEAR(headroom_db({0, 15564, -100, 0}), 20 * std::log10(2.0), 1e-3);
    EXPECT_NEAR(headroom_db({0, -31128}), 0.0, 1e-9);
    EXPECT_LT(headroom_db({0, 32767}), 0.0);
}

std::vector<int16_t> offset(double dc, double seconds) {
    return std::vector<int16_t>(2 * static_cast<size_t>(std::lround(seconds * SAMPLE_RATE)),
                                static_cast<int16_t>(std::lround(32767 * dc)));
}
std::vector<int16_t> plus(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] = static_cast<int16_t>(a[i] + b[i]);
    return a;
}

TEST(AcCoupling, PeaksAboutTheMovingMean) {
    // After the 5 Hz coupling has settled (a second is 5 of its time
    // constants and more), an offset is gone and a tone keeps its peak;
    // at the first sample the step of the offset passes whole.
    const struct {
        const char* name;
        std::vector<int16_t> frames;
        double from_s, lo, hi;
    } cases[] = {
        {"a tone over an offset keeps its own peak", plus(sine(440, 0.5, 0.5, 2), offset(0.3, 2)),
         1.0, 0.49, 0.51},
        {"an offset alone fades", offset(0.3, 2), 1.0, 0.0, 0.01},
        {"from its first sample the step passes", offset(0.3, 2), 0.0, 0.29, 0.31},
        {"one channel is enough", sine(997, 0, 0.7, 1), 0.5, 0.69, 0.71},
        {"a 1 Hz swing is all but taken away", sine(1, 0.5, 0.5, 3), 1.5, 0.0, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double p = ac_coupled_peak(c.frames, static_cast<size_t>(c.from_s * SAMPLE_RATE));
        EXPECT_GE(p, c.lo);
        EXPECT_LE(p, c.hi);
    }
}

TEST(Openings, TheFirstFiftyMilliseconds) {
    const struct {
        const char* name;
        std::vector<int16_t> frames;
        double peak;
    } cases[] = {
        {"a downbeat at once", join({sine(440, 0.4, 0.1, 0.05), silence(0.5)}), 0.4},
        {"a downbeat 60 ms late is no opening", join({silence(0.06), sine(440, 0.8, 0.8, 0.2)}),
         0.0},
        {"a quiet start under a late hit",
         join({sine(440, 0.1, 0.1, 0.06), sine(440, 0.9, 0.9, 0.2)}), 0.1},
        {"shorter than 50 ms", sine(440, 0.3, 0.3, 0.01), 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(opening_peak(c.frames), c.peak, 0.005);
    }
}

TEST(Momentary, TheQuietestWindowAndWhereItIs) {
    double at = -1;
    // A second at full scale and half a second 20 dB down: the quietest
    // 400 ms lie wholly in the quiet part.
    EXPECT_NEAR(quietest_momentary_lufs(join({sine(997, 1, 1, 1), sine(997, 0.1, 0.1, 0.5)}), &at),
                db(0.1), 0.1);
    EXPECT_NEAR(at, 1.0, 0.101);
    // A gap of 200 ms is never a whole window: it is averaged with music.
    const double gap =
        quietest_momentary_lufs(join({sine(997, 1, 1, 1), silence(0.2), sine(997, 1, 1, 1)}));
    EXPECT_NEAR(gap, 10 * std::log10(0.5), 0.2);
    // A steady tone reads the same everywhere.
    EXPECT_NEAR(quietest_momentary_lufs(sine(997, 0.5, 0.5, 2)), db(0.5), 0.05);
}

TEST(Momentary, WhereABlipWouldReachTheClamp) {
    // A window is crowded when its loudest sample leaves less room under
    // the clamp (0.95) than the effect's peak: either sign counts.
    const struct {
        const char* name;
        std::vector<int16_t> frames;
        double share;
    } cases[] = {
        {"loud all through", sine(440, 0.8, 0.8, 0.6), 1.0},
        {"room all through", sine(440, 0.5, 0.5, 0.6), 0.0},
        {"one channel loud", sine(440, 0.0, 0.8, 0.6), 1.0},
        {"loud for the first half", join({sine(440, 0.8, 0.8, 0.3), sine(440, 0.5, 0.5, 0.3)}),
         0.5},
        {"shorter than a window", sine(440, 0.8, 0.8, 0.03), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(crowded_share(c.frames, 0.237), c.share, 1e-9);
    }
}

TEST(Momentary, TheBlipAsTheGamePlaysIt) {
    // The lane-change blip is a half square at a quarter of a voice's level
    // for two 30 ms units: about 0.24 of full scale on both channels.
    const std::vector<int16_t> r = music_render_effect(LANE_BLIP_EFFECT, SAMPLE_RATE / 4);
    EXPECT_NEAR(signal_stats(r).peak, 0.25 * 0.95, 0.002);
    EXPECT_DOUBLE_EQ(blip_peak(), signal_stats(r).peak);
    const double blip = blip_lufs();
    EXPECT_GT(blip, -10);
    EXPECT_LT(blip, -7);
}

// Note data of one tonal channel in the stored layout.
std::vector<uint8_t> one_channel(const std::vector<std::pair<uint16_t, uint8_t>>& notes) {
    std::vector<uint8_t> b(TRACK_HEADER_BYTES, 0);
    b[0] = 10;
    b[17] = WAVE_SAW;
    b[33] = 50;
    b[49] = 50;
    const int count = static_cast<int>(notes.size()) + 1;
    b[65] = static_cast<uint8_t>(count);
    for (auto [f, d] : notes) b.insert(b.end(), {uint8_t(f), uint8_t(f >> 8), d});
    b.insert(b.end(), {0, 0, 0});
    return b;
}

TEST(Melody, StepsReadRoundTheLoop) {
    const struct {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> notes;
        std::vector<int> steps;
    } cases[] = {
        {"a pedal has no steps", {{440, 2}, {0, 2}, {440, 2}, {0, 2}}, {}},
        {"A C E C, and back to A", {{440, 2}, {523, 2}, {659, 2}, {523, 2}}, {3, 4, -4, -3}},
        {"repeats and rests leave the line as it is",
         {{440, 2}, {440, 2}, {0, 1}, {494, 2}, {0, 3}},
         {2, -2}},
        {"a loop that ends where it starts", {{440, 2}, {494, 2}, {440, 2}}, {2, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> b = one_channel(c.notes);
        EXPECT_EQ(melodic_steps(b.data(), b.size(), 0), c.steps);
    }
}

TEST(Melody, SharedRunsAsAShareOfTheLaterPart) {
    const struct {
        const char* name;
        std::vector<int> a, b;
        double share;
    } cases[] = {
        {"the same line", {1, 2, 3, 4}, {1, 2, 3, 4}, 1.0},
        {"read from elsewhere in its loop", {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}, 1.0},
        {"half of it", {1, 2, 3, 4}, {1, 2, 9, 9}, 0.5},
        {"a run that crosses the earlier part's loop", {3, 4, 1, 2}, {1, 2, 3, 7}, 0.75},
        {"nothing shared", {1, 2, 3, 4}, {7, 8, 9, 10}, 0.0},
        {"never more than the later part", {5, -5, 5, -5}, {5, -5}, 1.0},
        {"a part without steps", {1, 2}, {}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(step_run_overlap(c.a, c.b), c.share);
    }
}

TEST(DcOverSeeds, OnlyTheNoiseMovesWithTheSeed) {
    // Level 1's sines read no noise table: one DC whatever the seed. Level
    // 6 has tonal parts without an offset and a kit of noise, whose hits
    // each read the table from its start: its DC moves with the table.
    const DcSpread sines = dc_over_seeds(9, 3);
    EXPECT_EQ(sines.low, sines.high);
    EXPECT_GT(sines.worst, 0);
    EXPECT_EQ(sines.tonal, sines.low);
    const DcSpread kit = dc_over_seeds(2, 3);
    EXPECT_LT(kit.low, kit.high);
    // Its tonal parts alone (a sine, saws, squares) sit all but on zero.
    EXPECT_LT(std::fabs(kit.tonal), 0.002);
    EXPECT_EQ(kit.worst, std::max(-kit.low, kit.high));
    // The synthesizer is left as seed 1 leaves it: the same render again.
    const std::vector<int16_t> a = music_render_track(2, SAMPLE_RATE / 4);
    music_reseed(1);
    EXPECT_EQ(music_render_track(2, SAMPLE_RATE / 4), a);
}

TEST(DcOverSeeds, EveryComposedTrackCentredWhateverTheNoise) {
    // The game's noise table changes from run to run and moves a track's DC
    // with it, up and down; what every run shares, the tonal parts' own
    // offset, stays within MUSIC_DC_LIMIT of zero.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        EXPECT_LE(std::fabs(dc_over_seeds(n, 1).tonal), MUSIC_DC_LIMIT);
    }
}

TEST(DcOverSeeds, EveryComposedTrackCentredOverEverySeedTried) {
    // Whatever the seed, the noise table's own offset on top of the narrow
    // pulses' never takes a track further off zero than the headroom allows.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        const DcSpread d = dc_over_seeds(n, MUSIC_DC_SEEDS);
        EXPECT_LE(d.worst, MUSIC_DC_LIMIT) << d.low << " to " << d.high;
        // And what the coupling hears, and the raw render's clamp, whatever
        // the noise.
        EXPECT_LE(d.ac_peak, MUSIC_AC_PEAK_LIMIT);
        EXPECT_GT(d.headroom_db, 0.0);
    }
}

// --- Room for the effects ---------------------------------------------------------------

TEST(Effects, EachAtAQuarterOfAVoice) {
    // Every effect is one voice at full gain played at a quarter of a music
    // voice's level: 0.25 x 0.95 of full scale at most.
    for (int e = 0; e < 4; ++e) {
        SCOPED_TRACE("SFX0" + std::to_string(e));
        EXPECT_NEAR(effect_peak(e), 0.25 * 0.95, 0.002);
    }
    EXPECT_DOUBLE_EQ(blip_peak(), effect_peak(LANE_BLIP_EFFECT));
    // The menus, the levels and the house hear the blip; the rise and the
    // silence hear none (the crash, the confirm and the chime start with
    // the silent track).
    EXPECT_EQ(effects_over(4), std::vector<int>{LANE_BLIP_EFFECT});
    EXPECT_TRUE(effects_over(5).empty());
    EXPECT_TRUE(effects_over(0).empty());
}

TEST(Effects, EveryTrackLeavesRoomForTheLoudestEffectOverIt) {
    // A track's loudest raw sample over the noise tables of seeds 1 to 8,
    // either channel, plus the loudest effect that can sound with it stays
    // MUSIC_EFFECT_MARGIN under the output's clamp, so no effect landing on
    // it reaches the clamp. The exceptions are named with why; for them the
    // test holds that they still are exceptions, so the table stays true.
    const struct {
        int track;
        const char* exception;  // nullptr: the rule holds
    } cases[] = {
        {9, "level 1 is stored as it is"},
        {1, nullptr},
        {8, nullptr},
        {10, nullptr},
        {3, nullptr},
        {2, nullptr},
        {4, nullptr},
        {6, "the title's render is pinned by its hash"},
        {7, nullptr},
    };
    std::vector<int> listed;
    for (const auto& c : cases) {
        SCOPED_TRACE("BGM" + std::to_string(c.track) + " " + music_moment(c.track));
        listed.push_back(c.track);
        const EffectRoom r = effect_room(c.track, dc_over_seeds(c.track, MUSIC_DC_SEEDS));
        ASSERT_GE(r.effect, 0);
        if (c.exception) {
            EXPECT_LT(r.room, MUSIC_EFFECT_MARGIN) << c.exception << ": it now leaves room";
            RecordProperty("BGM" + std::to_string(c.track) + "_room", std::to_string(r.room));
        } else {
            EXPECT_GE(r.room, MUSIC_EFFECT_MARGIN)
                << "peak " << r.music_peak << " + SFX0" << r.effect << " " << r.effect_peak;
        }
    }
    // Every track an effect can sound over is in the table.
    for (int n = 0; n <= 10; ++n) {
        if (effects_over(n).empty()) continue;
        EXPECT_NE(std::find(listed.begin(), listed.end(), n), listed.end()) << "BGM" << n;
    }
}

// --- The levels ------------------------------------------------------------------------

// The levels in the order the game plays them, level 1 (stored as it is)
// first, as the measures' own order gives it.
std::vector<int> level_tracks() {
    std::vector<int> order;
    for (int n = 4; n >= 0; n = music_previous_level(n)) order.insert(order.begin(), n);
    return order;
}

// Each level's sixteenth in milliseconds, by track.
const std::map<int, double> SIXTEENTH_MS = {
    {1, 100}, {8, 78}, {10, 78}, {3, 70}, {2, 69}, {4, 62.5},
};

const std::map<int, LevelFigures>& levels() {
    static std::map<int, LevelFigures> all;
    if (all.empty())
        for (int n : level_tracks()) all[n] = level_figures(n);
    return all;
}
const std::map<int, std::vector<Stem>>& stems() {
    static std::map<int, std::vector<Stem>> all;
    if (all.empty())
        for (int n : level_tracks())
            if (n != 9) all[n] = track_stems(n);
    return all;
}
const Stem* stem(int n, int channel) {
    for (const Stem& s : stems().at(n))
        if (s.channel == channel) return &s;
    return nullptr;
}

TEST(Levels, InTheGamesOrder) {
    EXPECT_EQ(level_tracks(), (std::vector<int>{9, 1, 8, 10, 3, 2, 4}));
}

TEST(Levels, NoDeadAirAndNothingClamped) {
    for (int n : level_tracks()) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        const LevelFigures& f = levels().at(n);
        EXPECT_LT(f.dead_air_s, 0.25) << "from " << f.dead_air_at << " s";
        if (n != 9) {  // level 1 is stored as it is
            EXPECT_GT(f.headroom_db, 0.0);
            EXPECT_LE(f.ac_peak, MUSIC_AC_PEAK_LIMIT);
        }
    }
}

TEST(Levels, ClimbFromLevelTwoToTheClimax) {
    // Level 2 follows level 1's loud sines within 5 LU; level 3 steps up
    // 2 to 3 LU, every level after it at least half a LU, and level 7, the
    // climax, comes back within 2 LU of level 1; never darker than the
    // level before.
    const std::vector<int> order = level_tracks();
    const double one = levels().at(order[0]).lufs;
    EXPECT_GE(levels().at(order[1]).lufs, one - 5.0);
    EXPECT_LE(std::fabs(levels().at(order.back()).lufs - one), 2.0);
    for (size_t i = 2; i < order.size(); ++i) {
        const int a = order[i - 1], b = order[i];
        SCOPED_TRACE(std::string(music_moment(a)) + " to " + music_moment(b));
        const double rise = levels().at(b).lufs - levels().at(a).lufs;
        if (i == 2) {
            EXPECT_GE(rise, 2.0);
            EXPECT_LE(rise, 3.0);
        } else {
            EXPECT_GE(rise, 0.5);
        }
        const double ca = music_measure(a).signal.centroid_hz,
                     cb = music_measure(b).signal.centroid_hz;
        EXPECT_GE(cb, ca);
    }
}

TEST(Levels, TheLaneChangeBlipNeverStandsFarOverTheMusic) {
    // Wherever the blip lands, the music's momentary loudness there is at
    // most 6 LU under it: its quietest 400 ms is the worst landing.
    const double blip = blip_lufs();
    for (int n : level_tracks()) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        const LevelFigures& f = levels().at(n);
        EXPECT_LE(blip - f.quietest, BLIP_OVER_MUSIC_LIMIT_LU) << "at " << f.quietest_at << " s";
    }
}

TEST(Levels, TheLeadAboveTheKitAndEveryPartHeard) {
    for (const auto& [n, all] : stems()) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        const Stem* lead = stem(n, music_lead_channel(n));
        const Stem* kit = stem(n, -1);
        ASSERT_NE(lead, nullptr);
        ASSERT_NE(kit, nullptr);
        EXPECT_GE(lead->lufs - kit->lufs, 2.0);
        EXPECT_LE(lead->lufs - kit->lufs, 4.0);
        for (const Stem& s : all) EXPECT_GE(s.lufs, lead->lufs - 20) << "channel " << s.channel;
        // The tonal parts within 15 LU of the tune, the narrow-pulse basses
        // and plucks lifted.
        const PartBalance b = tonal_balance(n, all);
        EXPECT_GE(b.quietest_lu, -15.0) << "channel " << b.channel;
        // The kit's share of the level's energy above 20 kHz.
        const LevelFigures& f = levels().at(n);
        EXPECT_LE(kit->power.above_20k, 0.01 * f.power.total);
    }
}

// Level 2's only tonal parts are narrow pulses, which sit below zero for as
// long as they sound; a playback chain's coupling takes that offset away,
// so the level is as loud as its tune needs. What holds it: each pulse's
// offset, the stored mix inside the coupled peak and the DC, and the tune
// over the brushes, the bass walking under it.
constexpr int LEVEL_TWO = 1;

TEST(LevelTwo, EachPulseSitsOffZeroByItsDuty) {
    // While it sounds a quarter pulse sits about half its gain under zero
    // and an eighth three quarters, times the output's 0.95; the tune's
    // echo repeats its offset at about twice its send of 6 %.
    const struct {
        int channel;
        double low, high;  // its offset per unit gain while it sounds
    } cases[] = {{1, -0.5 * 0.95 * (1 + 2 * 0.06) - 0.01, -0.45}, {2, -0.75, -0.68}};
    const std::vector<PartShare> parts = part_shares(LEVEL_TWO, 0.015);
    ASSERT_EQ(parts.size(), std::size(cases));
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE("channel " + std::to_string(cases[i].channel));
        EXPECT_EQ(parts[i].channel, cases[i].channel);
        EXPECT_GE(parts[i].offset, cases[i].low);
        EXPECT_LE(parts[i].offset, cases[i].high);
        // Under the old bound of 0.015 full gain would have left the pulse
        // a few percent of the level; under MUSIC_DC_LIMIT a legato part
        // at a fair gain fits.
        EXPECT_LT(parts[i].full_gain_share, 0.05);
        const std::vector<PartShare> now = part_shares(LEVEL_TWO, MUSIC_DC_LIMIT);
        EXPECT_GT(now[i].full_gain_share, 0.25);
        EXPECT_GT(parts[i].sounding, 0.0);
    }
}

TEST(LevelTwo, TheFrontierReadsTheStoredLevel) {
    // The frontier's point at the stored gains is the stored level itself,
    // inside the coupled peak and the DC the tracks keep; more gain on the
    // tonal parts is louder and moves the tonal DC further from zero; with
    // them muted only the noise is left off zero.
    const std::vector<FrontierPoint> f = gain_frontier(LEVEL_TWO, {0.0, 1.0, 1.25}, false);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].tonal_left, 0.0);
    EXPECT_EQ(f[0].tonal_right, 0.0);
    EXPECT_DOUBLE_EQ(f[1].lufs, levels().at(LEVEL_TWO).lufs);
    EXPECT_DOUBLE_EQ(f[1].ac_peak, levels().at(LEVEL_TWO).ac_peak);
    EXPECT_DOUBLE_EQ(f[1].headroom_db, levels().at(LEVEL_TWO).headroom_db);
    EXPECT_DOUBLE_EQ(f[1].worst, dc_over_seeds(LEVEL_TWO, MUSIC_DC_SEEDS).worst);
    EXPECT_LE(f[1].worst, MUSIC_DC_LIMIT);
    EXPECT_LE(f[1].ac_peak, MUSIC_AC_PEAK_LIMIT);
    EXPECT_GT(f[2].lufs, f[1].lufs);
    EXPECT_LT(std::min(f[2].tonal_left, f[2].tonal_right),
              std::min(f[1].tonal_left, f[1].tonal_right));
}

TEST(LevelTwo, TheTuneOverTheBrushesAndTheBassUnderIt) {
    const Stem* tune = stem(LEVEL_TWO, 1);
    const Stem* bass = stem(LEVEL_TWO, 2);
    const Stem* kit = stem(LEVEL_TWO, -1);
    ASSERT_NE(tune, nullptr);
    ASSERT_NE(bass, nullptr);
    ASSERT_NE(kit, nullptr);
    EXPECT_GT(tune->lufs, kit->lufs);
    EXPECT_LT(bass->lufs, tune->lufs);
    // The tune sounds most of the level, a real line, not a few plucks.
    const std::vector<PartShare> parts = part_shares(LEVEL_TWO, MUSIC_DC_LIMIT);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts[0].channel, 1);
    EXPECT_GT(parts[0].sounding, 0.75);
}

TEST(Openings, LevelTwoAndTheHouseOpenOnAStrongBeat) {
    // Level 2 follows level 1's cut and the house a collision's: each opens
    // with a beat strong enough that the cut is heard as its start.
    for (int n : {1, 7}) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        EXPECT_GE(opening_peak(music_render_track(n, LEVEL_FRAMES / 8)), 0.3);
    }
}

TEST(TitleAndEnding, EveryPartHeard) {
    for (int n : {6, 7}) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        const std::vector<Stem> all = track_stems(n);
        double lead = -200;
        for (const Stem& s : all)
            if (s.channel == music_lead_channel(n)) lead = s.lufs;
        ASSERT_GT(lead, -40);
        for (const Stem& s : all) EXPECT_GE(s.lufs, lead - 20) << "channel " << s.channel;
        // The house's bass and bell lifted to within 15 LU of its tune.
        if (n == 7) {
            EXPECT_GE(tonal_balance(n, all).quietest_lu, -15.0);
        }
    }
}

TEST(Levels, EchoesInTimeOrALeadKeptDry) {
    // The echo's loudest repeat comes 365 ms on: within 10 ms of a
    // sixteenth's multiple it lands in time, otherwise the lead sends
    // little to it.
    for (const auto& [n, sixteenth] : SIXTEENTH_MS) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        const double off = std::fabs(365.0 - sixteenth * std::round(365.0 / sixteenth));
        size_t size = 0;
        const MusicTrack* t = reinterpret_cast<const MusicTrack*>(music_track_bytes(n, &size));
        if (off > 10) {
            EXPECT_LE(t->send[music_lead_channel(n)], 10) << off << " ms off";
        }
    }
}

TEST(Levels, NoneRepeatsTheOneBefore) {
    const std::vector<int> order = level_tracks();
    for (size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(std::string(music_moment(order[i - 1])) + " to " + music_moment(order[i]));
        const Overlap o = track_overlap(order[i - 1], order[i]);
        EXPECT_LE(o.share, 0.5) << "channel " << o.channel_b << " against " << o.channel_a;
    }
}

// The notes of channel k as (start, end, semitone) in units.
struct Held {
    long from, to;
    int semitone;
};
std::vector<Held> held(const uint8_t* b, int k) {
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(b);
    size_t start = TRACK_HEADER_BYTES;
    for (int j = 0; j < k; ++j) start += 3 * track_count(t, j);
    const NoteRecord* s = reinterpret_cast<const NoteRecord*>(b + start);
    std::vector<Held> out;
    long at = 0;
    for (int i = 0; i < track_count(t, k) && s[i].duration; ++i) {
        const uint16_t f = note_freq(s[i]);
        if (f)
            out.push_back(
                {at, at + s[i].duration, static_cast<int>(std::lround(12 * std::log2(f / 440.0)))});
        at += s[i].duration;
    }
    return out;
}

TEST(Title, PedalsMeetNoChordASemitoneAway) {
    // The inner voice, the high shimmer and the two pluck lines held over
    // the chords, against the two held chord voices: no moment where they
    // stand a semitone (or a major seventh) apart.
    constexpr int TITLE = 6;
    size_t size = 0;
    const uint8_t* b = music_track_bytes(TITLE, &size);
    const long loop = track_shape(b, size).loop_units;
    for (int pedal : {4, 10, 13, 14}) {
        for (int chord : {3, 5}) {
            SCOPED_TRACE("channel " + std::to_string(pedal) + " against " + std::to_string(chord));
            std::vector<Held> p = held(b, pedal), c = held(b, chord);
            ASSERT_FALSE(p.empty());
            // The shorter loop repeated over the whole.
            const long period = p.back().to;
            for (long shift = period; shift < loop; shift += period)
                for (size_t i = 0, n = held(b, pedal).size(); i < n; ++i)
                    p.push_back({p[i].from + shift, p[i].to + shift, p[i].semitone});
            for (const Held& x : p)
                for (const Held& y : c)
                    if (x.from < y.to && y.from < x.to) {
                        const int interval = ((x.semitone - y.semitone) % 12 + 12) % 12;
                        EXPECT_TRUE(interval != 1 && interval != 11)
                            << "at unit " << std::max(x.from, y.from);
                    }
        }
    }
}

}  // namespace
