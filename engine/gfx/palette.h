// Palette operations on 16-entry palettes in memory (slots 32 to 41).
#pragma once

#include "engine/api.h"

Color pal_get(const Palette* palette, int32_t index);
void pal_set(Palette* palette, int32_t index, Color color);
void pal_copy(const Palette* source, Palette* dest);
void pal_assign(Palette* dest, const Palette* source);
void pal_rotate(Palette* palette, uint32_t flags);
void pal_swap(Palette* palette, int32_t a, int32_t b);
void pal_fade_to_color(Palette* palette, Color color, float t, int32_t skip_first);
void pal_fade_to_palette(Palette* palette, const Palette* other, float t, int32_t skip_first);
void pal_greyscale(Palette* palette, int32_t skip_first);
void pal_mask(Palette* palette, uint32_t mask, int32_t skip_first);

// Channel-wise single-precision mix of two colours, truncated.
Color color_mix(Color a, Color b, float t);
