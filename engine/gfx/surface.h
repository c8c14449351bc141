// The surface store: 256 slots of 32-bit drawables, each with its own
// drawing context, font, optional colour key and wave settings; the current
// drawing target, the screen surface and the default colour key beside it.
#pragma once

#include "engine/api.h"

struct GfxContext;

constexpr int32_t SURFACE_SLOTS = 256;

// Store lifecycle (engine_open / shutdown).
int32_t surface_store_open();
void surface_store_close();

// Slots 15 to 26.
SurfaceId screen_surface();
void set_screen_surface(SurfaceId id);
void set_target(SurfaceId id);
SurfaceId get_target();
Color get_color_key();
void set_color_key(Color key);
SurfaceId surface_create(int32_t width, int32_t height, uint32_t flags);
void surface_destroy(SurfaceId id);
// Every pixel reads 0 afterwards. Only pixels that can have been written are
// zeroed: those the drawing calls wrote, or all of them once surface_pixels
// has handed the memory out for writing.
void surface_clear(SurfaceId id);
// The pixel memory, bottom-up rows, writable: from this call on every clear
// of the surface zeroes all of it.
uint32_t* surface_pixels(SurfaceId id);
// The same memory for reading only (shots, tests): clears stay as cheap as
// the drawing allows.
const uint32_t* surface_pixels_view(SurfaceId id);
void surface_font(SurfaceId id, const char* face, int32_t height, int32_t width, uint32_t flags);
void surface_wave_params(SurfaceId id, int32_t band, uint32_t step, uint32_t amplitude);
void surface_wave_enable(SurfaceId id, int32_t on);

// Readers for the drawing calls and the presentation. An id that is out of
// range or not in use reads as absent: null context, size 0, not keyed.
bool surface_valid(SurfaceId id);
GfxContext* surface_dc(SurfaceId id);
void surface_size(SurfaceId id, int32_t* width, int32_t* height);
int32_t surface_keyed(SurfaceId id);
Color surface_key(SurfaceId id);
struct SurfaceWave {
    int32_t on;
    uint32_t counter;
    int32_t band_height;
    float step;
    float amplitude;
};
SurfaceWave surface_wave(SurfaceId id);
// Adds 1 to the wave counter after a waved copy.
void surface_wave_advance(SurfaceId id);
// Font fields as stored (for tests and the drawing calls).
struct SurfaceFontInfo {
    int32_t height;
    int32_t width;
    char face[64];
};
SurfaceFontInfo surface_font_info(SurfaceId id);
