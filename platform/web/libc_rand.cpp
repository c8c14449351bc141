// rand() and srand() for the browser build, in place of its C library's:
// the Linux hosts' generator (glibc_rand.h), so a seed draws the same field
// on every host but Windows.
#include <cstdlib>

#include "platform/web/glibc_rand.h"

namespace {

GlibcRand generator;
bool seeded = false;

}  // namespace

extern "C" void srand(unsigned seed) {
    glibc_rand_seed(&generator, seed);
    seeded = true;
}

extern "C" int rand() {
    if (!seeded) srand(1);  // as if seeded with 1, as the C library does
    return glibc_rand_next(&generator);
}
