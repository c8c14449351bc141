// The game's music measured: the shape of a track's note data (loop length,
// onsets, pitch range) and the figures of its render (DC, AC loudness,
// peak, single-sample spikes, clamped samples, spectral centroid), and the
// game's own music schedule rendered in order. Renders use the game's
// synthesizer on the headless wave output, exactly as the game hears them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Full scale of a 16-bit sample.
constexpr double MUSIC_FULL_SCALE = 32767.0;
// The largest magnitude the output stage writes: the clamp at +-1 times 0.95.
constexpr int MUSIC_CLAMPED_SAMPLE = 31128;
// A sample this far (in full scale) above or below both neighbours is a spike.
constexpr double MUSIC_SPIKE_FS = 0.5;

// Note data of one track, read from its stored bytes.
struct TrackShape {
    bool valid = false;            // a header and streams that end in terminators
    int unit_ms = 0;               // the time unit
    int channels = 0;              // channels with notes
    long loop_units = 0;           // the longest channel loop
    bool loops_nest = true;        // every channel loop a whole multiple of the others
    double loop_seconds = 0;       // loop_units x the time unit (single precision, as played)
    double onsets_per_second = 0;  // see track_shape
    double lowest_tonal_hz = 0;    // the lowest pitch on a channel that is not noise
};
// An onset is a note that follows a rest or changes frequency; a record
// repeating the pitch of the note before it is a tie. Counted over the
// track's loop (each channel repeated to fill it), per second of the loop.
TrackShape track_shape(const uint8_t* bytes, size_t size);

// Figures of interleaved stereo 16-bit samples, from frame `from` on.
struct SignalStats {
    double dc = 0;           // the channel mean of larger magnitude, in full scale
    double ac_rms_db = 0;    // RMS about each channel's mean, both channels, dBFS
    double peak = 0;         // largest magnitude, in full scale
    long spikes = 0;         // samples above or below both neighbours by more than 0.5 FS
    long clamps = 0;         // samples at the output clamp
    double centroid_hz = 0;  // spectral centroid of the mid signal, 20 Hz - 20 kHz
    double ac_peak = 0;      // largest magnitude after the 5 Hz coupling high-pass, in full scale
    std::vector<size_t> spike_at;  // frames of the first spikes and clamps (at most 8 each)
    std::vector<size_t> clamp_at;
};
SignalStats signal_stats(const std::vector<int16_t>& frames, size_t from = 0);

// Opens the synthesizer on the headless output once per process (std::rand
// seeded with seed first); later calls do nothing. A render on a
// synthesizer that could not start throws std::runtime_error.
void music_open(unsigned seed);
// Opens it afresh with another seed, so another noise table: the game
// seeds it from the clock, so a figure that the noise moves differs from
// run to run.
void music_reseed(unsigned seed);
// Renders track n alone for the given number of sample frames: the echo of
// what played before is let die away over the silent track first, then the
// track starts as music_play starts it. Interleaved stereo.
std::vector<int16_t> music_render_track(int n, size_t frames);
// The same for note data that is not stored (a track with channels
// muted): the bytes must hold a whole track; they are left before return.
std::vector<int16_t> music_render_bytes(const uint8_t* bytes, size_t frames);

// Effect n rendered alone from the moment it is asked for, as the game
// plays it over the music (a quarter of a music voice's level).
std::vector<int16_t> music_render_effect(int n, size_t frames);

// Track n measured: its shape, and a render of two loops (at least a
// second each) in which peak, spikes and clamps are counted over the whole
// render and DC, loudness and centroid over the second loop, where the
// echo of the first has reached its steady state.
struct TrackFigures {
    int track = 0;
    TrackShape shape;
    SignalStats signal;
};
TrackFigures music_measure(int n);

// A music request of the game at a frame (60 a second) of the schedule.
struct MusicCue {
    uint32_t frame;
    int track;
    const char* moment;
};
// The game's music in the order a run plays it: the intro's wait and rise,
// the title, the seven levels of 600 frames, the ending. The wait, the
// title and the ending last one loop of their tracks.
std::vector<MusicCue> music_schedule(uint32_t* total_frames);
// Renders a schedule frame by frame, each cue's music_play made in its
// frame, as the game's frame loop drives the headless output.
std::vector<int16_t> music_render_schedule(const std::vector<MusicCue>& cues,
                                           uint32_t total_frames);

// The stored bytes of track n (null when absent).
const uint8_t* music_track_bytes(int n, size_t* size);
// Where the game plays track n ("level 3", "title", ...).
const char* music_moment(int n);
