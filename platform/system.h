// System services: timer resolution, the performance counter, sleeping, the
// game thread, the fatal exception and the processor's time-stamp counter.
#pragma once

#include <cstdint>

// timeBeginPeriod / timeEndPeriod.
void sys_timer_begin(uint32_t ms);
void sys_timer_end(uint32_t ms);
// QueryPerformanceCounter / QueryPerformanceFrequency.
int64_t sys_perf_counter();
int64_t sys_perf_frequency();
// Sleep.
void sys_sleep(uint32_t ms);
// CreateThread with the default stack and no argument; the thread is not
// joined. False when it cannot be started.
bool sys_thread_start(void (*proc)());
// RaiseException(0, EXCEPTION_NONCONTINUABLE, 0, null): ends the process at
// once. Used only for states that must never occur.
[[noreturn]] void sys_fatal();
// The processor's time-stamp counter.
uint64_t sys_timestamp();
// Called by the engine once at the start of every frame, on the thread that
// runs the frames. Backends with a virtual clock advance it here; the others
// do nothing.
void sys_frame_begin();
// Called once at the end of every frame, after the frame callback returned.
void sys_frame_end();
// The exit status the backend asks for once the program is done: nonzero
// when it could not give the program what it needed (no window could be
// opened, the reason already printed on stderr), else 0.
int32_t sys_exit_status();
