// quillar-backend-check.exe [DESKTOP_WIDTH DESKTOP_HEIGHT]
//
// Checks the Windows backend against the conventions of the platform
// headers, on the system's own services (run under Wine by smoke.sh): pixel
// layout and colour order, copies and their clipping, keyed and enlarged
// copies, shapes and text (the drawing table of tests/raster, which the
// software raster runs too), the window procedure's forwarding, Direct2D's objects,
// files shared with nobody, resources, timing, threads and wave output.
// Prints one line per failed check and a summary; exit status 0 when every
// check passed. GoogleTest is not available for this target, hence the small
// table-driven checker.
// The platform headers come first: audio.h's WAVE_FORMAT_PCM constant would
// not survive the system header's macro of the same name.
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/present.h"
#include "platform/resource.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/raster/drawing_cases.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int checks = 0;
int failures = 0;

void check(bool ok, const char* name, const char* detail = "") {
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAIL %s %s\n", name, detail);
    }
}

// The drawing table, shared with the software raster's tests.
void check_drawing() {
    for (const drawing::Case& c : drawing::CASES) {
        std::string detail;
        const bool ok = c.run(&detail);
        check(ok, c.name, detail.c_str());
    }
}

// The engine's side of the window procedure: records what arrives.
PlatformWindow* created_window = nullptr;
int creates = 0;
int destroys = 0;
constexpr uint32_t PROBE_MESSAGE = 0x0400 + 7;  // WM_USER + 7
uintptr_t probe_wparam = 0;
intptr_t probe_lparam = 0;
intptr_t probe_proc(PlatformWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == PROBE_MESSAGE) {
        probe_wparam = wparam;
        probe_lparam = lparam;
        return 42;
    }
    if (message == WIN_MSG_CREATE) {
        created_window = window;
        ++creates;
        return 1;
    }
    if (message == WIN_MSG_DESTROY) {
        ++destroys;
        return 1;
    }
    return win_default_proc(window, message, wparam, lparam);
}

