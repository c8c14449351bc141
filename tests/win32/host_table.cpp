// quillar-host-table.exe TABLE HZ
//
// The host table (tests/host/host_cases.txt, at the Windows path TABLE)
// over the Windows backend, in-process, under Wine (run by smoke.sh): the
// engine's own window, keys, paints and pacing on the system's services.
// Keys go in through the X server (xdotool), the focus moves to a window
// of the driver's own, the window image is read back from the screen, and the
// close box is a WM_CLOSE. HZ is the rate the screen is meant to have (0
// where it reports none); the pacing row of that rate runs. The key cases
// act between frames from inside the frame function, so the states are
// compared run by run (each run of one letter written once), as the
// desktop driver does; the "frames" cases need exact frames and the
// "paint" cases the emulation's paints, so they are the in-process
// drivers' own. Prints "ok: KIND NAME" or "FAIL: KIND NAME: WHY" per case
// and PASS or FAIL last; exit status 0 only on PASS. GoogleTest is not
// available for this target, hence the small checker.
#include "engine/api.h"
#include "platform/system.h"
#include "testkit/changing_screen.h"
#include "tests/host/host_cases.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using host_table::Case;

constexpr int32_t SCREEN_W = 192;
constexpr int32_t SCREEN_H = 320;
constexpr int32_t IDLE_FRAMES = 5;  // the run's first frames, before the case acts

bool failed = false;

void report(const Case& c, const std::string& why) {
    if (why.empty()) {
        std::printf("ok: %s %s\n", c.kind.c_str(), c.name.c_str());
    } else {
        std::printf("FAIL: %s %s: %s\n", c.kind.c_str(), c.name.c_str(), why.c_str());
        failed = true;
    }
    std::fflush(stdout);
}

// ---- One run of the engine ----------------------------------------------------

const EngineApi* api = nullptr;
std::function<int32_t(uint32_t)> body;
HWND engine_window();
uint32_t frame_number = 0;

int32_t trampoline() { return body(++frame_number); }

// A 192 x 320 screen at the automatic scale; run returns when body returns
// 0 or the window is closed.
bool run(const char* title, float scanlines, std::function<int32_t(uint32_t)> frame_body) {
    api = engine_open();
    if (!api || !api->cfg_screen(SCREEN_W, SCREEN_H, 0) || !api->cfg_title(title) ||
        !api->cfg_scanlines(scanlines)) {
        if (api) api->shutdown();
        return false;
    }
    body = std::move(frame_body);
    frame_number = 0;
    api->run(trampoline);
    return true;
}

HWND engine_window() { return FindWindowA("KELDRUN", nullptr); }

// ---- Keys and focus ----------------------------------------------------------

