// The heap a fuzz target's code under test uses, counted: every operator
// new and delete of the program goes through here, so a target can check
// that what it calls stays within a bound of its input's size (a reader
// that keeps every line, or splits a line into all its words at once,
// fails here long before it would exhaust the machine).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace memory_bound {

inline std::atomic<size_t> in_use{0};
inline std::atomic<size_t> peak{0};

// The most the heap held above its level at the call, since the call.
struct Watch {
    size_t base = in_use.load();
    Watch() { peak.store(base); }
    size_t most() const { return peak.load() - base; }
};

inline void* take_or_null(size_t size) {
    // The size is kept in front of the block, for delete to give back.
    void* block = std::malloc(size + 16);
    if (!block) return nullptr;
    *static_cast<size_t*>(block) = size;
    const size_t now = in_use.fetch_add(size) + size;
    size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + 16;
}

inline void* take(size_t size) {
    if (void* p = take_or_null(size)) return p;
    throw std::bad_alloc();
}

inline void give(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - 16;
    in_use.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

}  // namespace memory_bound

void* operator new(size_t size) { return memory_bound::take(size); }
void* operator new[](size_t size) { return memory_bound::take(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return memory_bound::take_or_null(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return memory_bound::take_or_null(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { memory_bound::give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { memory_bound::give(p); }
void operator delete(void* p) noexcept { memory_bound::give(p); }
void operator delete[](void* p) noexcept { memory_bound::give(p); }
void operator delete(void* p, size_t) noexcept { memory_bound::give(p); }
void operator delete[](void* p, size_t) noexcept { memory_bound::give(p); }
