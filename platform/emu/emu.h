// What a host tells the emulated services and asks of them. The emulation
// implements platform/window.h, present.h, audio.h, display.h and the frame
// and exit services of system.h for every host but Windows; see host.h for
// the other direction, and observer.h for what tests watch.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Events (any thread) -------------------------------------------------

// The window's close box, or the end of the session: a close request.
void emu_post_close();
// The display's mode or the window's display changed.
void emu_post_display_change();
// The window must be painted again (uncovered, shown again).
void emu_post_expose();
// Waits up to ms for one of the posts above (for hosts whose events all
// arrive that way).
void emu_wait(uint32_t ms);

// ---- Keys and focus (any thread) -------------------------------------------

// A key of a real keyboard went down or up, by virtual-key code. Presses
// are counted, so two keys sharing a code (both Enter keys) keep it down
// until both are up; the left and right Shift, Control and Alt keys also
// hold the generic code of their kind (0x10, 0x11, 0x12).
void emu_key(int32_t code, bool down);
// Sets a code's physical state directly (a virtual keyboard).
void emu_key_set(int32_t code, bool down);
// Whether the engine's window is the foreground window. Losing the
// foreground lets every key go: a key still held reads up until the host
// reports it down again (a host that can read its keyboard's state when the
// window comes back reports the keys held then).
void emu_set_focus(bool engine_window_in_front);

// ---- Runs (the thread that runs the frames) ----------------------------------

// What a frame sees of the keyboard and of the foreground.
struct EmuFrameInput {
    bool keys[256];  // by virtual-key code: down
    bool in_front;   // the engine's window is the foreground window
};
// While a hook is set, the keys and the foreground are taken once at the
// start of every frame, before the engine polls them, and handed to the
// hook with the frame's number (from 1 at the first frame after the hook was
// set). The hook may read them (a program recording its runs) or replace
// them (one replaying a run); the engine sees exactly what it leaves there,
// for the whole frame, whatever the host reports meanwhile. Set it between
// runs (null: none, the live state again).
using EmuFrameHook = void (*)(uint32_t frame, EmuFrameInput* input, void* user);
void emu_set_frame_hook(EmuFrameHook hook, void* user);

// ---- Sound (the device's own thread) --------------------------------------

// Fills out (bytes long; null to consume without copying) with the queued
// blocks' sound in order, and silence past the end of the queue. Every block
// played to its end is handed back through the device's callback. Returns
// the bytes that came from blocks.
uint32_t emu_audio_pull(void* out, uint32_t bytes);

// ---- Presentation: the window image -------------------------------------------

struct HostImage;
struct HostPaint;
struct HostPicture;

// The finished window image of a paint the host was given, built when first
// asked for (in one pass from the screen), valid until the next paint. Hosts
// that enlarge on the graphics side never call it. An image of no pixels
// (null top_row) when the paint is no longer the window's latest.
HostImage emu_paint_image(const HostPaint& paint);

// Whether the paint is still the window's latest, whose picture and image
// can be read.
bool emu_paint_current(const HostPaint& paint);

// The window image of a picture (scale >= 1), built in out, top row first,
// rows out_stride pixels apart: the screen enlarged and its scanlines
// blended in, in one pass.
void emu_compose_picture(const HostPicture& picture, uint32_t* out, ptrdiff_t out_stride);

// The same for screen rows first .. first + count - 1 alone (the window
// rows they enlarge to), out still pointing at the window image's top row:
// a host whose window keeps its pixels redraws only the rows that changed.
void emu_compose_rows(const HostPicture& picture, int32_t first, int32_t count, uint32_t* out,
                      ptrdiff_t out_stride);

// Whether the host reads which screen rows changed (HostPicture's
// row_changed): a host whose window keeps its pixels and redraws only those
// says so once, before its first paint. For any other host (the default)
// the emulation compares no rows, and every picture's row_changed is null.
void emu_want_changed_rows(bool wanted);

// Whether the host reads the pictures of the paints to come (HostPaint's
// picture, emu_paint_image): true until told otherwise, and again after
// emu_reset. A host that reads none of some paints says so before them (on
// the thread that paints): the stretch of such a paint keeps no copy of
// the screen, the paint carries no picture (scale 0, no rows) and
// emu_paint_image gives it no pixels. Nothing of the window image is made
// for it, and none is owed after it: the paints after the host asks again
// have a picture and an image from the first that stretches the screen
// again, which is whole (every row changed).
void emu_want_pictures(bool wanted);

// The scanline rule as tables, for graphics-side translations: what each
// channel value becomes on a scanline row at the given strength, at full
// coverage (columns 1 and on) and at column 0's share.
void emu_scanline_tables(float strength, uint8_t full[256], uint8_t edge[256]);

// The tables of one strength, kept until another is asked for: what a host
// that enlarges on its graphics side holds.
struct EmuScanlineTables {
    float strength = -1.0f;  // none yet
    uint8_t full[256];
    uint8_t edge[256];
};
// Brings the tables to the given strength; true when they had to change.
bool emu_scanline_tables_at(EmuScanlineTables* tables, float strength);

// A pixel (its top byte dropped) through one of the tables.
inline uint32_t emu_through(const uint8_t table[256], uint32_t p) {
    return static_cast<uint32_t>(table[p >> 16 & 0xFF]) << 16 |
           static_cast<uint32_t>(table[p >> 8 & 0xFF]) << 8 | table[p & 0xFF];
}
