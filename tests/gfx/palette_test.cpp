// Palette operations on 16-entry tables in memory.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "engine/gfx/palette.h"

namespace {

using Entries = std::array<Color, 16>;

Palette counting() {
    Palette p;
    for (uint32_t i = 0; i < 16; ++i) p.entries[i] = i;
    return p;
}

Entries entries(const Palette& p) {
    Entries e;
    for (int i = 0; i < 16; ++i) e[i] = p.entries[i];
    return e;
}

TEST(PalRotate, DirectionAndFixedFirstEntry) {
    struct Case {
        const char* name;
        uint32_t flags;
        Entries want;
    };
    const Case cases[] = {
        {"towards lower indexes", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}},
        {"towards higher indexes", 1, {15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"lower, entry 0 fixed", 0x100, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}},
        {"higher, entry 0 fixed", 0x101, {0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"other bits ignored", 0xFFFFFEFE, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}},
        {"other bits ignored, both set",
         0xFFFFFFFF,
         {0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette p = counting();
        pal_rotate(&p, c.flags);
        EXPECT_EQ(entries(p), c.want);
    }
}

TEST(PalEntries, IndexesUseTheirLowByte) {
    Palette p = counting();
    EXPECT_EQ(pal_get(&p, 0x103), 3u);
    EXPECT_EQ(pal_get(&p, 15), 15u);
    pal_set(&p, 0x205, 0xABCDEF);
    EXPECT_EQ(p.entries[5], 0xABCDEFu);
    pal_swap(&p, 2, 9);
    EXPECT_EQ(p.entries[2], 9u);
    EXPECT_EQ(p.entries[9], 2u);
    pal_swap(&p, 0x102, 0x309);
    EXPECT_EQ(p.entries[2], 2u);
    EXPECT_EQ(p.entries[9], 9u);
    pal_swap(&p, 4, 4);
    EXPECT_EQ(p.entries[4], 4u);
}

// Entries 16 to 255 do not exist: reading gives 0, writing and swapping
// leave the palette and the memory after it alone.
TEST(PalEntries, IndexesPastTheTableTouchNothing) {
    struct Guarded {
        Palette p;
        Color after[4];
    } g{counting(), {0x11, 0x22, 0x33, 0x44}};
    EXPECT_EQ(pal_get(&g.p, 16), 0u);
    EXPECT_EQ(pal_get(&g.p, 0xFF), 0u);
    pal_set(&g.p, 16, 0xDEAD);
    pal_set(&g.p, -1, 0xDEAD);
    pal_swap(&g.p, 0, 17);
    pal_swap(&g.p, 200, 3);
    EXPECT_EQ(entries(g.p), entries(counting()));
    EXPECT_EQ(g.after[0], 0x11u);
    EXPECT_EQ(g.after[1], 0x22u);
}

TEST(PalEntries, CopyAndAssignTakeOppositeArgumentOrders) {
    const Palette source = counting();
    Palette dest{};
    pal_copy(&source, &dest);
    EXPECT_EQ(entries(dest), entries(source));
    Palette other{};
    pal_assign(&other, &source);
    EXPECT_EQ(entries(other), entries(source));
}

TEST(PalEntries, NullPalettesAreIgnored) {
    Palette p = counting();
    EXPECT_EQ(pal_get(nullptr, 1), 0u);
    pal_set(nullptr, 1, 5);
    pal_copy(nullptr, &p);
    pal_copy(&p, nullptr);
    pal_rotate(nullptr, 1);
    pal_swap(nullptr, 1, 2);
    pal_fade_to_color(nullptr, 0, 0.5f, 0);
    pal_fade_to_palette(&p, nullptr, 0.5f, 0);
    pal_greyscale(nullptr, 0);
    pal_mask(nullptr, 0, 0);
    EXPECT_EQ(entries(p), entries(counting()));
}

TEST(ColorMix, SinglePrecisionChannelsTruncated) {
    struct Case {
        const char* name;
        Color a, b;
        float t;
        Color want;
    };
    const Case cases[] = {
        {"t = 0 keeps the channels and drops the top byte", 0xAB123456, 0x00FFFFFF, 0.0f, 0x123456},
        {"t = 1 gives the other colour", 0x00123456, 0xCD0A0B0C, 1.0f, 0x0A0B0C},
        {"black to white at one half: 127.5 truncated", 0x000000, 0xFFFFFF, 0.5f, 0x7F7F7F},
        {"3 towards 3 at t = 0.04: the float sum falls just below 3", 0x030303, 0x030303, 0.04f,
         0x020202},
        {"channels mix independently", 0x00FF0080, 0x000000FF, 0.25f, 0xBF009F},
        // Outside 0..1 each channel is held to 0..255 so none runs into its
        // neighbour.
        {"t above 1 clamps at 255", 0x000000, 0xFFFFFF, 2.0f, 0xFFFFFF},
        {"t below 0 clamps at 0", 0x000000, 0xFFFFFF, -1.0f, 0x000000},
        {"t above 1 clamps at 0 going down", 0xFFFFFF, 0x000000, 3.0f, 0x000000},
        {"NaN gives black", 0x808080, 0xFFFFFF, std::numeric_limits<float>::quiet_NaN(), 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(color_mix(c.a, c.b, c.t), c.want);
    }
}

TEST(PalFade, TowardsColorAndPalette) {
    Palette p;
    for (uint32_t i = 0; i < 16; ++i) p.entries[i] = 0xFF000000 | i * 0x101010;
    Palette q = p;
    pal_fade_to_color(&q, 0x123456, 1.0f, 0);
    for (Color c : q.entries) EXPECT_EQ(c, 0x123456u);

    q = p;
    pal_fade_to_color(&q, 0xFFFFFF, 0.0f, 0);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(q.entries[i], i * 0x101010);

    Palette other;
    for (uint32_t i = 0; i < 16; ++i) other.entries[i] = 0xFFFFFF - i;
    const Palette other_before = other;
    q = p;
    pal_fade_to_palette(&q, &other, 0.5f, 0);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(q.entries[i], color_mix(p.entries[i], other.entries[i], 0.5f));
    }
    EXPECT_EQ(entries(other), entries(other_before));
    EXPECT_EQ(q.entries[0], 0x7F7F7Fu);
}

TEST(PalGreyscale, IntegerMeanOfTheChannels) {
    Palette p{};
    p.entries[0] = 0x0A1421;    // 10, 20, 33
    p.entries[1] = 0x010102;    // 1, 1, 2
    p.entries[2] = 0xFFFFFFFF;  // top byte dropped
    p.entries[3] = 0x00FF0000;
    pal_greyscale(&p, 0);
    EXPECT_EQ(p.entries[0], 0x151515u);
    EXPECT_EQ(p.entries[1], 0x010101u);
    EXPECT_EQ(p.entries[2], 0xFFFFFFu);
    EXPECT_EQ(p.entries[3], 0x555555u);
}

TEST(PalMask, AndsAllBits) {
    Palette p;
    for (uint32_t i = 0; i < 16; ++i) p.entries[i] = 0xFF123456 + i * 0x010101;
    const Palette before = p;
    pal_mask(&p, 0x00FF00, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.entries[i], before.entries[i] & 0x00FF00);
}

// Every whole-palette operation leaves entry 0 alone with skip-first set and
// changes it without.
TEST(PalSkipFirst, LeavesEntryZeroAlone) {
    const Palette other = [] {
        Palette o;
        for (Color& c : o.entries) c = 0xFFFFFF;
        return o;
    }();
    struct Case {
        const char* name;
        std::function<void(Palette*, int32_t)> op;
    };
    const Case cases[] = {
        {"fade to colour", [](Palette* p, int32_t s) { pal_fade_to_color(p, 0xFFFFFF, 1.0f, s); }},
        {"fade to palette",
         [&](Palette* p, int32_t s) { pal_fade_to_palette(p, &other, 1.0f, s); }},
        {"greyscale", [](Palette* p, int32_t s) { pal_greyscale(p, s); }},
        {"mask", [](Palette* p, int32_t s) { pal_mask(p, 0x0000FF, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette p;
        for (uint32_t i = 0; i < 16; ++i) p.entries[i] = 0x102030 + i;
        Palette skipped = p;
        c.op(&skipped, 1);
        EXPECT_EQ(skipped.entries[0], 0x102030u);
        EXPECT_NE(skipped.entries[1], p.entries[1]);
        Palette all = p;
        c.op(&all, 0);
        EXPECT_NE(all.entries[0], 0x102030u);
        for (int i = 1; i < 16; ++i) EXPECT_EQ(all.entries[i], skipped.entries[i]);
    }
}

}  // namespace
