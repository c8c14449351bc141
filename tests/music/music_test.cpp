// The music measured. First the measures themselves on small signals and
// hand-built note data, so that each can be seen to catch what it is for;
// then every composed track, rendered by the game's synthesizer, against
// what its moment in the game asks of it; then quillar-music itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "synth/notes.h"
#include "synth/voice.h"
#include "tools/music/music_measures.h"
#include "tools/music/music_stats.h"

namespace {

// --- Fixtures -----------------------------------------------------------------

// Note data in the stored layout: channel k's waveform and notes, each
// stream ended by its terminator.
struct Notes {
    int channel;
    uint8_t waveform;
    std::vector<std::pair<uint16_t, uint8_t>> notes;
};
std::vector<uint8_t> build_track(uint8_t unit, const std::vector<Notes>& channels) {
    std::vector<uint8_t> b(TRACK_HEADER_BYTES, 0);
    b[0] = unit;
    std::vector<uint8_t> streams;
    for (const Notes& c : channels) {
        b[17 + c.channel] = c.waveform;
        b[33 + c.channel] = 50;
        b[49 + c.channel] = 50;
        const int count = static_cast<int>(c.notes.size()) + 1;
        b[65 + 2 * c.channel] = static_cast<uint8_t>(count);
        b[66 + 2 * c.channel] = static_cast<uint8_t>(count >> 8);
        for (auto [f, d] : c.notes) streams.insert(streams.end(), {uint8_t(f), uint8_t(f >> 8), d});
        streams.insert(streams.end(), {0, 0, 0});
    }
    b.insert(b.end(), streams.begin(), streams.end());
    return b;
}

// Interleaved stereo frames, both channels the same.
std::vector<int16_t> stereo(const std::vector<int>& mono) {
    std::vector<int16_t> out;
    for (int v : mono) out.insert(out.end(), {int16_t(v), int16_t(v)});
    return out;
}

// --- The signal measures --------------------------------------------------------

TEST(SignalStats, SpikesClampsAndOffset) {
    const int half = 16384;  // 0.5 FS, just at the spike threshold
    const struct {
        const char* name;
        std::vector<int> mono;
        long spikes, clamps;
        double dc;
    } cases[] = {
        {"silence", {0, 0, 0, 0}, 0, 0, 0.0},
        {"one sample 0.6 FS above both neighbours", {0, 0, 19661, 0, 0}, 1, 0, 19661 / 5.0 / 32767},
        {"one sample 0.6 FS below both neighbours",
         {0, 0, -19661, 0, 0},
         1,
         0,
         -19661 / 5.0 / 32767},
        {"a sample just at 0.5 FS is no spike", {0, half - 1, 0}, 0, 0, (half - 1) / 3.0 / 32767},
        {"a step is no spike", {0, 0, 26000, 26000, 26000}, 0, 0, 78000 / 5.0 / 32767},
        {"a jump that does not come back is no spike",
         {0, 20000, 5000, 5000},
         0,
         0,
         30000 / 4.0 / 32767},
        {"clamped samples either way", {31128, 31128, 0, -31128, -31128}, 0, 4, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SignalStats s = signal_stats(stereo(c.mono));
        EXPECT_EQ(s.spikes, 2 * c.spikes);  // both channels
        EXPECT_EQ(s.clamps, 2 * c.clamps);
        EXPECT_NEAR(s.dc, c.dc, 1e-9);
    }
}

TEST(SignalStats, LoudnessLeavesTheOffsetOutAndCentroidFindsTheTone) {
    // A 1 kHz tone of amplitude 0.25 FS over an offset of 0.1 FS: its AC
    // RMS is 0.25 / sqrt 2 (-15.05 dBFS) whatever the offset.
    std::vector<int> mono;
    for (int i = 0; i < SAMPLE_RATE / 2; ++i)
        mono.push_back(static_cast<int>(
            std::lround(32767 * (0.1 + 0.25 * std::sin(2 * M_PI * 1000.0 * i / SAMPLE_RATE)))));
    const SignalStats s = signal_stats(stereo(mono));
    EXPECT_NEAR(s.ac_rms_db, 20 * std::log10(0.25 / std::sqrt(2.0)), 0.01);
    EXPECT_NEAR(s.dc, 0.1, 1e-3);
    EXPECT_NEAR(s.centroid_hz, 1000, 25);
    EXPECT_NEAR(s.peak, 0.35, 1e-3);
    // Measured from the middle on, the figures are those of the second half.
    const SignalStats tail = signal_stats(stereo(mono), mono.size() / 2);
    EXPECT_NEAR(tail.ac_rms_db, s.ac_rms_db, 0.01);
}

// --- The shape of note data -------------------------------------------------------

TEST(TrackShape, OnsetsLoopsAndPitchRange) {
    const struct {
        const char* name;
        std::vector<Notes> channels;
        long loop_units;
        bool nest;
        double onsets_per_second;  // unit 100 ms
        double lowest;
    } cases[] = {
        {"rests and new pitches are onsets, a repeated pitch is a tie",
         {{0, WAVE_SQUARE_HALF, {{440, 2}, {440, 2}, {0, 2}, {440, 2}, {220, 2}}}},
         10,
         true,
         3 / 1.0,
         220},
        {"a loop that ends on the pitch it starts with ties across the loop",
         {{0, WAVE_SAW, {{440, 5}, {330, 2}, {440, 3}}}},
         10,
         true,
         2 / 1.0,
         330},
        {"a shorter channel counts once per repeat; noise has no pitch",
         {{0, WAVE_TRIANGLE, {{110, 10}, {0, 10}}}, {1, WAVE_NOISE, {{30, 1}, {0, 4}}}},
         20,
         true,
         (1 + 4) / 2.0,
         110},
        {"loops that are no multiples of each other",
         {{0, WAVE_SINE, {{100, 2}, {0, 2}}}, {1, WAVE_SINE, {{200, 3}, {0, 3}}}},
         6,
         false,
         (1.5 + 1) / 0.6,
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> b = build_track(100, c.channels);
        const TrackShape s = track_shape(b.data(), b.size());
        ASSERT_TRUE(s.valid);
        EXPECT_EQ(s.loop_units, c.loop_units);
        EXPECT_EQ(s.loops_nest, c.nest);
        EXPECT_NEAR(s.onsets_per_second, c.onsets_per_second, 1e-6);
        EXPECT_EQ(s.lowest_tonal_hz, c.lowest);
        EXPECT_EQ(s.channels, static_cast<int>(c.channels.size()));
    }
}

TEST(TrackShape, RefusesDataThatRunsPastItsEnd) {
    std::vector<uint8_t> b = build_track(10, {{0, WAVE_SAW, {{440, 4}}}});
    EXPECT_TRUE(track_shape(b.data(), b.size()).valid);
    EXPECT_FALSE(track_shape(b.data(), b.size() - 1).valid);  // the count reaches past the end
    EXPECT_FALSE(track_shape(b.data(), 50).valid);            // no whole header
    b[b.size() - 1] = 7;                                      // the terminator made a note
    EXPECT_FALSE(track_shape(b.data(), b.size()).valid);
}

// --- The composed tracks ----------------------------------------------------------

const std::map<int, TrackFigures>& figures() {
    static std::map<int, TrackFigures> all;
    if (all.empty())
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10}) all[n] = music_measure(n);
    return all;
}

// The levels in the order the game plays them, level 2 to level 7 (level 1
// keeps its stored track), and what each is written as: its bar, the rest
// its loop opens with before the first bar, the channels of its lead, bass
// and drums, and its key.
struct Level {
    int track;
    long bar_units, lead_in;
    int lead, bass, drums;
    int tonic;  // semitones above A
};
const Level LEVELS[] = {
    {1, 12, 0, 1, 2, 0, 0},     // A minor
    {8, 48, 4, 2, 1, 0, 2},     // B minor
    {10, 416, 52, 1, 0, 2, 3},  // C minor
    {3, 32, 0, 5, 6, 0, 5},     // D minor
    {2, 368, 0, 5, 0, 4, 7},    // E minor
    {4, 40, 10, 2, 1, 0, 9},    // F# minor
};
constexpr int ENDING_TRACK = 7, TITLE_TRACK = 6, RISE_TRACK = 5;
constexpr int ENDING_TONIC = 0;  // A major

TEST(ComposedTracks, CleanSignal) {
    for (const auto& [n, f] : figures()) {
        SCOPED_TRACE("BGM" + std::to_string(n) + " " + music_moment(n));
        ASSERT_TRUE(f.shape.valid);
        EXPECT_TRUE(f.shape.loops_nest);
        // What a playback chain hears: the peaks about the moving mean, and
        // an offset small enough to leave the raw render its headroom.
        EXPECT_LE(std::fabs(f.signal.dc), MUSIC_DC_LIMIT);
        EXPECT_LE(f.signal.ac_peak, MUSIC_AC_PEAK_LIMIT);
        EXPECT_EQ(f.signal.spikes, 0)
            << "first at "
            << (f.signal.spike_at.empty() ? 0.0 : f.signal.spike_at[0] / double(SAMPLE_RATE))
            << " s";
        EXPECT_EQ(f.signal.clamps, 0);
        // The loudest raw sample stays under the output's clamp (the coupled
        // peak above bounds what is heard; the DC what that leaves).
        EXPECT_LT(f.signal.peak, MUSIC_CLAMPED_SAMPLE / MUSIC_FULL_SCALE);
        EXPECT_GE(f.shape.lowest_tonal_hz, 55);
        EXPECT_GT(f.signal.ac_rms_db, -40);  // and it is heard at all
    }
}

TEST(ComposedTracks, LevelLoopsFitTheLevel) {
    for (const Level& l : LEVELS) {
        SCOPED_TRACE(music_moment(l.track));
        const double loop = figures().at(l.track).shape.loop_seconds;
        const double loops = 10.0 / loop;
        const double whole = std::round(loops);
        EXPECT_TRUE(whole == 1 || whole == 2 || whole == 4) << loops;
        EXPECT_LE(std::fabs(loops - whole) / whole, 0.01) << loop;
    }
    // The rise lasts 162 frames (2.7 s): its music fits inside it.
    EXPECT_LE(figures().at(RISE_TRACK).shape.loop_seconds, 2.7);
}

TEST(ComposedTracks, LevelsBuildUp) {
    for (size_t i = 1; i < std::size(LEVELS); ++i) {
        const TrackFigures& a = figures().at(LEVELS[i - 1].track);
        const TrackFigures& b = figures().at(LEVELS[i].track);
        SCOPED_TRACE(std::string(music_moment(a.track)) + " to " + music_moment(b.track));
        EXPECT_GT(b.shape.onsets_per_second, a.shape.onsets_per_second);
        EXPECT_GE(b.signal.ac_rms_db, a.signal.ac_rms_db + 0.3);
    }
    // The top end brightens from level 4 on. Levels 2 and 3 are left out:
    // their tunes and basses are narrow pulses (the stored layout fixes the
    // waveforms), bright by nature and kept thin by their offset, so they
    // measure brighter than the saws, triangles and sine of the levels after.
    for (size_t i = 3; i < std::size(LEVELS); ++i)
        EXPECT_GT(figures().at(LEVELS[i].track).signal.centroid_hz,
                  figures().at(LEVELS[i - 1].track).signal.centroid_hz)
            << music_moment(LEVELS[i].track);
}

// Each channel's notes, as stored.
using Stream = std::vector<std::pair<uint16_t, uint8_t>>;
std::vector<Stream> streams(int n, std::vector<uint8_t>* waveforms) {
    size_t size = 0;
    const uint8_t* b = music_track_bytes(n, &size);
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(b);
    std::vector<Stream> out(TRACK_CHANNELS);
    size_t start = TRACK_HEADER_BYTES;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        const NoteRecord* s = reinterpret_cast<const NoteRecord*>(b + start);
        for (int i = 0; i < track_count(t, k) && s[i].duration; ++i)
            out[k].push_back({note_freq(s[i]), s[i].duration});
        start += 3 * track_count(t, k);
        if (waveforms) waveforms->push_back(t->waveform[k]);
    }
    return out;
}

