// Measuring the music: the note data read straight from the stored bytes,
// the renders taken from the game's own synthesizer on the headless output.
#include "tools/music/music_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/headless/headless_audio.h"
#include "platform/resource.h"
#include "synth/notes.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "synth/voice.h"
#include "tools/music/music_measures.h"

namespace {

constexpr int FRAME_RATE = 60;
constexpr uint32_t SAMPLES_PER_FRAME = SAMPLE_RATE / FRAME_RATE;  // 3200
// Blocks of silence longer than the longest echo tap (365 ms).
constexpr int ECHO_CLEAR_BLOCKS = 6;

// --- Shape ------------------------------------------------------------------

struct Channel {
    long loop = 0;    // units
    long onsets = 0;  // per channel loop
};

}  // namespace

TrackShape track_shape(const uint8_t* bytes, size_t size) {
    TrackShape out;
    if (!bytes || size < TRACK_HEADER_BYTES) return out;
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(bytes);
    out.unit_ms = t->time_unit;
    std::vector<Channel> channels;
    size_t start = TRACK_HEADER_BYTES;
    double lowest = 0;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        const size_t count = track_count(t, k);
        if (start + 3 * count > size) return out;
        const NoteRecord* s = reinterpret_cast<const NoteRecord*>(bytes + start);
        start += 3 * count;
        Channel c;
        uint16_t previous = 0;  // 0: after a rest (or at the start)
        size_t i = 0;
        for (; i < count && s[i].duration != 0; ++i) {
            const uint16_t f = note_freq(s[i]);
            c.loop += s[i].duration;
            if (f != 0 && f != previous) ++c.onsets;
            previous = f;
            if (f != 0 && t->waveform[k] != WAVE_NOISE && (lowest == 0 || f < lowest)) lowest = f;
        }
        if (count > 0 && i == count) return out;  // no terminator inside the count
        // A channel whose loop starts on the pitch it ends on ties across the
        // loop: that first note is no onset on the second pass.
        if (c.loop > 0 && note_freq(s[0]) != 0 && note_freq(s[0]) == previous) --c.onsets;
        if (c.loop > 0) channels.push_back(c);
    }
    out.valid = true;
    out.channels = static_cast<int>(channels.size());
    out.lowest_tonal_hz = lowest;
    for (const Channel& c : channels) out.loop_units = std::max(out.loop_units, c.loop);
    if (out.loop_units == 0) return out;
    double onsets = 0;
    for (const Channel& c : channels) {
        if (out.loop_units % c.loop != 0) out.loops_nest = false;
        onsets += static_cast<double>(c.onsets) * out.loop_units / c.loop;
    }
    out.loop_seconds =
        static_cast<double>(out.loop_units) * static_cast<double>(note_time_unit(t->time_unit));
    out.onsets_per_second = onsets / out.loop_seconds;
    return out;
}

// --- Signal -----------------------------------------------------------------

namespace {

// Power-weighted mean frequency of the mid signal over 20 Hz - 20 kHz.
double spectral_centroid(const std::vector<int16_t>& frames, size_t from) {
    const std::vector<double> power = mid_power_spectrum(frames, from);
    const double bin_hz = static_cast<double>(SAMPLE_RATE) / MUSIC_SPECTRUM_FRAME;
    const int lo = static_cast<int>(std::ceil(20.0 / bin_hz));
    const int hi = static_cast<int>(20000.0 / bin_hz);
    double weighted = 0, total = 0;
    for (int b = lo; b <= hi; ++b) {
        weighted += power[b] * b * bin_hz;
        total += power[b];
    }
    return total > 0 ? weighted / total : 0;
}

}  // namespace