void check_window_and_present() {
    void* instance = win_module_handle();
    check(instance != nullptr, "window: module handle");
    WindowClass cls{"QUILLARCHECK", WIN_CLASS_HREDRAW | WIN_CLASS_VREDRAW, probe_proc, instance};
    check(win_register_class(&cls), "window: class registered");
    check(!win_register_class(&cls), "window: second registration refused");
    PlatformWindow* w =
        win_create("QUILLARCHECK", "CHECK", WIN_STYLE_OVERLAPPED, 0, 0, 0, 0, instance);
    check(w != nullptr, "window: created");
    if (!w) return;
    check(creates == 1 && created_window == w, "window: create message reached the engine");
    win_set_style(w, win_get_style(w) | WIN_STYLE_SYSMENU | WIN_STYLE_MINIMIZEBOX);
    check((win_get_style(w) & WIN_STYLE_MINIMIZEBOX) != 0, "window: style set");
    WindowRect outer{}, client{};
    win_window_rect(w, &outer);
    win_client_rect(w, &client);
    int32_t frame_w = (outer.right - outer.left) - (client.right - client.left);
    int32_t frame_h = (outer.bottom - outer.top) - (client.bottom - client.top);
    // Wider than the smallest window a caption with its boxes allows.
    win_set_pos(w, 10, 10, 192 + frame_w, 64 + frame_h);
    win_client_rect(w, &client);
    char got[96];
    std::snprintf(got, sizeof(got), "frame %d x %d, client %d x %d", frame_w, frame_h, client.right,
                  client.bottom);
    check(client.right == 192 && client.bottom == 64, "window: client size from the outer size",
          got);
    check(win_set_text(w, "QUILLAR"), "window: caption set");

    // The message loop's calls: a posted message comes back from the queue
    // and is dispatched to the engine's procedure with its parameters; a
    // quit message reads as 0.
    PostMessageA(reinterpret_cast<HWND>(w), PROBE_MESSAGE, 0x1234, -5);
    WindowMessage msg{};
    bool seen = false;
    for (int i = 0; i < 50 && !seen; ++i) {
        if (win_get_message(&msg) == 0) break;
        win_translate(&msg);
        intptr_t result = win_dispatch(&msg);
        if (msg.message == PROBE_MESSAGE) seen = result == 42;
    }
    check(seen && probe_wparam == 0x1234 && probe_lparam == -5,
          "messages: posted message dispatched to the engine's procedure");
    win_post_quit(3);
    int32_t more = 1;
    for (int i = 0; i < 50 && more != 0; ++i) {
        more = win_get_message(&msg);
        if (more != 0) win_dispatch(&msg);
    }
    check(more == 0 && msg.message == WIN_MSG_QUIT && msg.wparam == 3,
          "messages: quit message reads as 0 with its code");

    check(win_load_icon(instance, "NO_SUCH_ICON", 16) == nullptr,
          "icon: missing name loads nothing");
    check((win_async_key_state(0x20) & 0x8000) == 0, "keys: Space up while nobody presses it");

    PresentFactory* factory = present_create_factory();
    check(factory != nullptr, "present: factory");
    check(present_create_target(factory, nullptr, 192, 64) == nullptr,
          "present: no target without a window");
    PresentTarget* target = present_create_target(factory, w, 192, 64);
    check(target != nullptr, "present: window target");
    PresentInterop* interop = present_query_interop(target);
    check(interop != nullptr, "present: GDI interop face");
    PresentBrush* brush = present_create_brush(target, 0, 0, 0, 0.5f);
    check(brush != nullptr, "present: brush");
    if (target && interop && brush) {
        present_begin_draw(target);
        GfxContext* dc = present_get_dc(interop);
        check(dc != nullptr, "present: borrowed context");
        if (dc) {
            GfxObject* green = gfx_create_brush(0x00007000);
            GfxRect all{0, 0, 192, 64};
            check(gfx_fill_rect(dc, &all, green), "present: GDI draws into the target");
            gfx_delete_object(green);
            present_release_dc(interop);
        }
        present_draw_line(target, 0.5f, 3.5f, 192.5f, 3.5f, brush, 1.0f);
        present_end_draw(target);
    }
    present_release_brush(brush);
    present_release_interop(interop);
    present_release_target(target);
    present_release_factory(factory);

    check(win_destroy(w), "window: destroyed");
    check(destroys == 1, "window: destroy message reached the engine");
}

void check_files() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof(dir), dir);
    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof(path), "%squillar-check-%lu.bin", dir, GetCurrentProcessId());
    const char data[] = "quillar file check";
    PlatformFile* out = file_create_write(path);
    check(out != nullptr, "file: created");
    if (!out) return;
    uint32_t done = 0;
    check(file_write(out, data, sizeof(data), &done) && done == sizeof(data), "file: written");
    check(file_open_read(path) == nullptr, "file: shared with nobody while open");
    file_close(out);
    PlatformFile* in = file_open_read(path);
    check(in != nullptr, "file: opened for reading");
    if (in) {
        check(file_size(in) == sizeof(data), "file: size");
        char back[64] = {};
        check(file_read(in, back, sizeof(back), &done) && done == sizeof(data) &&
                  std::memcmp(back, data, sizeof(data)) == 0,
              "file: read back");
        file_close(in);
    }
    out = file_create_write(path);  // an existing file is emptied
    if (out) file_close(out);
    in = file_open_read(path);
    check(in && file_size(in) == 0, "file: created again empty");
    if (in) file_close(in);
    DeleteFileA(path);
    check(file_open_read(path) == nullptr, "file: missing file not opened");
}

