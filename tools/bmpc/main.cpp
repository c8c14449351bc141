// bmpc: compiles a text picture (see picture_text.h) into a 1-bit bitmap file.
//   bmpc IN.txt OUT.bmp
// Exit status 0 on success, 1 when the picture is bad or a file cannot be
// read or written (nothing is written then), 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap_file.h"
#include "picture_text.h"
#include "tools/io/input_file.h"
#include "tools/io/output_file.h"

namespace {

const char* const USAGE =
    "usage: bmpc IN.txt OUT.bmp\n"
    "Compiles a text picture or glyph sheet (assets/README.md) into a 1-bit bitmap.";

// A picture of the largest size, one character a pixel, with its line ends
// and a generous palette and comments.
constexpr size_t MAX_SOURCE_BYTES = 320u << 20;

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s\n", USAGE);
            return 0;
        }
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "bmpc: expected a picture and an output\n%s\n", USAGE);
        return 2;
    }
    std::string text, why;
    if (!input_read(argv[1], MAX_SOURCE_BYTES, &text, &why)) {
        std::fprintf(stderr, "bmpc: cannot read %s: %s\n", input_shown(argv[1]).c_str(), why.c_str());
        return 1;
    }
    Picture picture;
    std::string error;
    if (!picture_parse(text, argv[1], picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = bitmap_encode(picture);
    if (!output_write_file(argv[2], bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "bmpc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
