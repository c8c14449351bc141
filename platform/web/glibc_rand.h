// The C library's rand() as the Linux hosts have it (glibc's additive
// feedback generator: 31 words, taps 3 and 31, seeded through the minimal
// standard generator, its first 310 outputs dropped). The browser host's
// C library has another generator, and the game's field is drawn from
// rand(): with this one in its place, a seed gives the same field in the
// page as on the desktop and in the recorder, so that a run replays alike
// everywhere.
#pragma once

#include <cstdint>

struct GlibcRand {
    int32_t r[34];
    int front, rear;  // the two taps, as indices into r[0..30]
};

inline int32_t glibc_rand_next(GlibcRand* g) {
    int32_t* state = g->r;
    uint32_t sum = static_cast<uint32_t>(state[g->front]) + static_cast<uint32_t>(state[g->rear]);
    state[g->front] = static_cast<int32_t>(sum);
    const int32_t result = static_cast<int32_t>(sum >> 1) & 0x7fffffff;
    if (++g->front >= 31) {
        g->front = 0;
        ++g->rear;
    } else if (++g->rear >= 31) {
        g->rear = 0;
    }
    return result;
}

inline void glibc_rand_seed(GlibcRand* g, uint32_t seed) {
    if (seed == 0) seed = 1;
    int32_t word = static_cast<int32_t>(seed);
    g->r[0] = word;
    for (int i = 1; i < 31; ++i) {
        // 16807 * word % 2147483647 without overflowing 31 bits (Schrage).
        const int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        g->r[i] = word;
    }
    g->front = 3;
    g->rear = 0;
    for (int i = 0; i < 310; ++i) glibc_rand_next(g);
}
