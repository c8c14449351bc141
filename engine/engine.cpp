// The engine table and its lifecycle: engine_open opens the stores in order
// (configuration, surfaces, images, input and timing, presentation) and
// hands out the one static table; shutdown closes them in reverse. Also the
// small slots that have no module of their own. The configuration it opens
// lives in engine_state.cpp.
#include "engine/engine.h"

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

namespace {

// Never set by anything: what it stood for is not part of this engine.
int32_t reserved_value = 0;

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
    frame_store_close();
    image_store_close();
    surface_store_close();
    engine_set_open(false);
}

const EngineApi* engine_open() {
    if (engine_is_open()) return nullptr;
    config_store_open();
    bool opened = surface_store_open() == 1;
    opened = opened && image_store_open() == 1;
    if (opened) {
        frame_store_open();
        presentation_store_open();
    }
    if (!opened) {
        engine_shutdown();
        return nullptr;
    }
    engine_set_open(true);
    return &api_table;
}
