// quillar-music: the game's music measured and heard in order.
//   quillar-music --stats [--track N] [--stems]
//       one line per track: where it plays, loop length and how many loops
//       fill a 600-frame level, onsets a second, AC loudness, DC, peak,
//       spikes and clamped samples, lowest tonal pitch, spectral centroid;
//       then per track its K-weighted loudness over a level's span and its
//       rise, the longest dead air, the share above 20 kHz, the headroom,
//       the peak through a 5 Hz coupling, the opening 50 ms, the quietest
//       moment against the lane-change blip, the overlap of its melodies
//       with the level before, its quietest tonal part, its peak over the
//       noise tables of seeds 1 to 8 and the room that leaves under the
//       clamp for the loudest effect that can sound over it; --stems adds
//       each channel's loudness against the lead's.
//   quillar-music --frontier [--track N]
//       how loud track N (level 2's by default) gets as its tonal gains are
//       scaled, against its coupled peak, its headroom and its DC over the
//       noise tables of seeds 1 to 8, and
//       how much of the level each of its tonal parts sounds.
//   quillar-music --schedule OUT.wav
//       the music of a whole run as the game requests it: the intro's wait
//       and rise, the title, the seven levels of 600 frames, the ending.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "synth/voice.h"
#include "tools/cli/cli.h"
#include "tools/io/media_out.h"
#include "tools/music/music_frontier.h"
#include "tools/music/music_measures.h"
#include "tools/music/music_stats.h"

namespace {

void print_stats(int only) {
    std::printf("%-5s %-20s %4s %8s %5s %7s %7s %7s %5s %6s %6s %6s %8s\n", "track", "moment",
                "unit", "loop_s", "loops", "onset/s", "rms_db", "dc", "peak", "spikes", "clamps",
                "low_hz", "centroid");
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
            for (size_t at : g.spike_at)
                std::printf("  spike at %.4f s\n", double(at) / SAMPLE_RATE);
            for (size_t at : g.clamp_at)
                std::printf("  clamp at %.4f s\n", double(at) / SAMPLE_RATE);
        }
    }
}

// The whole schedule through the one output writer: whole or not at all,
// the user's file kept on a failure, a link followed, a device or a pipe
// written in place.
int write_schedule(const CliParser& cli, const std::string& path) {
    // A stop signal ends the program at once, the unfinished file removed
    // (cli_main).
    uint32_t frames = 0;
    const std::vector<MusicCue> cues = music_schedule(&frames);
    const std::vector<int16_t> audio = music_render_schedule(cues, frames);
    const uint64_t count = audio.size() / 2;
    WavOut wav;
    std::string error;
    if (!wav_open(&wav, path, SAMPLE_RATE, count, &error)) return cli.fail(error);
    for (uint64_t at = 0; at < count; at += BLOCK_FRAMES) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(BLOCK_FRAMES, count - at));
        if (!wav_append(&wav, audio.data() + 2 * at, n)) break;
    }
    if (!wav_close(&wav, &error)) return cli.fail(error);
    for (const MusicCue& c : cues)
        std::printf("%8.3f s  frame %5u  %s\n", c.frame / 60.0, c.frame, c.moment);
    std::printf("%8.3f s  frame %5u  end\n", frames / 60.0, frames);
    return 0;
}

const CliProgram PROGRAM = {
    "quillar-music",
    "--stats [--track N] [--stems]\n--frontier [--track N]\n--schedule OUT.wav",
    "The game's music measured and heard in order. --stats prints one line a track: where "
    "it plays, its time unit, loop length and how many loops fill a 600-frame level, "
    "onsets a second, AC loudness, DC, peak, spikes and clamped samples, lowest tonal "
    "pitch and spectral centroid; then each track's K-weighted loudness over a level's "
    "span and its rise, the longest dead air, the share above 20 kHz, the headroom, the peak "
    "through a 5 Hz coupling, the opening 50 ms, the quietest moment against the lane-change "
    "blip, the overlap of its melodies with the level before, the quietest tonal part, its "
    "peak over noise seeds 1 to 8 and the room left under the clamp for the loudest effect "
    "that can sound over it. "
    "--frontier renders a track (level 2's unless --track "
    "says) with its tonal channels' gains scaled, the kit as stored and then with them, and "
    "prints the loudness against the coupled peak, the headroom and the DC, then how much of the "
    "level each tonal part sounds "
    "and could at full gain. --schedule writes the music of a whole run as the game "
    "requests it (the intro's wait and rise, the title, the seven levels of 600 frames, "
    "the ending) and prints when each part begins.",
    "The schedule is a 192000 Hz stereo 16-bit WAV of the whole run, 8211 frames "
    "(136.85 s, 105 MB), whole or not at all.\n"
    "Exit status: 0 done; 1 the output could not be written or the synthesizer could not "
    "start; 2 a bad command line; 128+N stopped by signal N (SIGINT, SIGTERM, SIGHUP; "
    "the unfinished file is removed).",
};

int music_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    bool stats = false;
    bool stems = false;
    bool frontier = false;
    int32_t track = -1;
    std::string schedule;
    cli.flag("--stats", &stats, "measure every track");
    cli.flag("--frontier", &frontier,
             "loudness against peak and DC as a track's tonal gains are scaled");
    cli.number("--track", "N", int32_t{1}, int32_t{10}, &track,
               "with --stats: only track N, with where its spikes and clamps fall; with "
               "--frontier: the track to scale (default 1)");
    cli.flag("--stems", &stems,
             "with --stats: each channel's and the kit's loudness against the lead's");
    cli.text("--schedule", "OUT.wav", &schedule, "write the whole run's music");
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    if (cli.given("--track") && !stats && !frontier)
        return cli.usage_error("--track goes with --stats or --frontier");
    if (stems && !stats) return cli.usage_error("--stems goes with --stats");
    if (int(stats) + int(frontier) + int(cli.given("--schedule")) != 1)
        return cli.usage_error("give one of --stats, --frontier or --schedule");
    music_open(1);
    if (frontier) {
        music_print_frontier(track > 0 ? static_cast<int>(track) : 1);
        return 0;
    }
    if (stats) {
        print_stats(static_cast<int>(track));
        music_print_listening(static_cast<int>(track), stems);
        return 0;
    }
    return write_schedule(cli, schedule);
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-music", argc, argv, music_main); }
