// Time on the desktop: the processor's time-stamp counter, and the real
// clock around frames.
#include <chrono>

#include "platform/emu/host.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

uint64_t host_timestamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// The clock is the real one.
