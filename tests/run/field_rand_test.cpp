// The browser build's rand() (platform/web/glibc_rand.h) against the C
// library of the Linux hosts: the same numbers for every kind of seed, so
// that a run recorded in the page draws the recorder's field.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/web/glibc_rand.h"

TEST(FieldRand, ThePagesGeneratorDrawsTheLinuxHostsNumbers) {
    for (unsigned seed : {0u, 1u, 2u, 42u, 127773u, 0x7fffffffu, 0x80000000u, 0xfffffffeu,
                          0xffffffffu, 1799047922u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        GlibcRand generator;
        glibc_rand_seed(&generator, seed);
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(glibc_rand_next(&generator), std::rand()) << "draw " << i;
    }
}
