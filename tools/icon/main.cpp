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
#include <string>
#include <vector>

#include "icon_art.h"
#include "picture_text.h"
#include "tools/cli/cli.h"
#include "tools/io/input_file.h"
#include "tools/io/output_file.h"

namespace {

void png_put(png_structp png, png_bytep data, size_t size) {
    if (!output_write(static_cast<OutputFile*>(png_get_io_ptr(png)), data, size))
        png_error(png, "write failed");
}
void png_flush_nothing(png_structp) {}

// libpng's own words stay out of the program's one line: a failure is said
// by the caller, naming the file; a warning (none is expected of the
// writer) is not a failure.
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

// Encodes size x size pixels 0xAARRGGBB as an RGBA PNG into out; false when
// libpng gave up.
bool png_encode_rgba(OutputFile* out, const std::vector<uint32_t>& argb, int size) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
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

const CliProgram PROGRAM = {
    "icon",
    "HEAD.txt SIZE[:maskable] OUT.png [SIZE[:maskable] OUT.png ...]",
    "Draws the application's icons from the head's text picture: each SIZE (one of the "
    "sizes the painter lays out) as an RGBA PNG of SIZE x SIZE pixels, whole or not at all; "
    "SIZE:maskable fills every edge with the head inside the central 40 % circle.",
    "Exit status: 0 done; 1 a bad picture or a file that cannot be read or written; 2 a bad "
    "command line; 128+N stopped by signal N (SIGINT, SIGTERM, SIGHUP; the unfinished "
    "file is removed).",
};

// The head picture is small; a larger file is not one.
constexpr uint64_t MAX_HEAD_BYTES = 1u << 20;

int icon_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    std::vector<std::string> args;
    cli.arguments("ARG", &args, 3, SIZE_MAX, nullptr);
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    if (args.size() % 2 == 0) return cli.usage_error("each SIZE needs its OUT.png");
    // Every size is checked before anything is written.
    std::vector<const IconLayout*> layouts;
    for (size_t i = 1; i < args.size(); i += 2) {
        // SIZE, or SIZE:maskable for the layouts that fill every edge.
        const size_t colon = args[i].find(':');
        const std::string digits = args[i].substr(0, colon);
        const std::string kind = colon == std::string::npos ? "" : args[i].substr(colon);
        uint64_t size = 0;
        const IconLayout* layout = nullptr;
        if (cli_decimal(digits, 1, 4096, &size) && kind.empty())
            layout = icon_layout(int(size));
        else if (cli_decimal(digits, 1, 4096, &size) && kind == ":maskable")
            layout = icon_maskable_layout(int(size));
        if (!layout) return cli.usage_error("no layout for size '" + cli_shown(args[i]) + "'");
        if (output_names_input(args[i + 1], args[0]))
            return cli.usage_error("the output is the picture " + cli_shown(args[0]));
        // Two sizes into one file would leave only the last.
        for (size_t j = 2; j < i + 1; j += 2)
            if (output_names_input(args[i + 1], args[j]))
                return cli.usage_error(cli_shown(args[i + 1]) + " is given twice as an output");
        layouts.push_back(layout);
    }
    std::string text, why;
    if (!input_read(args[0].c_str(), MAX_HEAD_BYTES, &text, &why))
        return cli.fail("cannot read " + cli_shown(args[0]) + ": " + why);
    Picture picture;
    std::string error;
    if (!picture_parse(text, args[0], picture, error)) {
        std::fprintf(stderr, "%s\n", cli_shown(error).c_str());
        return 1;
    }
    const HeadGrid head = head_classify(picture);
    if (head.width == 0) return cli.fail(cli_shown(args[0]) + " has no dark pixels to draw");
    for (size_t k = 0; k < layouts.size(); ++k) {
        const IconLayout& layout = *layouts[k];
        const HeadGrid narrowed = head_narrow(head, layout.fit_width, layout.fit_height);
        if (!icon_write(args[2 + 2 * k].c_str(), icon_draw(narrowed, layout), layout.size, &error))
            return cli.fail(error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("icon", argc, argv, icon_main); }
