// The DC frontier of a track; see music_frontier.h.
#include "tools/music/music_frontier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "synth/voice.h"
#include "tools/music/music_measures.h"
#include "tools/music/music_stats.h"

namespace {

std::vector<uint8_t> stored_bytes(int n) {
    size_t size = 0;
    const uint8_t* b = music_track_bytes(n, &size);
    return b ? std::vector<uint8_t>(b, b + size) : std::vector<uint8_t>();
}

}  // namespace

std::vector<FrontierPoint> gain_frontier(int n, const std::vector<double>& scales, bool scale_kit) {
    std::vector<FrontierPoint> out;
    const std::vector<uint8_t> stored = stored_bytes(n);
    if (stored.empty()) return out;
    const int lead = music_lead_channel(n);
    for (double scale : scales) {
        std::vector<uint8_t> b = stored;
        MusicTrack* t = reinterpret_cast<MusicTrack*>(b.data());
        FrontierPoint p;
        p.scale = scale;
        for (int k = 0; k < TRACK_CHANNELS; ++k) {
            if (t->waveform[k] != WAVE_NOISE || scale_kit)
                t->gain[k] = static_cast<uint8_t>(std::min(100L, std::lround(t->gain[k] * scale)));
            p.gain[k] = t->gain[k];
        }
        const std::vector<int16_t> r = music_render_bytes(b.data(), LEVEL_FRAMES);
        p.lufs = loudness_lufs(r);
        p.ac_peak = ac_coupled_peak(r);
        p.headroom_db = headroom_db(r);
        double lead_lufs = -200, kit_lufs = -200;
        for (const Stem& s : stems_of(b.data(), b.size())) {
            if (s.channel == lead) lead_lufs = s.lufs;
            if (s.channel < 0) kit_lufs = s.lufs;
        }
        p.lead_over_kit = kit_lufs > -200 ? lead_lufs - kit_lufs : 0;
        const DcSpread d = dc_over_seeds_of(b.data(), b.size(), MUSIC_DC_SEEDS);
        p.tonal_left = d.tonal_left;
        p.tonal_right = d.tonal_right;
        p.worst = d.worst;
        out.push_back(p);
    }
    return out;
}

std::vector<PartShare> part_shares(int n, double dc_limit) {
    std::vector<PartShare> out;
    size_t size = 0;
    const uint8_t* bytes = music_track_bytes(n, &size);
    if (!bytes) return out;
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(bytes);
    const double unit = note_time_unit(t->time_unit);
    const double span = static_cast<double>(LEVEL_FRAMES) / SAMPLE_RATE;
    const std::vector<Stem> stems = stems_of(bytes, size);
    size_t start = TRACK_HEADER_BYTES;
    for (int k = 0; k < TRACK_CHANNELS; ++k) {
        const int count = track_count(t, k);
        const NoteRecord* s = reinterpret_cast<const NoteRecord*>(bytes + start);
        start += 3 * count;
        if (t->waveform[k] == WAVE_NOISE || count < 2 || s[0].duration == 0) continue;
        // Sounding time inside the span, the channel's loop repeated over it.
        double at = 0, sounding = 0;
        while (at < span)
            for (int i = 0; i < count && s[i].duration && at < span; ++i) {
                const double end = at + s[i].duration * unit;
                if (note_freq(s[i])) sounding += std::min(end, span) - at;
                at = end;
            }
        PartShare p;
        p.channel = k;
        p.waveform = t->waveform[k];
        p.gain = t->gain[k];
        p.sounding = sounding / span;
        for (const Stem& st : stems) {
            if (st.channel != k) continue;
            const double mean =
                std::fabs(st.mean_left) > std::fabs(st.mean_right) ? st.mean_left : st.mean_right;
            if (p.gain > 0 && p.sounding > 0) p.offset = mean / (p.gain / 100.0) / p.sounding;
        }
        // A part whose offset is too small to reach the limit could sound all the level.
        p.full_gain_share = p.offset != 0 ? std::min(1.0, dc_limit / std::fabs(p.offset)) : 1.0;
        out.push_back(p);
    }
    return out;
}

namespace {

void print_points(const std::vector<FrontierPoint>& points, int n) {
    size_t size = 0;
    const MusicTrack* t = reinterpret_cast<const MusicTrack*>(music_track_bytes(n, &size));
    // The gains of the channels with notes, in channel order: "gains 0/1/2".
    std::vector<int> shown;
    for (int k = 0; k < TRACK_CHANNELS; ++k)
        if (t->gain[k] > 0) shown.push_back(k);
    auto joined = [&](auto value) {
        std::string text;
        for (int k : shown) text += (text.empty() ? "" : "/") + std::to_string(value(k));
        return text;
    };
    const std::string label = "gains " + joined([](int k) { return k; });
    std::printf("%6s %-18s %7s %9s %7s %8s %17s %12s\n", "scale", label.c_str(), "lufs", "lead-kit",
                "ac_peak", "headroom", "dc tonal L / R", "dc worst 1-8");
    for (const FrontierPoint& p : points) {
        const std::string gains = joined([&](int k) { return int(p.gain[k]); });
        const bool over = p.worst > MUSIC_DC_LIMIT || p.ac_peak > MUSIC_AC_PEAK_LIMIT;
        std::printf("%6.2f %-18s %7.2f %9.2f %7.3f %8.2f %8.4f %8.4f %12.4f%s\n", p.scale,
                    gains.c_str(), p.lufs, p.lead_over_kit, p.ac_peak, p.headroom_db, p.tonal_left,
                    p.tonal_right, p.worst, over ? "  over" : "");
    }
}

}  // namespace

void music_print_frontier(int n) {
    static const std::vector<double> SCALES = {0.5, 0.75, 1.0, 1.1, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};
    std::printf("BGM%02X %s: the tonal channels' gain bytes scaled, the kit as stored\n", n,
                music_moment(n));
    print_points(gain_frontier(n, SCALES, false), n);
    std::printf("\nBGM%02X %s: every gain byte scaled, the kit with the tune\n", n,
                music_moment(n));
    print_points(gain_frontier(n, SCALES, true), n);
    std::printf("\nBGM%02X %s: how much of the level each tonal part sounds\n", n, music_moment(n));
    std::printf("%-4s %4s %4s %9s %16s %20s\n", "part", "wave", "gain", "sounding", "offset x gain",
                "at full gain, DC 0.2");
    for (const PartShare& p : part_shares(n, MUSIC_DC_LIMIT))
        std::printf("ch%-2d %4d %4d %8.2f%% %16.3f %19.2f%%\n", p.channel, p.waveform, p.gain,
                    100 * p.sounding, p.offset, 100 * p.full_gain_share);
}
