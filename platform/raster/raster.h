// Extensions of the software raster for the tests and tools built on it
// (never used by the engine, which knows only platform/gfx.h).
#pragma once

#include <cstdint>

struct GfxContext;
struct GfxObject;

// The bitmap selected into a context: its pixel memory (rows bottom-up, as
// gfx_create_bitmap hands it out) and size. False, leaving the outputs
// untouched, when the context has no bitmap. The caller may write the
// memory, so from then on gfx_clear_bitmap zeroes the whole bitmap.
bool raster_context_bitmap(GfxContext* dc, uint32_t** bits, int32_t* width, int32_t* height);

// A stretch as gfx_stretch was asked for it: the source's pixel memory
// (bottom-up rows) and size, the destination block and the source block.
struct RasterStretch {
    const uint32_t* source_bits;
    int32_t source_width, source_height;
    int32_t x, y, width, height;
    int32_t sx, sy, src_width, src_height;
};

// A bitmap whose pixels may be owed: its owner keeps a picture it has not
// drawn yet and draws it only when the pixels are needed. Both calls run on
// the thread of the drawing call that makes them.
struct RasterDeferral {
    // Before any drawing call (or raster_context_bitmap) reads or writes the
    // bitmap: the owner draws what it owes.
    void (*settle)(RasterDeferral* self);
    // A stretch onto the bitmap is offered first: true when the owner took
    // it (its pixels are now owed), false to have it drawn as usual.
    bool (*offer_stretch)(RasterDeferral* self, const RasterStretch& stretch);
};

// Binds a deferral to a bitmap (null unbinds it). The deferral must outlive
// the binding.
void raster_defer(GfxObject* bitmap, RasterDeferral* deferral);
