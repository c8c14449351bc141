// quillar-demo-headless [--frames N] [--out FILE.png]
//
// Runs the demonstration scene on the headless backend for N frames (default
// 120), with a short scripted key sequence, and writes the last window image
// as a PNG.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/api.h"
#include "platform/headless/headless.h"
#include "tools/demo/demo_scene.h"

namespace {

uint32_t frame_limit = 120;
uint32_t frames_done = 0;

int32_t limited_frame() {
    demo_scene_frame();
    return ++frames_done < frame_limit ? 1 : 0;
}

// Right held for a while, then Up, and Space tapped once: the ball moves and
// changes colour, the sprite turns grey.
void key_script(uint32_t frame, void*) {
    hl_set_key(0x27, frame >= 10 && frame < 40);
    hl_set_key(0x26, frame >= 40 && frame < 60);
    hl_set_key(0x20, frame == 70);
}

bool write_png(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

int usage() {
    std::fprintf(stderr, "usage: quillar-demo-headless [--frames N] [--out FILE.png]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = "demo.png";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1) return usage();
            frame_limit = static_cast<uint32_t>(n);
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            return usage();
        }
    }

    hl_reset();
    hl_set_frame_begin_hook(key_script, nullptr);
    const EngineApi* api = engine_open();
    if (!api || !demo_scene_setup(api)) {
        std::fprintf(stderr, "quillar-demo-headless: the engine could not be set up\n");
        return 1;
    }
    api->run(limited_frame);

    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* image = hl_window_image(&width, &height);
    bool written = image && write_png(out, image, width, height);
    demo_scene_cleanup();
    api->shutdown();
    if (!written) {
        std::fprintf(stderr, "quillar-demo-headless: could not write %s\n", out);
        return 1;
    }
    std::printf("%u frames, %dx%d window image written to %s\n", hl_frames_run(), width, height,
                out);
    return 0;
}
