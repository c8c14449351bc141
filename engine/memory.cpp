// Memory blocks over the process heap, and whole-file load and save.
#include "engine/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace {
std::atomic<uint64_t> alloc_count{0};
std::atomic<uint64_t> free_count{0};
std::atomic<uint32_t> last_size{0};
}  // namespace

void* mem_alloc(uint32_t size) {
    // malloc(0) may return null; a zero-length block is still a block.
    void* block = std::malloc(size ? size : 1);
    if (block) {
        alloc_count.fetch_add(1, std::memory_order_relaxed);
        last_size.store(size, std::memory_order_relaxed);
    }
    return block;
}

void* mem_realloc(void* block, uint32_t size) {
    void* moved = std::realloc(block, size ? size : 1);
    if (moved && !block) {
        alloc_count.fetch_add(1, std::memory_order_relaxed);
        last_size.store(size, std::memory_order_relaxed);
    }
    return moved;
}

void mem_free(void* block) {
    if (!block) return;
    free_count.fetch_add(1, std::memory_order_relaxed);
    std::free(block);
}

void* mem_fill(void* dest, int32_t value, uint32_t count) {
    return std::memset(dest, value & 0xFF, count);
}

void* mem_zero(void* dest, uint32_t count) { return std::memset(dest, 0, count); }

void* mem_copy(void* dest, const void* source, uint32_t count) {
    return std::memcpy(dest, source, count);
}

MemStats mem_stats() {
    return {alloc_count.load(std::memory_order_relaxed), free_count.load(std::memory_order_relaxed),
            last_size.load(std::memory_order_relaxed)};
}

void* file_load(const char* path, uint32_t* size_out) {
    PlatformFile* file = file_open_read(path);
    if (!file) return nullptr;
    uint32_t size = file_size(file);
    void* block = mem_alloc(size);
    if (!block) {
        file_close(file);
        return nullptr;
    }
    uint32_t done = 0;
    if (!file_read(file, block, size, &done) || done < size) {
        mem_free(block);
        file_close(file);
        return nullptr;
    }
    if (size_out) *size_out = size;
    file_close(file);
    return block;
}

int32_t file_save(const char* path, const void* data, uint32_t size) {
    PlatformFile* file = file_create_write(path);
    if (!file) return 0;
    uint32_t done = 0;
    bool ok = file_write(file, data, size, &done);
    file_close(file);
    return ok && done == size ? 1 : 0;
}
