// What the emulation shows whoever watches it, and the switches it takes
// from them: the instruments of the tests (the presentation call log, the
// objects alive, the icon traffic, the services made to fail, the sound as
// it is played) and the window manager's record they read.
//
// One observer at a time. The headless host installs its own
// (platform/headless/instruments.cpp) for the tests and tools; the desktop
// and browser hosts install none, so the emulation they ship only tests a
// pointer where it would tell, and none of the instruments is linked into
// them.
#pragma once

#include <cstddef>
#include <cstdint>

struct WaveBlock;

// Presentation services a watcher can make fail (tests of the engine's
// failure paths): creating the factory, the window's render target or its
// GDI face, or borrowing the drawing context at a paint.
enum EmuPresentFailure : uint32_t {
    EMU_FAIL_NONE = 0,
    EMU_FAIL_FACTORY = 1,
    EMU_FAIL_TARGET = 2,
    EMU_FAIL_INTEROP = 4,
    EMU_FAIL_DC = 8,
};

// What the window manager was asked besides its record.
enum EmuWindowEvent : uint32_t {
    EMU_ARROW_CURSOR,    // the arrow cursor was set
    EMU_QUIT_POSTED,     // a quit message was posted
    EMU_ICON_LOAD,       // an icon load was attempted (size, name)
    EMU_ICON_SET_SMALL,  // the window was given its small icon (size, name)
    EMU_ICON_SET_BIG,    // the window was given its big icon (size, name)
};

struct EmuObserver {
    void* user;
    // One presentation call, or the window's destruction, as an entry of the
    // call log: "factory", "target WxH", "interop", "brush R,G,B,A",
    // "begin", "dc" or "dc failed", "release_dc", "line X0,Y0-X1,Y1 W",
    // "end", "release brush|interop|target|factory", "destroy_window".
    // objects: +1 when the call made a presentation object, -1 when it
    // released one, else 0. Returns false once it wants no more entries
    // (the emulation then stops formatting them, until an observer is
    // installed again).
    bool (*present_call)(void* user, const char* entry, int32_t objects);
    // Whether the service fails this time.
    bool (*present_fails)(void* user, EmuPresentFailure service);
    // What the window manager was asked; size and name for the icon events.
    void (*window_event)(void* user, EmuWindowEvent event, int32_t size, const char* name);
    // A wave block played to its end, seen whole before the device's
    // callback gets it back; on the thread that pulled it.
    void (*block_played)(void* user, const WaveBlock* block, uint32_t frame_bytes);
};

// Installs the observer (kept by address; null: none). Between runs: the
// engine's threads must not be calling the services meanwhile.
void emu_observe(const EmuObserver* observer);

// The window manager's record of the class and the window, as the program
// made them.
struct EmuWindowRecord {
    bool class_registered;
    char class_name[64];
    uint32_t class_styles;
    bool exists;
    char caption[1024];  // as the program gave it (8-bit text), cut to fit
    uint32_t style;
    int32_t x, y, outer_width, outer_height;
    int32_t client_width, client_height;
    bool visible;
};
void emu_window_record(EmuWindowRecord* record);
// The whole caption: copies at most size - 1 bytes and a terminator into
// out; returns its full length.
size_t emu_window_caption(char* out, size_t size);

// Back to no window, no class, no device, every key up, focus on the
// engine's window (between tests in one process). The observer stays.
void emu_reset();
// Only the wave device: closed, its queue forgotten.
void emu_audio_reset();
