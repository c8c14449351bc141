// The headless backend's control panel: what a test or a tool sets and
// reads instead of a real display, window manager, keyboard and screen.
// The host (host.cpp) fills in platform/emu/host.h; its instruments
// (instruments.cpp) are the emulation's one observer (observer.h).
//
// The virtual display defaults to 60 Hz and 1920 x 1080. The virtual window
// records what the engine asked of it; its client image is built in memory
// from the last present when asked for, exactly as a window would show it
// (the screen enlarged, scanlines blended in). Keys and focus are set here and read by the engine
// through win_async_key_state and win_foreground.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/emu/controls.h"
#include "platform/emu/host.h"
#include "platform/emu/observer.h"

// Back to the defaults: 60 Hz, 1920 x 1080, no window, no class registered,
// every key up, the engine's window in the foreground once it exists,
// time-stamp counter 0, no hooks, no pending requests.
void hl_reset();

void hl_set_refresh_rate(int32_t hz);
void hl_set_desktop(int32_t width, int32_t height);
void hl_set_timestamp(uint64_t value);

// Physical key state of a virtual-key code (0..255). Any thread.
void hl_set_key(int32_t code, bool down);
// true: the engine's window is the foreground window; false: another one is.
// Keys still held when the window comes back read as held, as the physical
// state says.
void hl_set_focus(bool engine_window_in_front);

// An icon resource of the executable's module: loads of this name at this
// size succeed (at most 8 icons; the others fail). Cleared by hl_reset.
void hl_add_icon(const char* name, int32_t size);

// Queue a close request (the close box) or a display change for the
// engine's window. Any thread; delivered by the message loop before the next
// paint.
void hl_request_close();
void hl_request_display_change();

// What the window manager was asked: its record of the class and the window
// (the whole caption: emu_window_caption), and what this host's instruments
// counted since the last hl_reset.
struct HlWindowInfo : EmuWindowRecord {
    int32_t arrow_cursor_sets;
    int32_t quit_posted;
    int32_t icon_loads;  // icon loads attempted
    int32_t icons_set;   // icons given to the window
    // Icon traffic, oldest first, each entry ended by ';': "load <size>
    // <name>" per load attempted, "set small|big <size> <name>" per icon
    // given to the window. Cut short past its size.
    char icon_log[1024];
};
void hl_window_info(HlWindowInfo* info);

// The window's client image after the last present: width x height pixels
// 0x00RRGGBB, top row first, built when first asked for. Null before the
// first present, and when the present's window is gone and the image was
// never asked for. Read it from the presenting thread's hooks, or after run
// has returned (before shutdown).
const uint32_t* hl_window_image(int32_t* width, int32_t* height);

// The last present's paint, as a host that enlarges the screen itself gets
// it; false before the first present.
bool hl_last_paint(HostPaint* paint);

// Frames: the engine calls sys_frame_begin / sys_frame_end around every
// frame; the hooks run there, on the thread that runs the frames, with the
// frame's number counted from 1.
using HlFrameHook = void (*)(uint32_t frame, void* user);
void hl_set_frame_begin_hook(HlFrameHook hook, void* user);
void hl_set_frame_end_hook(HlFrameHook hook, void* user);
uint32_t hl_frames_run();

// Presents: after every present_end_draw, on the presenting (UI) thread,
// with the number of the last frame begun (0 if none) and the client image.
using HlPresentHook = void (*)(uint32_t last_frame, const uint32_t* pixels, int32_t width,
                               int32_t height, void* user);
void hl_set_present_hook(HlPresentHook hook, void* user);
// The same moment without the image: the hook asks hl_window_image for it
// when it wants it, so presents nobody looks at build nothing.
using HlPaintHook = void (*)(uint32_t last_frame, void* user);
void hl_set_paint_hook(HlPaintHook hook, void* user);
uint32_t hl_presents();
// Whether the paints to come keep their picture (the default, and again
// after hl_reset). A program that reads the window image of some paints
// only says before each paint whether it will read that one: a paint that
// keeps none costs no copy of the screen, and hl_window_image and the
// present hook have no image of it (hl_last_paint gives it with scale 0).
// Set on the presenting thread (a frame's end hook of a display-paced run
// comes just before its paint).
void hl_keep_pictures(bool keep);

// This host's face as every emulated host shows it to the host table's
// drivers (platform/emu/controls.h): the controls above, in one table.
extern const HostControls headless_controls;

// Presentation services that fail while switched on (a set of
// EmuPresentFailure bits). Cleared by hl_reset.
void hl_fail_present(uint32_t failures);
// Presentation objects (factories, targets, GDI faces, brushes) that exist.
int32_t hl_present_live_objects();
// The presentation calls made since the last hl_reset, each entry ended by
// ';', and the window's destruction among them: "factory", "target WxH",
// "interop", "brush R,G,B,A", "begin", "dc" or "dc failed", "release_dc",
// "line X0,Y0-X1,Y1 W", "end", "destroy_window", "release brush",
// "release interop", "release target", "release factory". Copies at most
// size - 1 characters and a terminator into out; returns the full length.
// The log keeps its first 64 KiB.
size_t hl_present_log(char* out, size_t size);
// Whether the presentation calls from here on are logged (hl_reset: they
// are). A run that never reads the log switches it off, and the calls are
// then not even formatted; the live objects are counted either way.
void hl_log_present_calls(bool log);

// Builds, in out (width * scale by height * scale, top row first), the
// window image the presentation makes of a screen: top-left width x height
// of a bottom-up surface of surface_width x surface_height pixels, enlarged
// by scale, scanlines of the given strength blended over rows k * scale.
void hl_compose_window(const uint32_t* surface, int32_t surface_width, int32_t surface_height,
                       int32_t width, int32_t height, int32_t scale, float strength, uint32_t* out);
