// Extensions of the software raster for the backends built on it (never
// used by the engine, which knows only platform/gfx.h).
#pragma once

#include <cstdint>

struct GfxContext;

// The bitmap selected into a context: its pixel memory (rows bottom-up, as
// gfx_create_bitmap hands it out) and size. False, leaving the outputs
// untouched, when the context has no bitmap.
bool raster_context_bitmap(GfxContext* dc, uint32_t** bits, int32_t* width, int32_t* height);

// Receives an enlarged copy instead of drawing it: the destination block
// (x, y, width, height) in the sink's own coordinates, and the source block
// (sx, sy, src_width, src_height) of a source bitmap of src_bitmap_width x
// src_bitmap_height pixels whose memory is src_bits (bottom-up rows). The
// blocks are passed exactly as given to gfx_stretch; the source block may
// reach outside the source bitmap, and the receiver must clip it. Called on
// the thread that calls gfx_stretch, before gfx_stretch returns.
using RasterStretchSink = void (*)(void* user, int32_t x, int32_t y, int32_t width,
                                   int32_t height, const uint32_t* src_bits,
                                   int32_t src_bitmap_width, int32_t src_bitmap_height,
                                   int32_t sx, int32_t sy, int32_t src_width,
                                   int32_t src_height);

// A context with no bitmap whose gfx_stretch, as destination, hands the
// source to the sink instead of drawing (for presentation backends that
// scale on the graphics device). Every other drawing call on it draws
// nothing. Released with gfx_delete_context. Null when sink is null.
GfxContext* raster_create_sink_context(RasterStretchSink sink, void* user);
