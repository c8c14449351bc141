// The process's services on Windows: its identity and the console's stop
// signals. A Windows program started without standard handles gets none
// by number either, so there is nothing to open in their place.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/process.h"

namespace {

std::atomic<int> last_stop{0};
void (*stop_handler)(int) = nullptr;

extern "C" void on_stop(int signal_number) {
    last_stop.store(signal_number);
    std::signal(signal_number, on_stop);
    if (stop_handler) stop_handler(signal_number);
}

const char* program_name = "quillar";

}  // namespace

void proc_set_name(const char* name) { program_name = name && *name ? name : "quillar"; }

const char* proc_name() { return program_name; }

void proc_guard_std_handles() {}

bool proc_std_handle_was_closed(int) { return false; }

uint64_t proc_id() { return GetCurrentProcessId(); }

bool proc_alive(uint64_t id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void proc_catch_stop_signals(void (*handler)(int)) {
    stop_handler = handler;
    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
}

int proc_stop_signal() { return last_stop.load(); }

void proc_write_error(const char* text, size_t size) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
}

void proc_exit_now(int status) { ExitProcess(static_cast<UINT>(status)); }
