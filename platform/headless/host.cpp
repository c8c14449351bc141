// The headless host: a virtual display, window and sound device under the
// emulated services, deterministic, for the tests and the tools.
//
// The display is 60 Hz and 1920 x 1080 until told otherwise. The window
// has an 8-pixel border on every side and a 23-pixel caption bar and is
// shown nowhere: a present keeps only the paint, and the window image is
// built from it, in one pass, when something looks.
// Presents never wait; one that ran no frame (frames on their own thread)
// sleeps a millisecond, so the message loop does not spin hot. The sound
// device's time advances by one frame's worth of samples (remainders
// carried) at the end of every frame, and what falls due is played there,
// on the thread that runs the frames.
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/instruments.h"
#include "platform/system.h"

namespace {

constexpr int32_t DEFAULT_REFRESH = 60;
constexpr int32_t DEFAULT_DESKTOP_WIDTH = 1920;
constexpr int32_t DEFAULT_DESKTOP_HEIGHT = 1080;
constexpr HostFrame WINDOW_FRAME = {8, 31, 8, 8};
constexpr uint32_t DEFAULT_FRAME_RATE = 60;

std::atomic<int32_t> refresh_rate{DEFAULT_REFRESH};
std::atomic<int32_t> desktop_width{DEFAULT_DESKTOP_WIDTH};
std::atomic<int32_t> desktop_height{DEFAULT_DESKTOP_HEIGHT};
std::atomic<uint64_t> timestamp{0};

std::atomic<uint32_t> frames_run{0};
std::atomic<uint32_t> presents{0};

// The virtual keyboard's physical state, which the emulation is told again
// whenever the engine's window comes back to the foreground.
constexpr int32_t KEY_CODES = 256;
std::atomic<bool> keys_held[KEY_CODES];
std::atomic<HlFrameHook> begin_hook{nullptr};
std::atomic<void*> begin_user{nullptr};
std::atomic<HlFrameHook> end_hook{nullptr};
std::atomic<void*> end_user{nullptr};
std::atomic<HlPresentHook> present_hook{nullptr};
std::atomic<void*> present_user{nullptr};

// The module's icon resources: loads of these names at these sizes succeed.
struct IconResource {
    char name[40];
    int32_t size;
};
constexpr int32_t ICON_RESOURCES = 8;
std::mutex icon_mutex;
IconResource icon_resources[ICON_RESOURCES];
int32_t icon_resource_count = 0;

// The window image, written only on the presenting thread. A present keeps
// the paint; the image is built from it only when someone looks, since most
// presents never are.
std::vector<uint32_t> window_image;
HostPaint last_paint{};
bool painted = false;
bool image_stale = false;
std::atomic<HlPaintHook> paint_hook{nullptr};
std::atomic<void*> paint_user{nullptr};

// The window image of the last paint, top row first; false when there is
// none to be had.
bool build_window_image() {
    if (!image_stale) return !window_image.empty();
    if (!emu_paint_current(last_paint)) return false;
    image_stale = false;
    const size_t width = static_cast<size_t>(last_paint.width);
    if (last_paint.picture.scale > 0) {
        window_image.resize(width * static_cast<size_t>(last_paint.height));
        emu_compose_picture(last_paint.picture, window_image.data(), static_cast<ptrdiff_t>(width));
        return true;
    }
    // Not a plain enlargement: the finished image, turned upright; none for
    // a paint whose picture was not kept (hl_keep_pictures).
    const HostImage image = emu_paint_image(last_paint);
    if (!image.top_row) {
        window_image.clear();
        return false;
    }
    window_image.resize(width * static_cast<size_t>(last_paint.height));
    for (int32_t r = 0; r < image.height; ++r)
        std::memcpy(window_image.data() + static_cast<size_t>(r) * width,
                    image.top_row + r * image.stride, width * sizeof(uint32_t));
    return true;
}

// The sound device.
struct Device {
    std::mutex lock;
    bool open = false;
    bool fail_open = false;
    uint32_t rate = 0;
    uint32_t frame_bytes = 0;
    uint32_t frame_rate = DEFAULT_FRAME_RATE;
    uint64_t remainder = 0;  // sample-rate units carried between frames
};
Device device;

// The instruments watch every run, whether or not a test resets first.
[[maybe_unused]] const bool instruments_installed = (hl_instruments_install(), true);

// Plays samples sample frames of device time.
void advance(uint64_t samples) {
    uint32_t frame_bytes = 0;
    {
        std::lock_guard<std::mutex> hold(device.lock);
        if (!device.open) return;
        frame_bytes = device.frame_bytes;
    }
    if (frame_bytes == 0) return;
    constexpr uint64_t CHUNK = 1u << 20;
    while (samples > 0) {
        const uint64_t n = samples < CHUNK ? samples : CHUNK;
        emu_audio_pull(nullptr, static_cast<uint32_t>(n * frame_bytes));
        samples -= n;
    }
}

}  // namespace

