// The frame loop and its pacing. run settles the configuration into a
// screen surface and a window, then either lets every paint run a frame
// (display-synchronised) or runs the frames on game_thread with a clock of
// its own (threaded), until the game or the user ends it.
#include "engine/frame.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/engine_state.h"
#include "engine/gfx/surface.h"
#include "engine/keyboard.h"
#include "engine/present.h"
#include "platform/display.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

int32_t refresh_rate = 0;
FrameFn frame_callback = nullptr;
bool threaded_mode = false;
bool run_started = false;

std::mutex frame_mutex;
bool frame_lock_live = false;

// Sleeps shorter than this are not worth the timer's granularity.
constexpr double MIN_SLEEP_MS = 2.0;
// How often run looks whether game_thread has ended.
constexpr uint32_t THREAD_POLL_MS = 16;

}  // namespace

void frame_store_open() {
    keyboard_reset();
    thread_quit.store(false);
    thread_running.store(false);
    refresh_rate = display_refresh_rate();
    set_target(-1);
    set_color_key(0);
    frame_callback = nullptr;
    threaded_mode = false;
    run_started = false;
    frame_lock_live = true;
}

void frame_store_close() { frame_lock_live = false; }

int32_t frame_refresh_rate() { return refresh_rate; }

bool frame_lock_exists() { return frame_lock_live; }

void auto_scale() {
    const EngineConfig& cfg = engine_config();
    int32_t desktop_width = 0;
    int32_t desktop_height = 0;
    display_desktop_size(&desktop_width, &desktop_height);
    // Room for the window's border (16) and its caption and border (64).
    int32_t sx = (desktop_width - 16) / cfg.width;
    int32_t sy = (desktop_height - 64) / cfg.height;
    int32_t m = std::min(sx, sy);
    // The scale field holds 8 bits; a desktop that would allow more than 255
    // gets 255 rather than a wrapped value.
    int32_t scale = m > 1 ? std::min(m, 255) : 1;
    cfg_screen(cfg.width, cfg.height, scale);
}

bool run_prepare(FrameFn frame) {
    const EngineConfig& cfg = engine_config();
    // Nothing can be paced or shown without a rate and a size; auto_scale
    // and the game thread's period would divide by them.
    if (cfg.frame_rate == 0 || cfg.width == 0 || cfg.height == 0) return false;
    if (cfg.scale == 0) auto_scale();
    engine_lock_config();
    int32_t scale = cfg.scale;
    SurfaceId screen = surface_create(scale * cfg.width, scale * cfg.height, 0);
    if (screen < 0) return false;
    set_screen_surface(screen);
    set_target(screen);
    frame_callback = frame;
    return true;
}

int32_t frame_step() {
    sys_frame_begin();
    key_poll(engine_window());
    surface_clear(screen_surface());
    int32_t result = frame_callback ? frame_callback() : 0;
    sys_frame_end();
    return result;
}

FrameSource frame_source() { return {frame_step, &frame_mutex}; }

void message_loop(int32_t paint_frames) {
    set_frames_in_paint(paint_frames != 0);
    WindowMessage msg{};
    // A quit message is neither dispatched nor an end: only stop_requested
    // ends the loop, tested again after every message.
    while (!stop_requested.load()) {
        if (win_get_message(&msg)) {
            win_translate(&msg);
            win_dispatch(&msg);
        }
    }
    // A caption handed over by the last frames still reaches the window.
    window_caption_flush();
}

uint32_t frame_sleep_ms(double game_period, int64_t t0, int64_t t1, int64_t frequency) {
    // Each frame is timed on its own: no budget carried over, no catching up.
    double elapsed = static_cast<double>(t1 - t0) * 1000.0 / static_cast<double>(frequency);
    double remaining = game_period - elapsed;
    if (!(remaining > MIN_SLEEP_MS)) return 0;
    // Only a counter that ran backwards could ask for more than 32 bits hold.
    return remaining < 4294967295.0 ? static_cast<uint32_t>(remaining) : 0xFFFFFFFFu;
}

void game_thread() {
    const double game_period = 1000.0 / static_cast<double>(engine_config().frame_rate);
    thread_running.store(true);
    while (!thread_quit.load()) {
        int64_t frequency = sys_perf_frequency();
        int64_t t0 = sys_perf_counter();
        {
            std::lock_guard<std::mutex> hold(frame_mutex);
            if (frame_step() == 0) thread_quit.store(true);
        }
        int64_t t1 = sys_perf_counter();
        if (uint32_t ms = frame_sleep_ms(game_period, t0, t1, frequency)) sys_sleep(ms);
    }
    stop_requested.store(true);
    // Last: once this is clear, run may return and shutdown may delete
    // frame_lock.
    thread_running.store(false);
}

void engine_run(FrameFn frame) {
    // One run per opening of the engine: the configuration is locked and the
    // screen and window of the first run still exist until shutdown.
    if (!engine_is_open()) return;
    const EngineConfig& cfg = engine_config();
    if (cfg.frame_rate == 0 || cfg.width == 0 || cfg.height == 0) return;
    if (run_started) return;
    run_started = true;
    sys_timer_begin(1);
    if (!run_prepare(frame)) {
        // No screen to draw into: the same as a presentation that failed.
        presentation_close();
        frame_store_close();
        sys_timer_end(1);
        return;
    }
    threaded_mode = static_cast<int64_t>(refresh_rate) != static_cast<int64_t>(cfg.frame_rate);
    if (!presentation_open(frame_source())) {
        // Nothing can be shown: frame_lock goes with the presentation.
        frame_store_close();
    } else {
        if (threaded_mode) {
            // Raised before the thread exists, so run can never see it clear
            // while the thread is still to start.
            thread_running.store(true);
            if (!sys_thread_start(game_thread)) sys_fatal();
            message_loop(0);
            thread_quit.store(true);
            while (thread_running.load()) sys_sleep(THREAD_POLL_MS);
        } else {
            message_loop(1);
        }
    }
    sys_timer_end(1);
}
