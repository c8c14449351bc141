// Pixel memory for the raster's bitmaps.
//
// Small blocks come from the process heap. Blocks from 512 KiB to 2 MiB
// (the font surfaces, an enlarged screen) are carved one after another
// from 2 MiB-aligned regions the system is asked to back with huge pages
// where it has them: the first write to a region then costs one fault
// and one page to clear, not 512. Blocks of half a region and more are
// carved from regions of their own, the smaller ones from theirs, so that
// neither leaves the other's region with room it cannot use.
//
// Memory fresh from the system is zero and is not cleared again; memory a
// block given back leaves is cleared when it is handed out anew. The last
// block carved from a region, given back, makes room for the next one;
// a region goes back to the system once every block carved from it has
// been given back and another region is open for its blocks.
//
// Larger blocks (a window image, seldom drawn whole) stay in small pages
// from the heap, where pages nobody writes are never cleared, and so do the
// smaller ones (image renderings, made and dropped often), whose memory the
// heap hands on from one to the next. So does every block where there are
// no huge pages, or under the address checker (which sees overruns only in
// heap blocks).
#include "platform/raster/raster_memory.h"

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RASTER_HEAP_ONLY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RASTER_HEAP_ONLY 1
#endif

#if defined(__linux__) && !defined(RASTER_HEAP_ONLY)
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#endif

namespace {

#if defined(__linux__) && !defined(RASTER_HEAP_ONLY) && defined(MADV_HUGEPAGE)
#define RASTER_REGIONS 1

constexpr size_t REGION = size_t(2) << 20;         // one huge page
constexpr size_t LARGE_BLOCK = size_t(512) << 10;  // from here to REGION, blocks are carved
constexpr size_t BLOCK_ALIGN = 64;
constexpr int REGION_SLOTS = 64;

size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

struct Region {
    uintptr_t base;  // 0: slot free
    size_t length;
    size_t used;     // bytes carved and not given back from the top
    size_t written;  // bytes ever handed out: below this it may not be zero
    int32_t live;    // blocks handed out and not given back
};

struct Regions {
    std::mutex lock;
    Region slots[REGION_SLOTS];
    // The regions blocks are carved from: [1] for blocks of half a region
    // and more, [0] for the others.
    Region* open[2] = {nullptr, nullptr};
};

Regions& regions() {
    static Regions r;
    return r;
}

// A REGION-aligned mapping of length bytes.
void* map_aligned(size_t length) {
    void* m =
        mmap(nullptr, length + REGION, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(m);
    const uintptr_t aligned = round_up(start, REGION);
    if (aligned > start) munmap(m, aligned - start);
    const uintptr_t end = start + length + REGION;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: without huge pages the memory is the same, in small pages.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

Region* region_new(Regions& r, size_t length) {
    for (Region& slot : r.slots) {
        if (slot.base) continue;
        void* m = map_aligned(length);
        if (!m) return nullptr;
        slot = Region{reinterpret_cast<uintptr_t>(m), length, 0, 0, 0};
        return &slot;
    }
    return nullptr;  // every slot in use: the heap takes the block
}

bool is_open(const Regions& r, const Region* region) {
    return region == r.open[0] || region == r.open[1];
}

uint32_t* carve(size_t bytes) {
    Regions& r = regions();
    std::lock_guard<std::mutex> guard(r.lock);
    const size_t need = round_up(bytes, BLOCK_ALIGN);
    Region*& open = r.open[need >= REGION / 2 ? 1 : 0];
    if (!open || open->length - open->used < need) {
        // The region open so far keeps its blocks; it goes back to the
        // system when they do.
        if (open && open->live == 0) {
            munmap(reinterpret_cast<void*>(open->base), open->length);
            *open = Region{};
        }
        open = region_new(r, REGION);
        if (!open) return nullptr;
    }
    Region* region = open;
    uint32_t* block = reinterpret_cast<uint32_t*>(region->base + region->used);
    // Memory a block given back left behind is cleared; beyond it the
    // system's zeros stand.
    if (region->used < region->written)
        std::memset(block, 0, std::min(need, region->written - region->used));
    region->used += need;
    region->written = std::max(region->written, region->used);
    region->live++;
    return block;
}

// Gives the block back to its region; false when no region holds it.
bool uncarve(uint32_t* pixels, size_t bytes) {
    Regions& r = regions();
    std::lock_guard<std::mutex> guard(r.lock);
    const uintptr_t at = reinterpret_cast<uintptr_t>(pixels);
    const size_t need = round_up(bytes, BLOCK_ALIGN);
    for (Region& slot : r.slots) {
        if (!slot.base || at < slot.base || at >= slot.base + slot.length) continue;
        if (--slot.live == 0 && !is_open(r, &slot)) {
            munmap(reinterpret_cast<void*>(slot.base), slot.length);
            slot = Region{};
        } else if (slot.live == 0) {
            slot.used = 0;
        } else if (at + need == slot.base + slot.used) {
            slot.used -= need;
        }
        return true;
    }
    return false;
}
#endif

}  // namespace

uint32_t* raster_pixels_take(size_t bytes) {
#ifdef RASTER_REGIONS
    if (bytes >= LARGE_BLOCK && bytes <= REGION) {
        if (uint32_t* block = carve(bytes)) return block;
    }
#endif
    return static_cast<uint32_t*>(std::calloc(bytes / 4, 4));
}

void raster_pixels_give(uint32_t* pixels, size_t bytes) {
    if (!pixels) return;
#ifdef RASTER_REGIONS
    if (bytes >= LARGE_BLOCK && bytes <= REGION && uncarve(pixels, bytes)) return;
#else
    (void)bytes;
#endif
    std::free(pixels);
}
