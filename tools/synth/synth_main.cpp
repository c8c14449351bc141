// quillar-synth: hear tracks and effects outside the game.
//   quillar-synth [--seed N] [--blocks N] [--music N] [--sfx N] --out FILE.wav
//   quillar-synth --dump NAME > FILE
// Renders on the headless output exactly as the game would after start-up:
// std::rand seeded with N (default 1) before audio_open, the requests made
// before the first block is mixed, the two silent priming blocks skipped,
// then the first --blocks blocks (default 12) written as 192000 Hz stereo
// 16-bit PCM, each block as it is played (the render is never held whole).
// Exit status 0 on success, 1 when the output cannot be written (nothing is
// left at its path then), 2 for a bad command line, 128 + N when stopped by
// signal N (SIGINT, SIGTERM, SIGHUP; the unfinished file is removed).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/resource.h"
#include "synth/render.h"
#include "tools/cli/cli.h"
#include "tools/io/media_out.h"
#include "tools/synth/synth_options.h"

namespace {

std::atomic<int> stop_signal{0};

void on_stop_signal(int signal_number) { stop_signal.store(signal_number); }

int usage_error(const std::string& why) {
    std::fprintf(stderr, "%s\n", synth_usage_line(why).c_str());
    return 2;
}

int failure(const std::string& why) {
    std::fprintf(stderr, "quillar-synth: %s\n", why.c_str());
    return 1;
}

bool resource_exists(const char* format, int32_t n) {
    char name[16];
    std::snprintf(name, sizeof(name), format, static_cast<unsigned>(n & 15));
    return resource_find(name, nullptr) != nullptr;
}

int dump(const std::string& name) {
    uint32_t size = 0;
    const void* data = resource_find(name.c_str(), &size);
    if (!data) return usage_error("no resource named " + cli_shown(name));
    // Checked, and said so when it fails, as standard output is closed
    // (cli_main).
    std::fwrite(data, 1, size, stdout);
    return 0;
}

int stopped(WavOut* wav, const SynthOptions& o, int sig) {
    wav_discard(wav);
    std::fprintf(stderr, "quillar-synth: stopped by signal %d; %s not written\n", sig,
                 cli_shown(o.out).c_str());
    return 128 + sig;
}

int synth_run(int argc, char** argv) {
    SynthOptions o;
    std::string error;
    if (!synth_parse(argc, argv, &o, &error)) return usage_error(error);
    if (o.help) {
        std::fputs(o.answer.c_str(), stdout);
        return 0;  // standard output is checked as it is closed (cli_main)
    }
    if (!o.dump.empty()) return dump(o.dump);
    if (o.music >= 0 && !resource_exists("BGM%02X", o.music))
        return failure("the program holds no track " + std::to_string(o.music));
    if (o.sfx >= 0 && !resource_exists("SFX%02X", o.sfx))
        return failure("the program holds no effect " + std::to_string(o.sfx));

    output_catch_stop_signals(on_stop_signal);
    WavOut wav;
    if (!wav_open(&wav, o.out, SAMPLE_RATE, static_cast<uint64_t>(o.blocks) * BLOCK_FRAMES,
                  &error)) {
        if (const int sig = stop_signal.load()) return stopped(&wav, o, sig);
        return failure(error);
    }
    hl_audio_reset();
    RenderRequest request;
    request.seed = o.seed;
    request.music = o.music;
    request.sfx = o.sfx;
    render_open(request);
    bool played = render_skip_priming(hl_audio_pull);
    std::vector<int16_t> block(RENDER_BLOCK_SAMPLES);
    for (uint32_t i = 0; played && i < o.blocks && !wav.failed; ++i) {
        if (const int sig = stop_signal.load()) return stopped(&wav, o, sig);
        played = hl_audio_pull(block.data(), BLOCK_FRAMES) != 0;
        if (played) wav_append(&wav, block.data(), BLOCK_FRAMES);
    }
    if (!played) {
        wav_discard(&wav);
        return failure("the synthesizer could not start (no sound blocks were made)");
    }
    if (const int sig = stop_signal.load()) return stopped(&wav, o, sig);
    if (!wav_close(&wav, &error)) return failure(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-synth", argc, argv, synth_run); }
