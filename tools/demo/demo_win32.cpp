// quillar-demo.exe: the engine's demonstration scene on the Windows
// services, a visual check of every drawing call through GDI and of the
// presentation through Direct2D. Runs until the window is closed.
#include "engine/api.h"
#include "tools/demo/demo_scene.h"

int main() {
    const EngineApi* api = engine_open();
    if (!api || !demo_scene_setup(api)) return 1;
    api->run(demo_scene_frame);
    demo_scene_cleanup();
    api->shutdown();
    return 0;
}
