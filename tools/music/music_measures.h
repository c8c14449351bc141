// How the music sounds to a listener, measured on renders: K-weighted
// loudness (ungated, as a level plays it), the longest stretch of dead air,
// the share of energy above 20 kHz, the headroom left under the output
// clamp, each channel's loudness against the lead's (its stem, rendered
// alone with its echo), and how much of a part's melody repeats a part of
// the level before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/music/music_stats.h"

// Ungated K-weighted loudness of interleaved stereo 16-bit frames over
// [from, to): the two channels filtered by the shelf and the high-pass of
// ITU-R BS.1770 (designed for 192 kHz), their mean squares summed,
// -0.691 + 10 log10. A 997 Hz sine of full scale in both channels reads
// 0 LUFS. Silence reads -200.
double loudness_lufs(const std::vector<int16_t>& frames, size_t from = 0, size_t to = SIZE_MAX);

// The longest run, in seconds, of consecutive 10 ms windows whose RMS over
// both channels is under -45 dBFS; where it starts (seconds) in *at.
constexpr double DEAD_AIR_DBFS = -45.0;
double longest_dead_air(const std::vector<int16_t>& frames, double* at = nullptr);

// Power of the mid signal (the mean of the two channels) per FFT bin from
// frame `from` on, summed over Hann-windowed frames of 8192 samples
// (23.4 Hz bins), each frame's mean removed first: an offset would leak
// through the window into the lowest bins.
constexpr int MUSIC_SPECTRUM_FRAME = 8192;
std::vector<double> mid_power_spectrum(const std::vector<int16_t>& frames, size_t from = 0);

// Share of the mid signal's power (each 8192-sample frame's mean removed)
// that lies above 20 kHz.
double share_above_20k(const std::vector<int16_t>& frames);
// The same power in absolute terms (summed over the frames, full scale
// squared), to set a stem's share against the whole track's.
struct SpectrumPower {
    double above_20k = 0, total = 0;
};
SpectrumPower spectrum_power(const std::vector<int16_t>& frames);

// dB between the loudest sample and the output clamp (31128); negative
// when the render reaches it.
double headroom_db(const std::vector<int16_t>& frames);

// The first 117 blocks (9.98 s) of a track alone from its start, as the
// earliest level change leaves it sounding.
constexpr size_t LEVEL_FRAMES = 117u * 16384u;

// What a playback chain makes of an offset: every amplifier and converter
// couples through a high-pass a few hertz up, so a track's DC is not heard
// and its peaks are those about its moving mean. The tracks keep their
// peaks, so coupled, at most MUSIC_AC_PEAK_LIMIT, and their DC (over the
// noise tables of seeds 1 to 8, on either channel) at most MUSIC_DC_LIMIT,
// which leaves the raw render about 2 dB of the output's range.
constexpr double AC_COUPLING_HZ = 5.0;
constexpr double MUSIC_AC_PEAK_LIMIT = 0.95;
constexpr double MUSIC_DC_LIMIT = 0.2;
// The largest magnitude, in full scale, of the frames from `from` on after
// a 2nd-order Butterworth high-pass at AC_COUPLING_HZ on each channel
// (run from the first frame, at rest before it).
double ac_coupled_peak(const std::vector<int16_t>& frames, size_t from = 0);

// How a track opens: the largest magnitude of its first 50 ms, in full
// scale. A cut into a track that opens strongly is heard as its start.
constexpr double OPENING_SECONDS = 0.05;
double opening_peak(const std::vector<int16_t>& frames);

// Momentary loudness as the recommendation windows it: K-weighted, over
// 400 ms windows stepped 100 ms. The quietest window of the frames and
// where it starts (seconds) in *at: an effect landing there is heard
// against that much music.
constexpr double MOMENTARY_SECONDS = 0.4, MOMENTARY_STEP_SECONDS = 0.1;
double quietest_momentary_lufs(const std::vector<int16_t>& frames, double* at = nullptr);

// The lane-change blip (effect 2) rendered alone as the game plays it
// over the music: its K-weighted loudness over the span it sounds.
constexpr int LANE_BLIP_EFFECT = 2;
double blip_lufs();
// The blip stays within this of the music wherever it lands in a level.
constexpr double BLIP_OVER_MUSIC_LIMIT_LU = 6.0;
// The share of a render's 60 ms windows (the blip's length) in which the
// music's loudest sample leaves less room under the output clamp than the
// blip's own peak (`effect_peak`, full scale): a blip landing there
// reaches the clamp. A sample of the opposite sign to the blip's is not
// spared: the blip is a square and swings both ways.
double crowded_share(const std::vector<int16_t>& frames, double effect_peak);
// The blip's peak as the game plays it, full scale.
double blip_peak();

struct LevelFigures {
    double lufs = -200;      // over the level's span
    double dead_air_s = 0;   // longest dead air in it
    double dead_air_at = 0;  // where it starts, seconds
    double above_20k = 0;    // share of power above 20 kHz
    double headroom_db = 0;  // of the loudest sample
    double ac_peak = 0;      // the largest magnitude through the 5 Hz coupling
    double opening = 0;      // the first 50 ms peak
    double quietest = -200;  // the quietest momentary loudness
    double quietest_at = 0;  // where that window starts, seconds
    double crowded = 0;      // share of 60 ms windows where a blip would reach the clamp
    SpectrumPower power;
};
LevelFigures level_figures(int n);

