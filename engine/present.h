// The window and its presentation: one fixed-size window centred on the
// desktop that shows the screen surface enlarged by the scale, with an
// optional dark scanline over the first row of every enlarged screen row.
#pragma once

#include <cstdint>
#include <mutex>

struct PlatformWindow;

// What a paint takes from the frame loop, which hands it over with
// presentation_open: step runs one frame (in the display-synchronised mode
// each paint runs one), and lock is frame_lock, held around the copy in the
// threaded mode so that the copy never catches a frame half drawn.
struct FrameSource {
    int32_t (*step)();
    std::mutex* lock;
};

// Open step of presentation (engine_open): the stop and ready flags clear,
// no presentation objects.
void presentation_store_open();

// Creates the window and the presentation objects; 1 on success. On failure
// everything made so far is released and presentation_close has run.
int32_t presentation_open(const FrameSource& source);
// Destroys the window and releases the presentation objects; raises
// stop_requested. Harmless when repeated.
void presentation_close();

intptr_t window_proc(PlatformWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// One paint: 1 to go on painting, 0 when the frame callback ended the game.
int32_t present_frame();

// 1 while each paint runs a frame step (display-synchronised mode); set by
// the UI thread's message loop, read on either thread.
bool frames_in_paint();
void set_frames_in_paint(bool on);

// The engine's window, or null. Any thread.
PlatformWindow* engine_window();

// Slot 14. Synchronised mode (frames run on the UI thread): sets the caption
// at once. Threaded mode: hands the text to the UI thread, which applies it
// at its next paint; the game thread never waits for the UI thread.
void window_caption(const char* text);
// Applies a caption handed over from the game thread (UI thread).
void window_caption_flush();
