// quillar-demo-headless [--frames N] [--out FILE.png]
//
// Runs the demonstration scene on the headless backend for N frames (default
// 120), with a short scripted key sequence, and writes the last window image
// as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/api.h"
#include "platform/headless/headless.h"
#include "tools/demo/demo_scene.h"
#include "tools/io/media_out.h"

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
    hl_set_key(VK_RIGHT, frame >= 10 && frame < 40);
    hl_set_key(VK_UP, frame >= 40 && frame < 60);
    hl_set_key(VK_SPACE, frame == 70);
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
    bool written = image && png_write(out, image, width, height);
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
