// The process's own services: its standard handles, its identity and the
// stop signals (a closed terminal, Ctrl+C, a polite kill).
//
// The programs call proc_guard_std_handles first thing: a program started
// with descriptor 0, 1 or 2 closed would otherwise hand that number to the
// first file, socket or window connection it opens, and a later message on
// standard error would go into it.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens each of the three standard handles that is closed on a harmless
// device (standard input and standard error on /dev/null; standard output
// on /dev/full, so that anything the program writes there fails and is
// reported instead of vanishing) and remembers which were closed.
void proc_guard_std_handles();
// Whether standard handle n (0, 1 or 2) was closed when
// proc_guard_std_handles ran.
bool proc_std_handle_was_closed(int n);

// The program's name as its messages begin ("quillar", "quillar-demo"):
// set once at start (by the program's entry), "quillar" until then.
void proc_set_name(const char* name);
const char* proc_name();

// GetCurrentProcessId.
uint64_t proc_id();
// Whether a process of this id is running (any user's).
bool proc_alive(uint64_t id);

// Calls handler(signal) on SIGINT, SIGTERM and SIGHUP (where the system has
// them), from the signal; interrupted reads and writes are restarted.
// handler may call only the functions below and lock-free atomics.
void proc_catch_stop_signals(void (*handler)(int));
// The signal proc_catch_stop_signals' handler last saw, 0 if none.
int proc_stop_signal();
// Writes bytes to standard error at once (callable from a signal handler).
void proc_write_error(const char* text, size_t size);
// Ends the process at once with status (callable from a signal handler).
[[noreturn]] void proc_exit_now(int status);
