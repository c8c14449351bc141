// notec: compiles a note-data source (.qnt) into a track or effect resource,
// and checks compiled resources.
//   notec IN.qnt OUT                 compile; errors as FILE:LINE: message
//   notec --check [--effect] FILE... check compiled resources (see
//                                    note_resource_check)
// Exit status 0 on success, 1 when a source or resource is bad or a file
// cannot be read or written (nothing is written then), 2 for a bad command
// line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/io/input_file.h"
#include "tools/io/output_file.h"
#include "tools/notec/note_compile.h"

namespace {

const CliProgram PROGRAM = {
    "notec",
    "IN.qnt OUT\n--check [--effect] RESOURCE...",
    "Compiles the note notation of assets/music/README.md into a track or effect "
    "resource, or checks compiled resources.",
    "A source is at most 64 MiB; errors are shown as IN.qnt:LINE: message, the first 20 of "
    "them, each cut at 512 bytes, and then how many more there were. A resource is a "
    "97-byte header and 3 bytes a record, at most 16 channels of 65535 records "
    "(3 MiB).\n"
    "Exit status: 0 done; 1 a bad source or resource, or a file that cannot be read or "
    "written (nothing is written then); 2 a bad command line; 128+N stopped by signal N "
    "(SIGINT, SIGTERM, SIGHUP; the unfinished file is removed).",
};

// A resource holds at most 16 channels of 65535 records.
constexpr uint64_t MAX_RESOURCE_BYTES = 97 + 3ull * 16 * 65535;

int check(const std::vector<std::string>& files, bool effect) {
    int status = 0;
    for (const std::string& file : files) {
        std::string bytes, why;
        if (!input_read(file.c_str(), MAX_RESOURCE_BYTES, &bytes, &why) ||
            !note_resource_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 effect, &why)) {
            std::fprintf(stderr, "notec: %s: %s\n", cli_shown(file).c_str(), why.c_str());
            status = 1;
        }
    }
    return status;
}

int notec_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    bool check_mode = false, effect = false;
    std::vector<std::string> files;
    cli.flag("--check", &check_mode, "check compiled resources instead of compiling");
    cli.flag("--effect", &effect, "with --check: the resources are effects");
    cli.arguments("FILE", &files, 1, SIZE_MAX, nullptr);
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    if (check_mode) return check(files, effect);
    if (effect) return cli.usage_error("--effect goes with --check");
    if (files.size() != 2)
        return cli.usage_error(files.size() < 2 ? "expected a source and an output"
                                                : "unexpected argument " + cli_shown(files[2]));
    const std::string& in = files[0];
    const std::string& out = files[1];
    if (output_names_input(out, in))
        return cli.usage_error("the output is the source " + cli_shown(in));
    std::string why;
    std::vector<uint8_t> bytes;
    NotecErrors errors;
    if (!notec_compile_file(in, in, &bytes, &errors, &why)) {
        if (!why.empty()) return cli.fail("cannot read " + cli_shown(in) + ": " + why);
        for (const std::string& m : errors.messages) std::fprintf(stderr, "%s\n", m.c_str());
        if (errors.count > errors.messages.size())
            std::fprintf(stderr, "%s: ... %llu more errors\n", cli_shown(in).c_str(),
                         static_cast<unsigned long long>(errors.count - errors.messages.size()));
        return 1;
    }
    std::string error;
    if (!output_write_file(out, bytes.data(), bytes.size(), &error)) return cli.fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("notec", argc, argv, notec_main); }
