// quillar-synth's command line, parsed apart from the program so that tests
// and the fuzz targets can reach it.
#pragma once

#include <cstdint>
#include <string>

struct SynthOptions {
    uint32_t seed = 1;     // std::srand seed before audio_open
    uint32_t blocks = 12;  // blocks written after the two priming blocks
    int32_t music = -1;    // track 0..15, -1 for none
    int32_t sfx = -1;      // effect 0..15, -1 for none
    std::string out;       // the WAV file
    std::string dump;      // a resource to copy to standard output instead
    bool help = false;     // --help or --version: answer holds the text, nothing else runs
    std::string answer;
};

// The game's tracks (BGM00 to BGM0A) and effects (SFX00 to SFX03).
constexpr int32_t SYNTH_LAST_TRACK = 10;
constexpr int32_t SYNTH_LAST_EFFECT = 3;
// The most blocks whose samples still fit a WAV file's 32-bit sizes.
constexpr uint32_t SYNTH_MAX_BLOCKS = 65535;

// Parses argv[1..argc-1] (tools/cli/cli.h). false with a one-line error for
// an unknown option, a missing or bad value, an option given twice or a
// combination that does not go together. Whether the track or effect
// exists is for the caller to check.
bool synth_parse(int argc, const char* const* argv, SynthOptions* options, std::string* error);

// "quillar-synth: REASON (see quillar-synth --help)"
std::string synth_usage_line(const std::string& why);
