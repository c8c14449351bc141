// The window and its presentation: one fixed-size window centred on the
// desktop that shows the screen surface enlarged by the scale, with an
// optional dark scanline over the first row of every enlarged screen row.
#pragma once

#include <cstdint>

struct PlatformWindow;

// Open step of presentation (engine_open): frame_lock created, the stop and
// ready flags clear, no presentation objects.
void presentation_store_open();

// Creates the window and the presentation objects; 1 on success. On failure
// everything made so far is released and presentation_close has run.
int32_t presentation_open();
// Destroys the window and releases the presentation objects; raises
// stop_requested and deletes frame_lock. Harmless when repeated.
void presentation_close();

intptr_t window_proc(PlatformWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// One paint: 1 to go on painting, 0 when the frame callback ended the game.
int32_t present_frame();

// The engine's window, or null. Any thread.
PlatformWindow* engine_window();

// Slot 14. Synchronised mode (frames run on the UI thread): sets the caption
// at once. Threaded mode: hands the text to the UI thread, which applies it
// at its next paint; the game thread never waits for the UI thread.
void window_caption(const char* text);
// Applies a caption handed over from the game thread (UI thread).
void window_caption_flush();
