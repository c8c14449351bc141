// What the emulation's own files share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/emu/observer.h"

void emu_window_reset();
// Every key reads up until pressed again.
void emu_keys_release_all();
// Whether a window was asked for and could not be made (the reason has been
// printed on stderr as one line).
bool emu_window_failed();
// A frame begins: the frame hook's moment (emu.h), after the host's.
void emu_frame_input();
// A frame began on the calling thread: if a draw is open on it, that draw
// runs its frames inside the paint (display-synchronised).
void emu_present_note_frame();

// A program caption (Windows code page 1252 text) as UTF-8, for window
// systems that take UTF-8; out always ends with a terminator.
void emu_caption_utf8(const char* text, char* out, size_t size);

// One channel of an opaque colour with a brush of the given opacity blended
// over it, rounded half up.
inline uint32_t emu_blend_channel(uint32_t c, float brush, float alpha) {
    float out = static_cast<float>(c) * (1.0f - alpha) + brush * alpha + 0.5f;
    return static_cast<uint32_t>(out);
}

inline float emu_clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The window image of a screen (top row first, rows stride apart) enlarged
// by scale, with scanlines 1..lines at the given opacity, into out (rows
// out_stride apart), in one pass (compose.cpp). Screen rows [from, to) only
// (to -1: to the last): out is then still the window image's top row.
void emu_compose(const uint32_t* top_row, ptrdiff_t stride, int32_t width, int32_t height,
                 int32_t scale, int32_t lines, float alpha, uint32_t* out, ptrdiff_t out_stride,
                 int32_t from, int32_t to);

// The observer, if one is installed (observer.h), and what the services tell
// it. Each is a pointer test when none is.
const EmuObserver* emu_observer();
void emu_tell_present(int32_t objects, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Whether a call that makes or releases no object is worth telling at all
// (an observer takes entries of the call log and wants more): one load,
// tested before emu_tell_present where such calls come by the hundred a
// paint (the lines).
extern std::atomic<bool> emu_present_entries;
inline bool emu_present_entries_wanted() {
    return emu_present_entries.load(std::memory_order_relaxed);
}
bool emu_told_to_fail(EmuPresentFailure service);
void emu_tell_window(EmuWindowEvent event, int32_t size, const char* name);
