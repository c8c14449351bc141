// Objects and contexts of the software raster: creation, selection,
// deletion, the stock objects and the context's text settings.
//
// Lifetime rules, as on the platform: deleting a context leaves the objects
// selected into it to their owner; an object deleted while some context
// still holds it is marked and freed when the last holder lets go of it
// (deselected or its context deleted). Every live object and context is in a
// registry, so a handle deleted twice, or selected after it was deleted, is
// refused instead of touching freed memory.
//
// Thread safety: the stock objects are constant after static initialisation
// and never counted; the registry and the holder counts are guarded by one
// mutex. Drawing itself touches only the contexts and bitmaps it is given.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/raster/raster_internal.h"
#include "platform/raster/raster_memory.h"

namespace {

constexpr uint32_t COLOR_INVALID = 0xFFFFFFFFu;          // setter result for a null context
constexpr int64_t MAX_BITMAP_PIXELS = int64_t(1) << 28;  // 1 GiB of pixel memory

constexpr GfxObject stock_object(RasterKind kind) {
    GfxObject o{};
    o.kind = kind;
    o.stock = true;
    return o;
}

constexpr GfxObject stock_pen() {
    GfxObject o = stock_object(RASTER_PEN);
    o.pen_width = 1;
    o.pixel = 0x000000;
    return o;
}

constexpr GfxObject stock_brush(bool null_brush, uint32_t pixel) {
    GfxObject o = stock_object(RASTER_BRUSH);
    o.null_brush = null_brush;
    o.pixel = pixel;
    return o;
}

constexpr GfxObject stock_font() {
    GfxObject o = stock_object(RASTER_FONT);
    o.font = RasterFont{8, 16, false, false, false, false};
    return o;
}

// Stock objects: what a new context starts with, and the null brush. They are
// never written after initialisation (selection does not count them).
constinit GfxObject g_empty_bitmap = stock_object(RASTER_BITMAP);
constinit GfxObject g_black_pen = stock_pen();
constinit GfxObject g_white_brush = stock_brush(false, 0xFFFFFF);
constinit GfxObject g_null_brush = stock_brush(true, 0);
constinit GfxObject g_system_font = stock_font();

// By address, so that a stale handle is never read.
bool is_stock(const GfxObject* o) {
    return o == &g_empty_bitmap || o == &g_black_pen || o == &g_white_brush || o == &g_null_brush ||
           o == &g_system_font;
}

struct Registry {
    std::mutex lock;
    std::unordered_set<const GfxObject*> objects;
    std::unordered_set<const GfxContext*> contexts;
};

// Never destroyed, so contexts and objects released during process exit
// still find it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void free_object(Registry& r, GfxObject* o) {
    r.objects.erase(o);
    raster_pixels_give(o->bits, size_t(o->width) * size_t(o->height) * sizeof(uint32_t));
    delete o;
}

// A context lets go of an object (registry lock held).
void release(Registry& r, GfxObject* o) {
    if (o->stock) return;
    o->holders--;
    if (o->holders == 0 && o->delete_pending) free_object(r, o);
}

GfxContext* new_context() {
    GfxContext* dc = new (std::nothrow) GfxContext{};
    if (!dc) return nullptr;
    dc->selected[RASTER_BITMAP] = &g_empty_bitmap;
    dc->selected[RASTER_PEN] = &g_black_pen;
    dc->selected[RASTER_BRUSH] = &g_white_brush;
    dc->selected[RASTER_FONT] = &g_system_font;
    dc->text_color = 0x000000;
    dc->bk_color = 0xFFFFFF;
    dc->bk_mode = GFX_OPAQUE;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.contexts.insert(dc);
    return dc;
}

}  // namespace

GfxObject* raster_new_object(RasterKind kind) {
    GfxObject* o = new (std::nothrow) GfxObject{};
    if (!o) return nullptr;
    o->kind = kind;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.objects.insert(o);
    return o;
}

bool raster_canvas(const GfxContext* dc, RasterCanvas* canvas) {
    if (!dc) return false;
    GfxObject* b = dc->selected[RASTER_BITMAP];
    if (!b->bits) return false;
    if (b->deferral) b->deferral->settle(b->deferral);
    *canvas = RasterCanvas{b->bits, b->width, b->height, b};
    return true;
}

GfxObject* gfx_create_bitmap(int32_t width, int32_t height, uint32_t** bits) {
    if (bits) *bits = nullptr;
    if (width <= 0 || height <= 0 || int64_t(width) * height > MAX_BITMAP_PIXELS) return nullptr;
    // Zeroed by the system as it hands the memory over: pages nobody draws
    // on are never touched.
    const size_t bytes = size_t(width) * size_t(height) * sizeof(uint32_t);
    uint32_t* memory = raster_pixels_take(bytes);
    if (!memory) return nullptr;
    GfxObject* o = raster_new_object(RASTER_BITMAP);
    if (!o) {
        raster_pixels_give(memory, bytes);
        return nullptr;
    }
    o->bits = memory;
    o->width = width;
    o->height = height;
    if (bits) *bits = memory;
    return o;
}

