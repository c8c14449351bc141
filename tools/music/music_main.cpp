// quillar-music: the game's music measured and heard in order.
//   quillar-music --stats [--track N] [--stems]
//       one line per track: where it plays, loop length and how many loops
//       fill a 600-frame level, onsets a second, AC loudness, DC, peak,
//       spikes and clamped samples, lowest tonal pitch, spectral centroid;
//       then per track its K-weighted loudness over a level's span, the
//       longest dead air, the share above 20 kHz, the headroom and the
//       overlap of its melodies with the level before; --stems adds each
//       channel's loudness against the lead's.
//   quillar-music --schedule OUT.wav
//       the music of a whole run as the game requests it: the intro's wait
//       and rise, the title, the seven levels of 600 frames, the ending.
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "synth/voice.h"
#include "tools/music/music_measures.h"
#include "tools/music/music_stats.h"

namespace {

const char* const USAGE = "usage: quillar-music --stats [--track N] [--stems] | --schedule OUT.wav";

int usage_error(const std::string& why) {
    std::fprintf(stderr, "quillar-music: %s; %s\n", why.c_str(), USAGE);
    return 2;
}

void print_stats(int only) {
    std::printf("%-5s %-20s %4s %8s %5s %7s %7s %7s %5s %6s %6s %6s %8s\n", "track", "moment",
                "unit", "loop_s", "loops", "onset/s", "rms_db", "dc", "peak", "spikes",
                "clamps", "low_hz", "centroid");
    for (int n = 1; n <= 10; ++n) {
        if (only >= 0 && n != only) continue;
        const TrackFigures f = music_measure(n);
        const TrackShape& s = f.shape;
        const SignalStats& g = f.signal;
        std::printf("BGM%02X %-20s %4d %8.3f %5.2f %7.2f %7.2f %7.4f %5.3f %6ld %6ld %6.0f %8.0f\n",
                    n, music_moment(n), s.unit_ms, s.loop_seconds,
                    s.loop_seconds > 0 ? 10.0 / s.loop_seconds : 0.0, s.onsets_per_second,
                    g.ac_rms_db, g.dc, g.peak, g.spikes, g.clamps, s.lowest_tonal_hz,
                    g.centroid_hz);
        if (only >= 0) {
            for (size_t at : g.spike_at) std::printf("  spike at %.4f s\n", double(at) / SAMPLE_RATE);
            for (size_t at : g.clamp_at) std::printf("  clamp at %.4f s\n", double(at) / SAMPLE_RATE);
        }
    }
}

int write_schedule(const char* path) {
    uint32_t frames = 0;
    const std::vector<MusicCue> cues = music_schedule(&frames);
    const std::vector<int16_t> audio = music_render_schedule(cues, frames);
    SF_INFO info{};
    info.samplerate = SAMPLE_RATE;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "quillar-music: cannot write %s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t wanted = static_cast<sf_count_t>(audio.size() / 2);
    const sf_count_t written = sf_writef_short(file, audio.data(), wanted);
    const bool ok = sf_close(file) == 0 && written == wanted;
    if (!ok) {
        std::fprintf(stderr, "quillar-music: cannot write %s\n", path);
        std::remove(path);
        return 1;
    }
    for (const MusicCue& c : cues)
        std::printf("%8.3f s  frame %5u  %s\n", c.frame / 60.0, c.frame, c.moment);
    std::printf("%8.3f s  frame %5u  end\n", frames / 60.0, frames);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool stats = false;
    bool stems = false;
    long track = -1;
    const char* schedule = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        if (!std::strcmp(opt, "--stats")) {
            stats = true;
        } else if (!std::strcmp(opt, "--stems")) {
            stems = true;
        } else if (!std::strcmp(opt, "--track") || !std::strcmp(opt, "--schedule")) {
            if (i + 1 >= argc) return usage_error(std::string(opt) + " needs a value");
            const char* value = argv[++i];
            if (!std::strcmp(opt, "--schedule")) {
                schedule = value;
            } else {
                char* end = nullptr;
                track = std::strtol(value, &end, 10);
                if (!*value || *end || track < 1 || track > 10) return usage_error("bad --track");
            }
        } else {
            return usage_error(std::string("unknown option ") + opt);
        }
    }
    if (stats == (schedule != nullptr)) return usage_error("give --stats or --schedule");
    if (track >= 0 && !stats) return usage_error("--track goes with --stats");
    if (stems && !stats) return usage_error("--stems goes with --stats");
    music_open(1);
    if (stats) {
        print_stats(static_cast<int>(track));
        music_print_listening(static_cast<int>(track), stems);
        return 0;
    }
    return write_schedule(schedule);
}
