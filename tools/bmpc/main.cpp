// bmpc: compiles a text picture (see picture_text.h) into a 1-bit bitmap file.
//   bmpc IN.txt OUT.bmp
// Exit status 0 on success, 1 when the picture is bad or a file cannot be
// read or written (nothing is written then), 2 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap_file.h"
#include "picture_text.h"
#include "tools/cli/cli.h"
#include "tools/io/input_file.h"
#include "tools/io/output_file.h"

namespace {

const CliProgram PROGRAM = {
    "bmpc",
    "IN.txt OUT.bmp",
    "Compiles a text picture or glyph sheet (assets/README.md) into a 1-bit bitmap.",
    "A picture is 1 to 16384 pixels a side, one character a pixel, so the bitmap (1 bit a "
    "pixel, rows padded to 4 bytes, a 62-byte header) is never much more than an eighth of "
    "its source; a glyph sheet is 16 x 16 cells of 1 to 64 pixels a side, at most 1024 x "
    "1024 pixels (128 KiB). A source is at most 320 MiB.\n"
    "Exit status: 0 done; 1 a bad picture or a file that cannot be read or written "
    "(nothing is written then); 2 a bad command line; 128+N stopped by signal N (SIGINT, "
    "SIGTERM, SIGHUP; the unfinished file is removed).",
};

// A picture of the largest size, one character a pixel, with its line ends
// and a generous palette and comments. The source is read a line at a
// time: memory follows the picture, at most about its size again.
constexpr size_t MAX_SOURCE_BYTES = 320u << 20;

int bmpc_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    std::vector<std::string> files;
    cli.arguments("FILE", &files, 2, 2, nullptr);
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    const std::string& in = files[0];
    const std::string& out = files[1];
    if (output_names_input(out, in))
        return cli.usage_error("the output is the source " + cli_shown(in));
    // Read a line at a time: a wrong line ends the reading there.
    Picture picture;
    std::string error, why;
    if (!picture_parse_file(in, MAX_SOURCE_BYTES, in, picture, error, &why)) {
        if (!why.empty()) return cli.fail("cannot read " + cli_shown(in) + ": " + why);
        std::fprintf(stderr, "%s\n", cli_shown(error, 512).c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = bitmap_encode(picture);
    if (!output_write_file(out, bytes.data(), bytes.size(), &error)) return cli.fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("bmpc", argc, argv, bmpc_main); }
