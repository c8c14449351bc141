// The null host: the least a host writes under the shared emulation, and
// the template a new host starts from. It writes the verbs of
// platform/emu/host.h that every host must (the display, making the
// window, the pump, the paint, the time, and the frame's beginning for its
// controls) and leaves the rest to the emulation's defaults
// (platform/emu/host_defaults.cpp, chosen in platform/null/CMakeLists.txt):
// no window system and no sound device. It shows nothing, plays nothing
// and waits for nothing; the keys are a keyboard's events (emu_key), and
// the window image is the finished one the emulation builds on request.
// Its controls (null.h) let the host table run over it
// (tests/host/null_host_test.cpp).
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/emu/observer.h"
#include "platform/system.h"
#include "platform/null/null.h"

namespace {

std::atomic<int32_t> refresh_rate{60};
std::atomic<uint64_t> ticks{0};
std::atomic<void (*)(uint32_t, void*)> begin_hook{nullptr};
std::atomic<void*> begin_user{nullptr};
std::atomic<uint32_t> frames{0};
HostPaint last_paint{};
std::vector<uint32_t> image;

}  // namespace

bool host_display(HostDisplay* display, const char** reason) {
    if (reason) *reason = nullptr;
    *display = HostDisplay{refresh_rate.load(), 1920, 1080, 1920, 1080};
    return true;
}
bool host_window_create(const char*, const char*, const char** reason) {
    if (reason) *reason = nullptr;
    return true;
}
void host_pump(uint32_t wait_ms) {
    if (wait_ms) emu_wait(wait_ms);
}
void host_present(const HostPaint& paint, bool frame_ran) {
    last_paint = paint;
    if (!frame_ran) sys_sleep(1);
}
uint64_t host_timestamp() { return ticks.fetch_add(1); }
void host_frame_begin() {
    const uint32_t frame = frames.fetch_add(1) + 1;
    if (auto hook = begin_hook.load()) hook(frame, begin_user.load());
}

// ---- The controls ---------------------------------------------------------------

namespace {

void reset() {
    refresh_rate.store(60);
    frames.store(0);
    begin_hook.store(nullptr);
    last_paint = HostPaint{};
    image.clear();
    emu_reset();
}
void set_refresh_rate(int32_t hz) { refresh_rate.store(hz); }
void set_key(int32_t code, bool down) { emu_key(code, down); }
void set_focus(bool in_front) { emu_set_focus(in_front); }
void set_frame_begin_hook(void (*hook)(uint32_t, void*), void* user) {
    begin_user.store(user);
    begin_hook.store(hook);
}
void request_close() { emu_post_close(); }

bool last_paint_of(HostPaint* paint) {
    if (!last_paint.serial) return false;
    *paint = last_paint;
    return true;
}

const uint32_t* window_image(int32_t* width, int32_t* height) {
    const HostImage finished = emu_paint_image(last_paint);
    if (!finished.top_row) return nullptr;
    image.resize(static_cast<size_t>(finished.width) * finished.height);
    for (int32_t y = 0; y < finished.height; ++y)
        std::memcpy(image.data() + static_cast<size_t>(y) * finished.width,
                    finished.top_row + y * finished.stride, finished.width * sizeof(uint32_t));
    *width = finished.width;
    *height = finished.height;
    return image.data();
}

}  // namespace

const HostControls null_controls{
    "null",       reset,         set_refresh_rate, set_key, set_focus, set_frame_begin_hook,
    window_image, request_close, last_paint_of,
};
