// Pixel memory for the raster's bitmaps: zeroed blocks, given back whole.
#pragma once

#include <cstddef>
#include <cstdint>

// A zeroed block of bytes (a multiple of 4), or null when there is no
// memory for it.
uint32_t* raster_pixels_take(size_t bytes);
// Gives back a block raster_pixels_take handed out, with the size asked for.
void raster_pixels_give(uint32_t* pixels, size_t bytes);