// Semitones above A4 of a stored (whole-hertz) pitch.
int semitone(uint16_t f) { return static_cast<int>(std::lround(12 * std::log2(f / 440.0))); }
int pitch_class(uint16_t f) { return ((semitone(f) % 12) + 12) % 12; }
bool in_key(int pc, int tonic, bool major) {
    static const std::set<int> MINOR = {0, 2, 3, 5, 7, 8, 10}, MAJOR = {0, 2, 4, 5, 7, 9, 11};
    return (major ? MAJOR : MINOR).count(((pc - tonic) % 12 + 12) % 12) > 0;
}

// Where the motif starts in a channel: its seven notes, rests between them
// allowed, at the intervals 0 +7 +8 +7 +3 +2 0 (minor) or 0 +7 +9 +7 +4 +2
// 0 (major) from a first note on the tonic. The units at which its first
// and last notes start, or -1.
struct Found {
    long first = -1, last = -1;
    int semitone = 0;
};
Found find_motif(const Stream& s, int tonic, bool major) {
    const int minor_steps[7] = {0, 7, 8, 7, 3, 2, 0}, major_steps[7] = {0, 7, 9, 7, 4, 2, 0};
    const int* steps = major ? major_steps : minor_steps;
    struct Onset {
        long at;
        uint16_t f;
    };
    std::vector<Onset> notes;
    long t = 0;
    uint16_t previous = 0;
    for (auto [f, d] : s) {
        if (f && f != previous) notes.push_back({t, f});
        previous = f;
        t += d;
    }
    for (size_t i = 0; i + 7 <= notes.size(); ++i) {
        if (pitch_class(notes[i].f) != tonic) continue;
        bool match = true;
        for (int j = 0; j < 7 && match; ++j)
            match = semitone(notes[i + j].f) - semitone(notes[i].f) == steps[j];
        if (match) return {notes[i].at, notes[i + 6].at, semitone(notes[i].f)};
    }
    return {};
}

