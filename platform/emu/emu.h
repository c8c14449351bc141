// What a host tells the emulated services (and what hosts and their tests
// may ask of them). The emulation implements platform/window.h,
// present.h, audio.h, display.h and the frame and exit services of
// system.h for every host but Windows; see host.h for the other direction.
#pragma once

#include <cstddef>
#include <cstdint>

struct WaveBlock;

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
// Every key reads up until pressed again.
void emu_keys_release_all();
// Whether the engine's window is the foreground window.
void emu_set_focus(bool engine_window_in_front);
bool emu_focused();

// ---- Sound (the device's own thread) --------------------------------------

// Fills out (bytes long; null to consume without copying) with the queued
// blocks' sound in order, and silence past the end of the queue. Every block
// played to its end is handed back through the device's callback, after
// the played hook (if any) has seen it whole. Returns the bytes that came
// from blocks.
uint32_t emu_audio_pull(void* out, uint32_t bytes);
using EmuPlayedHook = void (*)(const WaveBlock* block, uint32_t frame_bytes, void* user);
void emu_audio_set_played_hook(EmuPlayedHook hook, void* user);
// Whether a wave device is open, and its sample rate and frame size.
bool emu_audio_format(uint32_t* sample_rate, uint32_t* frame_bytes);
uint64_t emu_audio_blocks_played();
// Closes the device and forgets the queue and the played hook.
void emu_audio_reset();

// ---- The window as the engine made it ---------------------------------------

struct EmuWindowInfo {
    bool class_registered;
    char class_name[64];
    uint32_t class_styles;
    bool exists;
    char caption[1024];  // as the program gave it (8-bit text), cut to fit
    uint32_t style;
    int32_t x, y, outer_width, outer_height;
    int32_t client_width, client_height;
    bool visible;
    int32_t arrow_cursor_sets;
    int32_t quit_posted;
    int32_t icon_loads;  // icon loads attempted
    int32_t icons_set;   // icons given to the window
    // Icon traffic, oldest first, each entry ended by ';': "load <size>
    // <name>" per load attempted, "set small|big <size> <name>" per icon
    // given to the window. Cut short past its size.
    char icon_log[1024];
};
void emu_window_info(EmuWindowInfo* info);
// The whole caption: copies at most size - 1 bytes and a terminator into
// out; returns its full length.
size_t emu_window_caption(char* out, size_t size);

// A program caption (Windows code page 1252 text) as UTF-8, for hosts whose
// window systems take UTF-8; out always ends with a terminator.
void emu_caption_utf8(const char* text, char* out, size_t size);

// ---- Presentation: the window image and its instruments ---------------------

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

// The scanline rule as tables, for graphics-side translations: what each
// channel value becomes on a scanline row at the given strength, at full
// coverage (columns 1 and on) and at column 0's share.
void emu_scanline_tables(float strength, uint8_t full[256], uint8_t edge[256]);

// Builds, in out (width * scale by height * scale, top row first), the
// window image the presentation makes of a screen: the top-left width x
// height of a bottom-up surface of surface_width x surface_height pixels,
// enlarged by scale, with scanlines of the given strength over rows
// k * scale.
void emu_compose_window(const uint32_t* surface, int32_t surface_width,
                        int32_t surface_height, int32_t width, int32_t height, int32_t scale,
                        float strength, uint32_t* out);

// Presentation services made to fail while switched on (tests of the
// engine's failure paths).
enum EmuPresentFailure : uint32_t {
    EMU_FAIL_NONE = 0,
    EMU_FAIL_FACTORY = 1,
    EMU_FAIL_TARGET = 2,
    EMU_FAIL_INTEROP = 4,
    EMU_FAIL_DC = 8,
};
void emu_fail_present(uint32_t failures);
int32_t emu_present_live_objects();
uint32_t emu_presents();
// The presentation call log (see hl_present_log) and an entry for it.
size_t emu_present_log(char* out, size_t size);
void emu_present_log_add(const char* entry);

// Back to no window, no class, no device, every key up, focus on the
// engine's window, empty logs (between tests in one process).
void emu_reset();
