// The frame loop: run (slot 51) with its two pacing modes, one frame step,
// the UI thread's message loop, the game thread, and frame_lock.
//
// Display-synchronised mode (display refresh rate == frame rate): every
// paint of the window runs one frame step, and presenting paces the game.
// Threaded mode: game_thread runs the frame steps on its own clock under
// frame_lock, while the UI thread keeps presenting the latest finished frame.
#pragma once

#include <cstdint>

#include "engine/api.h"
#include "engine/present.h"

// Open step of input and timing (engine_open): every key up, the thread
// flags clear, the display's refresh rate read once, no drawing target and
// default colour key 0, frame_lock created.
void frame_store_open();
// Deletes frame_lock (shutdown, right after presentation_close; and run,
// when it could show nothing and closed the presentation). Harmless when
// repeated.
void frame_store_close();
int32_t frame_refresh_rate();

// Slot 51.
void engine_run(FrameFn frame);

// The part of run that turns the configuration into a screen: settles the
// automatic scale, locks the configuration, creates the screen surface, makes
// it the target and remembers the frame callback. False (nothing created)
// when the frame rate, width or height is 0 or the screen surface cannot be
// made. Exposed for benchmarks that step frames without a window.
bool run_prepare(FrameFn frame);

// Scale 0: the largest whole enlargement that fits the desktop (at least 1,
// at most 255), stored through cfg_screen.
void auto_scale();

// One frame: key_poll, clear the screen surface, call the frame callback.
// Returns the callback's result.
int32_t frame_step();

// What the presentation's paints take from the frame loop: frame_step and
// frame_lock.
FrameSource frame_source();

// The UI thread's loop; ends once stop_requested is raised.
void message_loop(int32_t paint_runs_frames);

// The thread procedure of the threaded mode.
void game_thread();

// game_thread's wait after one frame: the period (ms) less the time from t0
// to t1 on a counter of the given frequency, truncated to whole
// milliseconds; 0 (no sleep) when 2 ms or less remain.
uint32_t frame_sleep_ms(double game_period, int64_t t0, int64_t t1, int64_t frequency);

// frame_lock: created by frame_store_open, deleted by frame_store_close.
// The lock itself is a static mutex that is never destroyed, so a late user
// can never meet freed memory; frame_lock_exists models its creation and
// deletion.
bool frame_lock_exists();