SignalStats signal_stats(const std::vector<int16_t>& frames, size_t from) {
    SignalStats st;
    const size_t count = frames.size() / 2;
    if (from >= count) return st;
    const size_t n = count - from;
    double mean[2] = {0, 0};
    for (size_t i = from; i < count; ++i)
        for (int c = 0; c < 2; ++c) mean[c] += frames[2 * i + c];
    for (double& m : mean) m /= static_cast<double>(n);
    double power = 0;
    for (size_t i = from; i < count; ++i) {
        for (int c = 0; c < 2; ++c) {
            const int v = frames[2 * i + c];
            const double ac = v - mean[c];
            power += ac * ac;
            st.peak = std::max(st.peak, std::abs(v) / MUSIC_FULL_SCALE);
            if (std::abs(v) >= MUSIC_CLAMPED_SAMPLE && st.clamps++ < 8) st.clamp_at.push_back(i);
            if (i > from && i + 1 < count) {
                const double up = (v - frames[2 * (i - 1) + c]) / MUSIC_FULL_SCALE;
                const double down = (v - frames[2 * (i + 1) + c]) / MUSIC_FULL_SCALE;
                if ((up > MUSIC_SPIKE_FS && down > MUSIC_SPIKE_FS) ||
                    (up < -MUSIC_SPIKE_FS && down < -MUSIC_SPIKE_FS)) {
                    if (st.spikes++ < 8) st.spike_at.push_back(i);
                }
            }
        }
    }
    st.dc = (std::fabs(mean[0]) > std::fabs(mean[1]) ? mean[0] : mean[1]) / MUSIC_FULL_SCALE;
    const double rms = std::sqrt(power / (2.0 * n)) / MUSIC_FULL_SCALE;
    st.ac_rms_db = rms > 0 ? 20 * std::log10(rms) : -200;
    st.centroid_hz = spectral_centroid(frames, from);
    st.ac_peak = ac_coupled_peak(frames, from);
    return st;
}

// --- Rendering --------------------------------------------------------------

namespace {

struct Capture {
    std::vector<int16_t> samples;
    bool keep = false;
    int skip = 0;  // blocks still to pass before keeping starts
};
Capture capture;
bool opened = false;

void capture_block(const int16_t* frames, uint32_t frame_count, void* user) {
    Capture* c = static_cast<Capture*>(user);
    if (c->skip > 0) {
        --c->skip;
        return;
    }
    if (c->keep) c->samples.insert(c->samples.end(), frames, frames + 2 * frame_count);
}

// Device time forward by whole frames of the game, playing what falls due.
void advance_frames(uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) hl_audio_advance_samples(SAMPLES_PER_FRAME);
}

}  // namespace

void music_open(unsigned seed) {
    if (opened) return;
    opened = true;
    hl_audio_reset();
    hl_audio_set_sink(capture_block, &capture);
    std::srand(seed);
    audio_open();
}

void music_reseed(unsigned seed) {
    if (opened) {
        hl_audio_reset();
        synth_reset();
        capture = Capture{};
    }
    opened = false;
    music_open(seed);
}

namespace {

// Silence from here on: the silent track lets every echo of an earlier
// render die away; the next request restarts every voice, so what follows
// it is heard alone.
void fall_silent() {
    music_open(1);
    capture.keep = false;
    music_play(0);
    for (int i = 0; i < ECHO_CLEAR_BLOCKS + 2; ++i) hl_audio_advance_samples(BLOCK_FRAMES);
    capture.samples.clear();
}

// Plays on until the sink holds the given frames, and hands exactly those over.
// A synthesizer that could not start (its output never opened) plays
// nothing, ever: that ends the render with an exception instead of a wait.
std::vector<int16_t> take_frames(size_t frames) {
    while (capture.samples.size() < 2 * frames) {
        const uint64_t before = hl_audio_blocks_played();
        hl_audio_advance_samples(BLOCK_FRAMES);
        if (hl_audio_blocks_played() == before)
            throw std::runtime_error("the synthesizer could not start (its output plays nothing)");
    }
    capture.keep = false;
    std::vector<int16_t> out(capture.samples.begin(), capture.samples.begin() + 2 * frames);
    capture.samples.clear();
    return out;
}

// What one request (a track or an effect) sounds alone from the moment it
// is made. A request made now is taken by the next block mixed, which
// plays after the two blocks already queued: the sink passes those two,
// then keeps.
std::vector<int16_t> render_request(void (*request)(int), int n, size_t frames) {
    fall_silent();
    capture.keep = true;
    capture.skip = 2;
    request(n);
    return take_frames(frames);
}

}  // namespace

std::vector<int16_t> music_render_track(int n, size_t frames) {
    return render_request(music_play, n, frames);
}

std::vector<int16_t> music_render_bytes(const uint8_t* bytes, size_t frames) {
    fall_silent();
    const MusicTrack* silent = reinterpret_cast<const MusicTrack*>(music_track_bytes(0, nullptr));
    capture.keep = true;
    capture.skip = 2;
    track_load(reinterpret_cast<const MusicTrack*>(bytes));
    std::vector<int16_t> out = take_frames(frames);
    // The voices point into the caller's bytes: hand them the silent track
    // before those go, as music_play would not when it thinks silence plays.
    track_load(silent);
    hl_audio_advance_samples(BLOCK_FRAMES);
    return out;
}

std::vector<int16_t> music_render_effect(int n, size_t frames) {
    return render_request(sfx_play, n, frames);
}

