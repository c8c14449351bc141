// Display queries (GetDeviceCaps on the screen's and the desktop window's
// device contexts).
#pragma once

#include <cstdint>

// The display's vertical refresh rate in Hz (VREFRESH). 0 or 1 mean the
// hardware's default rate, which selects the threaded pacing mode.
int32_t display_refresh_rate();
// The desktop's size in pixels (HORZRES, VERTRES).
void display_desktop_size(int32_t* width, int32_t* height);
