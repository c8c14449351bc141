// icon: draws the application's icons from the head's text picture.
//   icon HEAD.txt SIZE OUT.png [SIZE OUT.png ...]
// Each SIZE is one of the sizes icon_art.h lays out, or SIZE:maskable for
// its maskable layout; OUT.png is written as
// an RGBA PNG of SIZE x SIZE pixels, whole or not at all. Exit status 0 on
// success, 1 when the picture is bad or a file cannot be read or written, 2
// for a bad command line.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon_art.h"
#include "picture_text.h"
#include "tools/io/output_file.h"

namespace {

void png_put(png_structp png, png_bytep data, size_t size) {
    if (!output_write(static_cast<OutputFile*>(png_get_io_ptr(png)), data, size))
        png_error(png, "write failed");
}
void png_flush_nothing(png_structp) {}

// Encodes size x size pixels 0xAARRGGBB as an RGBA PNG into out; false when
// libpng gave up.
bool png_encode_rgba(OutputFile* out, const std::vector<uint32_t>& argb, int size) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(size) * 4);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, png_put, png_flush_nothing);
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
    return true;
}

// Writes one icon whole or not at all; false with error saying why.
bool icon_write(const char* path, const std::vector<uint32_t>& argb, int size, std::string* error) {
    OutputFile out;
    if (!output_open(&out, path, error)) return false;
    if (!png_encode_rgba(&out, argb, size)) output_fail(&out, "PNG encoding failed");
    if (!output_commit(&out, error)) {
        if (error->empty()) *error = output_error(out);
        output_discard(&out);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* const usage = "usage: icon HEAD.txt SIZE[:maskable] OUT.png [SIZE[:maskable] OUT.png ...]\n";
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    if (argc < 4 || argc % 2 != 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Every size is checked before anything is written.
    std::vector<const IconLayout*> layouts;
    for (int i = 2; i < argc; i += 2) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        const IconLayout* layout = nullptr;
        if (*end == 0) layout = icon_layout(int(size));
        else if (std::strcmp(end, ":maskable") == 0) layout = icon_maskable_layout(int(size));
        if (!layout) {
            std::fprintf(stderr, "icon: no layout for size %s\n", argv[i]);
            return 2;
        }
        layouts.push_back(layout);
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
    for (size_t k = 0; k < layouts.size(); ++k) {
        const IconLayout& layout = *layouts[k];
        const HeadGrid narrowed = head_narrow(head, layout.fit_width, layout.fit_height);
        if (!icon_write(argv[2 + 2 * k + 1], icon_draw(narrowed, layout), layout.size, &error)) {
            std::fprintf(stderr, "icon: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
