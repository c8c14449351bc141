// A small program over the engine and the Windows backend, for checking the
// backend before (and beside) the game: a 192 x 320 screen at automatic
// scale with full scanlines, a green background, a black frame and a keyed
// picture from the executable's resources. Space ends the game from inside
// the frame function (run returns as when the game is over); the close box
// ends it from outside. Exit status 0 either way, 2 when the engine or the
// picture is missing.
#include "engine/api.h"
#include "platform/resource.h"

static EngineApi api;
static ImageId head = -1;

static int32_t probe_frame() {
    api.draw_rect(0, 0, 192, 320, 1, 0x007000, 1);
    api.draw_rect(20, 20, 172, 300, 2, 0x000000, 0);
    api.draw_image(head, 64, 132, 0);
    api.draw_line(20, 250, 172, 250, 2, 0x000000);
    return (api.key_state(0x20) & KEY_BIT_PRESSED) ? 0 : 1;
}

int main() {
    const EngineApi* table = engine_open();
    if (!table) return 2;
    api = *table;
    api.cfg_frame_rate(60);
    api.cfg_title("QUILLAR");
    api.cfg_screen(192, 320, 0);
    api.cfg_scanlines(1.0f);
    api.set_color_key(0xFFFFFF);
    const void* bytes = resource_find("GIRLHEAD", nullptr);
    if (!bytes) return 2;
    head = api.image_load(bytes, 0x1000000, 2);
    if (head < 0) return 2;
    api.run(probe_frame);
    api.shutdown();
    return 0;
}
