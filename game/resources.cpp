#include "game/resources.h"

#include <cmath>

#include "game/theme.h"
#include "platform/resource.h"

namespace {

const EngineApi* api = nullptr;
FigureState figure{};

constexpr int PICTURE_SCALE = 2;
constexpr double HALF_PI = 1.5707963267948966;

int res_init(const EngineApi* table) {
    api = table;
    api->set_color_key(WHITE);
    return 1;
}

// On this platform the named resources are the embedded resource table: the
// same bytes and size the executable's own resources would give.
const void* res_find(const char* name, int* size) {
    uint32_t found_size = 0;
    const void* bytes = resource_find(name, &found_size);
    if (size) *size = bytes ? static_cast<int>(found_size) : 0;
    return bytes;
}

ImageId res_load_image(const char* name, int key_mode, int scale) {
    const void* bytes = res_find(name, nullptr);
    if (!bytes) return -1;
    return api->image_load(bytes, static_cast<uint32_t>(key_mode), static_cast<uint32_t>(scale));
}

}  // namespace

const ResourceModule res_module = {res_init, res_find, res_load_image};

void figure_load() {
    figure.head_image = res_module.res_load_image("GIRLHEAD", IMAGE_KEY_CURRENT, PICTURE_SCALE);
    figure.body_image = res_module.res_load_image("GIRLBODY", IMAGE_KEY_CURRENT, PICTURE_SCALE);
}

int figure_bob(uint32_t k) {
    const float phase = static_cast<float>(k) / 3.8f;
    const double b = 2.0 * std::sin(static_cast<double>(phase) + HALF_PI);
    return static_cast<int>(b);
}

void figure_draw(Position at, int lift, int bob, int reset) {
    if (reset) figure.bob_counter = 0;
    int hy = at.y - lift;
    if (bob) {
        hy -= figure_bob(figure.bob_counter);
        ++figure.bob_counter;
    }
    api->draw_image(figure.body_image, at.x, at.y + FIGURE_BODY_Y, 0);
    figure_draw_head({at.x, hy});
    api->draw_line(at.x + FIGURE_NECK_X1, hy + FIGURE_BODY_Y, at.x + FIGURE_NECK_X1,
                   at.y + FIGURE_BODY_Y, 2, BLACK);
    api->draw_line(at.x + FIGURE_NECK_X2, hy + FIGURE_BODY_Y, at.x + FIGURE_NECK_X2,
                   at.y + FIGURE_BODY_Y, 2, BLACK);
}

void figure_draw_head(Position at) { api->draw_image(figure.head_image, at.x, at.y, 0); }

int figure_height() { return FIGURE_HEIGHT; }

const FigureState& figure_state() { return figure; }

void figure_reset() {
    figure = FigureState{};
    api = nullptr;
}
