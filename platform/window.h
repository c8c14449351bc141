// Window services: the window class and window, the message queue, the
// cursor and icons, the foreground window and the physical key states.
//
// The engine's window code (engine/present.cpp) calls these in the order a
// window manager expects; the Windows backend implements them on the
// system's calls (platform/win32), and the shared emulation (platform/emu)
// for every other host. Message numbers, style bits and metric indexes use the values of the
// Windows window manager, so the Windows backend passes them straight on.
#pragma once

#include <cstdint>

struct PlatformWindow;  // a window handle

using WindowProc = intptr_t (*)(PlatformWindow* window, uint32_t message, uintptr_t wparam,
                                intptr_t lparam);

enum : uint32_t {
    WIN_MSG_CREATE = 0x0001,
    WIN_MSG_DESTROY = 0x0002,
    WIN_MSG_PAINT = 0x000F,
    WIN_MSG_CLOSE = 0x0010,
    WIN_MSG_QUIT = 0x0012,
    WIN_MSG_DISPLAYCHANGE = 0x007E,
};

enum : uint32_t {
    WIN_STYLE_OVERLAPPED = 0x00000000,  // caption and border
    WIN_STYLE_MINIMIZEBOX = 0x00020000,
    WIN_STYLE_SYSMENU = 0x00080000,
    WIN_STYLE_VISIBLE = 0x10000000,
};

enum : uint32_t {
    WIN_CLASS_VREDRAW = 0x0001,
    WIN_CLASS_HREDRAW = 0x0002,
};

enum : int32_t {
    WIN_METRIC_CXMAXIMIZED = 61,  // width of a maximised window: the area to centre in
    WIN_METRIC_CYMAXIMIZED = 62,
};

enum : int32_t {
    WIN_ICON_SMALL = 0,
    WIN_ICON_BIG = 1,
};

struct WindowClass {
    const char* name;
    uint32_t styles;
    WindowProc proc;
    void* instance;
    // Background: the stock black brush; no icon, cursor, menu or extra bytes.
};

struct WindowMessage {
    PlatformWindow* window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

struct WindowRect {
    int32_t left, top, right, bottom;
};

// GetModuleHandleA(null): the executable's own module.
void* win_module_handle();
// GetSystemMetrics.
int32_t win_system_metric(int32_t index);
// RegisterClassA; false on failure.
bool win_register_class(const WindowClass* cls);
// CreateWindowExA with no extended style, no parent, no menu, no creation
// data. Sends WIN_MSG_CREATE to the class's procedure before returning.
PlatformWindow* win_create(const char* class_name, const char* title, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, void* instance);
// DestroyWindow: sends WIN_MSG_DESTROY, then the handle is gone.
bool win_destroy(PlatformWindow* window);
// GetWindowRect (outer, in desktop coordinates) and GetClientRect (0, 0, w, h).
bool win_window_rect(PlatformWindow* window, WindowRect* rect);
bool win_client_rect(PlatformWindow* window, WindowRect* rect);
// GetWindowLongA / SetWindowLongA with GWL_STYLE.
uint32_t win_get_style(PlatformWindow* window);
void win_set_style(PlatformWindow* window, uint32_t style);
// SetWindowPos with no insert-after window and no flags.
bool win_set_pos(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height);
// SetWindowTextA.
bool win_set_text(PlatformWindow* window, const char* text);
// InvalidateRect(window, whole client area, no erase).
void win_invalidate(PlatformWindow* window);
// PostQuitMessage.
void win_post_quit(int32_t code);
// DefWindowProcA.
intptr_t win_default_proc(PlatformWindow* window, uint32_t message, uintptr_t wparam,
                          intptr_t lparam);

// GetMessageA(any window, no filter): waits for the next message of the
// calling thread. Returns 0 for a quit message, nonzero otherwise.
int32_t win_get_message(WindowMessage* msg);
// TranslateMessage / DispatchMessageA (calls the window's procedure).
void win_translate(const WindowMessage* msg);
intptr_t win_dispatch(const WindowMessage* msg);

// SetCursor(LoadCursorA(null, IDC_ARROW)).
void win_set_arrow_cursor();
// LoadImageA(instance, name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR); null
// when nothing loads.
void* win_load_icon(void* instance, const char* name, int32_t size);
// SendMessageA(window, WM_SETICON, which, icon).
void win_set_icon(PlatformWindow* window, int32_t which, void* icon);

// GetForegroundWindow.
PlatformWindow* win_foreground();
// GetAsyncKeyState: the most significant bit of the result is set while the
// key is physically down. Safe to call from any thread.
int16_t win_async_key_state(int32_t code);
