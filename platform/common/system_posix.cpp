// System services shared by the POSIX backends: timer resolution, the
// performance counter, sleeping, the game thread and the fatal exit.
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system.h"

// The kernel's timers already have better than 1 ms resolution.
void sys_timer_begin(uint32_t) {}
void sys_timer_end(uint32_t) {}

int64_t sys_perf_counter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t sys_perf_frequency() { return 1000000000; }

void sys_sleep(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

static void* thread_entry(void* arg) {
    reinterpret_cast<void (*)()>(arg)();
    return nullptr;
}

bool sys_thread_start(void (*proc)()) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, thread_entry, reinterpret_cast<void*>(proc)) != 0)
        return false;
    pthread_detach(thread);
    return true;
}

[[noreturn]] void sys_fatal() { std::abort(); }
