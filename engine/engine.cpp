// The engine table and its lifecycle: engine_open opens the stores in order
// (configuration, surfaces, images, input and timing, presentation) and
// hands out the one static table; shutdown closes them in reverse. Also the
// configuration with its lock, the icon request and the small slots that
// have no module of their own.
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/api.h"
#include "engine/engine_state.h"
#include "engine/frame.h"
#include "engine/gfx/draw.h"
#include "engine/gfx/image.h"
#include "engine/gfx/palette.h"
#include "engine/gfx/surface.h"
#include "engine/keyboard.h"
#include "engine/memory.h"
#include "engine/present.h"

std::atomic<bool> stop_requested{false};
std::atomic<bool> thread_quit{false};
std::atomic<bool> thread_running{false};

namespace {

EngineConfig config;
bool is_open = false;
// Read by setters that the frame callback may call on game_thread.
std::atomic<bool> config_locked{false};

// The icon request lives beside the configuration and survives engine_open:
// it starts clear when the process starts; the window's paint consumes it.
std::mutex icon_mutex;
bool icon_pending = false;
char icon_name[ICON_NAME_MAX + 1] = {};

// Never set by anything: what it stood for is not part of this engine.
int32_t reserved_value = 0;

void config_open() {
    config_locked.store(false);
    std::memset(&config, 0, sizeof config);
    config.frame_rate = 60;
    config.width = 320;
    config.height = 240;
    config.scale = 1;
}

const EngineApi api_table = {
    .mem_alloc = mem_alloc,
    .mem_realloc = mem_realloc,
    .mem_free = mem_free,
    .mem_fill = mem_fill,
    .mem_zero = mem_zero,
    .mem_copy = mem_copy,
    .file_load = file_load,
    .file_save = file_save,
    .cfg_frame_rate = cfg_frame_rate,
    .cfg_screen = cfg_screen,
    .cfg_title = cfg_title,
    .cfg_scanlines = cfg_scanlines,
    .key_state = key_state,
    .query_reserved = query_reserved,
    .window_caption = window_caption,
    .screen_surface = screen_surface,
    .set_target = set_target,
    .get_color_key = get_color_key,
    .set_color_key = set_color_key,
    .cfg_icon = cfg_icon,
    .surface_create = surface_create,
    .surface_destroy = surface_destroy,
    .surface_clear = surface_clear,
    .surface_pixels = surface_pixels,
    .surface_font = surface_font,
    .surface_wave_params = surface_wave_params,
    .surface_wave_enable = surface_wave_enable,
    .image_load = image_load,
    .image_free = image_free,
    .image_refresh = image_refresh,
    .image_palette = image_palette,
    .image_palette_reset = image_palette_reset,
    .pal_get = pal_get,
    .pal_set = pal_set,
    .pal_copy = pal_copy,
    .pal_assign = pal_assign,
    .pal_rotate = pal_rotate,
    .pal_swap = pal_swap,
    .pal_fade_to_color = pal_fade_to_color,
    .pal_fade_to_palette = pal_fade_to_palette,
    .pal_greyscale = pal_greyscale,
    .pal_mask = pal_mask,
    .blit_surface = blit_surface,
    .blit_surface_part = blit_surface_part,
    .draw_image = draw_image,
    .draw_image_part = draw_image_part,
    .draw_text = draw_text,
    .draw_line = draw_line,
    .draw_rect = draw_rect,
    .draw_circle = draw_circle,
    .draw_polygon = draw_polygon,
    .run = engine_run,
    .shutdown = engine_shutdown,
};

}  // namespace

int32_t query_reserved() { return reserved_value; }

void engine_shutdown() {
    presentation_close();
    image_free_all();
    surface_destroy_all();
    is_open = false;
}

const EngineConfig& engine_config() { return config; }
bool engine_is_open() { return is_open; }
void engine_lock_config() { config_locked.store(true); }

int32_t cfg_frame_rate(uint32_t rate) {
    if (config_locked.load()) return 0;
    config.frame_rate = rate;
    return 1;
}

int32_t cfg_screen(int32_t width, int32_t height, int32_t scale) {
    if (config_locked.load()) return 0;
    config.width = static_cast<uint16_t>(width);
    config.height = static_cast<uint16_t>(height);
    config.scale = static_cast<uint8_t>(scale);
    return 1;
}

int32_t cfg_title(const char* title) {
    if (config_locked.load() || !title) return 0;
    size_t length = strnlen(title, TITLE_MAX + 1);
    if (length > TITLE_MAX) return 0;
    std::memcpy(config.title, title, length + 1);
    return 1;
}

int32_t cfg_scanlines(float strength) {
    if (config_locked.load()) return 0;
    // A value that is not a number fails neither test and is stored; it makes
    // no brush, since only a strength above 0 does.
    if (strength < 0.0f || strength > 1.0f) return 0;
    config.scanline_strength = strength;
    return 1;
}

void cfg_icon(const char* name) {
    size_t length = name ? strnlen(name, ICON_NAME_MAX + 1) : 0;
    std::lock_guard<std::mutex> hold(icon_mutex);
    if (length >= 1 && length <= ICON_NAME_MAX) std::memcpy(icon_name, name, length + 1);
    icon_pending = true;
}

bool engine_take_icon_request(char* name) {
    std::lock_guard<std::mutex> hold(icon_mutex);
    if (!icon_pending) return false;
    std::memcpy(name, icon_name, sizeof icon_name);
    icon_pending = false;
    return true;
}

const EngineApi* engine_open() {
    if (is_open) return nullptr;
    config_open();
    bool opened = surface_store_init() == 1;
    opened = opened && image_store_init() == 1;
    if (opened) {
        frame_store_open();
        presentation_store_open();
    }
    if (!opened) {
        engine_shutdown();
        return nullptr;
    }
    is_open = true;
    return &api_table;
}
