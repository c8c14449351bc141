// bmpc: compiles a text picture (see picture_text.h) into a 1-bit bitmap file.
//   bmpc IN.txt OUT.bmp
// Exit status 0 on success, 1 when the picture is bad or a file cannot be
// read or written (nothing is written then), 2 for a bad command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap_file.h"
#include "picture_text.h"
#include "tools/io/output_file.h"

namespace {

const char* const USAGE =
    "usage: bmpc IN.txt OUT.bmp\n"
    "Compiles a text picture or glyph sheet (assets/README.md) into a 1-bit bitmap.";

// A picture of the largest size, one character a pixel, with its line ends
// and a generous palette and comments.
constexpr size_t MAX_SOURCE_BYTES = 320u << 20;

bool read_source(const char* path, std::string* text, std::string* why) {
    errno = 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        *why = std::strerror(errno ? errno : EIO);
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
        if (text->size() + n > MAX_SOURCE_BYTES) {
            *why = "larger than " + std::to_string(MAX_SOURCE_BYTES >> 20) + " MiB";
            ok = false;
            break;
        }
        text->append(buffer, n);
    }
    if (ok && std::ferror(f)) {
        *why = std::strerror(errno ? errno : EIO);
        ok = false;
    }
    std::fclose(f);
    return ok;
}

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
    if (!read_source(argv[1], &text, &why)) {
        std::fprintf(stderr, "bmpc: cannot read %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    Picture picture;
    std::string error;
    if (!picture_parse(text, argv[1], picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = bitmap_encode(picture);
    OutputFile out;
    if (!output_open(&out, argv[2], &error) || !output_write(&out, bytes.data(), bytes.size()) ||
        !output_commit(&out, &error)) {
        if (error.empty()) error = output_error(out);
        output_discard(&out);
        std::fprintf(stderr, "bmpc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
