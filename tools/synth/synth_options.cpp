#include "tools/synth/synth_options.h"

#include "tools/cli/cli.h"

namespace {

const CliProgram PROGRAM = {
    "quillar-synth",
    "[--seed N] [--blocks N] [--music N] [--sfx N]\n --out FILE.wav\n--dump NAME > FILE",
    "Plays the game's tracks and effects outside the game: renders them on the headless "
    "output exactly as the game would after start-up, skips the two silent priming blocks "
    "and writes the next blocks as a 192000 Hz stereo 16-bit WAV file, each block as it is "
    "played. --dump copies an embedded resource (BGM00 to BGM0A, SFX00 to SFX03, the "
    "pictures) to standard output instead.",
    "A block is 16384 sample frames, 85.33 ms; the file holds 44 bytes of header and "
    "65536 bytes a block (--blocks 12, the default, is 1.02 s and 786476 bytes; the most, "
    "65535 blocks, is 93 minutes and 4 GiB).\n"
    "Exit status: 0 done; 1 the output could not be written (nothing is left at its path); "
    "2 a bad command line; 128+N stopped by signal N (SIGINT, SIGTERM, SIGHUP; the unfinished file "
    "is removed).",
};

}  // namespace

bool synth_parse(int argc, const char* const* argv, SynthOptions* o, std::string* error) {
    CliParser cli(PROGRAM);
    cli.number("--seed", "N", uint32_t{0}, UINT32_MAX, &o->seed,
               "the std::srand seed before the synthesizer opens (default 1)");
    cli.number("--blocks", "N", uint32_t{1}, SYNTH_MAX_BLOCKS, &o->blocks,
               "blocks to write (default 12)");
    cli.number("--music", "N", int32_t{0}, SYNTH_LAST_TRACK, &o->music,
               "the track to play (BGM00 to BGM0A)");
    cli.number("--sfx", "N", int32_t{0}, SYNTH_LAST_EFFECT, &o->sfx,
               "the effect to play (SFX00 to SFX03)");
    cli.text("--out", "FILE.wav", &o->out, "the WAV file to write");
    cli.text("--dump", "NAME", &o->dump, "copy the resource NAME to standard output");
    if (!cli.parse_or_answer(argc, argv, &o->help, &o->answer, error)) return false;
    if (o->help) return true;
    if (cli.given("--dump")) {
        for (const char* other : {"--seed", "--blocks", "--music", "--sfx", "--out"})
            if (cli.given(other)) {
                *error = std::string("--dump takes no other options (") + other + " given)";
                return false;
            }
        return true;
    }
    if (!cli.given("--out")) {
        *error = "--out is required";
        return false;
    }
    return true;
}

std::string synth_usage_line(const std::string& why) { return CliParser(PROGRAM).usage_line(why); }
