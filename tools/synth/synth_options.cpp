#include "tools/synth/synth_options.h"

#include "tools/io/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Decimal, or hexadecimal after 0x; a leading zero is not octal, so
// "--music 09" is track 9. No sign, no spaces, nothing after the digits.
bool parse_number(const char* text, uint64_t lo, uint64_t hi, uint64_t* out) {
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    const bool digit = hex ? std::strchr("0123456789abcdefABCDEF", *digits) != nullptr
                           : (*digits >= '0' && *digits <= '9');
    if (!*digits || !digit) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

bool synth_parse(int argc, const char* const* argv, SynthOptions* o, std::string* error) {
    static const char* const names[] = {"--seed", "--blocks", "--music", "--sfx", "--out", "--dump"};
    bool seen[6] = {};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            o->help = true;
            return true;
        }
    for (int i = 1; i < argc; ++i) {
        const char* opt = argv[i];
        int which = -1;
        for (int k = 0; k < 6; ++k)
            if (std::strcmp(opt, names[k]) == 0) which = k;
        if (which < 0) {
            *error = "unknown option " + input_shown(opt);
            return false;
        }
        if (seen[which]) {
            *error = std::string(opt) + " given twice";
            return false;
        }
        seen[which] = true;
        if (i + 1 >= argc) {
            *error = std::string(opt) + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        uint64_t v = 0;
        switch (which) {
        case 0:
            if (!parse_number(value, 0, UINT32_MAX, &v)) {
                *error = "bad --seed";
                return false;
            }
            o->seed = static_cast<uint32_t>(v);
            break;
        case 1:
            if (!parse_number(value, 1, SYNTH_MAX_BLOCKS, &v)) {
                *error = "bad --blocks (1-" + std::to_string(SYNTH_MAX_BLOCKS) + ")";
                return false;
            }
            o->blocks = static_cast<uint32_t>(v);
            break;
        case 2:
        case 3:
            if (!parse_number(value, 0, 15, &v)) {
                *error = which == 2 ? "--music: no such track" : "--sfx: no such effect";
                return false;
            }
            (which == 2 ? o->music : o->sfx) = static_cast<int32_t>(v);
            break;
        case 4:
            if (!*value) {
                *error = "--out needs a file name";
                return false;
            }
            o->out = value;
            break;
        default:
            if (!*value) {
                *error = "--dump needs a resource name";
                return false;
            }
            o->dump = value;
            break;
        }
    }
    if (!o->dump.empty()) {
        if (seen[0] || seen[1] || seen[2] || seen[3] || seen[4]) {
            *error = "--dump takes no other options";
            return false;
        }
        return true;
    }
    if (o->out.empty()) {
        *error = "--out is required";
        return false;
    }
    return true;
}