TEST(ComposedTracks, OneMotifThroughTheGame) {
    // Stated by the title in A minor, brought back in A major at the end.
    EXPECT_GE(find_motif(streams(TITLE_TRACK, nullptr)[12], 0, false).first, 0);
    EXPECT_GE(find_motif(streams(ENDING_TRACK, nullptr)[1], ENDING_TONIC, true).first, 0);
    // Quoted by every level in its own key, the keys climbing.
    int previous = -100;
    for (const Level& l : LEVELS) {
        SCOPED_TRACE(music_moment(l.track));
        const Found m = find_motif(streams(l.track, nullptr)[l.lead], l.tonic, false);
        ASSERT_GE(m.first, 0);
        EXPECT_GT(m.semitone, previous);
        previous = m.semitone;
        // After every collision a run starts again: levels 2 and 3 open on
        // their hook, the whole motif inside bars 1 and 2.
        if (&l - LEVELS < 2) {
            EXPECT_EQ(m.first, l.lead_in);
            EXPECT_LT(m.last, l.lead_in + 2 * l.bar_units);
        }
    }
}

// A level's track is cut when the next level starts: 600 frames after its
// own start, and the output takes each request at its next block, so the
// track has sounded 117 or 118 blocks of 16384 frames (9.98 or 10.07 s).
constexpr double CUT_EARLIEST = 117.0 * BLOCK_FRAMES / SAMPLE_RATE;
constexpr double CUT_LATEST = 118.0 * BLOCK_FRAMES / SAMPLE_RATE;