void check_resources() {
    uint32_t size = 12345;
    check(resource_find("NO_SUCH_RESOURCE", &size) == nullptr && size == 0,
          "resource: missing name gives null and size 0");
    check(resource_find("NO_SUCH_RESOURCE", nullptr) == nullptr,
          "resource: missing name without a size place");
    const auto* head = static_cast<const uint8_t*>(resource_find("GIRLHEAD", &size));
    check(head && size > 62 && head[0] == 'B' && head[1] == 'M', "resource: bitmap found");
    check(resource_find("girlhead", nullptr) == head, "resource: names match without case");
}

std::atomic<int> thread_ran{0};
void thread_proc() { thread_ran.store(1); }

void check_system(int argc, char** argv) {
    check(sys_perf_frequency() > 0, "timing: counter frequency");
    int64_t a = sys_perf_counter();
    sys_sleep(20);
    int64_t b = sys_perf_counter();
    double ms = static_cast<double>(b - a) * 1000.0 / static_cast<double>(sys_perf_frequency());
    check(ms >= 15.0, "timing: sleep of 20 ms measured");
    uint64_t t1 = sys_timestamp();
    sys_sleep(1);
    uint64_t t2 = sys_timestamp();
    check(t2 > t1, "timing: time-stamp counter advances");
    check(sys_thread_start(thread_proc), "thread: started");
    for (int i = 0; i < 100 && !thread_ran.load(); ++i) sys_sleep(10);
    check(thread_ran.load() == 1, "thread: ran");
    if (argc == 3) {
        int32_t w = 0, h = 0;
        display_desktop_size(&w, &h);
        check(w == std::atoi(argv[1]) && h == std::atoi(argv[2]), "display: desktop size");
    }
}

// Wave output: blocks come back, in the order queued, naming their WaveBlock.
constexpr uint32_t FRAMES = 16384;
int16_t samples[2][FRAMES * 2];
WaveBlock blocks[2];
std::atomic<int> returned{0};
std::atomic<int> out_of_order{0};

void wave_proc(WaveDevice* device, uint32_t message, uintptr_t instance, uintptr_t param1,
               uintptr_t) {
    if (message != WAVE_MSG_DONE || instance != 77) return;
    int n = returned.fetch_add(1);
    auto* block = reinterpret_cast<WaveBlock*>(param1);
    if (block != &blocks[n & 1]) out_of_order.fetch_add(1);
    if (n < 6) wave_write(device, block, sizeof(WaveBlock));
}

void check_audio() {
    WaveFormat format{WAVE_FORMAT_PCM, 2, 192000, 192000 * 4, 4, 16, 0};
    WaveDevice* device = nullptr;
    uint32_t result = wave_open(&device, &format, wave_proc, 77);
    check(result == 0 && device != nullptr, "audio: device opened");
    if (result != 0) return;
    for (WaveBlock& b : blocks) {
        b = WaveBlock{};
        b.data = samples[&b - blocks];
        b.length = sizeof(samples[0]);
        b.flags = WAVE_BLOCK_BEGINLOOP | WAVE_BLOCK_ENDLOOP;
        b.loops = 1;
        check(wave_prepare(device, &b, sizeof(WaveBlock)) == 0 && b.backend != nullptr,
              "audio: block prepared");
    }
    WaveBlock unprepared{};
    check(wave_write(device, &unprepared, sizeof(WaveBlock)) != 0,
          "audio: unprepared block refused");
    for (WaveBlock& b : blocks) wave_write(device, &b, sizeof(WaveBlock));
    for (int i = 0; i < 300 && returned.load() < 8; ++i) sys_sleep(10);
    check(returned.load() == 8, "audio: every queued block came back");
    check(out_of_order.load() == 0, "audio: blocks came back in order, naming their block");
}

}  // namespace

int main(int argc, char** argv) {
    check_drawing();
    check_window_and_present();
    check_files();
    check_resources();
    check_system(argc, argv);
    check_audio();
    std::printf("%d of %d backend checks passed\n", checks - failures, checks);
    std::fflush(stdout);
    // The wave device is left open, as the game leaves it; end without
    // waiting for its thread.
    ExitProcess(failures == 0 ? 0 : 1);
}
