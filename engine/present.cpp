// The window and its presentation. Every paint opens a draw on the render
// target, borrows a drawing context from it, stretches the screen surface
// into it, gives it back, draws the scanlines and ends the draw (which waits
// for the display's refresh where there is one). Each successful paint asks
// for the next, so the window repaints at the display's rate while the frame
// loop runs. Everything here runs on the UI thread, except window_caption's
// hand-over from game_thread.
#include "engine/present.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/engine_state.h"
#include "engine/gfx/surface.h"
#include "platform/gfx.h"
#include "platform/present.h"
#include "platform/scanlines.h"
#include "platform/window.h"

namespace {

constexpr const char* WINDOW_CLASS_NAME = "KELDRUN";

void* module_instance = nullptr;
// Read by key_poll and window_caption on game_thread.
std::atomic<PlatformWindow*> window_handle{nullptr};
uint16_t client_width = 0;
uint16_t client_height = 0;
GfxContext* screen_dc = nullptr;
PresentFactory* factory = nullptr;
PresentTarget* target = nullptr;
PresentInterop* interop = nullptr;
PresentBrush* scanline_brush = nullptr;
bool presentation_ready = false;
// The frame loop's side of a paint, from presentation_open.
FrameSource frames{};
// Read by window_caption on game_thread.
std::atomic<bool> paint_runs_frames{false};
// The class stays registered after presentation_close; a later window in
// the same process reuses it.
bool class_registered = false;

// Caption hand-over from game_thread: the text is copied in whole under a
// lock that is never held while waiting for anything, and the UI thread
// applies it at its next paint. The buffer grows to the longest caption
// given and is then reused.
std::mutex caption_mutex;
std::string caption_text;
std::string caption_shown;  // UI thread only
std::atomic<bool> caption_pending{false};

int32_t window_create() {
    const EngineConfig& cfg = engine_config();
    module_instance = win_module_handle();
    int32_t area_width = win_system_metric(WIN_METRIC_CXMAXIMIZED);
    int32_t area_height = win_system_metric(WIN_METRIC_CYMAXIMIZED);

    WindowClass cls{};
    cls.name = WINDOW_CLASS_NAME;
    cls.styles = WIN_CLASS_HREDRAW | WIN_CLASS_VREDRAW;
    cls.proc = window_proc;
    cls.instance = module_instance;
    if (win_register_class(&cls)) {
        class_registered = true;
    } else if (!class_registered) {
        return 0;  // a refusal of a class we registered before is no failure
    }

    PlatformWindow* window =
        win_create(WINDOW_CLASS_NAME, cfg.title, WIN_STYLE_OVERLAPPED, 0, 0, 0, 0, module_instance);
    if (!window) return 0;
    window_handle.store(window);

    // The frame's size: what the window adds around its client area.
    WindowRect outer{};
    WindowRect client{};
    win_window_rect(window, &outer);
    win_client_rect(window, &client);
    int32_t width = client_width + ((outer.right - outer.left) - (client.right - client.left));
    int32_t height = client_height + ((outer.bottom - outer.top) - (client.bottom - client.top));

    // Caption with close and minimise boxes; no maximise box, no sizing
    // border, so the client area keeps its size.
    win_set_style(window, win_get_style(window) | WIN_STYLE_VISIBLE | WIN_STYLE_SYSMENU |
                              WIN_STYLE_MINIMIZEBOX);
    win_set_pos(window, (area_width - width) / 2, (area_height - height) / 2, width, height);
    return 1;
}

void release_presentation_objects() {
    present_release_brush(scanline_brush);
    scanline_brush = nullptr;
    present_release_interop(interop);
    interop = nullptr;
    present_release_target(target);
    target = nullptr;
    present_release_factory(factory);
    factory = nullptr;
}

void apply_icon(PlatformWindow* window) {
    char name[ICON_NAME_MAX + 1];
    if (!engine_take_icon_request(name)) return;
    // A size that loads nothing leaves that icon of the window as it was.
    if (void* icon = win_load_icon(module_instance, name, 16))
        win_set_icon(window, WIN_ICON_SMALL, icon);
    if (void* icon = win_load_icon(module_instance, name, 32))
        win_set_icon(window, WIN_ICON_BIG, icon);
}

void copy_screen(GfxContext* dc) {
    const EngineConfig& cfg = engine_config();
    gfx_stretch(dc, 0, 0, client_width, client_height, screen_dc, 0, 0, cfg.width, cfg.height);
}

// A line over the first window row of every enlarged screen row but the
// first; the last one lies just below the client area.
void draw_scanlines() {
    const EngineConfig& cfg = engine_config();
    if (!scanline_brush) return;
    const int32_t lines = scanline_count(cfg.height, cfg.scale);
    for (int32_t k = 1; k <= lines; ++k) {
        const ScanlineSegment line = scanline_segment(k, cfg.scale, client_width);
        present_draw_line(target, line.x0, line.y0, line.x1, line.y1, scanline_brush,
                          SCANLINE_THICKNESS);
    }
}

}  // namespace

