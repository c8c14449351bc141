// The SDL backend's own system services: the processor's time-stamp
// counter, and nothing to do around frames (the clock is the real one).
#include "platform/system.h"
#include "platform/sdl/sdl.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

uint64_t sys_timestamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

void sys_frame_begin() {}
void sys_frame_end() {}

// No window could be opened: the program ends with status 1 instead of a
// silent 0.
int32_t sys_exit_status() { return sdl_window_failed() ? 1 : 0; }