// Every drawing call has written its pixels when it returns.
void gfx_flush() {}

bool gfx_clear_bitmap(GfxObject* bitmap) {
    if (!bitmap || bitmap->kind != RASTER_BITMAP) return false;
    if (!bitmap->bits) return true;  // the stock bitmap has no pixels
    GfxObject& b = *bitmap;
    // An owner of owed pixels writes the memory itself: draw what it owes,
    // then zero everything, as for memory handed out.
    if (b.deferral) b.deferral->settle(b.deferral);
    if (b.bits_shared || b.deferral) {
        b.drawn_left = 0;
        b.drawn_top = 0;
        b.drawn_right = b.width;
        b.drawn_bottom = b.height;
    }
    if (b.drawn_left < b.drawn_right && b.drawn_top < b.drawn_bottom) {
        const RasterCanvas c{b.bits, b.width, b.height, bitmap};
        const size_t span = size_t(b.drawn_right - b.drawn_left);
        if (span == size_t(b.width)) {
            // Whole rows are one block of memory (the bottom row lowest).
            const size_t rows = size_t(b.drawn_bottom - b.drawn_top);
            std::memset(c.row(b.drawn_bottom - 1), 0, rows * span * sizeof(uint32_t));
        } else {
            for (int32_t y = b.drawn_top; y < b.drawn_bottom; ++y)
                std::memset(c.row(y) + b.drawn_left, 0, span * sizeof(uint32_t));
        }
    }
    b.drawn_left = b.drawn_top = b.drawn_right = b.drawn_bottom = 0;
    return true;
}

GfxObject* gfx_create_pen(int32_t width, uint32_t color) {
    GfxObject* o = raster_new_object(RASTER_PEN);
    if (!o) return nullptr;
    o->pen_width = width < 1 ? 1 : width;  // width 0 is the one-pixel pen
    o->pixel = raster_pixel_from_color(color);
    return o;
}

GfxObject* gfx_create_brush(uint32_t color) {
    GfxObject* o = raster_new_object(RASTER_BRUSH);
    if (!o) return nullptr;
    o->pixel = raster_pixel_from_color(color);
    return o;
}

GfxObject* gfx_null_brush() { return &g_null_brush; }

GfxContext* gfx_create_context() { return new_context(); }

GfxObject* gfx_select(GfxContext* dc, GfxObject* object) {
    if (!dc || !object) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const bool stock = is_stock(object);
    if (!stock && (!r.objects.count(object) || object->delete_pending)) return nullptr;
    const RasterKind kind = object->kind;
    GfxObject* previous = dc->selected[kind];
    if (previous == object) return previous;
    if (kind == RASTER_BITMAP && !stock) {
        // A bitmap lives in one context at a time.
        if (object->holders > 0) return nullptr;
    }
    if (!stock) object->holders++;
    dc->selected[kind] = object;
    release(r, previous);
    return previous;
}

bool gfx_delete_object(GfxObject* object) {
    if (!object) return false;
    if (is_stock(object)) return true;  // stock objects are never freed
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.objects.count(object) || object->delete_pending) return false;
    if (object->holders > 0) {
        object->delete_pending = true;
        return true;
    }
    free_object(r, object);
    return true;
}

bool gfx_delete_context(GfxContext* dc) {
    if (!dc) return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.contexts.erase(dc)) return false;
    for (GfxObject* o : dc->selected) release(r, o);
    delete dc;
    return true;
}

void raster_defer(GfxObject* bitmap, RasterDeferral* deferral) {
    if (bitmap && bitmap->kind == RASTER_BITMAP && !bitmap->stock) bitmap->deferral = deferral;
}

bool raster_context_bitmap(GfxContext* dc, uint32_t** bits, int32_t* width, int32_t* height) {
    RasterCanvas canvas;
    if (!raster_canvas(dc, &canvas)) return false;
    canvas.bitmap->bits_shared = true;
    if (bits) *bits = canvas.bits;
    if (width) *width = canvas.width;
    if (height) *height = canvas.height;
    return true;
}

uint32_t gfx_set_text_color(GfxContext* dc, uint32_t color) {
    if (!dc) return COLOR_INVALID;
    const uint32_t previous = dc->text_color;
    dc->text_color = color;
    return previous;
}

uint32_t gfx_set_bk_color(GfxContext* dc, uint32_t color) {
    if (!dc) return COLOR_INVALID;
    const uint32_t previous = dc->bk_color;
    dc->bk_color = color;
    return previous;
}

int32_t gfx_set_bk_mode(GfxContext* dc, int32_t mode) {
    if (!dc || (mode != GFX_TRANSPARENT && mode != GFX_OPAQUE)) return 0;
    const int32_t previous = dc->bk_mode;
    dc->bk_mode = mode;
    return previous;
}
