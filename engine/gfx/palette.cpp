// Palette operations on 16-entry colour tables in memory. They change only
// the table; an image shows the change once its renderings are rebuilt.
#include "engine/gfx/palette.h"

#include <cstring>

namespace {

constexpr int32_t ENTRIES = 16;

// An index argument addresses entry (index & 0xFF); entries past 15 do not
// exist, so such an index reads as absent.
bool entry_index(int32_t index, int32_t* out) {
    const int32_t i = index & 0xFF;
    if (i >= ENTRIES) return false;
    *out = i;
    return true;
}

// One channel of color_mix in single precision. Each product and the sum is
// stored as float before the next step, so no wider intermediate or fused
// multiply-add can change the truncated result. Results outside 0..255
// (t outside 0..1) are clamped so that channels never run into each other.
uint32_t mix_channel(uint32_t a, uint32_t b, float t, float keep) {
    const float from = static_cast<float>(a);
    const float to = static_cast<float>(b);
    const float part_a = from * keep;
    const float part_b = to * t;
    const float value = part_a + part_b;
    if (!(value > 0.0f)) return 0;  // also catches NaN
    if (value >= 255.0f) return 255;
    return static_cast<uint32_t>(value);
}

}  // namespace

Color color_mix(Color a, Color b, float t) {
    const float keep = 1.0f - t;
    const uint32_t red = mix_channel(a >> 16 & 0xFF, b >> 16 & 0xFF, t, keep);
    const uint32_t green = mix_channel(a >> 8 & 0xFF, b >> 8 & 0xFF, t, keep);
    const uint32_t blue = mix_channel(a & 0xFF, b & 0xFF, t, keep);
    return red << 16 | green << 8 | blue;
}

Color pal_get(const Palette* palette, int32_t index) {
    int32_t i;
    if (!palette || !entry_index(index, &i)) return 0;
    return palette->entries[i];
}

void pal_set(Palette* palette, int32_t index, Color color) {
    int32_t i;
    if (!palette || !entry_index(index, &i)) return;
    palette->entries[i] = color;
}

void pal_copy(const Palette* source, Palette* dest) {
    if (!source || !dest) return;
    std::memmove(dest, source, sizeof(Palette));
}

void pal_assign(Palette* dest, const Palette* source) { pal_copy(source, dest); }

void pal_rotate(Palette* palette, uint32_t flags) {
    if (!palette) return;
    Color* e = palette->entries;
    const int32_t first = (flags & ROTATE_KEEP_FIRST) ? 1 : 0;
    if (flags & ROTATE_UP) {
        const Color last = e[15];
        for (int32_t i = 15; i > first; --i) e[i] = e[i - 1];
        e[first] = last;
    } else {
        const Color head = e[first];
        for (int32_t i = first; i < 15; ++i) e[i] = e[i + 1];
        e[15] = head;
    }
}

void pal_swap(Palette* palette, int32_t a, int32_t b) {
    int32_t i, j;
    if (!palette || !entry_index(a, &i) || !entry_index(b, &j)) return;
    const Color held = palette->entries[i];
    palette->entries[i] = palette->entries[j];
    palette->entries[j] = held;
}

void pal_fade_to_color(Palette* palette, Color color, float t, int32_t skip_first) {
    if (!palette) return;
    for (int32_t i = skip_first ? 1 : 0; i < ENTRIES; ++i) {
        palette->entries[i] = color_mix(palette->entries[i], color, t);
    }
}

void pal_fade_to_palette(Palette* palette, const Palette* other, float t, int32_t skip_first) {
    if (!palette || !other) return;
    for (int32_t i = skip_first ? 1 : 0; i < ENTRIES; ++i) {
        palette->entries[i] = color_mix(palette->entries[i], other->entries[i], t);
    }
}

void pal_greyscale(Palette* palette, int32_t skip_first) {
    if (!palette) return;
    for (int32_t i = skip_first ? 1 : 0; i < ENTRIES; ++i) {
        const Color c = palette->entries[i];
        const uint32_t grey = ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
        palette->entries[i] = grey * 0x010101;
    }
}

void pal_mask(Palette* palette, uint32_t mask, int32_t skip_first) {
    if (!palette) return;
    for (int32_t i = skip_first ? 1 : 0; i < ENTRIES; ++i) palette->entries[i] &= mask;
}