// Keys go in as a real keyboard's would: through the X server (xdotool,
// started as a program of the machine Wine runs on), so that the system
// learns them as it learns a keyboard's, also when the window gets the
// focus back and the system reads which keys are held.
void xdotool(const char* keys) {
    char command[256];
    std::snprintf(command, sizeof command, "Z:\\usr\\bin\\xdotool %s", keys);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("cannot run xdotool %s (error %lu)\n", keys, GetLastError());
        failed = true;
        return;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void send_space(bool down) { xdotool(down ? "keydown space" : "keyup space"); }

// Another application's window, made on the thread that runs the message
// loop before any engine runs. The focus is moved by its window procedure,
// on that thread, at a message posted from the frame: a frame that waited
// for the message loop would wait for itself (frames on their own thread
// hold the frame while it runs, and the loop paints under it).
HWND other_window = nullptr;
constexpr UINT MOVE_FOCUS = WM_APP + 1;
enum Focus : WPARAM { TO_OTHER = 1, TO_ENGINE = 2 };

void take_focus(HWND window) {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
}

LRESULT CALLBACK other_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == MOVE_FOCUS) {
        if (wparam == TO_OTHER) {
            take_focus(window);
        } else {
            ShowWindow(window, SW_HIDE);
            if (HWND engine = engine_window()) take_focus(engine);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void make_other_window() {
    WNDCLASSA cls{};
    cls.lpfnWndProc = other_proc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "QUILLAROTHER";
    RegisterClassA(&cls);
    other_window = CreateWindowExA(0, "QUILLAROTHER", "other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                   nullptr, nullptr, cls.hInstance, nullptr);
}

void move_focus(Focus to) { PostMessageA(other_window, MOVE_FOCUS, to, 0); }

void act(const std::string& action) {
    if (action == "down") send_space(true);
    if (action == "up") send_space(false);
    // Both in one go, so the window gets them in one batch, between two
    // polls.
    if (action == "tap") xdotool("keydown --delay 0 space keyup --delay 0 space");
    if (action == "blur") move_focus(TO_OTHER);
    if (action == "focus") move_focus(TO_ENGINE);
}

void keys_case(const Case& c) {
    std::vector<std::string> before(IDLE_FRAMES, "");
    for (const host_table::Step& step : c.steps) {
        before.push_back(step.action);
        for (int i = 1; i < step.frames; ++i) before.push_back("");
    }
    // The case begins once the window is in front and a press of Space has
    // been seen to arrive and go (the window system gives the keyboard to
    // a window in its own time), and a few frames more.
    std::string letters;
    enum { FRONT, PROBE_DOWN, PROBE_UP, READY } phase = FRONT;
    uint32_t start = 0;
    const bool ran = run("QUILLAR HOST KEYS", 0.0f, [&](uint32_t frame) {
        const KeyState space = api->key_state(VK_SPACE);
        if (phase != READY) {
            if (frame == 1) move_focus(TO_ENGINE);
            if (phase == FRONT && GetForegroundWindow() == engine_window()) {
                xdotool("search --name \"^QUILLAR HOST KEYS$\" windowfocus --sync");
                send_space(true);
                phase = PROBE_DOWN;
            } else if (phase == PROBE_DOWN && (space & KEY_HELD)) {
                send_space(false);
                phase = PROBE_UP;
            } else if (phase == PROBE_UP && space == KEY_UP) {
                phase = READY;
                start = frame + 10;
            }
            return frame < 600 ? 1 : 0;
        }
        if (frame <= start) return 1;
        const uint32_t step = frame - start;
        if (step > 1) letters += host_table::letter(space);
        // What the case does before the next frame polls the keys.
        if (step <= before.size()) act(before[step - 1]);
        return step <= before.size() ? 1 : 0;
    });
    api->shutdown();
    send_space(false);
    const std::string seen = host_table::collapse(letters);
    const std::string want = host_table::seen_on(c, "windows");
    report(c, !ran             ? "the engine did not run"
              : phase != READY ? "Space never reached the window"
              : seen == want   ? ""
                               : "saw " + seen + ", not " + want);
}

// ---- The window ------------------------------------------------------------------

void window_case(const Case& c) {
    const std::string title = c.fields.at(0);
    const int32_t scale = std::atoi(c.fields.at(1).c_str());
    char caption[256] = {};
    RECT client{};
    RECT outer{};
    BOOL visible = FALSE;
    // Read once run has returned, on this thread: the window stays until
    // shutdown, and asking from a frame could wait on the frame itself.
    const bool ran = run(title.c_str(), 0.0f, [&](uint32_t frame) { return frame < 3 ? 1 : 0; });
    if (HWND window = engine_window()) {
        GetWindowTextA(window, caption, sizeof caption);
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        visible = IsWindowVisible(window);
    }
    api->shutdown();
    // The engine centres the window in the size a maximised window gets,
    // as the emulation does in the work area it reports for it.
    const RECT work{0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    std::string why;
    if (!ran)
        why = "the engine did not run";
    else if (title != caption)
        why = std::string("caption '") + caption + "'";
    else if (client.right != scale * SCREEN_W || client.bottom != scale * SCREEN_H)
        why = "client area " + std::to_string(client.right) + " x " + std::to_string(client.bottom);
    else if (outer.left - work.left != (work.right - work.left - (outer.right - outer.left)) / 2 ||
             outer.top - work.top != (work.bottom - work.top - (outer.bottom - outer.top)) / 2)
        why = "window at " + std::to_string(outer.left) + ", " + std::to_string(outer.top) +
              " of " + std::to_string(outer.right - outer.left) + " x " +
              std::to_string(outer.bottom - outer.top) + ", not centred in " +
              std::to_string(work.right) + " x " + std::to_string(work.bottom);
    else if (!visible)
        why = "not visible";
    report(c, why);
}

// ---- The picture -----------------------------------------------------------------

// The client area's pixels as the screen shows them, 0x00RRGGBB, top row
// first.
std::vector<uint32_t> client_pixels(HWND window, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

uint32_t darkened(uint32_t c, float alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float v = static_cast<float>(c >> shift & 0xFF) * (1.0f - alpha) + 0.5f;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// Each channel within one of the other's: the system's blending may round
// the other way.
bool within_one(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

// Runs the changing screen to frame last, holds it, and checks that the
// window shows frame last's: every block exact, the scanline rows
// darkened by the case's strength.
void picture_case(const Case& c, uint32_t last) {
    const float strength = std::stof(c.fields.at(0));
    const int32_t width = 3 * SCREEN_W;
    const int32_t height = 3 * SCREEN_H;
    std::vector<uint32_t> shot;
    const bool ran = run("QUILLAR HOST PICTURE", strength, [&](uint32_t frame) {
        const uint32_t shown = frame < last ? frame : last;
        for (int32_t y = 0; y < SCREEN_H; y += 8)
            for (int32_t x = 0; x < SCREEN_W; x += 8)
                api->draw_rect(x, y, x + 8, y + 8, 0, host_table::changing_pixel(x, y, shown), 1);
        // Held well after the last change, which the window then shows.
        return frame < last + 30 ? 1 : 0;
    });
    if (ran && engine_window()) shot = client_pixels(engine_window(), width, height);
    api->shutdown();
    if (!ran || shot.empty()) {
        report(c, "the engine did not run");
        return;
    }
    int off = 0;
    char first[96] = "";
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t want = host_table::changing_pixel(x / 3, y / 3, last);
            const uint32_t p = shot[static_cast<size_t>(y) * width + x];
            bool ok = p == want;
            if (y % 3 == 0 && y > 0 && strength > 0.0f) {
                // Wine's Direct2D covers a line's first pixel whole where
                // Windows' covers the half the line starts in: column 0 is
                // darkened by that share or all of it.
                const uint32_t full = darkened(want, strength);
                want = darkened(want, strength * (x == 0 ? 0.5f : 1.0f));
                ok = within_one(p, want) || (x == 0 && within_one(p, full));
            }
            if (!ok && !off++)
                std::snprintf(first, sizeof first, " (first at %d, %d: %06x, not %06x)", x, y, p,
                              want);
        }
    report(c, off ? std::to_string(off) + " pixels off" + first : "");
}

// ---- Close and pacing --------------------------------------------------------

void close_case(const Case& c) {
    uint32_t frames = 0;
    const bool ran = run("QUILLAR HOST CLOSE", 0.0f, [&](uint32_t frame) {
        frames = frame;
        if (frame == 5) PostMessageA(engine_window(), WM_CLOSE, 0, 0);
        return frame < 1000 ? 1 : 0;  // the close ends it long before
    });
    const int32_t status = sys_exit_status();
    api->shutdown();
    std::string why;
    if (!ran)
        why = "the engine did not run";
    else if (frames >= 20)
        why = "ran on to frame " + std::to_string(frames);
    else if (status != std::atoi(c.fields.at(0).c_str()))
        why = "status " + std::to_string(status);
    report(c, why);
}

void pacing_case(const Case& c, DWORD ui_thread) {
    int elsewhere = 0;
    const bool ran = run("QUILLAR HOST PACING", 0.0f, [&](uint32_t frame) {
        elsewhere += GetCurrentThreadId() != ui_thread;
        return frame < 10 ? 1 : 0;
    });
    api->shutdown();
    const int want = c.fields.at(1) == "thread" ? 10 : 0;
    report(c, !ran                ? "the engine did not run"
              : elsewhere == want ? ""
                                  : std::to_string(elsewhere) + " of 10 frames off the UI thread");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillar-host-table TABLE HZ\n");
        return 2;
    }
    const std::vector<Case> cases = host_table::read_cases(argv[1]);
    const std::string hz = argv[2];
    // A display of the default rate (0 or 1, by the system's convention)
    // tells no rate.
    HDC screen = GetDC(nullptr);
    int rate = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    if (rate == 1) rate = 0;
    std::printf("display rate %d Hz\n", rate);
    std::fflush(stdout);
    if (std::to_string(rate) != hz) {
        std::printf("FAIL: the display rate reads %d Hz, not %s\nFAIL\n", rate, hz.c_str());
        return 1;
    }
    bool every_kind = true;
    for (const char* kind : {"keys", "window", "picture", "changes", "close", "pacing"})
        every_kind = every_kind && !host_table::cases_of(cases, kind).empty();
    if (!every_kind) {
        std::printf("FAIL: the table %s lacks a kind of case\nFAIL\n", argv[1]);
        return 1;
    }
    make_other_window();
    const DWORD ui_thread = GetCurrentThreadId();
    int paced = 0;
    for (const Case& c : cases) {
        if (c.kind == "keys") keys_case(c);
        if (c.kind == "window") window_case(c);
        if (c.kind == "picture") picture_case(c, 2);
        if (c.kind == "changes") picture_case(c, host_table::CHANGES_HELD + 10);
        if (c.kind == "close") close_case(c);
        if (c.kind == "pacing" && c.fields.at(0) == hz) {
            pacing_case(c, ui_thread);
            ++paced;
        }
    }
    if (paced != 1) {
        std::printf("FAIL: the table has no pacing case for a %s Hz screen\n", hz.c_str());
        failed = true;
    }
    std::printf("%s\n", failed ? "FAIL" : "PASS");
    return failed ? 1 : 0;
}