// ---- The host ---------------------------------------------------------------

bool host_display(HostDisplay* display, const char** reason) {
    if (reason) *reason = nullptr;
    if (!display) return false;
    display->refresh_rate = refresh_rate.load();
    display->desktop_width = desktop_width.load();
    display->desktop_height = desktop_height.load();
    display->work_width = display->desktop_width;
    display->work_height = display->desktop_height;
    return true;
}

bool host_window_create(const char*, const char*, const char** reason) {
    if (reason) *reason = nullptr;
    return true;
}
HostFrame host_window_frame() { return WINDOW_FRAME; }

void* host_icon_load(const char* name, int32_t size) {
    std::lock_guard<std::mutex> hold(icon_mutex);
    for (int32_t i = 0; i < icon_resource_count; ++i) {
        IconResource& icon = icon_resources[i];
        if (icon.size == size && std::strcmp(icon.name, name) == 0) return &icon;
    }
    return nullptr;
}

// Every event is posted straight to the emulation.
void host_pump(uint32_t wait_ms) {
    if (wait_ms) emu_wait(wait_ms);
}

void host_present(const HostPaint& paint, bool frame_ran) {
    presents.fetch_add(1);
    last_paint = paint;
    painted = true;
    image_stale = true;
    if (HlPaintHook hook = paint_hook.load()) hook(frames_run.load(), paint_user.load());
    if (HlPresentHook hook = present_hook.load()) {
        if (build_window_image())
            hook(frames_run.load(), window_image.data(), last_paint.width, last_paint.height,
                 present_user.load());
    }
    if (!frame_ran) sys_sleep(1);
}

bool host_audio_open(uint32_t sample_rate, uint16_t channels, uint16_t bits_per_sample) {
    {
        std::lock_guard<std::mutex> hold(device.lock);
        if (device.fail_open) return false;
        device.open = true;
        device.rate = sample_rate;
        device.frame_bytes = static_cast<uint32_t>(channels) * bits_per_sample / 8;
        device.remainder = 0;
    }
    hl_instruments_audio_restart();
    return true;
}

void host_audio_close() {
    std::lock_guard<std::mutex> hold(device.lock);
    device.open = false;
}

uint64_t host_timestamp() { return timestamp.load(); }

void host_frame_begin() {
    uint32_t frame = frames_run.fetch_add(1) + 1;
    if (HlFrameHook hook = begin_hook.load()) hook(frame, begin_user.load());
}

void host_frame_end() {
    // The device's time moves with the frames; what falls due is played
    // before the hook sees the frame as ended.
    hl_audio_frame();
    if (HlFrameHook hook = end_hook.load()) hook(frames_run.load(), end_user.load());
}

// ---- The control panel --------------------------------------------------------

void hl_reset() {
    refresh_rate.store(DEFAULT_REFRESH);
    desktop_width.store(DEFAULT_DESKTOP_WIDTH);
    desktop_height.store(DEFAULT_DESKTOP_HEIGHT);
    timestamp.store(0);
    frames_run.store(0);
    presents.store(0);
    for (std::atomic<bool>& key : keys_held) key.store(false);
    hl_set_frame_begin_hook(nullptr, nullptr);
    hl_set_frame_end_hook(nullptr, nullptr);
    hl_set_present_hook(nullptr, nullptr);
    hl_set_paint_hook(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> hold(icon_mutex);
        icon_resource_count = 0;
    }
    window_image.clear();
    window_image.shrink_to_fit();
    last_paint = HostPaint{};
    painted = false;
    image_stale = false;
    hl_audio_reset();
    hl_instruments_reset();
    hl_instruments_install();
    emu_reset();
}

void hl_set_refresh_rate(int32_t hz) { refresh_rate.store(hz); }

void hl_set_desktop(int32_t width, int32_t height) {
    desktop_width.store(width);
    desktop_height.store(height);
}

void hl_set_timestamp(uint64_t value) { timestamp.store(value); }
void hl_set_key(int32_t code, bool down) {
    if (code < 0 || code >= KEY_CODES) return;
    keys_held[code].store(down);
    emu_key_set(code, down);
}