void presentation_store_open() {
    stop_requested.store(false);
    presentation_ready = false;
    paint_runs_frames.store(false);
    frames = FrameSource{};
    caption_pending.store(false);
}

int32_t presentation_open(const FrameSource& source) {
    const EngineConfig& cfg = engine_config();
    frames = source;
    screen_dc = surface_dc(screen_surface());
    client_width = static_cast<uint16_t>(cfg.scale * cfg.width);
    client_height = static_cast<uint16_t>(cfg.scale * cfg.height);
    // A window that could not be made leaves a null handle, on which the
    // render target cannot be created.
    window_create();
    factory = present_create_factory();
    if (factory)
        target = present_create_target(factory, window_handle.load(), client_width, client_height);
    if (target) interop = present_query_interop(target);
    if (!interop) {
        release_presentation_objects();
        presentation_close();
        return 0;
    }
    if (cfg.scanline_strength > 0.0f)
        scanline_brush = present_create_brush(target, 0.0f, 0.0f, 0.0f, cfg.scanline_strength);
    presentation_ready = true;
    return 1;
}

void presentation_close() {
    if (PlatformWindow* window = window_handle.load()) win_destroy(window);
    release_presentation_objects();
    stop_requested.store(true);
    window_handle.store(nullptr);
    module_instance = nullptr;
    presentation_ready = false;
    screen_dc = nullptr;
    caption_pending.store(false);
}

int32_t present_frame() {
    if (!presentation_ready) return 1;
    present_begin_draw(target);
    GfxContext* dc = present_get_dc(interop);
    if (!dc) {
        // No context to draw into: this paint shows nothing and runs no frame.
        present_end_draw(target);
        return 1;
    }
    int32_t result = 1;
    if (frames_in_paint()) {
        result = frames.step();
        copy_screen(dc);
    } else {
        // game_thread holds the lock for whole frames, so the copy never
        // catches one half drawn.
        std::lock_guard<std::mutex> hold(*frames.lock);
        copy_screen(dc);
    }
    present_release_dc(interop);
    draw_scanlines();
    present_end_draw(target);
    return result;
}

intptr_t window_proc(PlatformWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case WIN_MSG_CREATE:
            win_set_arrow_cursor();
            return 1;
        case WIN_MSG_DESTROY:
            window_handle.store(nullptr);
            win_post_quit(0);
            return 1;
        case WIN_MSG_PAINT:
            // No BeginPaint/EndPaint: the invalidation after each paint keeps
            // a paint pending, which keeps the message loop turning.
            apply_icon(window);
            window_caption_flush();
            if (present_frame())
                win_invalidate(window);
            else
                stop_requested.store(true);
            return 0;
        case WIN_MSG_CLOSE:
            // The window stays until shutdown; only the loop ends.
            stop_requested.store(true);
            return 0;
        case WIN_MSG_DISPLAYCHANGE:
            win_invalidate(window);
            return 0;
        default:
            return win_default_proc(window, message, wparam, lparam);
    }
}

PlatformWindow* engine_window() { return window_handle.load(); }

bool frames_in_paint() { return paint_runs_frames.load(); }
void set_frames_in_paint(bool on) { paint_runs_frames.store(on); }

void window_caption(const char* text) {
    PlatformWindow* window = window_handle.load();
    if (!window || !text || stop_requested.load()) return;
    if (frames_in_paint()) {
        win_set_text(window, text);
        return;
    }
    std::lock_guard<std::mutex> hold(caption_mutex);
    caption_text.assign(text);
    caption_pending.store(true);
}

void window_caption_flush() {
    if (!caption_pending.exchange(false)) return;
    {
        std::lock_guard<std::mutex> hold(caption_mutex);
        caption_shown.assign(caption_text);
    }
    if (PlatformWindow* window = window_handle.load()) win_set_text(window, caption_shown.c_str());
}