TrackFigures music_measure(int n) {
    TrackFigures f;
    f.track = n;
    size_t size = 0;
    const uint8_t* bytes = music_track_bytes(n, &size);
    f.shape = track_shape(bytes, size);
    if (!f.shape.valid) return f;
    const size_t loop = std::max<size_t>(
        SAMPLE_RATE, static_cast<size_t>(std::llround(f.shape.loop_seconds * SAMPLE_RATE)));
    const std::vector<int16_t> render = music_render_track(n, 2 * loop);
    const SignalStats whole = signal_stats(render, 0);
    f.signal = signal_stats(render, loop);
    f.signal.peak = whole.peak;
    f.signal.ac_peak = whole.ac_peak;
    f.signal.spikes = whole.spikes;
    f.signal.clamps = whole.clamps;
    f.signal.spike_at = whole.spike_at;
    f.signal.clamp_at = whole.clamp_at;
    return f;
}

const uint8_t* music_track_bytes(int n, size_t* size) {
    char name[8];
    std::snprintf(name, sizeof(name), "BGM%02X", n & 0xFF);
    uint32_t s = 0;
    const void* data = resource_find(name, &s);
    if (size) *size = s;
    return static_cast<const uint8_t*>(data);
}

const char* music_moment(int n) {
    switch (n) {
        case 0:
            return "silence";
        case 9:
            return "level 1";
        case 1:
            return "level 2";
        case 8:
            return "level 3";
        case 10:
            return "level 4";
        case 3:
            return "level 5";
        case 2:
            return "level 6";
        case 4:
            return "level 7, intro wait";
        case 5:
            return "intro rise";
        case 6:
            return "title";
        case 7:
            return "house, ending";
        default:
            return "-";
    }
}

namespace {

// Whole frames of one loop of track n, at least one frame.
uint32_t loop_frames(int n) {
    size_t size = 0;
    const uint8_t* b = music_track_bytes(n, &size);
    const TrackShape s = track_shape(b, size);
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(s.loop_seconds * FRAME_RATE)));
}

}  // namespace

std::vector<MusicCue> music_schedule(uint32_t* total_frames) {
    // The frames of the game's calls (intro, title, play and ending
    // scenes), as the documented run makes them: the wait's track in the
    // intro's frame 128; Space is silence, and the sink's frame 100, 101
    // frames on, starts the rise; the title starts its track 163 frames
    // later (the rise's 162 frames, then the title's first); Space on the
    // title is silence until the play scene's first frame 62 frames on,
    // which starts level 1; each level change comes when the level count
    // reaches a multiple of 600, so level 1 has 599 frames and the others
    // 600; the last one is silence, and the ending starts its track 161
    // frames later, when its reveal is done.
    static const int LEVEL_TRACKS[7] = {9, 1, 8, 10, 3, 2, 4};
    static const char* const LEVEL_NAMES[7] = {
        "level 1 (track 9)", "level 2 (track 1)", "level 3 (track 8)", "level 4 (track 10)",
        "level 5 (track 3)", "level 6 (track 2)", "level 7 (track 4)"};
    std::vector<MusicCue> cues;
    uint32_t f = 128;
    cues.push_back({f, 4, "intro wait (track 4)"});
    f += loop_frames(4);
    cues.push_back({f, 0, "sink (silence)"});
    f += 101;
    cues.push_back({f, 5, "rise (track 5)"});
    f += 163;
    cues.push_back({f, 6, "title (track 6)"});
    f += loop_frames(6);
    cues.push_back({f, 0, "to play (silence)"});
    f += 62;
    for (int level = 0; level < 7; ++level) {
        cues.push_back({f, LEVEL_TRACKS[level], LEVEL_NAMES[level]});
        f += level == 0 ? 599 : 600;
    }
    cues.push_back({f, 0, "ending reveal (silence)"});
    f += 161;
    cues.push_back({f, 7, "ending (track 7)"});
    f += loop_frames(7) + FRAME_RATE / 2;
    if (total_frames) *total_frames = f;
    return cues;
}

std::vector<int16_t> music_render_schedule(const std::vector<MusicCue>& cues,
                                           uint32_t total_frames) {
    fall_silent();
    capture.keep = true;
    size_t next = 0;
    for (uint32_t f = 0; f < total_frames; ++f) {
        while (next < cues.size() && cues[next].frame == f) music_play(cues[next++].track);
        advance_frames(1);
    }
    // The device hands over whole blocks: play on to the end of the last
    // frame's block, then keep exactly the frames' samples.
    return take_frames(static_cast<size_t>(total_frames) * SAMPLES_PER_FRAME);
}
