// Display queries through GDI device capabilities.
#include <windows.h>

#include "platform/display.h"

int32_t display_refresh_rate() {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    int32_t rate = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    return rate;
}

void display_desktop_size(int32_t* width, int32_t* height) {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    int32_t w = 0, h = 0;
    if (dc) {
        w = GetDeviceCaps(dc, HORZRES);
        h = GetDeviceCaps(dc, VERTRES);
        ReleaseDC(desktop, dc);
    }
    if (width) *width = w;
    if (height) *height = h;
}