void hl_set_focus(bool engine_window_in_front) {
    emu_set_focus(engine_window_in_front);
    if (!engine_window_in_front) return;
    for (int32_t code = 0; code < KEY_CODES; ++code)
        if (keys_held[code].load()) emu_key_set(code, true);
}

void hl_add_icon(const char* name, int32_t size) {
    std::lock_guard<std::mutex> hold(icon_mutex);
    if (!name || icon_resource_count >= ICON_RESOURCES) return;
    IconResource& icon = icon_resources[icon_resource_count++];
    size_t length = strnlen(name, sizeof icon.name - 1);
    std::memcpy(icon.name, name, length);
    icon.name[length] = '\0';
    icon.size = size;
}

void hl_request_close() { emu_post_close(); }
void hl_request_display_change() { emu_post_display_change(); }

const uint32_t* hl_window_image(int32_t* width, int32_t* height) {
    const bool ready = painted && build_window_image();
    if (width) *width = ready ? last_paint.width : 0;
    if (height) *height = ready ? last_paint.height : 0;
    return ready ? window_image.data() : nullptr;
}

bool hl_last_paint(HostPaint* paint) {
    if (paint && painted) *paint = last_paint;
    return painted;
}

void hl_set_frame_begin_hook(HlFrameHook hook, void* user) {
    begin_user.store(user);
    begin_hook.store(hook);
}

void hl_set_frame_end_hook(HlFrameHook hook, void* user) {
    end_user.store(user);
    end_hook.store(hook);
}

uint32_t hl_frames_run() { return frames_run.load(); }

void hl_set_present_hook(HlPresentHook hook, void* user) {
    present_user.store(user);
    present_hook.store(hook);
}

void hl_set_paint_hook(HlPaintHook hook, void* user) {
    paint_user.store(user);
    paint_hook.store(hook);
}

uint32_t hl_presents() { return presents.load(); }

void hl_keep_pictures(bool keep) { emu_want_pictures(keep); }

void hl_compose_window(const uint32_t* surface, int32_t surface_width, int32_t surface_height,
                       int32_t width, int32_t height, int32_t scale, float strength,
                       uint32_t* out) {
    if (!surface || width < 1 || height < 1) return;
    // Picture row r sits at memory row surface_height - 1 - r.
    const HostPicture picture{surface + static_cast<size_t>(surface_height - 1) * surface_width,
                              width,
                              height,
                              -static_cast<ptrdiff_t>(surface_width),
                              scale,
                              strength,
                              nullptr,
                              height};
    emu_compose_picture(picture, out, static_cast<ptrdiff_t>(width) * scale);
}

// ---- The sound device's controls ----------------------------------------------

void hl_audio_set_frame_rate(uint32_t rate) {
    std::lock_guard<std::mutex> hold(device.lock);
    if (rate > 0) device.frame_rate = rate;
}

void hl_audio_frame() {
    uint64_t samples = 0;
    {
        std::lock_guard<std::mutex> hold(device.lock);
        if (!device.open) return;
        // sample rate / frame rate per frame, the remainder carried.
        device.remainder += device.rate;
        samples = device.remainder / device.frame_rate;
        device.remainder %= device.frame_rate;
    }
    advance(samples);
}

void hl_audio_advance_samples(uint64_t samples) {
    {
        std::lock_guard<std::mutex> hold(device.lock);
        if (!device.open) return;
    }
    advance(samples);
}

uint32_t hl_audio_pull(int16_t* out, uint32_t frames) {
    uint32_t frame_bytes = 0;
    {
        std::lock_guard<std::mutex> hold(device.lock);
        if (!device.open) return 0;
        frame_bytes = device.frame_bytes;
    }
    if (frame_bytes == 0) return 0;
    return emu_audio_pull(out, frames * frame_bytes) / frame_bytes;
}

void hl_audio_fail_open(bool fail) {
    std::lock_guard<std::mutex> hold(device.lock);
    device.fail_open = fail;
}

void hl_audio_reset() {
    {
        std::lock_guard<std::mutex> hold(device.lock);
        device.fail_open = false;
        device.frame_rate = DEFAULT_FRAME_RATE;
        device.remainder = 0;
    }
    hl_audio_set_sink(nullptr, nullptr);
    emu_audio_reset();
    hl_instruments_audio_restart();
}

const HostControls headless_controls{
    "headless",      hl_reset,         hl_set_refresh_rate,
    hl_set_key,      hl_set_focus,     hl_set_frame_begin_hook,
    hl_window_image, hl_request_close, hl_last_paint,
};
