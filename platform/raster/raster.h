// Extensions of the software raster for the tests and tools built on it
// (never used by the engine, which knows only platform/gfx.h).
#pragma once

#include <cstdint>

struct GfxContext;

// The bitmap selected into a context: its pixel memory (rows bottom-up, as
// gfx_create_bitmap hands it out) and size. False, leaving the outputs
// untouched, when the context has no bitmap.
bool raster_context_bitmap(GfxContext* dc, uint32_t** bits, int32_t* width, int32_t* height);
