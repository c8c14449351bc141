/*
 * Gives a test its own connection to the X server, through which it finds another program's window
 * by title, reads its geometry, hints and pixels, and acts on it as a user or window manager
 * would. The constructor opens the connection that the methods share, and the destructor closes
 * it. Apart from find_window, the methods use the connection without checking it, so a caller
 * confirms first that it opened. Calls that change something on the server go through XSync, so
 * the server has handled them before the test acts through another connection.
 */
#include "tests/desktop/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

// Windows of other programs come and go while the tree is walked; a request
// on one that has just gone fails and is simply treated as not found.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// IsViewable needs the ancestors mapped too, so a mapped window inside an unmapped frame does not
// count.
bool viewable(Display* d, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Depth first, because a window manager may have put the wanted window inside a frame of its own.
// A window with the right title that is not viewable does not end the search; its children are
// still looked at.
Window search(Display* d, Window w, const std::string& name) {
    char* text = nullptr;
    if (XFetchName(d, w, &text) && text) {
        bool match = name == text;
        XFree(text);
        if (match && viewable(d, w)) return w;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        // Ends on the first match without returning, so the child list is still freed.
        for (unsigned int i = 0; i < count && !found; ++i) found = search(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace

XSession::XSession() {
    // The handler is process-wide. Xlib's default one ends the process on a failed request; with
    // this one the failure shows only in the call's return value.
    XSetErrorHandler(ignore_error);
    // On a loaded machine the virtual X server may still be starting when
    // the test begins: keep trying for a while before giving up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    display_ = XOpenDisplay(nullptr);
    while (!display_ && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display_ = XOpenDisplay(nullptr);
    }
}

XSession::~XSession() {
    if (display_) XCloseDisplay(display_);
}

int XSession::screen_width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XSession::screen_height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

// Polls every 20 ms, since the program may not have mapped its window yet. The deadline is tested
// before each search, so a timeout of 0 returns 0 without looking.
unsigned long XSession::find_window(const std::string& name, int timeout_ms) {
    if (!display_) return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        Window w = search(display_, DefaultRootWindow(display_), name);
        if (w) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Only missing attributes make this fail; an absent title, class or size hint leaves its defaults
// in place.
bool XSession::facts(unsigned long window, XWindowFacts* out) {
    *out = XWindowFacts{};
    char* text = nullptr;
    if (XFetchName(display_, window, &text) && text) {
        out->name = text;
        XFree(text);
    }
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint)) {
        out->res_name = hint.res_name ? hint.res_name : "";
        out->res_class = hint.res_class ? hint.res_class : "";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, window, &a)) return false;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to root coordinates.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &out->x, &out->y,
                          &child);
    out->width = a.width;
    out->height = a.height;
    XSizeHints sizes{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &sizes, &supplied)) {
        out->has_min = (sizes.flags & PMinSize) != 0;
        out->has_max = (sizes.flags & PMaxSize) != 0;
        out->min_width = sizes.min_width;
        out->min_height = sizes.min_height;
        out->max_width = sizes.max_width;
        out->max_height = sizes.max_height;
    }
    return true;
}

namespace {

// A property of 32-bit items (which Xlib hands over as longs).
std::vector<long> long_property(Display* display, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // Offset and length count 32-bit items, so at most 1024 are read. A missing property still
    // returns Success, but with format 0, and gives an empty list.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* words = reinterpret_cast<const long*>(data);
        items.assign(words, words + count);
    }
    if (data) XFree(data);
    return items;
}

}  // namespace

// The outputs are written only when all four extents are present.
bool XSession::frame_extents(unsigned long window, int* left, int* right, int* top, int* bottom) {
    const std::vector<long> e = long_property(display_, window, "_NET_FRAME_EXTENTS");
    if (e.size() != 4) return false;
    *left = static_cast<int>(e[0]);
    *right = static_cast<int>(e[1]);
    *top = static_cast<int>(e[2]);
    *bottom = static_cast<int>(e[3]);
    return true;
}

// Judged by the list of hints that an EWMH window manager publishes on the root window.
bool XSession::window_manager_running() {
    return !long_property(display_, DefaultRootWindow(display_), "_NET_SUPPORTED").empty();
}

bool XSession::icon_size(unsigned long window, int* width, int* height) {
    Atom icon = XInternAtom(display_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The property holds width, height, then the pixels, so two items are enough: a 32 by 32 icon
    // gives count 2 and leaves 4096 bytes unread.
    if (XGetWindowProperty(display_, window, icon, 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool found = data && format == 32 && count == 2;
    if (found) {
        // Format 32 comes as longs.
        const long* words = reinterpret_cast<const long*>(data);
        *width = static_cast<int>(words[0]);
        *height = static_cast<int>(words[1]);
    }
    if (data) XFree(data);
    return found;
}

bool XSession::capture(unsigned long window, int* width, int* height,
                       std::vector<uint32_t>* pixels) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, window, &a)) return false;
    // The server refuses this for a window that is unmapped or partly off the screen, and the
    // result is then null.
    XImage* image = XGetImage(display_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    *width = a.width;
    *height = a.height;
    pixels->assign(static_cast<size_t>(a.width) * a.height, 0);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            // Shifting by the mask's trailing zeros makes the result independent of the server's
            // channel order: with red mask 0xFF0000 the shift is 16, and pixel 0x123456 gives red
            // 0x12. The packing into 0xRRGGBB relies on 8-bit channels.
            uint32_t r =
                static_cast<uint32_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            uint32_t g =
                static_cast<uint32_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            uint32_t b =
                static_cast<uint32_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            (*pixels)[static_cast<size_t>(y) * a.width + x] = r << 16 | g << 8 | b;
        }
    XDestroyImage(image);
    return true;
}

// The window must be viewable, or the server rejects the focus change and the error is swallowed;
// focused() tells whether it took effect.
void XSession::focus(unsigned long window) {
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

unsigned long XSession::focused() {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(display_, &w, &revert);
    return w;
}

unsigned long XSession::open_other_window() {
    Window root = DefaultRootWindow(display_);
    Window w = XCreateSimpleWindow(display_, root, 10, 10, 200, 100, 0, 0, 0xFFFFFF);
    XStoreName(display_, w, "quillar-desktop-test other window");
    XMapRaised(display_, w);
    XSync(display_, False);
    // Mapping may pass through a window manager and finish later, and focus() needs a viewable
    // window. Waits about a second at most, then returns the window regardless.
    for (int i = 0; i < 100 && !viewable(display_, w); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return w;
}

void XSession::close_other_window(unsigned long window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

// Sends the message a window manager sends for the close box, so the program can shut down by
// itself. True means the event was sent, not that the window has closed.
bool XSession::request_close(unsigned long window) {
    Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it selected.
    Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
    return sent != 0;
}
