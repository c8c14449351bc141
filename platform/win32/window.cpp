// Window services on USER32. A PlatformWindow is a window handle; message
// numbers, styles and metric indexes already have the window manager's
// values and pass unchanged.
#include <windows.h>

#include "platform/window.h"

static HWND to_hwnd(PlatformWindow* window) { return reinterpret_cast<HWND>(window); }
static PlatformWindow* from_hwnd(HWND window) { return reinterpret_cast<PlatformWindow*>(window); }

// The engine's procedure, set when its class is registered. The system calls
// the thunk below with the WNDPROC calling convention and types; the thunk
// passes every message on.
static WindowProc engine_proc = nullptr;

static LRESULT CALLBACK window_thunk(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!engine_proc) return DefWindowProcA(window, message, wparam, lparam);
    return engine_proc(from_hwnd(window), message, wparam, lparam);
}

void* win_module_handle() { return GetModuleHandleA(nullptr); }

int32_t win_system_metric(int32_t index) { return GetSystemMetrics(index); }

bool win_register_class(const WindowClass* cls) {
    WNDCLASSA wc{};
    wc.style = cls->styles;
    wc.lpfnWndProc = window_thunk;
    wc.hInstance = static_cast<HINSTANCE>(cls->instance);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = cls->name;
    WindowProc previous = engine_proc;
    engine_proc = cls->proc;
    if (RegisterClassA(&wc) == 0) {
        engine_proc = previous;
        return false;
    }
    return true;
}

PlatformWindow* win_create(const char* class_name, const char* title, uint32_t style, int32_t x,
                           int32_t y, int32_t width, int32_t height, void* instance) {
    return from_hwnd(CreateWindowExA(0, class_name, title, style, x, y, width, height, nullptr,
                                     nullptr, static_cast<HINSTANCE>(instance), nullptr));
}

bool win_destroy(PlatformWindow* window) { return DestroyWindow(to_hwnd(window)) != 0; }

bool win_window_rect(PlatformWindow* window, WindowRect* rect) {
    RECT r{};
    if (!GetWindowRect(to_hwnd(window), &r)) return false;
    *rect = WindowRect{r.left, r.top, r.right, r.bottom};
    return true;
}

bool win_client_rect(PlatformWindow* window, WindowRect* rect) {
    RECT r{};
    if (!GetClientRect(to_hwnd(window), &r)) return false;
    *rect = WindowRect{r.left, r.top, r.right, r.bottom};
    return true;
}

uint32_t win_get_style(PlatformWindow* window) {
    return static_cast<uint32_t>(GetWindowLongA(to_hwnd(window), GWL_STYLE));
}

void win_set_style(PlatformWindow* window, uint32_t style) {
    SetWindowLongA(to_hwnd(window), GWL_STYLE, static_cast<LONG>(style));
}

bool win_set_pos(PlatformWindow* window, int32_t x, int32_t y, int32_t width, int32_t height) {
    return SetWindowPos(to_hwnd(window), nullptr, x, y, width, height, 0) != 0;
}

bool win_set_text(PlatformWindow* window, const char* text) {
    return SetWindowTextA(to_hwnd(window), text) != 0;
}

void win_invalidate(PlatformWindow* window) { InvalidateRect(to_hwnd(window), nullptr, FALSE); }

void win_post_quit(int32_t code) { PostQuitMessage(code); }

intptr_t win_default_proc(PlatformWindow* window, uint32_t message, uintptr_t wparam,
                          intptr_t lparam) {
    return DefWindowProcA(to_hwnd(window), message, wparam, lparam);
}

// The message record keeps what the engine reads; the time and cursor
// position of the original message are not carried through.
static MSG to_msg(const WindowMessage* msg) {
    MSG m{};
    m.hwnd = to_hwnd(msg->window);
    m.message = msg->message;
    m.wParam = msg->wparam;
    m.lParam = msg->lparam;
    return m;
}

int32_t win_get_message(WindowMessage* msg) {
    MSG m{};
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == -1) m = MSG{};  // an error leaves the record undefined: hand on an empty one
    *msg = WindowMessage{from_hwnd(m.hwnd), m.message, m.wParam, m.lParam};
    return got;
}

void win_translate(const WindowMessage* msg) {
    MSG m = to_msg(msg);
    TranslateMessage(&m);
}

intptr_t win_dispatch(const WindowMessage* msg) {
    MSG m = to_msg(msg);
    return DispatchMessageA(&m);
}

void win_set_arrow_cursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

void* win_load_icon(void* instance, const char* name, int32_t size) {
    return LoadImageA(static_cast<HINSTANCE>(instance), name, IMAGE_ICON, size, size,
                      LR_DEFAULTCOLOR);
}

void win_set_icon(PlatformWindow* window, int32_t which, void* icon) {
    SendMessageA(to_hwnd(window), WM_SETICON, static_cast<WPARAM>(which),
                 reinterpret_cast<LPARAM>(icon));
}

PlatformWindow* win_foreground() { return from_hwnd(GetForegroundWindow()); }

int16_t win_async_key_state(int32_t code) { return GetAsyncKeyState(code); }
