// The surface store: a fixed table of drawables, each a 32-bit bitmap bound
// to a drawing context of its own, with its font, colour key and wave
// settings; plus the current target, the screen surface and the default
// colour key.
#include "engine/gfx/surface.h"

#include <cstring>

#include "engine/gfx/color.h"
#include "platform/gfx.h"

namespace {

struct Surface {
    GfxContext* dc;
    int32_t width;
    int32_t height;
    int32_t keyed;
    Color key;
    uint32_t* pixels;
    int32_t pixels_shared;  // handed out for writing: clears zero all of it
    int32_t font_height;
    int32_t font_width;
    char face[64];
    int32_t wave_on;
    uint32_t wave_counter;
    int32_t band_height;
    float wave_step;
    float wave_amplitude;
    // Platform objects the surface owns besides its context.
    GfxObject* bitmap;
    GfxObject* font;
};

Surface surfaces[SURFACE_SLOTS];
uint32_t surface_used[SURFACE_SLOTS];
int32_t surface_cursor = 0;

SurfaceId current_target = -1;
SurfaceId screen_id = -1;
Color default_key = 0;

constexpr int32_t FACE_MAX = 63;

// Rotating allocation: the first free slot at or after the cursor, wrapping
// round; the scan visits every slot once, so a full table gives -1.
int32_t surface_slot_take() {
    int32_t slot = surface_cursor;
    for (int32_t tried = 0; tried < SURFACE_SLOTS; ++tried) {
        if (!surface_used[slot]) {
            surface_used[slot] = 1;
            surface_cursor = slot + 1 == SURFACE_SLOTS ? 0 : slot + 1;
            return slot;
        }
        slot = slot + 1 == SURFACE_SLOTS ? 0 : slot + 1;
    }
    return -1;
}

Surface* surface_get(SurfaceId id) {
    if (id < 0 || id >= SURFACE_SLOTS || !surface_used[id]) return nullptr;
    return &surfaces[id];
}

}  // namespace

int32_t surface_store_open() {
    std::memset(surfaces, 0, sizeof surfaces);
    std::memset(surface_used, 0, sizeof surface_used);
    surface_cursor = 0;
    current_target = -1;
    screen_id = -1;
    default_key = 0;
    return 1;
}

void surface_store_close() {
    for (int32_t id = 0; id < SURFACE_SLOTS; ++id) {
        if (surface_used[id]) surface_destroy(id);
    }
}

SurfaceId screen_surface() { return screen_id; }
void set_screen_surface(SurfaceId id) { screen_id = id; }
void set_target(SurfaceId id) { current_target = id; }
SurfaceId get_target() { return current_target; }
Color get_color_key() { return default_key; }
void set_color_key(Color key) { default_key = key; }

SurfaceId surface_create(int32_t width, int32_t height, uint32_t flags) {
    if (width < 1 || height < 1) return -1;
    const int32_t id = surface_slot_take();
    if (id < 0) return -1;
    Surface& s = surfaces[id];
    std::memset(&s, 0, sizeof s);

    uint32_t* bits = nullptr;
    GfxObject* bitmap = gfx_create_bitmap(width, height, &bits);
    if (!bitmap || !bits) {
        if (bitmap) gfx_delete_object(bitmap);
        surface_used[id] = 0;
        return -1;
    }
    GfxContext* dc = gfx_create_context();
    if (!dc) {
        // Without a context the surface could never be drawn or shown.
        gfx_delete_object(bitmap);
        surface_used[id] = 0;
        return -1;
    }
    gfx_select(dc, bitmap);
    s.dc = dc;
    s.bitmap = bitmap;
    s.pixels = bits;
    s.width = width;
    s.height = height;

    if (flags & SURFACE_KEYED) {
        s.keyed = 1;
        s.key = flags & FLAGS_COLOR_BITS;
        gfx_set_bk_color(dc, color_to_platform(s.key));
        gfx_set_bk_mode(dc, GFX_TRANSPARENT);
    }

    surface_font(id, "System", 16, 8, 0);
    return id;
}

void surface_destroy(SurfaceId id) {
    Surface* s = surface_get(id);
    if (!s) return;
    surface_used[id] = 0;
    // The context goes first so that nothing is selected into it when its
    // bitmap and font are deleted.
    gfx_delete_context(s->dc);
    gfx_delete_object(s->bitmap);
    if (s->font) gfx_delete_object(s->font);
    std::memset(s, 0, sizeof *s);
}

