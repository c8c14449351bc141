// Memory blocks and whole-file load and save (slots 0 to 7).
#pragma once

#include <cstdint>

void* mem_alloc(uint32_t size);
void* mem_realloc(void* block, uint32_t size);
void mem_free(void* block);
void* mem_fill(void* dest, int32_t value, uint32_t count);
void* mem_zero(void* dest, uint32_t count);
void* mem_copy(void* dest, const void* source, uint32_t count);
void* file_load(const char* path, uint32_t* size_out);
int32_t file_save(const char* path, const void* data, uint32_t size);

// Counts of blocks handed out and given back, and the size of the last block
// handed out: lets tests see that a call gave back what it took.
struct MemStats {
    uint64_t allocs;
    uint64_t frees;
    uint32_t last_alloc_size;
};
MemStats mem_stats();
