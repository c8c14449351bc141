// What a test controls of the null host (null_host.cpp).
#pragma once

#include <cstdint>

#include "platform/emu/host.h"

void null_reset();
void null_set_refresh_rate(int32_t hz);
void null_set_key(int32_t code, bool down);
void null_set_focus(bool in_front);
void null_set_frame_begin_hook(void (*hook)(uint32_t frame, void* user), void* user);
// The finished window image of the last paint, top row first; null before
// the first paint (read it after run, before shutdown).
const uint32_t* null_window_image(int32_t* width, int32_t* height);
void null_request_close();
// The last paint the host was handed; false before the first.
bool null_last_paint(HostPaint* paint);