void surface_clear(SurfaceId id) {
    Surface* s = surface_get(id);
    if (!s) return;
    // The platform zeroes what its drawing calls wrote; what was written
    // through the handed-out memory only a whole clear is sure to reach,
    // once the drawing calls still batched have landed (as the platform's
    // own clear makes sure).
    if (s->pixels_shared) {
        gfx_flush();
        std::memset(s->pixels, 0,
                    static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4);
    } else {
        gfx_clear_bitmap(s->bitmap);
    }
}

uint32_t* surface_pixels(SurfaceId id) {
    Surface* s = surface_get(id);
    if (!s) return nullptr;
    s->pixels_shared = 1;
    return s->pixels;
}

const uint32_t* surface_pixels_view(SurfaceId id) {
    Surface* s = surface_get(id);
    return s ? s->pixels : nullptr;
}

void surface_font(SurfaceId id, const char* face, int32_t height, int32_t width, uint32_t flags) {
    Surface* s = surface_get(id);
    if (!s) return;
    if (face) {
        size_t length = std::strlen(face);
        if (length > FACE_MAX) length = FACE_MAX;
        std::memcpy(s->face, face, length);
        s->face[length] = '\0';
    }
    // -1 asks for the platform's default (0); 0 keeps what was set before.
    if (height == -1) {
        s->font_height = 0;
    } else if (height != 0) {
        s->font_height = height;
    }
    if (width == -1) {
        s->font_width = 0;
    } else if (width != 0) {
        s->font_width = width;
    }

    GfxFontDesc desc{};
    desc.height = s->font_height;
    desc.width = s->font_width;
    desc.escapement = 0;
    desc.orientation = 0;
    desc.weight = 0;
    desc.italic = (flags & FONT_ITALIC) != 0;
    desc.underline = (flags & FONT_UNDERLINE) != 0;
    desc.strike_out = (flags & FONT_STRIKE_OUT) != 0;
    desc.charset = 1;
    desc.out_precision = 0;
    desc.clip_precision = 0;
    desc.quality = 3;
    desc.pitch_family = (flags & FONT_VARIABLE_PITCH) ? 2 : 1;
    desc.face = s->face;
    GfxObject* font = gfx_create_font(&desc);
    if (!font) return;  // keep the font the context has

    GfxObject* previous = s->font;
    gfx_select(s->dc, font);
    s->font = font;
    if (previous) gfx_delete_object(previous);
}

void surface_wave_params(SurfaceId id, int32_t band, uint32_t step, uint32_t amplitude) {
    Surface* s = surface_get(id);
    if (!s) return;
    s->band_height = band;
    // The step comes in ten-thousandths of a radian.
    s->wave_step = static_cast<float>(step) / 10000.0f;
    s->wave_amplitude = static_cast<float>(amplitude);
}

void surface_wave_enable(SurfaceId id, int32_t on) {
    Surface* s = surface_get(id);
    if (!s) return;
    s->wave_on = on;
}

bool surface_valid(SurfaceId id) { return surface_get(id) != nullptr; }

GfxContext* surface_dc(SurfaceId id) {
    Surface* s = surface_get(id);
    return s ? s->dc : nullptr;
}

void surface_size(SurfaceId id, int32_t* width, int32_t* height) {
    Surface* s = surface_get(id);
    if (width) *width = s ? s->width : 0;
    if (height) *height = s ? s->height : 0;
}

int32_t surface_keyed(SurfaceId id) {
    Surface* s = surface_get(id);
    return s ? s->keyed : 0;
}

Color surface_key(SurfaceId id) {
    Surface* s = surface_get(id);
    return s ? s->key : 0;
}

SurfaceWave surface_wave(SurfaceId id) {
    Surface* s = surface_get(id);
    if (!s) return SurfaceWave{0, 0, 0, 0.0f, 0.0f};
    return SurfaceWave{s->wave_on, s->wave_counter, s->band_height, s->wave_step,
                       s->wave_amplitude};
}

void surface_wave_advance(SurfaceId id) {
    Surface* s = surface_get(id);
    if (!s) return;
    s->wave_counter += 1;
}

SurfaceFontInfo surface_font_info(SurfaceId id) {
    SurfaceFontInfo info{};
    Surface* s = surface_get(id);
    if (!s) return info;
    info.height = s->font_height;
    info.width = s->font_width;
    std::memcpy(info.face, s->face, sizeof info.face);
    return info;
}
