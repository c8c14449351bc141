// icon: draws the application's icons from the head's text picture.
//   icon HEAD.txt SIZE OUT.png [SIZE OUT.png ...]
// Each SIZE is one of the sizes icon_art.h lays out; OUT.png is written as
// an RGBA PNG of SIZE x SIZE pixels.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon_art.h"
#include "picture_text.h"

namespace {

bool png_write_rgba(const char* path, const std::vector<uint32_t>& argb, int size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(size) * 4);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * size + x];
            row[4 * x] = png_byte(p >> 16);
            row[4 * x + 1] = png_byte(p >> 8);
            row[4 * x + 2] = png_byte(p);
            row[4 * x + 3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: icon HEAD.txt SIZE OUT.png [SIZE OUT.png ...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    std::string error;
    if (!picture_parse(text, argv[1], picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const HeadGrid head = head_classify(picture);
    if (head.width == 0) {
        std::fprintf(stderr, "icon: %s has no dark pixels to draw\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; i += 2) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        const IconLayout* layout = *end == 0 ? icon_layout(int(size)) : nullptr;
        if (!layout) {
            std::fprintf(stderr, "icon: no layout for size %s\n", argv[i]);
            return 2;
        }
        const HeadGrid narrowed = head_narrow(head, layout->fit_width, layout->fit_height);
        if (!png_write_rgba(argv[i + 1], icon_draw(narrowed, *layout), layout->size)) {
            std::fprintf(stderr, "icon: cannot write %s\n", argv[i + 1]);
            std::remove(argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
