// notec: compiles a note-data source (.qnt) into a track or effect resource,
// and checks compiled resources.
//   notec IN.qnt OUT                 compile; errors as FILE:LINE: message
//   notec --check [--effect] FILE... check compiled resources (see
//                                    note_resource_check)
// Exit status 0 on success, 1 when a source or resource is bad or a file
// cannot be read or written (nothing is written then), 2 for a bad command
// line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/io/input_file.h"
#include "tools/io/output_file.h"
#include "tools/notec/note_compile.h"

namespace {

const char* const USAGE =
    "usage: notec IN.qnt OUT\n"
    "       notec --check [--effect] RESOURCE...\n"
    "Compiles the note notation of assets/music/README.md into a track or effect\n"
    "resource, or checks compiled resources (--effect: they are effects).";

int check(int first, int argc, char** argv) {
    bool effect = false;
    if (first < argc && std::strcmp(argv[first], "--effect") == 0) {
        effect = true;
        ++first;
    }
    if (first >= argc) {
        std::fprintf(stderr, "notec: --check needs a resource\n%s\n", USAGE);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        std::string bytes, why;
        // A resource holds at most 16 channels of 65535 records.
        if (!input_read(argv[i], 97 + 3ull * 16 * 65535, &bytes, &why) ||
            !note_resource_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 effect, &why)) {
            std::fprintf(stderr, "notec: %s: %s\n", input_shown(argv[i]).c_str(), why.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s\n", USAGE);
            return 0;
        }
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) return check(2, argc, argv);
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "notec: expected a source and an output\n%s\n", USAGE);
        return 2;
    }
    std::string text, why;
    if (!input_read(argv[1], NOTEC_MAX_SOURCE_BYTES, &text, &why)) {
        std::fprintf(stderr, "notec: cannot read %s: %s\n", input_shown(argv[1]).c_str(),
                     why.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    NotecErrors errors;
    if (!notec_compile(text, argv[1], &bytes, &errors)) {
        for (const std::string& m : errors.messages) std::fprintf(stderr, "%s\n", m.c_str());
        if (errors.count > errors.messages.size())
            std::fprintf(stderr, "%s: \u2026 %llu more errors\n", input_shown(argv[1]).c_str(),
                         static_cast<unsigned long long>(errors.count - errors.messages.size()));
        return 1;
    }
    std::string error;
    if (!output_write_file(argv[2], bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "notec: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
