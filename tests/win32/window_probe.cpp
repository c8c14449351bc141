// What the Windows smoke test asks of the game's window from inside the
// system. "info" prints whether a window of class "KELDRUN" exists, its
// caption, its client size, where the client area lies on the screen, its
// style, whether it is in the foreground and the display's refresh rate.
// "close" posts WM_CLOSE to it, the request its close box makes.
// Exit status 0 on success, 1 when there is no such window, 2 for a wrong
// command line.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HWND window = FindWindowA("KELDRUN", nullptr);
    if (std::strcmp(argv[1], "info") == 0) {
        if (!window) {
            std::printf("window none\n");
            return 1;
        }
        char caption[260] = {};
        GetWindowTextA(window, caption, sizeof(caption));
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        LONG style = GetWindowLongA(window, GWL_STYLE);
        HDC screen = GetDC(nullptr);
        int refresh = GetDeviceCaps(screen, VREFRESH);
        ReleaseDC(nullptr, screen);
        std::printf(
            "window found\ncaption %s\nclient %ld %ld\norigin %ld %ld\nstyle %08lx\n"
            "foreground %d\nrefresh %d\n",
            caption, client.right - client.left, client.bottom - client.top, origin.x, origin.y,
            static_cast<unsigned long>(style), GetForegroundWindow() == window ? 1 : 0, refresh);
        return 0;
    }
    if (std::strcmp(argv[1], "close") == 0) {
        if (!window) return 1;
        return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    return 2;
}
