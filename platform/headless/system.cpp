// The headless display, time-stamp counter and frame clock, and the reset
// that puts the whole backend back to its defaults.
#include <atomic>

#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_internal.h"
#include "platform/system.h"

namespace {

constexpr int32_t DEFAULT_REFRESH = 60;
constexpr int32_t DEFAULT_DESKTOP_WIDTH = 1920;
constexpr int32_t DEFAULT_DESKTOP_HEIGHT = 1080;

std::atomic<int32_t> refresh_rate{DEFAULT_REFRESH};
std::atomic<int32_t> desktop_width{DEFAULT_DESKTOP_WIDTH};
std::atomic<int32_t> desktop_height{DEFAULT_DESKTOP_HEIGHT};
std::atomic<uint64_t> timestamp{0};

std::atomic<uint32_t> frames_run{0};
std::atomic<HlFrameHook> begin_hook{nullptr};
std::atomic<void*> begin_user{nullptr};
std::atomic<HlFrameHook> end_hook{nullptr};
std::atomic<void*> end_user{nullptr};

}  // namespace

int32_t display_refresh_rate() { return refresh_rate.load(); }

void display_desktop_size(int32_t* width, int32_t* height) {
    if (width) *width = desktop_width.load();
    if (height) *height = desktop_height.load();
}

uint64_t sys_timestamp() { return timestamp.load(); }

void sys_frame_begin() {
    uint32_t frame = frames_run.fetch_add(1) + 1;
    hl_present_note_frame();
    if (HlFrameHook hook = begin_hook.load()) hook(frame, begin_user.load());
}

void sys_frame_end() {
    uint32_t frame = frames_run.load();
    // The device's time moves with the frames; what falls due is played
    // before the hook sees the frame as ended.
    hl_audio_frame();
    if (HlFrameHook hook = end_hook.load()) hook(frame, end_user.load());
}

void hl_set_refresh_rate(int32_t hz) { refresh_rate.store(hz); }

void hl_set_desktop(int32_t width, int32_t height) {
    desktop_width.store(width);
    desktop_height.store(height);
}

void hl_set_timestamp(uint64_t value) { timestamp.store(value); }

void hl_set_frame_begin_hook(HlFrameHook hook, void* user) {
    begin_user.store(user);
    begin_hook.store(hook);
}

void hl_set_frame_end_hook(HlFrameHook hook, void* user) {
    end_user.store(user);
    end_hook.store(hook);
}

uint32_t hl_frames_run() { return frames_run.load(); }

void hl_reset() {
    refresh_rate.store(DEFAULT_REFRESH);
    desktop_width.store(DEFAULT_DESKTOP_WIDTH);
    desktop_height.store(DEFAULT_DESKTOP_HEIGHT);
    timestamp.store(0);
    frames_run.store(0);
    hl_set_frame_begin_hook(nullptr, nullptr);
    hl_set_frame_end_hook(nullptr, nullptr);
    hl_window_reset();
    hl_present_reset();
    hl_audio_reset();
}

// The headless window always opens.
int32_t sys_exit_status() { return 0; }
