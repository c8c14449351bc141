// The raster's pixel memory: every block it hands out reads zero, whatever
// was written in blocks given back before, and blocks alive together never
// overlap: small, large (carved from shared regions) and larger than a
// region, in the orders a game makes and drops its surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster/raster_memory.h"

namespace {

constexpr size_t KIB = 1024, MIB = 1024 * KIB;

struct Block {
    uint32_t* pixels;
    size_t bytes;
};

Block take_zeroed(size_t bytes) {
    Block b{raster_pixels_take(bytes), bytes};
    EXPECT_NE(b.pixels, nullptr) << bytes;
    if (!b.pixels) return b;
    const size_t n = bytes / 4;
    EXPECT_TRUE(std::all_of(b.pixels, b.pixels + n, [](uint32_t p) { return p == 0; }))
        << bytes << " bytes handed out dirty";
    // Written whole, as a fill would, so a block that came back would show.
    std::fill(b.pixels, b.pixels + n, 0xFF0000FFu);
    return b;
}

void expect_apart(const std::vector<Block>& live) {
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            const auto* a = reinterpret_cast<const char*>(live[i].pixels);
            const auto* b = reinterpret_cast<const char*>(live[j].pixels);
            EXPECT_TRUE(a + live[i].bytes <= b || b + live[j].bytes <= a)
                << live[i].bytes << " and " << live[j].bytes << " overlap";
        }
}

struct PatternCase {
    const char* name;
    std::vector<size_t> sizes;  // taken in this order
    bool drop_in_order;         // false: given back last first
};

TEST(RasterMemory, BlocksReadZeroAndNeverOverlap) {
    const PatternCase cases[] = {
        {"four font surfaces, oldest dropped first", {MIB, MIB, MIB, MIB}, true},
        {"four font surfaces, newest dropped first", {MIB, MIB, MIB, MIB}, false},
        {"sizes about a region's", {2 * MIB - 4, 2 * MIB, 2 * MIB + 4, 512 * KIB}, true},
        {"large among small", {4, 512 * KIB, 64, 3 * MIB, 100 * KIB, 768 * KIB, 1500 * KIB}, false},
        {"more regions than a run needs",
         std::vector<size_t>(80, 1536 * KIB),  // one a region, past the table of regions
         true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice: the second round gets memory the first wrote and gave back.
        for (int round = 0; round < 2; ++round) {
            std::vector<Block> live;
            for (size_t bytes : c.sizes) live.push_back(take_zeroed(bytes));
            expect_apart(live);
            if (!c.drop_in_order) std::reverse(live.begin(), live.end());
            for (const Block& b : live) raster_pixels_give(b.pixels, b.bytes);
        }
    }
}

TEST(RasterMemory, ABlockGivenBackAmongLiveOnesLeavesThemWhole) {
    // Two blocks share a region; giving one back must not return the region
    // the other still uses.
    Block first = take_zeroed(MIB);
    Block second = take_zeroed(MIB);
    raster_pixels_give(first.pixels, first.bytes);
    Block third = take_zeroed(MIB);
    for (const Block* b : {&second, &third})
        EXPECT_TRUE(std::all_of(b->pixels, b->pixels + b->bytes / 4,
                                [](uint32_t p) { return p == 0xFF0000FFu; }));
    raster_pixels_give(second.pixels, second.bytes);
    raster_pixels_give(third.pixels, third.bytes);
    raster_pixels_give(nullptr, MIB);  // nothing to give back
}

}  // namespace