// What sounds of track n between from and to seconds after its start: the
// pitch classes of tonal notes, and whether a note of its kick and snare
// channel starts once the level's loops have played out (hats, on their
// own channels, may run on).
struct Heard {
    std::set<int> pitches;
    bool drum_restart = false;
};
Heard heard_between(int n, int drums, double from, double to) {
    std::vector<uint8_t> waves;
    const std::vector<Stream> s = streams(n, &waves);
    const double unit = figures().at(n).shape.unit_ms / 1000.0;
    const double loop = figures().at(n).shape.loop_units * unit;
    const double loops_end = std::round(10.0 / loop) * loop;  // the level's loops played out
    Heard out;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        if (s[k].empty()) continue;
        double t = 0;
        uint16_t previous = 0;
        while (t < to)
            for (auto [f, d] : s[k]) {
                const double end = t + d * unit;
                if (f && end > from && t < to) {
                    if (waves[k] != WAVE_NOISE)
                        out.pitches.insert(pitch_class(f));
                    else if (k == drums && f != previous && t >= loops_end && t >= from)
                        out.drum_restart = true;
                }
                previous = f;
                t = end;
            }
    }
    return out;
}

TEST(ComposedTracks, EachLevelEndsIntoTheNextKey) {
    // Over the last 0.4 s before the cut, which the echo carries over the
    // start of the next level, and up to the latest cut, what sounds belongs
    // to the next key, or nothing does; and a loop coming round before the
    // cut never starts its drums again.
    for (size_t i = 0; i < std::size(LEVELS); ++i) {
        const Level& l = LEVELS[i];
        SCOPED_TRACE(music_moment(l.track));
        const bool last = i + 1 == std::size(LEVELS);
        const int next_tonic = last ? ENDING_TONIC : LEVELS[i + 1].tonic;
        const Heard h = heard_between(l.track, l.drums, CUT_EARLIEST - 0.4, CUT_LATEST);
        for (int pc : h.pitches)
            EXPECT_TRUE(in_key(pc, next_tonic, last)) << "pitch class " << pc << " above A";
        EXPECT_FALSE(h.drum_restart);
    }
}

