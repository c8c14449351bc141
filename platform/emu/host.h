// The host beneath the emulated window, presentation and wave services:
// what differs between running headless, on an SDL2 desktop and in a
// browser, and nothing more.
//
// The emulation (platform/emu/) keeps everything the engine asked of the
// window manager, the message queue, the render target and the wave device;
// a host only opens a window, shows each paint's picture in it, reports
// what happened to it (through emu.h), plays sound it is handed, and tells
// the display's rate and size and the time. Each host fills in every
// function here, or leaves one that has a default (host_defaults.cpp: the
// window's place, showing, title and frame, icons, the cursor, the sound
// device, the frame hooks) to the emulation through quillar_add_host's
// DEFAULTS (cmake/hosts.cmake). Unless said otherwise, the functions are called on the
// thread that runs the message loop (the UI thread).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- The display ------------------------------------------------------

struct HostDisplay {
    int32_t refresh_rate;                   // Hz of the display's current mode; 0 when unknown
    int32_t desktop_width, desktop_height;  // the whole desktop
    int32_t work_width, work_height;        // what a maximised window gets
};

// The display the window opens on. False when no display can be reached;
// *reason (static text, may be null) then says why.
bool host_display(HostDisplay* display, const char** reason);

// ---- The window: one at a time ------------------------------------------

// Makes the window, hidden, for a window class of the given name (the name
// the window system knows the program's windows by) and a UTF-8 title.
// False, with *reason, when no window can be made.
bool host_window_create(const char* class_name, const char* title, const char** reason);
// The client area's place on the desktop and its size, in pixels.
void host_window_place(int32_t x, int32_t y, int32_t width, int32_t height);
void host_window_show(bool shown);
void host_window_set_title(const char* title);
void host_window_destroy();
// What the window's frame adds around the client area on each side.
struct HostFrame {
    int32_t left, top, right, bottom;
};
HostFrame host_window_frame();

// An icon of the program's own resources by name, at a size in pixels: an
// opaque handle, kept until host_icon_free, or null when nothing loads.
// The window keeps its own copy of an icon it is given. which: 0 the small
// icon, 1 the big one.
void* host_icon_load(const char* name, int32_t size);
void host_icon_free(void* icon);
void host_window_set_icon(int32_t which, void* icon);
void host_set_arrow_cursor();

// Delivers what happened to the window since the last call (through emu.h),
// first waiting up to wait_ms for something to happen.
void host_pump(uint32_t wait_ms);

// ---- Presentation ---------------------------------------------------------

// A finished window image: the client area's pixels, 0x00RRGGBB, row by row
// from the top; stride is the step in pixels from one row to the next below
// (negative for memory that holds the bottom row first).
struct HostImage {
    const uint32_t* top_row;
    int32_t width, height;
    ptrdiff_t stride;
};

// The screen as a paint enlarges it: width x height pixels 0x00RRGGBB (the
// top byte is to be ignored), shown as scale x scale blocks with the
// scanlines of platform/scanlines.h at the given opacity over them (none
// at 0, or at scale 1). scale is 0 when the paint was not a plain
// enlargement of a screen with its scanlines: then only the finished image
// (emu_paint_image) says what the window shows, and top_row is null.
//
// row_changed (height entries) says which screen rows differ from the
// paint just before (serial - 1): nonzero where a row changed, and
// rows_changed how many did. It is null, every row to be taken as new,
// when that paint was no picture of the same size, scale and strength on
// the same target. A host whose window keeps what it showed last redraws
// only those rows, and with none changed need not touch the window.
struct HostPicture {
    const uint32_t* top_row;
    int32_t width, height;
    ptrdiff_t stride;  // pixels from one row to the next below
    int32_t scale;
    float scanline_strength;
    const uint8_t* row_changed;
    int32_t rows_changed;
};

// One paint of the window: the picture and the client area's size. Valid
// until the next paint; serial tells one paint from another.
struct HostPaint {
    HostPicture picture;
    int32_t width, height;
    uint64_t serial;
};

// Shows the paint in the window: the host either enlarges the picture
// itself, keeping exactly to the scanline rule (emu_scanline_tables), or
// asks for the finished image (emu_paint_image). frame_ran says whether a
// frame of the program ran inside this paint (frames paced by the display).
// The host paces here: it returns after the display's refresh where it can
// wait for it, and otherwise after sleeping out the rest of one display
// period, so that the message loop paints at the display's rate.
void host_present(const HostPaint& paint, bool frame_ran);

// ---- Sound ------------------------------------------------------------------

// Opens the sound device for interleaved PCM at the given rate, channel
// count and sample size. From then on the device asks for sound, on a thread
// of its own or at the host's frame ends, through emu_audio_pull. False when
// there is no device; the host has then said why where it has somewhere to
// say it.
bool host_audio_open(uint32_t sample_rate, uint16_t channels, uint16_t bits_per_sample);
// Closes the device; no emu_audio_pull runs once this returns.
void host_audio_close();

// ---- Time -------------------------------------------------------------------

// The processor's time-stamp counter, or what stands in for it.
uint64_t host_timestamp();
// Around every frame, on the thread that runs the frames (hosts with a
// virtual clock advance it here).
void host_frame_begin();
void host_frame_end();
