// quillar-backend-check.exe [DESKTOP_WIDTH DESKTOP_HEIGHT]
//
// Checks the Windows backend against the conventions of the platform
// headers, on the system's own services (run under Wine by smoke.sh): pixel
// layout and colour order, copies and their clipping, keyed and enlarged
// copies, shapes, the window procedure's forwarding, Direct2D's objects,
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

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// A surface as the engine makes one: a bitmap selected into its own context.
struct Canvas {
    GfxContext* dc;
    GfxObject* bitmap;
    GfxObject* old;
    uint32_t* bits;
    int32_t width, height;

    Canvas(int32_t w, int32_t h) : width(w), height(h) {
        bitmap = gfx_create_bitmap(w, h, &bits);
        dc = gfx_create_context();
        old = gfx_select(dc, bitmap);
    }
    ~Canvas() {
        gfx_select(dc, old);
        gfx_delete_context(dc);
        gfx_delete_object(bitmap);
    }
    // Pixel at (x, y) in top-left coordinates; memory rows are bottom-up.
    uint32_t& at(int32_t x, int32_t y) { return bits[(height - 1 - y) * width + x]; }
    void fill(uint32_t colour) {
        for (int32_t i = 0; i < width * height; ++i) bits[i] = colour;
    }
};

void check_pixel_memory() {
    Canvas c(3, 2);
    check(c.bits != nullptr && c.dc != nullptr, "bitmap: pixel memory and context exist");
    if (!c.bits) return;
    c.fill(0);
    // Red in platform order 0x00BBGGRR lands as the Color 0x00FF0000.
    GfxObject* red = gfx_create_brush(0x000000FF);
    GfxRect top_left{0, 0, 1, 1};
    gfx_fill_rect(c.dc, &top_left, red);
    gfx_delete_object(red);
    check(c.bits[3] == 0x00FF0000, "bitmap: top row is the last in memory, 12-byte rows");
    check(c.bits[0] == 0, "bitmap: bottom row untouched");
    check(reinterpret_cast<const uint8_t*>(&c.bits[3])[2] == 0xFF,
          "bitmap: bytes blue, green, red, 0");
}

struct CopyCase {
    const char* name;
    int32_t x, sx;  // destination and source column of a 4 x 1 copy
    uint32_t expect[4];
};

void check_copies() {
    // Source row: 1 2 3 4; destination starts all 9.
    const CopyCase cases[] = {
        {"copy: inside", 0, 0, {1, 2, 3, 4}},
        {"copy: source left of its bitmap is clipped", 0, -2, {9, 9, 1, 2}},
        {"copy: source right of its bitmap is clipped", 0, 2, {3, 4, 9, 9}},
        {"copy: destination beyond the target is dropped", 2, 0, {9, 9, 1, 2}},
    };
    for (bool keyed : {false, true}) {
        for (const CopyCase& k : cases) {
            Canvas src(4, 1), dst(4, 1);
            for (int i = 0; i < 4; ++i) src.at(i, 0) = static_cast<uint32_t>(i + 1);
            dst.fill(9);
            // A key no source pixel has: the keyed copy must match the plain one.
            if (keyed)
                gfx_copy_keyed(dst.dc, k.x, 0, 4, 1, src.dc, k.sx, 0, 4, 1, 0x00ABCDEF);
            else
                gfx_copy(dst.dc, k.x, 0, 4, 1, src.dc, k.sx, 0);
            bool same = true;
            for (int i = 0; i < 4; ++i) same = same && dst.at(i, 0) == k.expect[i];
            char name[96];
            std::snprintf(name, sizeof(name), "%s%s", keyed ? "keyed " : "", k.name);
            char got[64];
            std::snprintf(got, sizeof(got), "got %u %u %u %u", dst.at(0, 0), dst.at(1, 0),
                          dst.at(2, 0), dst.at(3, 0));
            check(same, name, got);
        }
    }

    // The key (platform order) leaves its pixels out; the others arrive.
    Canvas src(2, 1), dst(2, 1);
    src.at(0, 0) = 0x00FFFFFF;
    src.at(1, 0) = 0x00102030;
    dst.fill(0x00070707);
    gfx_copy_keyed(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, 0x00FFFFFF);
    check(dst.at(0, 0) == 0x00070707, "keyed copy: key pixel left out");
    check((dst.at(1, 0) & 0xFFFFFF) == 0x00102030, "keyed copy: other pixel copied");

    // Enlarged copy: every source pixel becomes a solid 3 x 3 block.
    Canvas small(2, 2), big(6, 6);
    small.at(0, 0) = 0x000000AA;
    small.at(1, 0) = 0x0000BB00;
    small.at(0, 1) = 0x00CC0000;
    small.at(1, 1) = 0x00DDDDDD;
    gfx_stretch(big.dc, 0, 0, 6, 6, small.dc, 0, 0, 2, 2);
    bool blocks = true;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) blocks = blocks && big.at(x, y) == small.at(x / 3, y / 3);
    check(blocks, "stretch: whole-ratio enlargement gives solid blocks");
}

