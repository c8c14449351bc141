// What the desktop tests ask of the X server directly: finding a program's
// window and reading what it told the window system, its picture, focus,
// another window to take the focus, and a close request as a window manager
// sends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XWindowFacts {
    std::string name;      // WM_NAME
    std::string res_name;  // WM_CLASS, both parts
    std::string res_class;
    int x = 0, y = 0;  // client area's top-left on the screen
    int width = 0, height = 0;
    bool has_min = false, has_max = false;
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};

class XSession {
  public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return display_ != nullptr; }
    int screen_width() const;
    int screen_height() const;
    // The viewable top-level window named name, waiting up to timeout_ms; 0
    // when none appears.
    unsigned long find_window(const std::string& name, int timeout_ms);
    bool facts(unsigned long window, XWindowFacts* out);
    // The size of the first icon in _NET_WM_ICON; false when it has none.
    bool icon_size(unsigned long window, int* width, int* height);
    // What a window manager's frame adds on each side (_NET_FRAME_EXTENTS);
    // false when the window has no such record.
    bool frame_extents(unsigned long window, int* left, int* right, int* top, int* bottom);
    // Whether a window manager that follows the desktop conventions runs
    // (_NET_SUPPORTED on the root window).
    bool window_manager_running();
    // The window's picture, 0x00RRGGBB, top row first.
    bool capture(unsigned long window, int* width, int* height, std::vector<uint32_t>* pixels);
    void focus(unsigned long window);
    unsigned long focused();
    // A plain mapped window of our own (another application's, as far as
    // the program under test knows).
    unsigned long open_other_window();
    void close_other_window(unsigned long window);
    // The window manager's close request: WM_PROTOCOLS / WM_DELETE_WINDOW.
    bool request_close(unsigned long window);

  private:
    struct _XDisplay* display_ = nullptr;
};