// The DC (the channel mean of larger magnitude) and the coupled peak over
// a level's span with the noise tables of seeds 1 to `seeds`: every noise note after a rest
// reads the table from its start again, so the table's first entries add
// an offset of their own, different in every run. The synthesizer is left
// open with seed 1.
struct DcSpread {
    double low = 0, high = 0;  // the lowest and highest DC met
    double worst = 0;          // the largest magnitude
    double tonal = 0;          // with the noise channels muted: the DC every run shares
    double tonal_left = 0, tonal_right = 0;  // the same, each side
    double ac_peak = 0;                      // the largest peak through the 5 Hz coupling met
    double headroom_db = 200;  // the least headroom of a raw sample under the clamp met
    double peak = 0;           // the largest raw magnitude met, either channel, full scale
};
DcSpread dc_over_seeds(int n, unsigned seeds);
// The same for note data that is not stored (a whole track's bytes).
DcSpread dc_over_seeds_of(const uint8_t* bytes, size_t size, unsigned seeds);
constexpr unsigned MUSIC_DC_SEEDS = 8;

// The effects the game can start while a track's music sounds, from the
// scenes' own calls: the lane-change blip (effect 2) over every level, and
// over the title's and the house's menus (a blip on a collision's frame
// also runs into the house's opening). The crash, the menu's confirm and
// the ending's chime start in the same frame as the silent track, so they
// sound over the music's echo alone. Empty for a track no effect sounds
// over.
std::vector<int> effects_over(int n);
// Effect n's peak as the game plays it over the music, full scale.
double effect_peak(int n);
// What a track leaves under the output's clamp (31128, 0.95 of full scale)
// for the loudest effect that can sound with it: the clamp less the
// track's raw peak over the noise tables of seeds 1 to 8 (`spread`) and
// that effect's peak, in full scale. Below MUSIC_EFFECT_MARGIN the effect,
// landing on the music's loudest sample in the same sign, comes within
// 0.005 of full scale (about 0.05 dB) of the clamp or reaches it. The
// noise is +-1 at every sample, so eight tables meet the worst sign of the
// kit under the tonal parts' loudest instant all but surely.
constexpr double MUSIC_EFFECT_MARGIN = 0.005;
struct EffectRoom {
    int effect = -1;         // the loudest effect over the track; -1 for none
    double effect_peak = 0;  // its peak
    double music_peak = 0;   // the track's over seeds 1-8
    double room = 0;         // clamp - music_peak - effect_peak
};
EffectRoom effect_room(int n, const DcSpread& spread);

// One channel of a track heard alone (every other channel's gain set to
// 0, its echo kept), or all of its noise channels together (the kit).
struct Stem {
    int channel = -1;  // -1: the kit
    uint8_t waveform = 0;
    double lufs = -200;
    double above_20k = 0;
    SpectrumPower power;
    double mean_left = 0, mean_right = 0;  // its offset on each side, full scale
};
// The lead channel of each track (the tune), -1 for a track without one.
int music_lead_channel(int n);
// Stems of every channel with notes, then the kit when the track has noise.
std::vector<Stem> track_stems(int n);
// The same for note data that is not stored (a whole track's bytes).
std::vector<Stem> stems_of(const uint8_t* bytes, size_t size);

// Melody as steps: the semitone moves between successive notes of a
// channel's loop, read round the loop, repeated pitches left out (so a
// pedal has none).
std::vector<int> melodic_steps(const uint8_t* bytes, size_t size, int channel);
// The longest run of b's steps that also occurs, in the same order, in a's
// (either read round its loop), as a share of b's steps; 0 when b has none.
double step_run_overlap(const std::vector<int>& a, const std::vector<int>& b);
// Parts of fewer steps are left aside: pedals, held chords and one-bar
// figures; and the motif's six steps, meant to recur in every level, would
// be half of any shorter part on their own.
constexpr size_t MELODIC_PART_MIN_STEPS = 12;
// The largest overlap of a tonal part of track b (of MELODIC_PART_MIN_STEPS
// or more) with any tonal part of track a, and which parts they are.
struct Overlap {
    double share = 0;
    int channel_a = -1, channel_b = -1;
};
Overlap track_overlap(int a, int b);

// The level before track n's level (track 9 before track 1, ...), or -1.
int music_previous_level(int n);

// The part balance of a track: every tonal stem against the lead's (the
// kit left aside), the quietest of them, and which channel that is.
struct PartBalance {
    double quietest_lu = 0;  // LU against the lead; 0 when there is only the lead
    int channel = -1;
};
PartBalance tonal_balance(int n, const std::vector<Stem>& stems);

// The table quillar-music --stats prints after its first: per track (or
// track `only`) the loudness, dead air, share above 20 kHz, headroom and
// the overlap with the level before; with stems, each channel's loudness
// against the lead's, and the kit's.
void music_print_listening(int only, bool stems);
