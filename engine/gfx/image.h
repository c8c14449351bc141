// The image store: 16384 slots of palette-indexed pictures loaded from 1- and
// 4-bit bitmaps, each with a current and a saved palette, an optional colour
// key and up to four orientation renderings built on demand.
#pragma once

#include "engine/api.h"

struct GfxContext;

constexpr int32_t IMAGE_SLOTS = 16384;

int32_t image_store_open();
void image_store_close();

// Slots 27 to 31.
ImageId image_load(const void* data, uint32_t key_mode, uint32_t scale);
void image_free(ImageId id);
void image_refresh(ImageId id);
Palette* image_palette(ImageId id);
void image_palette_reset(ImageId id);

// Readers. An id that is out of range or not in use reads as absent.
bool image_valid(ImageId id);
void image_size(ImageId id, int32_t* width, int32_t* height);
int32_t image_keyed(ImageId id);
Color image_key(ImageId id);
// The index buffer (width x height bytes, first stored row first).
const uint8_t* image_indices(ImageId id);
// Rendering variant (0..3), built first if it is empty; null for an absent id.
GfxContext* image_rendering(ImageId id, uint32_t variant);
// Whether a variant is built (for tests).
bool image_rendering_built(ImageId id, uint32_t variant);
