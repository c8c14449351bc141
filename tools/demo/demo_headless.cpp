// quillar-demo-headless [--frames N] [--out FILE.png]
//
// Runs the demonstration scene on the headless backend for N frames (default
// 120), with a short scripted key sequence, and writes the last window image
// as a PNG.
#include <cstdio>
#include <string>

#include "engine/api.h"
#include "platform/headless/headless.h"
#include "tools/demo/demo_scene.h"
#include "tools/cli/cli.h"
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

const CliProgram PROGRAM = {
    "quillar-demo-headless",
    "[--frames N] [--out FILE.png]",
    "Runs the engine's demonstration scene on the headless backend with a short scripted "
    "key sequence and writes the last window image as a PNG.",
    "Exit status: 0 done; 1 the engine could not be set up or the picture could not be "
    "written, or standard output could not be; 2 a bad command line; 128+N stopped by "
    "signal N (SIGINT, SIGTERM, SIGHUP).",
};

int demo_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    std::string out = "demo.png";
    cli.number("--frames", "N", uint32_t{1}, UINT32_MAX, &frame_limit,
               "frames to run (default 120)");
    cli.text("--out", "FILE.png", &out, "the picture to write (default demo.png)");
    if (const int status = cli.run(argc, argv); status >= 0) return status;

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
    std::string error = "cannot write " + cli_shown(out) + ": no window image";
    const bool written = image && png_write(out, image, width, height, &error);
    demo_scene_cleanup();
    api->shutdown();
    if (!written) return cli.fail(error);
    std::printf("%u frames, %dx%d window image written to %s\n", hl_frames_run(), width, height,
                cli_shown(out).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-demo-headless", argc, argv, demo_main); }
