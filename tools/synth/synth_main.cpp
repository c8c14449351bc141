// quillar-synth: hear tracks and effects outside the game.
//   quillar-synth [--seed N] [--blocks N] [--music N] [--sfx N] --out FILE.wav
//   quillar-synth --dump NAME > FILE
// Renders on the headless output exactly as the game would after start-up:
// std::rand seeded with N (default 1) before audio_open, the requests made
// before the first block is mixed, the two silent priming blocks skipped,
// then the first --blocks blocks (default 12) written as 192000 Hz stereo
// 16-bit PCM.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/resource.h"
#include "synth/synth.h"
#include "synth/voice.h"
#include "tools/synth/wav_writer.h"

namespace {

constexpr int PRIMING_BLOCKS = 2;
// The most blocks whose samples still fit a WAV file's 32-bit sizes.
constexpr long MAX_BLOCKS = 65535;

const char* const USAGE =
    "usage: quillar-synth [--seed N] [--blocks N] [--music N] [--sfx N] --out FILE.wav | "
    "--dump NAME";

int usage_error(const char* why) {
    std::fprintf(stderr, "quillar-synth: %s; %s\n", why, USAGE);
    return 2;
}

// Decimal, or hexadecimal after 0x; a leading zero is not octal, so
// "--music 09" is track 9.
bool parse_number(const char* text, long lo, long hi, long* out) {
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    const long v = std::strtol(text, &end, hex ? 16 : 10);
    if (!*text || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool resource_exists(const char* format, long n) {
    if (n < 0 || n > 15) return false;
    char name[8];
    std::snprintf(name, sizeof(name), format, static_cast<int>(n));
    return resource_find(name, nullptr) != nullptr;
}

struct Capture {
    std::vector<int16_t> samples;
    long blocks_seen = 0;
};

void capture_block(const int16_t* frames, uint32_t frame_count, void* user) {
    Capture* c = static_cast<Capture*>(user);
    if (c->blocks_seen++ < PRIMING_BLOCKS) return;
    c->samples.insert(c->samples.end(), frames, frames + 2 * frame_count);
}

int dump(const char* name) {
    uint32_t size = 0;
    const void* data = resource_find(name, &size);
    if (!data) return usage_error(("no resource named " + std::string(name)).c_str());
    return std::fwrite(data, 1, size, stdout) == size ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    long seed = 1, blocks = 12, music = -1, sfx = -1;
    const char* out = nullptr;
    const char* dump_name = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        const bool known = !std::strcmp(opt, "--seed") || !std::strcmp(opt, "--blocks") ||
                           !std::strcmp(opt, "--music") || !std::strcmp(opt, "--sfx") ||
                           !std::strcmp(opt, "--out") || !std::strcmp(opt, "--dump");
        if (!known) return usage_error((std::string("unknown option ") + opt).c_str());
        if (i + 1 >= argc) return usage_error((std::string(opt) + " needs a value").c_str());
        const char* value = argv[++i];
        if (!std::strcmp(opt, "--out")) {
            out = value;
        } else if (!std::strcmp(opt, "--dump")) {
            dump_name = value;
        } else if (!std::strcmp(opt, "--seed")) {
            if (!parse_number(value, 0, 0xFFFFFFFFL, &seed)) return usage_error("bad --seed");
        } else if (!std::strcmp(opt, "--blocks")) {
            if (!parse_number(value, 1, MAX_BLOCKS, &blocks)) return usage_error("bad --blocks");
        } else if (!std::strcmp(opt, "--music")) {
            if (!parse_number(value, 0, 15, &music) || !resource_exists("BGM%02X", music))
                return usage_error("--music: no such track");
        } else if (!std::strcmp(opt, "--sfx")) {
            if (!parse_number(value, 0, 15, &sfx) || !resource_exists("SFX%02X", sfx))
                return usage_error("--sfx: no such effect");
        }
    }
    if (dump_name) {
        if (out || music >= 0 || sfx >= 0) return usage_error("--dump takes no other options");
        return dump(dump_name);
    }
    if (!out) return usage_error("--out is required");

    hl_audio_reset();
    Capture capture;
    capture.samples.reserve(static_cast<size_t>(blocks) * 2 * BLOCK_FRAMES);
    hl_audio_set_sink(capture_block, &capture);
    std::srand(static_cast<unsigned>(seed));
    audio_open();
    if (music >= 0) music_play(static_cast<int>(music));
    if (sfx >= 0) sfx_play(static_cast<int>(sfx));
    const long wanted = PRIMING_BLOCKS + blocks;
    while (capture.blocks_seen < wanted) {
        const long before = capture.blocks_seen;
        hl_audio_advance_samples(BLOCK_FRAMES);
        if (capture.blocks_seen == before) {
            std::fprintf(stderr, "quillar-synth: the output produced no blocks\n");
            return 1;
        }
    }
    // The last block played may be followed by more in the same advance.
    capture.samples.resize(static_cast<size_t>(blocks) * 2 * BLOCK_FRAMES);
    if (!wav_write_file(out, capture.samples, 2, SAMPLE_RATE)) {
        std::fprintf(stderr, "quillar-synth: cannot write %s\n", out);
        std::remove(out);
        return 1;
    }
    return 0;
}
