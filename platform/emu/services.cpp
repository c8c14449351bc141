// The display queries, the frame and exit services, the observer and the
// reset, for every host but Windows.
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/display.h"
#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/system.h"

namespace {

std::atomic<const EmuObserver*> observer{nullptr};
// Cleared once the observer takes no more presentation calls, so that they
// are not formatted for nothing.
std::atomic<bool> present_calls_wanted{true};

// An observer that takes entries is installed and still wants them.
void open_entries(const EmuObserver* watch) {
    present_calls_wanted.store(true);
    emu_present_entries.store(watch && watch->present_call, std::memory_order_relaxed);
}

}  // namespace

std::atomic<bool> emu_present_entries{false};

int32_t display_refresh_rate() {
    HostDisplay display{};
    return host_display(&display, nullptr) ? display.refresh_rate : 0;
}

void display_desktop_size(int32_t* width, int32_t* height) {
    HostDisplay display{};
    const bool known = host_display(&display, nullptr);
    if (width) *width = known ? display.desktop_width : 0;
    if (height) *height = known ? display.desktop_height : 0;
}

uint64_t sys_timestamp() { return host_timestamp(); }

void sys_frame_begin() {
    emu_present_note_frame();
    host_frame_begin();
    emu_frame_input();
}

void sys_frame_end() { host_frame_end(); }

// A window that could not be opened ends the program with status 1
// instead of a silent 0.
int32_t sys_exit_status() { return emu_window_failed() ? 1 : 0; }

void emu_observe(const EmuObserver* watch) {
    open_entries(watch);
    observer.store(watch);
}

const EmuObserver* emu_observer() { return observer.load(std::memory_order_acquire); }

void emu_tell_present(int32_t objects, const char* format, ...) {
    const EmuObserver* watch = emu_observer();
    if (!watch || !watch->present_call) return;
    char entry[128] = "";
    if (present_calls_wanted.load(std::memory_order_relaxed)) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(entry, sizeof entry, format, args);
        va_end(args);
    } else if (objects == 0) {
        return;  // nothing to log and nothing to count
    }
    if (!watch->present_call(watch->user, entry, objects)) {
        present_calls_wanted.store(false, std::memory_order_relaxed);
        emu_present_entries.store(false, std::memory_order_relaxed);
    }
}

bool emu_told_to_fail(EmuPresentFailure service) {
    const EmuObserver* watch = emu_observer();
    return watch && watch->present_fails && watch->present_fails(watch->user, service);
}

void emu_tell_window(EmuWindowEvent event, int32_t size, const char* name) {
    const EmuObserver* watch = emu_observer();
    if (watch && watch->window_event) watch->window_event(watch->user, event, size, name);
}

void emu_reset() {
    emu_window_reset();
    emu_audio_reset();
    emu_want_pictures(true);
    open_entries(emu_observer());
}
