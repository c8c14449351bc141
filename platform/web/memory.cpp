// The C library's memory calls, made for the browser's memory.
//
// memset, memcpy and memmove are WebAssembly's bulk memory instructions
// (memory.fill, memory.copy): one instruction the browser runs as its own
// native fill or copy, where the library's are loops of stores that run at
// the speed of the browser's first, quick compile until it has optimised
// them. This file alone is built with bulk memory, so the compiler turns
// each into the one instruction, never into a call back here.
//
// calloc zeroes only what may have been written: the heap's memory past its
// break has never been handed out and is zero (the WebAssembly memory
// starts zeroed and grows zeroed, the allocator never gives memory back,
// and the stack and static data lie below the heap), so a block taken from
// there is zero already. The start asks for many megabytes zeroed (the
// sound's echo lines among them): filling them would touch every page of
// them at once, where a page untouched costs nothing until the program
// writes to it.
#include <emscripten/stack.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {

void* memset(void* dest, int value, size_t count) { return __builtin_memset(dest, value, count); }

void* memcpy(void* __restrict dest, const void* __restrict src, size_t count) {
    return __builtin_memcpy(dest, src, count);
}

void* memmove(void* dest, const void* src, size_t count) {
    return __builtin_memmove(dest, src, count);
}

void* calloc(size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    const auto untouched = reinterpret_cast<uintptr_t>(sbrk(0));
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block == nullptr) return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(block);
    // Were the stack above the heap (the stack pointer past the break),
    // memory past the break would not be known clean: then all of it is
    // zeroed.
    const bool heap_on_top = emscripten_stack_get_current() < untouched;
    if (!heap_on_top || at + bytes <= untouched) {
        __builtin_memset(block, 0, bytes);
    } else if (at < untouched) {
        __builtin_memset(block, 0, untouched - at);
    }
    return block;
}
}
