// System services on KERNEL32 and WINMM.
#include <windows.h>
#include <intrin.h>

#include "platform/system.h"

void sys_timer_begin(uint32_t ms) { timeBeginPeriod(ms); }
void sys_timer_end(uint32_t ms) { timeEndPeriod(ms); }

int64_t sys_perf_counter() {
    LARGE_INTEGER value{};
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t sys_perf_frequency() {
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

void sys_sleep(uint32_t ms) { Sleep(ms); }

static DWORD WINAPI thread_entry(LPVOID arg) {
    reinterpret_cast<void (*)()>(arg)();
    return 0;
}

bool sys_thread_start(void (*proc)()) {
    HANDLE thread =
        CreateThread(nullptr, 0, thread_entry, reinterpret_cast<LPVOID>(proc), 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);  // the thread runs on; it is never joined
    return true;
}

[[noreturn]] void sys_fatal() {
    RaiseException(0, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // A handler may not continue a non-continuable exception; should one
    // try, the process still must not go on.
    ExitProcess(0xC0000025);  // EXCEPTION_NONCONTINUABLE_EXCEPTION
}

uint64_t sys_timestamp() { return __rdtsc(); }

void sys_frame_begin() {}
void sys_frame_end() {}

// A window that cannot be created ends the frame loop without frames, as the
// engine's own failure path; the program still ends normally.
int32_t sys_exit_status() { return 0; }
