// The listener's measures of the music; see music_measures.h.
#include "tools/music/music_measures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "synth/notes.h"
#include "synth/voice.h"

namespace {

// One biquad section, direct form I, in double precision.
struct Biquad {
    // The coefficients are already divided by a0. The state starts at zero and belongs to one
    // signal, so each channel needs its own section, fed in sample order.
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        // The output is worked out from the old state before the shifts below; x2 and y2 must take
        // the old x1 and y1 before those are overwritten.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K weighting, designed from their analogue
// prototypes for the given rate (at 48 kHz they give the coefficients the
// recommendation tabulates): a high shelf of about +4 dB above 1.7 kHz,
// the head's effect, then a high-pass at 38 Hz.
Biquad k_shelf(double rate) {
    const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    // The tangent corrects for the way the bilinear transform bends the frequency axis, so the
    // corner falls on f0 at whatever rate is given.
    const double k = std::tan(M_PI * f0 / rate);
    // vh is the gain at the top of the band, about 1.585, and vb shapes the middle of the slope.
    // At zero frequency the numerator and the denominator both come to 4k² / a0, so the gain there
    // is 1.
    const double vh = std::pow(10.0, gain_db / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Biquad k_highpass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    // The numerator sums to zero, which removes a constant offset. It is not divided by a0, so the
    // gain at the top of the band is a0, slightly over 1.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// A 2nd-order Butterworth high-pass at f0 for the given rate.
Biquad butterworth_highpass(double f0, double rate) {
    const double q = M_SQRT1_2;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    // Here the numerator is divided by a0, so the gain at the top of the band is exactly 1 and a
    // peak read after the filter is not scaled by it.
    return {1.0 / a0, -2.0 / a0, 1.0 / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

// The filter runs from the first frame even when from is later, so its settling can be left out of
// the peak. It starts from zero state: an offset present at the first frame passes at first and
// then decays.
double ac_coupled_peak(const std::vector<int16_t>& frames, size_t from) {
    const size_t count = frames.size() / 2;
    double peak = 0;
    for (int c = 0; c < 2; ++c) {
        Biquad hp = butterworth_highpass(AC_COUPLING_HZ, SAMPLE_RATE);
        for (size_t i = 0; i < count; ++i) {
            const double y = hp.run(frames[2 * i + c] / MUSIC_FULL_SCALE);
            if (i >= from) peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}

double opening_peak(const std::vector<int16_t>& frames) {
    // The limit is in samples, two to a frame, and a shorter render is taken whole.
    const size_t n = std::min(frames.size(),
                              2 * static_cast<size_t>(std::lround(OPENING_SECONDS * SAMPLE_RATE)));
    int peak = 0;
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(frames[i])));
    return peak / MUSIC_FULL_SCALE;
}

// Sums the weighted power in steps and slides a window over them one step at a time, so each
// window overlaps the one before. The filters run on through the whole render and are not
// restarted for each window. A render shorter than one window gives -200 at time 0.
double quietest_momentary_lufs(const std::vector<int16_t>& frames, double* at) {
    // The K-weighted power of each 100 ms step, then 400 ms windows of four.
    const size_t step = static_cast<size_t>(std::lround(MOMENTARY_STEP_SECONDS * SAMPLE_RATE));
    const size_t per_window =
        static_cast<size_t>(std::lround(MOMENTARY_SECONDS / MOMENTARY_STEP_SECONDS));
    const size_t count = frames.size() / 2;
    // Only whole steps are kept; the frames left over at the end are not measured. The loop below
    // stops at the same bound, which keeps i / step inside the vector.
    std::vector<double> steps(count / step, 0.0);
    for (int c = 0; c < 2; ++c) {
        Biquad shelf = k_shelf(SAMPLE_RATE), highpass = k_highpass(SAMPLE_RATE);
        for (size_t i = 0; i < steps.size() * step; ++i) {
            const double y = highpass.run(shelf.run(frames[2 * i + c] / MUSIC_FULL_SCALE));
            // Both channels add into the same steps: loudness takes the sum of their powers, not
            // the average.
            steps[i / step] += y * y;
        }
    }
    double quietest = -200;
    if (at) *at = 0;
    for (size_t w = 0; w + per_window <= steps.size(); ++w) {
        double sum = 0;
        for (size_t j = w; j < w + per_window; ++j) sum += steps[j];
        const double ms = sum / static_cast<double>(per_window * step);
        const double lufs = ms > 0 ? -0.691 + 10.0 * std::log10(ms) : -200;
        // The first window is taken whatever its value, since quietest starts at -200 and no
        // ordinary loudness would be below that.
        if (w == 0 || lufs < quietest) {
            quietest = lufs;
            if (at) *at = static_cast<double>(w * step) / SAMPLE_RATE;
        }
    }
    return quietest;
}

// The share of 60 ms windows, about as long as the blip sounds, in which the music's peak leaves
// too little room under the clamp for an effect of the given peak. Windows do not overlap, and a
// part window at the end is dropped. With 3 such windows out of 12 the result is 0.25.
double crowded_share(const std::vector<int16_t>& frames, double effect_peak) {
    const size_t window = static_cast<size_t>(std::lround(0.06 * SAMPLE_RATE));
    const size_t count = frames.size() / 2;
    // In raw sample units, to compare with the integer peaks below.
    const double room = MUSIC_CLAMPED_SAMPLE - effect_peak * MUSIC_FULL_SCALE;
    size_t windows = 0, crowded = 0;
    for (size_t at = 0; at + window <= count; at += window, ++windows) {
        int peak = 0;
        for (size_t i = 2 * at; i < 2 * (at + window); ++i)
            peak = std::max(peak, std::abs(int(frames[i])));
        if (peak > room) ++crowded;
    }
    return windows ? static_cast<double>(crowded) / static_cast<double>(windows) : 0;
}

double effect_peak(int n) {
    // Every effect is over well inside two seconds.
    const std::vector<int16_t> r = music_render_effect(n, 2 * SAMPLE_RATE);
    int peak = 0;
    for (int16_t v : r) peak = std::max(peak, std::abs(int(v)));
    return peak / MUSIC_FULL_SCALE;
}

double blip_peak() { return effect_peak(LANE_BLIP_EFFECT); }

// The effects that can sound over a track. A track without a case gets an empty list, for which
// effect_room keeps no effect and the table prints a dash.
std::vector<int> effects_over(int n) {
    switch (n) {
        case 9:  // the seven levels: a lane change
        case 1:
        case 8:
        case 10:
        case 3:
        case 2:
        case 4:  // also the intro's wait, which Space ends with the crash
        case 6:  // the title: Up and Down
        case 7:  // the house: Up and Down, and a lane change on the collision's frame
            return {LANE_BLIP_EFFECT};
        default:
            return {};
    }
}

// Adds up the worst case: the highest music peak over the seeds and the loudest effect, as if they
// met on one sample. With the clamp at 1.0, music at 0.7 and an effect at 0.2, the room is 0.1; a
// negative room means the sum would pass the clamp.
EffectRoom effect_room(int n, const DcSpread& spread) {
    EffectRoom room;
    room.music_peak = spread.peak;
    // A loop longer than a level's span (the title's, the house's) is
    // measured whole, over the same seeds.
    size_t size = 0;
    const uint8_t* stored = music_track_bytes(n, &size);
    const double loop = stored ? track_shape(stored, size).loop_seconds : 0;
    const size_t whole = static_cast<size_t>(std::ceil(loop * SAMPLE_RATE));
    // The spread already covers a level's span, so only a longer loop is rendered again, and only
    // if an effect can sound over it. A missing track has a loop of 0 and does not get in here, so
    // stored is not null below.
    if (whole > LEVEL_FRAMES && !effects_over(n).empty()) {
        const std::vector<uint8_t> b(stored, stored + size);
        for (unsigned seed = 1; seed <= MUSIC_DC_SEEDS; ++seed) {
            music_reseed(seed);
            for (int16_t v : music_render_bytes(b.data(), whole))
                room.music_peak = std::max(room.music_peak, std::abs(int(v)) / MUSIC_FULL_SCALE);
        }
        // The seed is shared by later renders, so it goes back to 1.
        music_reseed(1);
    }
    for (int e : effects_over(n)) {
        const double p = effect_peak(e);
        if (room.effect < 0 || p > room.effect_peak) {
            room.effect = e;
            room.effect_peak = p;
        }
    }
    room.room = MUSIC_CLAMPED_SAMPLE / MUSIC_FULL_SCALE - room.music_peak - room.effect_peak;
    return room;
}

// Measures the blip only between its first and last nonzero frames, because the silence after it
// would lower the mean power.
double blip_lufs() {
    const std::vector<int16_t> r = music_render_effect(LANE_BLIP_EFFECT, SAMPLE_RATE / 2);
    size_t first = r.size(), last = 0;
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i] != 0) {
            // i counts samples and i / 2 frames; last is one past the end. Nonzero samples 5 to 12
            // give first = 2 and last = 7. If nothing sounds, first stays above last and the
            // result is -200.
            first = std::min(first, i / 2);
            last = i / 2 + 1;
        }
    return first < last ? loudness_lufs(r, first, last) : -200;
}

// Finds the lead's loudness first, then the tonal part furthest below it: with the lead at -20 and
// parts at -26 and -31, the result is -11 for the last.
PartBalance tonal_balance(int n, const std::vector<Stem>& stems) {
    PartBalance b;
    const int lead = music_lead_channel(n);
    double lead_lufs = -200;
    for (const Stem& s : stems)
        if (s.channel == lead) lead_lufs = s.lufs;
    for (const Stem& s : stems) {
        // The kit's mix carries a negative channel, and noise channels have stems of their own
        // too; both are left out, as is the lead.
        if (s.channel < 0 || s.channel == lead || s.waveform == WAVE_NOISE) continue;
        if (b.channel < 0 || s.lufs - lead_lufs < b.quietest_lu)
            b = {s.lufs - lead_lufs, s.channel};
    }
    return b;
}

// Adds up the power spectra of successive frames of the two channels' average. Frames do not
// overlap and the tail is dropped; a render too short for one frame gives all zeros. The sums are
// not normalised, so they serve for shares and for comparing renders of equal length.
std::vector<double> mid_power_spectrum(const std::vector<int16_t>& frames, size_t from) {
    constexpr int N = MUSIC_SPECTRUM_FRAME;
    const size_t count = frames.size() / 2;
    std::vector<double> power(N / 2 + 1, 0.0);
    if (count < from + N) return power;
    double* in = fftw_alloc_real(N);
    fftw_complex* out = fftw_alloc_complex(N / 2 + 1);
    // FFTW_ESTIMATE picks a plan without trial runs, so planning is quick. The plan is tied to
    // these two arrays, which are refilled for each frame.
    fftw_plan plan = fftw_plan_dft_r2c_1d(N, in, out, FFTW_ESTIMATE);
    for (size_t at = from; at + N <= count; at += N) {
        double mean = 0;
        for (int i = 0; i < N; ++i) {
            in[i] = (frames[2 * (at + i)] + frames[2 * (at + i) + 1]) / (2 * MUSIC_FULL_SCALE);
            mean += in[i];
        }
        mean /= N;
        // The mean goes before the window is applied; otherwise the window would spread the offset
        // into the lowest bins. The Hann window falls to zero at both ends, which limits leakage
        // from the frame's cut edges.
        for (int i = 0; i < N; ++i)
            in[i] = (in[i] - mean) * (0.5 - 0.5 * std::cos(2 * M_PI * i / (N - 1)));
        fftw_execute(plan);
        for (int b = 0; b <= N / 2; ++b) power[b] += out[b][0] * out[b][0] + out[b][1] * out[b][1];
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    return power;
}

// Mean power of the weighted signal between from and to, with no gating of quiet passages. Unlike
// ac_coupled_peak, the filters start at from, so nothing before it has an effect. An empty range
// or pure silence gives -200.
double loudness_lufs(const std::vector<int16_t>& frames, size_t from, size_t to) {
    const size_t count = std::min(frames.size() / 2, to);
    if (from >= count) return -200;
    double sum = 0;
    for (int c = 0; c < 2; ++c) {
        Biquad shelf = k_shelf(SAMPLE_RATE), highpass = k_highpass(SAMPLE_RATE);
        double ms = 0;
        for (size_t i = from; i < count; ++i) {
            const double y = highpass.run(shelf.run(frames[2 * i + c] / MUSIC_FULL_SCALE));
            ms += y * y;
        }
        sum += ms / static_cast<double>(count - from);
    }
    // The channels' mean powers are added: 0.01 in each gives 0.02, which is -16.99 dB and -17.68
    // LUFS after the offset.
    return sum > 0 ? -0.691 + 10.0 * std::log10(sum) : -200;
}

double longest_dead_air(const std::vector<int16_t>& frames, double* at) {
    constexpr size_t WINDOW = SAMPLE_RATE / 100;  // 10 ms
    // The limit is a power, so the level is divided by 10 and not 20, and full scale is squared to
    // match sums of raw samples squared: -60 dBFS would be a millionth of full-scale power.
    const double limit = std::pow(10.0, DEAD_AIR_DBFS / 10.0) * MUSIC_FULL_SCALE * MUSIC_FULL_SCALE;
    const size_t windows = frames.size() / 2 / WINDOW;
    size_t run = 0, longest = 0, end = 0;
    for (size_t w = 0; w < windows; ++w) {
        double ms = 0;
        for (size_t i = 2 * w * WINDOW; i < 2 * (w + 1) * WINDOW; ++i)
            ms += double(frames[i]) * frames[i];
        ms /= 2.0 * WINDOW;
        run = ms < limit ? run + 1 : 0;
        // Strictly longer, so the earliest of equal runs is reported.
        if (run > longest) {
            longest = run;
            end = w + 1;
        }
    }
    // end is one past the last quiet window. Quiet windows 3 to 7 give longest = 5 and end = 8, so
    // the gap starts at 0.03 s and lasts 0.05 s. Without a quiet window both are 0.
    if (at) *at = static_cast<double>((end - longest) * WINDOW) / SAMPLE_RATE;
    return static_cast<double>(longest * WINDOW) / SAMPLE_RATE;
}

SpectrumPower spectrum_power(const std::vector<int16_t>& frames) {
    const std::vector<double> power = mid_power_spectrum(frames);
    const double bin_hz = static_cast<double>(SAMPLE_RATE) / MUSIC_SPECTRUM_FRAME;
    SpectrumPower p;
    // Bin 0 is left out so that an offset does not count towards the total.
    for (size_t b = 1; b < power.size(); ++b) {
        p.total += power[b];
        if (b * bin_hz > 20000.0) p.above_20k += power[b];
    }
    return p;
}

double share_above_20k(const std::vector<int16_t>& frames) {
    const SpectrumPower p = spectrum_power(frames);
    return p.total > 0 ? p.above_20k / p.total : 0;
}

// A peak at half the clamp gives 6.02 dB. Silence has no finite headroom, so 200 stands in for it.
double headroom_db(const std::vector<int16_t>& frames) {
    int peak = 0;
    for (int16_t v : frames) peak = std::max(peak, std::abs(int(v)));
    return peak > 0 ? 20.0 * std::log10(double(MUSIC_CLAMPED_SAMPLE) / peak) : 200.0;
}

LevelFigures level_figures(int n) {
    LevelFigures f;
    // One render serves all the figures below, so they describe the same signal.
    const std::vector<int16_t> r = music_render_track(n, LEVEL_FRAMES);
    f.lufs = loudness_lufs(r);
    f.dead_air_s = longest_dead_air(r, &f.dead_air_at);
    f.power = spectrum_power(r);
    f.above_20k = f.power.total > 0 ? f.power.above_20k / f.power.total : 0;
    f.headroom_db = headroom_db(r);
    f.ac_peak = ac_coupled_peak(r);
    f.opening = opening_peak(r);
    f.quietest = quietest_momentary_lufs(r, &f.quietest_at);
    // Static, so the blip is rendered once for all tracks. The variable hides the function
    // effect_peak for the rest of this body, which is why the value comes through blip_peak.
    static const double effect_peak = blip_peak();
    f.crowded = crowded_share(r, effect_peak);
    return f;
}

namespace {

// The left and right means, in full scale.
struct Means {
    double left = 0, right = 0;
};
Means channel_means(const std::vector<int16_t>& r) {
    const size_t count = r.size() / 2;
    Means m;
    if (count == 0) return m;
    for (size_t i = 0; i < count; ++i) {
        m.left += r[2 * i];
        m.right += r[2 * i + 1];
    }
    m.left /= static_cast<double>(count) * MUSIC_FULL_SCALE;
    m.right /= static_cast<double>(count) * MUSIC_FULL_SCALE;
    return m;
}

// The channel mean of larger magnitude, in full scale.
double larger_mean(const std::vector<int16_t>& r) {
    const Means m = channel_means(r);
    // The magnitudes decide, but the mean keeps its sign, so callers can tell which side of zero
    // it lies on.
    return std::fabs(m.left) > std::fabs(m.right) ? m.left : m.right;
}

}  // namespace

DcSpread dc_over_seeds(int n, unsigned seeds) {
    size_t size = 0;
    const uint8_t* stored = music_track_bytes(n, &size);
    if (!stored) return {};
    return dc_over_seeds_of(stored, size, seeds);
}

// Renders the track once for each seed, since the noise tables change the mean and the peaks, then
// once more without noise to get the DC of the tonal parts alone.
DcSpread dc_over_seeds_of(const uint8_t* bytes, size_t size, unsigned seeds) {
    DcSpread d;
    // A copy: the voices point into the bytes while they play.
    std::vector<uint8_t> b(bytes, bytes + size);
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        music_reseed(seed);
        const std::vector<int16_t> r = music_render_bytes(b.data(), LEVEL_FRAMES);
        const double dc = larger_mean(r);
        d.ac_peak = std::max(d.ac_peak, ac_coupled_peak(r));
        d.headroom_db = std::min(d.headroom_db, headroom_db(r));
        for (int16_t v : r) d.peak = std::max(d.peak, std::abs(int(v)) / MUSIC_FULL_SCALE);
        // The first seed sets both ends of the range. Starting from 0 would be wrong when all the
        // means lie on one side of zero.
        if (seed == 1 || dc < d.low) d.low = dc;
        if (seed == 1 || dc > d.high) d.high = dc;
        d.worst = std::max(d.worst, std::fabs(dc));
    }
    music_reseed(1);
    MusicTrack* t = reinterpret_cast<MusicTrack*>(b.data());
    // Muting changes the copy for good, so it has to come after the renders over the seeds.
    for (int k = 0; k < TRACK_CHANNELS; ++k)
        if (t->waveform[k] == WAVE_NOISE) t->gain[k] = 0;
    const Means m = channel_means(music_render_bytes(b.data(), LEVEL_FRAMES));
    d.tonal = std::fabs(m.left) > std::fabs(m.right) ? m.left : m.right;
    d.tonal_left = m.left;
    d.tonal_right = m.right;
    return d;
}

// Tracks 1 to 10 each have an entry, and a new track needs one: -1 is also the channel number of
// the kit's stem, and callers look for the lead by comparing stem numbers.
int music_lead_channel(int n) {
    // The tune of each track; the rise is one scale on one channel.
    switch (n) {
        case 1:
            return 1;  // level 2
        case 8:
            return 2;  // level 3
        case 10:
            return 1;  // level 4
        case 3:
            return 5;  // level 5
        case 2:
            return 5;  // level 6
        case 4:
            return 2;  // level 7
        case 5:
            return 0;
        case 6:
            return 12;  // title
        case 7:
            return 1;  // house, ending
        case 9:
            return 2;  // level 1
        default:
            return -1;
    }
}

std::vector<Stem> track_stems(int n) {
    size_t size = 0;
    const uint8_t* stored = music_track_bytes(n, &size);
    if (!stored) return {};
    return stems_of(stored, size);
}

// Renders the track once for each channel with notes, all other gains at zero, and once for the
// noise channels together. A noise channel thus appears alone under its own number and again
// inside the kit, which is channel -1 and comes last.
std::vector<Stem> stems_of(const uint8_t* bytes, size_t size) {
    std::vector<Stem> out;
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(bytes);
    std::vector<int> noise;
    // Each render mutes a new copy, so one stem's muted gains do not carry over to the next.
    auto render = [&](const std::vector<int>& keep) {
        std::vector<uint8_t> b(bytes, bytes + size);
        MusicTrack* m = reinterpret_cast<MusicTrack*>(b.data());
        for (int k = 0; k < TRACK_CHANNELS; ++k)
            if (std::find(keep.begin(), keep.end(), k) == keep.end()) m->gain[k] = 0;
        return music_render_bytes(b.data(), LEVEL_FRAMES);
    };
    size_t start = TRACK_HEADER_BYTES;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        const int count = track_count(t, k);
        const NoteRecord* s = reinterpret_cast<const NoteRecord*>(bytes + start);
        // Moved on before the test below, so that a skipped channel's notes are still passed over.
        start += 3 * count;
        if (count < 2 || s[0].duration == 0) continue;
        if (t->waveform[k] == WAVE_NOISE) noise.push_back(k);
        const std::vector<int16_t> r = render({k});
        const Means m = channel_means(r);
        out.push_back({k, t->waveform[k], loudness_lufs(r), share_above_20k(r), spectrum_power(r),
                       m.left, m.right});
    }
    if (!noise.empty()) {
        const std::vector<int16_t> r = render(noise);
        const Means m = channel_means(r);
        out.push_back({-1, WAVE_NOISE, loudness_lufs(r), share_above_20k(r), spectrum_power(r),
                       m.left, m.right});
    }
    return out;
}

// Turns a channel into the intervals between its successive pitches, which stay the same when a
// tune is transposed. The last interval leads back to the first note: pitches 0, 4, 7 give 4, 3,
// -7. Fewer than two different pitches in a row give no steps.
std::vector<int> melodic_steps(const uint8_t* bytes, size_t size, int channel) {
    std::vector<int> pitches;
    if (!bytes || size < TRACK_HEADER_BYTES) return {};
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(bytes);
    size_t start = TRACK_HEADER_BYTES;
    for (int k = 0; k < channel; ++k) start += 3 * track_count(t, k);
    const int count = track_count(t, channel);
    // The counts come from the track's own header, so the channel's notes are checked to lie
    // within size before they are read.
    if (start + 3 * count > size) return {};
    const NoteRecord* s = reinterpret_cast<const NoteRecord*>(bytes + start);
    for (int i = 0; i < count && s[i].duration; ++i) {
        const uint16_t f = note_freq(s[i]);
        // Rests are passed over, so the notes on either side of one count as neighbours.
        if (!f) continue;
        // Semitones from 440 Hz, rounded: 880 gives 12, and 660 gives 7.02, so 7. A repeated pitch
        // is dropped below, which leaves rhythm out of the comparison.
        const int st = static_cast<int>(std::lround(12 * std::log2(f / 440.0)));
        if (pitches.empty() || pitches.back() != st) pitches.push_back(st);
    }
    // The loop joins its last note to its first, so an equal pair there is a repeat too and would
    // add a step of 0.
    if (pitches.size() > 1 && pitches.front() == pitches.back()) pitches.pop_back();
    std::vector<int> steps;
    if (pitches.size() < 2) return steps;
    for (size_t i = 0; i < pitches.size(); ++i)
        steps.push_back(pitches[(i + 1) % pitches.size()] - pitches[i]);
    return steps;
}

// The longest run of steps found in both melodies, as a share of b's length; swapping the
// arguments can change the result. For 2, 2, -4 against 2, -4, 2 the doubled lists share a run
// longer than 3, which the cap holds to 3, so the share is 1.
double step_run_overlap(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.empty() || b.empty()) return 0;
    // Both read round their loops: runs up to each one's length.
    std::vector<int> aa(a), bb(b);
    aa.insert(aa.end(), a.begin(), a.end());
    bb.insert(bb.end(), b.begin(), b.end());
    const size_t cap = std::min(a.size(), b.size());
    size_t longest = 0;
    std::vector<size_t> prev(aa.size() + 1, 0), cur(aa.size() + 1, 0);
    for (size_t i = 1; i <= bb.size(); ++i) {
        for (size_t j = 1; j <= aa.size(); ++j) {
            // prev[j - 1] is the length of the matching run that ends one step earlier in both
            // lists. A mismatch starts again from 0, so only unbroken runs count. Column 0 stays 0
            // in both rows, and two rows are enough because each needs only the one before.
            cur[j] = bb[i - 1] == aa[j - 1] ? std::min(prev[j - 1] + 1, cap) : 0;
            longest = std::max(longest, cur[j]);
        }
        std::swap(prev, cur);
    }
    return static_cast<double>(longest) / b.size();
}

// Compares each tonal channel of b with each tonal channel of a and keeps the best pair. The share
// is of b's melody, so b is the later track when asking how much of it was heard before.
Overlap track_overlap(int a, int b) {
    Overlap best;
    size_t size_a = 0, size_b = 0;
    const uint8_t* ba = music_track_bytes(a, &size_a);
    const uint8_t* bb = music_track_bytes(b, &size_b);
    if (!ba || !bb) return best;
    const MusicTrack* ta = reinterpret_cast<const MusicTrack*>(ba);
    const MusicTrack* tb = reinterpret_cast<const MusicTrack*>(bb);
    for (int kb = 0; kb < TRACK_CHANNELS; ++kb) {
        if (tb->waveform[kb] == WAVE_NOISE) continue;
        const std::vector<int> sb = melodic_steps(bb, size_b, kb);
        // The share is divided by this part's length, so a very short part could score high on a
        // chance match.
        if (sb.size() < MELODIC_PART_MIN_STEPS) continue;
        for (int ka = 0; ka < TRACK_CHANNELS; ++ka) {
            if (ta->waveform[ka] == WAVE_NOISE) continue;
            const std::vector<int> sa = melodic_steps(ba, size_a, ka);
            const double share = step_run_overlap(sa, sb);
            if (share > best.share) best = {share, ka, kb};
        }
    }
    return best;
}

// The track of the level before, in playing order. The first level's track and tracks outside the
// levels give -1, so callers print no overlap or rise for them.
int music_previous_level(int n) {
    static const int ORDER[7] = {9, 1, 8, 10, 3, 2, 4};
    for (int i = 1; i < 7; ++i)
        if (ORDER[i] == n) return ORDER[i - 1];
    return -1;
}

void music_print_listening(int only, bool stems) {
    std::printf(
        "\n%-5s %7s %6s %6s %7s %6s %8s %7s %6s %12s %7s %6s %12s %10s %16s %8s %7s %7s %7s\n",
        "track", "lufs", "rise", "dead_s", "dead_at", ">20k%", "headroom", "ac_peak", "open",
        "quiet at", "blip", "crowd%", "overlap", "parts", "dc seeds 1-8", "dc tonal", "ac 1-8",
        "peak", "fx_room");
    const double blip = blip_lufs();
    for (int n = 1; n <= 10; ++n) {
        if (only >= 0 && n != only) continue;
        const LevelFigures f = level_figures(n);
        const int before = music_previous_level(n);
        // The dash stays wherever a figure does not apply to the track.
        char overlap[32] = "-", rise[16] = "-", over[16] = "-", parts[24] = "-";
        if (before >= 0) {
            const Overlap o = track_overlap(before, n);
            // No two melodies sound together: no channels to name.
            if (o.channel_a < 0)
                std::snprintf(overlap, sizeof(overlap), "%.2f none", o.share);
            else
                std::snprintf(overlap, sizeof(overlap), "%.2f ch%d/%d", o.share, o.channel_a,
                              o.channel_b);
            // The level before is rendered and measured again here, so the rise is also right when
            // only one track is asked for.
            std::snprintf(rise, sizeof(rise), "%+.2f", f.lufs - level_figures(before).lufs);
        }
        // Track 9 is the first level: it has no level before it, but lane changes still sound over
        // it.
        if (before >= 0 || n == 9) std::snprintf(over, sizeof(over), "%+.2f", blip - f.quietest);
        const std::vector<Stem> all = track_stems(n);
        const PartBalance balance = tonal_balance(n, all);
        if (balance.channel >= 0)
            std::snprintf(parts, sizeof(parts), "%+.2f ch%d", balance.quietest_lu, balance.channel);
        const DcSpread dc = dc_over_seeds(n, MUSIC_DC_SEEDS);
        // The room under the clamp for the loudest effect that can sound
        // over the track; "-" where none can.
        const EffectRoom fx = effect_room(n, dc);
        char room[16] = "-";
        if (fx.effect >= 0) std::snprintf(room, sizeof(room), "%+.3f", fx.room);
        std::printf(
            "BGM%02X %7.2f %6s %6.2f %7.2f %6.2f %8.2f %7.3f %6.3f %7.2f %4.1f %7s %6.1f %12s %10s "
            "%7.4f..%7.4f %8.4f %7.3f %7.3f %7s\n",
            n, f.lufs, rise, f.dead_air_s, f.dead_air_at, 100 * f.above_20k, f.headroom_db,
            f.ac_peak, f.opening, f.quietest, f.quietest_at, over, 100 * f.crowded, overlap, parts,
            dc.low, dc.high, dc.tonal, dc.ac_peak, fx.music_peak, room);
        // The lines below are only for the stems option; the stems themselves were needed above
        // for the balance.
        if (!stems) continue;
        const int lead = music_lead_channel(n);
        double lead_lufs = -200;
        for (const Stem& s : all)
            if (s.channel == lead) lead_lufs = s.lufs;
        for (const Stem& s : all) {
            char name[16];
            if (s.channel < 0)
                std::snprintf(name, sizeof(name), "kit");
            else
                std::snprintf(name, sizeof(name), "ch%d", s.channel);
            // The two shares above 20 kHz differ in what they divide by: the stem's own power, or
            // that of the full mix. The second works because both spectra are summed over renders
            // of the same length.
            std::printf(
                "  %-4s wave %d %7.2f LUFS %+7.2f LU against the lead  >20k %5.2f%% of its own, "
                "%5.2f%% of the track's  dc %+7.4f %+7.4f%s\n",
                name, s.waveform, s.lufs, s.lufs - lead_lufs, 100 * s.above_20k,
                f.power.total > 0 ? 100 * s.power.above_20k / f.power.total : 0.0, s.mean_left,
                s.mean_right, s.channel == lead ? "  (lead)" : "");
        }
    }
    std::printf("\nthe lane-change blip: %.2f LUFS over the 60 ms it sounds, peak %.3f\n", blip,
                blip_peak());
    std::printf("effects' peaks:");
    for (int e = 0; e < 4; ++e) std::printf(" SFX%02X %.3f", e, effect_peak(e));
    std::printf(" (fx_room: the clamp less pk 1-8 and the loudest effect over the track)\n");
}
