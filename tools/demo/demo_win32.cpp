// quillar-demo.exe: the engine's demonstration scene on the Windows
// services, a visual check of every drawing call through GDI and of the
// presentation through Direct2D. Runs until the window is closed.
#include "engine/api.h"
#include "tools/cli/cli.h"
#include "tools/demo/demo_scene.h"

namespace {

const CliProgram PROGRAM = {
    "quillar-demo",
    "",
    "The engine's demonstration scene on the Windows services: every drawing call through "
    "GDI and the presentation through Direct2D. Runs until the window is closed.",
    "Exit status: 0 the window was closed; 1 the engine could not be set up; 2 a bad "
    "command line.",
};

int demo_main(int argc, char** argv) {
    CliParser cli(PROGRAM);
    if (const int status = cli.run(argc, argv); status >= 0) return status;
    const EngineApi* api = engine_open();
    if (!api || !demo_scene_setup(api)) return 1;
    api->run(demo_scene_frame);
    demo_scene_cleanup();
    api->shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli_main("quillar-demo", argc, argv, demo_main); }
