// The display queries, the frame and exit services and the reset, for
// every host but Windows.
#include "platform/display.h"
#include "platform/emu/emu.h"
#include "platform/emu/emu_internal.h"
#include "platform/emu/host.h"
#include "platform/system.h"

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
}

void sys_frame_end() { host_frame_end(); }

// A window that could not be opened ends the program with status 1
// instead of a silent 0.
int32_t sys_exit_status() { return emu_window_failed() ? 1 : 0; }

void emu_reset() {
    emu_window_reset();
    emu_present_reset();
    emu_audio_reset();
}
