// The browser tests' host probe (never shipped): the engine on the browser
// host with a screen of coloured squares, telling the page Space's state in
// every frame (Module.keyLog), so that the host table (tests/host) runs
// here as it does over the other hosts. Options: --title TEXT,
// --scanlines S, --changes (the screen of the table's changes cases,
// testkit/changing_screen.h, instead).
#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "engine/api.h"
#include "testkit/changing_screen.h"

namespace {

const EngineApi* engine = nullptr;
bool changes = false;
uint32_t frame = 0;

// clang-format off
EM_JS(void, probe_log_key, (int state), {
    (Module['keyLog'] = Module['keyLog'] || []).push(state);
});
// clang-format on

int32_t probe_frame() {
    ++frame;
    for (int32_t y = 0; y < 320; y += 8)
        for (int32_t x = 0; x < 192; x += 8)
            engine->draw_rect(x, y, x + 8, y + 8, 0,
                              changes
                                  ? host_table::changing_pixel(x, y, frame)
                                  : 0x102030u * static_cast<uint32_t>((x / 8 + y / 8 * 3) % 7 + 1),
                              1);
    probe_log_key(engine->key_state(VK_SPACE));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine = engine_open();
    if (!engine || !engine->cfg_screen(192, 320, 0)) return 1;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--changes") == 0) changes = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--title") == 0) engine->cfg_title(argv[i + 1]);
        if (std::strcmp(argv[i], "--scanlines") == 0)
            engine->cfg_scanlines(std::strtof(argv[i + 1], nullptr));
    }
    engine->run(probe_frame);
    engine->shutdown();
    return 0;
}