void check_shapes() {
    Canvas c(20, 20);
    c.fill(0x00111111);
    GfxObject* pen = gfx_create_pen(1, 0x00FFFFFF);
    GfxObject* old_pen = gfx_select(c.dc, pen);
    GfxObject* old_brush = gfx_select(c.dc, gfx_null_brush());
    gfx_rectangle(c.dc, 2, 2, 10, 10);
    check(c.at(2, 2) == 0x00FFFFFF && c.at(9, 9) == 0x00FFFFFF, "rectangle: outline in the pen");
    check(c.at(5, 5) == 0x00111111, "rectangle: null brush leaves the inside");
    check(c.at(10, 10) == 0x00111111, "rectangle: right and bottom edges exclusive");

    // A five-pointed star drawn as one self-crossing outline: even-odd
    // leaves its centre unfilled, its points filled.
    c.fill(0);
    GfxObject* brush = gfx_create_brush(0x000000FF);
    GfxObject* no_brush = gfx_select(c.dc, brush);
    const GfxPoint star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    gfx_polygon(c.dc, star, 5);
    check(c.at(10, 11) == 0, "polygon: even-odd leaves the star's centre");
    check(c.at(10, 4) == 0x00FF0000, "polygon: star's point filled with the brush");
    gfx_select(c.dc, no_brush);
    gfx_select(c.dc, old_brush);
    gfx_select(c.dc, old_pen);
    gfx_delete_object(brush);
    gfx_delete_object(pen);

    check(gfx_set_bk_mode(c.dc, GFX_TRANSPARENT) == GFX_OPAQUE, "bk mode: opaque at first");
    check(gfx_set_bk_mode(c.dc, GFX_OPAQUE) == GFX_TRANSPARENT, "bk mode: previous returned");
    check(gfx_set_bk_color(c.dc, 0x00123456) == 0x00FFFFFF, "bk colour: white at first");
    check(gfx_set_text_color(c.dc, 0x00FFFFFF) == 0, "text colour: black at first");

    // Text in the engine's default font reaches the pixels.
    Canvas t(64, 32);
    t.fill(0);
    GfxFontDesc desc{16, 8, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 1, "System"};
    GfxObject* font = gfx_create_font(&desc);
    check(font != nullptr, "font: created");
    GfxObject* old_font = gfx_select(t.dc, font);
    gfx_set_text_color(t.dc, 0x00FFFFFF);
    gfx_set_bk_mode(t.dc, GFX_TRANSPARENT);
    gfx_text_out(t.dc, 2, 2, "HI", 2);
    int lit = 0;
    for (int i = 0; i < 64 * 32; ++i) lit += t.bits[i] != 0;
    check(lit > 10, "text: glyphs drawn");
    gfx_select(t.dc, old_font);
    gfx_delete_object(font);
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
    PlatformWindow* w = win_create("QUILLARCHECK", "CHECK", WIN_STYLE_OVERLAPPED, 0, 0, 0, 0,
                                   instance);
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
    std::snprintf(got, sizeof(got), "frame %d x %d, client %d x %d", frame_w, frame_h,
                  client.right, client.bottom);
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
    check_pixel_memory();
    check_copies();
    check_shapes();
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