TEST(ComposedTracks, TheLeadRestsWhenTheLevelChanges) {
    // A held note of the tune cut by the next level's track is heard as a
    // note broken off: the lead is silent from the earliest cut to the latest.
    for (const Level& l : LEVELS) {
        SCOPED_TRACE(music_moment(l.track));
        const double unit = figures().at(l.track).shape.unit_ms / 1000.0;
        const Stream lead = streams(l.track, nullptr)[l.lead];
        double t = 0;
        while (t < CUT_LATEST)
            for (auto [f, d] : lead) {
                const double end = t + d * unit;
                if (f) {
                    EXPECT_FALSE(t < CUT_LATEST && end > CUT_EARLIEST)
                        << f << " Hz from " << t << " s to " << end;
                }
                t = end;
            }
    }
}

TEST(ComposedTracks, SineNotesEndNearAZeroCrossing) {
    // A sine note that runs into a rest decays from its last sample within
    // a millisecond: from near a peak that is a click. Each sine channel is
    // played on its own voice and its sample is read where a note gives way
    // to a rest.
    int checked = 0;
    for (const auto& [n, f] : figures()) {
        size_t size = 0;
        const uint8_t* b = music_track_bytes(n, &size);
        const MusicTrack* t = reinterpret_cast<const MusicTrack*>(b);
        size_t start = TRACK_HEADER_BYTES;
        for (int k = 0; k < TRACK_CHANNELS; ++k) {
            const NoteRecord* s = reinterpret_cast<const NoteRecord*>(b + start);
            start += 3 * track_count(t, k);
            if (t->waveform[k] != WAVE_SINE || track_count(t, k) < 2) continue;
            SCOPED_TRACE("BGM" + std::to_string(n) + " channel " + std::to_string(k));
            Voice v{};
            v.stream = s;
            v.waveform = WAVE_SINE;
            v.loop = 1;
            const float unit = note_time_unit(t->time_unit);
            const long samples = std::lround(f.shape.loop_seconds * SAMPLE_RATE);
            float out = 0;
            for (long i = 0; i < samples; ++i) {
                const bool was_note = note_freq(v.stream[v.pos]) != 0;
                voice_render(&v, &out, 1, unit);
                const bool now_rest = note_freq(v.stream[v.pos]) == 0;
                if (was_note && now_rest) {
                    EXPECT_LE(std::fabs(out), 0.05f)
                        << "at " << double(i) / SAMPLE_RATE << " s: " << out;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);  // the level 6 bass is a sine
}

// Onset positions of bar b (from 0, after the lead-in) of a channel, as
// units into the bar.
std::set<long> bar_onsets(const Stream& s, long lead_in, long bar, int b) {
    std::set<long> out;
    long t = -lead_in;
    uint16_t previous = 0;
    for (auto [f, d] : s) {
        if (f && f != previous && t >= b * bar && t < (b + 1) * bar) out.insert(t - b * bar);
        previous = f;
        t += d;
    }
    return out;
}

// Onsets of bar b (from 0, after the lead-in) of a drum channel, as
// fractions of the bar, each a kick (below 200 Hz) or not.
std::set<std::pair<double, bool>> groove(const Stream& s, long lead_in, long bar, int b) {
    std::set<std::pair<double, bool>> out;
    long t = -lead_in;
    uint16_t previous = 0;
    for (auto [f, d] : s) {
        if (f && f != previous && t >= b * bar && t < (b + 1) * bar)
            out.insert({double(t - b * bar) / bar, f < 200});
        previous = f;
        t += d;
    }
    return out;
}

TEST(ComposedTracks, AGroovePerLevelAndABassCellPerLevel) {
    // Each level's drums run four bars: a crash on the first downbeat,
    // the groove in bar 3, a variation of it in bar 2 and a fill in bar 4
    // with more hits; no two levels share a groove or a fill, and each
    // has a bass cell of its own.
    std::vector<std::set<std::pair<double, bool>>> grooves, fills;
    std::vector<std::set<double>> cells;
    for (const Level& l : LEVELS) {
        SCOPED_TRACE(music_moment(l.track));
        std::vector<uint8_t> waves;
        const std::vector<Stream> s = streams(l.track, &waves);
        const Stream& drums = s[l.drums];
        ASSERT_EQ(waves[l.drums], WAVE_NOISE);
        // The crash: a noise above the kick's range on the first downbeat,
        // held an eighth of a bar or more.
        long t = 0;
        bool crash = false;
        for (auto [f, d] : drums) {
            if (t == l.lead_in) crash = f >= 600 && d * 8 >= l.bar_units;
            t += d;
        }
        EXPECT_TRUE(crash);
        const auto bar2 = groove(drums, l.lead_in, l.bar_units, 1);
        const auto bar3 = groove(drums, l.lead_in, l.bar_units, 2);
        const auto bar4 = groove(drums, l.lead_in, l.bar_units, 3);
        EXPECT_NE(bar2, bar3);
        EXPECT_NE(bar4, bar3);
        EXPECT_GT(bar4.size(), bar3.size());
        for (const auto& other : grooves) EXPECT_NE(bar3, other);
        for (const auto& other : fills) EXPECT_NE(bar4, other);
        grooves.push_back(bar3);
        fills.push_back(bar4);
        std::set<double> cell;
        for (long at : bar_onsets(s[l.bass], l.lead_in, l.bar_units, 0))
            cell.insert(double(at) / l.bar_units);
        for (const std::set<double>& other : cells) EXPECT_NE(cell, other);
        cells.push_back(cell);
    }
}

// --- quillar-music --------------------------------------------------------------

int run(const std::string& args, const std::string& out_file) {
    const std::string cmd =
        std::string(QUILLAR_MUSIC_PATH) + " " + args + " > " + out_file + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Named for this process: the temporary folder is shared with every other
// run of these tests on the machine, which may be going on at the same
// time.
std::string scratch(const char* name) {
    return ::testing::TempDir() + "quillar_music_" + std::to_string(getpid()) + "_" + name;
}

// The files the tests below leave are removed when the tests end (the
// schedule's WAV is 100 MB).
struct ScratchCleanup : ::testing::Environment {
    void TearDown() override {
        for (const char* n : {"stats.txt", "bad.txt", "schedule.wav", "schedule.txt"})
            std::remove(scratch(n).c_str());
    }
};
::testing::Environment* const scratch_cleanup =
    ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

TEST(QuillarMusic, StatsPrintALinePerTrack) {
    const std::string out = scratch("stats.txt");
    ASSERT_EQ(run("--stats", out), 0);
    const std::string text = read_text(out);
    for (const char* name :
         {"BGM01", "BGM02", "BGM03", "BGM04", "BGM05", "BGM06", "BGM07", "BGM08", "BGM09", "BGM0A"})
        EXPECT_NE(text.find(std::string("\n") + name + " "), std::string::npos) << name;
    // Every track's loudness line as well.
    for (const char* name : {"BGM01", "BGM06", "BGM0A"})
        EXPECT_NE(text.find(std::string("\n") + name + "  "), std::string::npos) << name;
    EXPECT_EQ(text.find("against the lead"), std::string::npos);
    ASSERT_EQ(run("--stats --track 8", out), 0);
    EXPECT_NE(read_text(out).find("BGM08 level 3"), std::string::npos);
    EXPECT_EQ(read_text(out).find("BGM01"), std::string::npos);
    // With stems: each of the track's six channels and its kit against the lead.
    ASSERT_EQ(run("--stats --track 8 --stems", out), 0);
    const std::string stems = read_text(out);
    for (const char* name : {"  ch0 ", "  ch1 ", "  ch2 ", "  ch3 ", "  ch4 ", "  ch5 ", "  kit "})
        EXPECT_NE(stems.find(name), std::string::npos) << name;
    EXPECT_NE(stems.find("(lead)"), std::string::npos);
}

TEST(QuillarMusic, RefusesBadOptions) {
    const std::string out = scratch("bad.txt");
    const struct {
        const char* args;
        const char* message;  // the one line says this
    } cases[] = {
        {"", "give one of --stats, --frontier or --schedule"},
        {"--stats --schedule x.wav", "give one of --stats, --frontier or --schedule"},
        {"--frontier --stats", "give one of --stats, --frontier or --schedule"},
        {"--frontier --schedule x.wav", "give one of --stats, --frontier or --schedule"},
        {"--track 3", "--track goes with --stats or --frontier"},
        {"--track 3 --schedule x.wav", "--track goes with --stats or --frontier"},
        {"--frontier --track 11", "--track takes a whole number from 1 to 10, not '11'"},
        {"--frontier --stems", "--stems goes with --stats"},
        {"--stats --track 0", "--track takes a whole number from 1 to 10, not '0'"},
        {"--stats --track 11", "--track takes a whole number from 1 to 10, not '11'"},
        {"--stats --track x", "not 'x'"},
        {"--stats --track +3", "not '+3'"},
        {"--stats --track ' 4'", "not ' 4'"},
        {"--stats --track 0x3", "not '0x3'"},
        {"--stats --stats", "--stats given twice"},
        {"--stats --track 2 --track 3", "--track given twice"},
        {"--schedule", "--schedule needs a value"},
        {"--loud", "unknown option --loud"},
        {"--stats extra", "unexpected argument extra"},
        {"--stems", "--stems goes with --stats"},
        {"--stems --schedule x.wav", "--stems goes with --stats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args, out), 2);
        const std::string text = read_text(out);
        EXPECT_EQ(text.rfind("quillar-music: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find("(see quillar-music --help)\n"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    EXPECT_EQ(run("--schedule /nonexistent-dir/x.wav", out), 1);
    EXPECT_EQ(run("--help --loud", out), 0);
    EXPECT_EQ(read_text(out).rfind("usage: quillar-music --stats [--track N] [--stems]\n", 0), 0u);
}

// --schedule goes through the one output writer: a user's file is kept when
// the write fails, a link is followed and kept, devices are written in place.
TEST(QuillarMusic, ScheduleNeverTakesTheUsersFile) {
    const std::string dir = scratch("targets");
    std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
    const std::string old = dir + "/old.wav", link = dir + "/link.wav", out = dir + "/out.txt";
    const struct {
        const char* name;
        std::string command;  // after the program's path
        int status;
        bool old_kept;
    } cases[] = {
        // A file size limit stands in for a full disk.
        {"a full disk", "--schedule " + old, 1, true},
        {"a full device", "--schedule /dev/full", 1, true},
        {"the null device", "--schedule /dev/null", 0, true},
        {"through a link", "--schedule " + link, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -f " + link + " && ln -s old.wav " + link).c_str());
        std::FILE* f = std::fopen(old.c_str(), "w");
        std::fputs("old sound", f);
        std::fclose(f);
        const std::string limit = std::string(c.name) == "a full disk" ? "ulimit -f 1024; " : "";
        const int raw = std::system(("sh -c \"trap '' XFSZ; " + limit + "exec " +
                                     QUILLAR_MUSIC_PATH + " " + c.command + "\" > " + out + " 2>&1")
                                        .c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << read_text(out);
        const std::string kept = read_text(old);
        if (c.old_kept)
            EXPECT_EQ(kept, "old sound");
        else
            EXPECT_EQ(kept.substr(0, 4), "RIFF");
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // Nothing else is left in the folder: no temporary file.
        const std::string names = dir + "/names";
        std::system(
            ("ls -A " + dir + " | grep -v '^names$' | grep -v '^out.txt$' > " + names).c_str());
        EXPECT_EQ(read_text(names), "link.wav\nold.wav\n");
    }
    std::system(("rm -rf " + dir).c_str());
}

// In an address space too small for the render or the synthesizer the
// program says so in one line and ends with status 1: it never waits for
// blocks that cannot come.
TEST(QuillarMusic, TooLittleMemoryIsOneLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers need more address space than the limits";
#endif
    const std::string wav = scratch("small.wav"), out = scratch("small.txt");
    for (int kib : {60000, 150000, 200000, 250000, 280000}) {
        SCOPED_TRACE(kib);
        std::remove(wav.c_str());
        const std::string command = "ulimit -v " + std::to_string(kib) + "; exec timeout 60 " +
                                    QUILLAR_MUSIC_PATH + " --schedule " + wav;
        const int raw = std::system(("sh -c '" + command + "' > /dev/null 2> " + out).c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        const std::string text = read_text(out);
        if (status == 0) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(status, 1) << text;  // not 124, the timeout's
        EXPECT_EQ(text.rfind("quillar-music: ", 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(::access(wav.c_str(), F_OK), 0) << "a file was left";
    }
}

TEST(QuillarMusic, ScheduleIsTheGameInOrder) {
    uint32_t frames = 0;
    const std::vector<MusicCue> cues = music_schedule(&frames);
    const std::string wav = scratch("schedule.wav"), out = scratch("schedule.txt");
    ASSERT_EQ(run("--schedule " + wav, out), 0);
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, SAMPLE_RATE);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(frames) * (SAMPLE_RATE / 60));
    std::vector<int16_t> audio(static_cast<size_t>(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(f, audio.data(), info.frames), info.frames);
    sf_close(f);
    // Level changes come as the play scene counts them (level 1 has 599
    // frames, the others 600, then silence) and each track is heard: the
    // half second after its request (its sound lags by a block or two) is
    // not silent, and every track requested lies in the file.
    std::vector<uint32_t> level_starts;
    for (const MusicCue& c : cues)
        if (std::string(c.moment).rfind("level", 0) == 0 ||
            std::string(c.moment).rfind("ending reveal", 0) == 0)
            level_starts.push_back(c.frame);
    ASSERT_EQ(level_starts.size(), 8u);
    for (size_t i = 1; i < level_starts.size(); ++i)
        EXPECT_EQ(level_starts[i] - level_starts[i - 1], i == 1 ? 599u : 600u) << i;
    for (const MusicCue& c : cues) {
        if (c.track == 0) continue;
        SCOPED_TRACE(c.moment);
        const size_t from = (c.frame + 12) * (SAMPLE_RATE / 60);
        ASSERT_LT(from + SAMPLE_RATE / 2, audio.size() / 2);
        const std::vector<int16_t> part(audio.begin() + 2 * from,
                                        audio.begin() + 2 * (from + SAMPLE_RATE / 2));
        EXPECT_GT(signal_stats(part).ac_rms_db, -40);
    }
    // Clean over the whole run, the level changes included, where the old
    // track's echo sounds over the new one.
    const SignalStats whole = signal_stats(audio);
    EXPECT_EQ(whole.spikes, 0);
    EXPECT_EQ(whole.clamps, 0);
    // The schedule's text names each cue.
    EXPECT_NE(read_text(out).find("level 7 (track 4)"), std::string::npos);
}

}  // namespace
