// The browser tests' checks of the web build's memory calls
// (platform/web/memory.cpp), in the render bundle: calloc's blocks are zero
// wherever they come from (a block freed dirty, the top of the heap
// straddling its break, memory never handed out), and memmove moves
// overlapping bytes as a copy through a buffer would.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the compiler from leaving out writes to a block about to be freed.
void keep(void* p) { __asm__ __volatile__("" : : "r"(p) : "memory"); }

}  // namespace

// Frees a block of dirty bytes written all over first (none when 0), then
// asks calloc for count x size: 1 when every byte of it is zero, 0 when
// calloc gave none, -1 when a byte was not zero.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t quillar_web_calloc_case(uint32_t dirty, uint32_t count,
                                                                uint32_t size) {
    if (dirty) {
        void* p = std::malloc(dirty);
        if (!p) return -2;
        std::memset(p, 0xA5, dirty);
        keep(p);
        std::free(p);
    }
    auto* block = static_cast<unsigned char*>(std::calloc(count, size));
    keep(block);
    if (!block) return 0;
    const size_t bytes = static_cast<size_t>(count) * size;
    int32_t zero = 1;
    for (size_t i = 0; i < bytes && zero == 1; ++i)
        if (block[i] != 0) zero = -1;
    std::free(block);
    return zero;
}

// Moves the 32 bytes at 32 of a 96-byte pattern to 32 + shift, -32 to 32
// (memmove, or memcpy when the two do not overlap), and compares with the
// same move done through a second buffer: 1 when they agree.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t quillar_web_move_case(int32_t shift) {
    unsigned char bytes[96];
    unsigned char expected[96];
    for (int i = 0; i < 96; ++i) bytes[i] = expected[i] = static_cast<unsigned char>(i * 7 + 1);
    unsigned char through[32];
    for (int i = 0; i < 32; ++i) through[i] = expected[32 + i];
    for (int i = 0; i < 32; ++i) expected[32 + shift + i] = through[i];
    if (shift < -32 || shift > 32) return 0;
    if (shift == -32 || shift == 32)
        std::memcpy(bytes + 32 + shift, bytes + 32, 32);
    else
        std::memmove(bytes + 32 + shift, bytes + 32, 32);
    keep(bytes);
    return std::memcmp(bytes, expected, sizeof(bytes)) == 0 ? 1 : 0;
}
