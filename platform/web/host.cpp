// The browser host: the window is a <canvas> on the page, keys and focus
// come from the page's events, frames are paced by the page's animation
// frames and the sound goes to an AudioWorklet. Everything the engine asked
// of the window manager, the message queue, the render target and the wave
// device stays with the shared emulation; the page's side of each call is
// host_library.js, which hands over to page_host.js (with pacer.js and
// resampler.js).
//
// There is one thread. The display reports 60 Hz, so the engine runs its
// frames inside paints; host_present hands the screen, its scale and the
// scanline rule (as the emulation's tables) to the page, which enlarges it
// on the graphics side (WebGL2, or a 2-D canvas's own scaling), or where it
// cannot, the finished window image; and then yields to the browser (ASYNCIFY) until the next game
// frame is due: one per 1/60 s of elapsed time, whatever the display's own
// rate, with at most one frame of catching up after a stall. Sound is
// pulled from the emulated wave queue on this thread whenever the loop
// wakes, as much as the page's output needs to stay a little ahead.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"

// The page's side (host_library.js).
extern "C" {
void web_display(int32_t* width, int32_t* height);
void web_window_create(const char* title);
void web_window_place(int32_t width, int32_t height);
void web_window_show(int32_t shown);
void web_window_set_title(const char* title);
void web_window_destroy();
// The next page event (WEB_EVENT_*), its key code and whether it went down;
// WEB_EVENT_NONE when none is left.
int32_t web_next_event(int32_t* code, int32_t* down);
void web_present(const uint32_t* rgba, int32_t width, int32_t height);
// The screen (width x height pixels 0x00RRGGBB, rows stride pixels apart,
// top first) for the page to show enlarged, with the scanlines of the
// tables (full: a channel value's result on a scanline row from column 1
// on, edge: in column 0; both null when there are no lines, and otherwise
// unchanged since the last call when tables_changed is 0). scale and
// window_width x window_height are the engine's; the page shows the
// screen at its own whole scale for its size (web_picture_scale), so the
// tables come at every scale, 1 included. Only screen rows
// changed_first .. changed_first + changed_count - 1 differ from the last
// call's (none when changed_count is 0; every row after anything but a
// picture shown this way): the page, when nothing else spoilt what it
// shows, redraws only those, or nothing. 0 when the page cannot enlarge it
// itself: the finished image is presented instead.
int32_t web_present_picture(const uint32_t* screen, int32_t width, int32_t height, int32_t stride,
                            int32_t scale, const uint8_t* full, const uint8_t* edge,
                            int32_t tables_changed, int32_t changed_first, int32_t changed_count,
                            int32_t window_width, int32_t window_height);
// Counts a frame that ran, then returns once the next one is due (at once
// when it already is, else from the page's animation frame).
void web_wait_frame(int32_t frame_ran);
int32_t web_audio_open(uint32_t sample_rate, uint16_t channels);
void web_audio_close();
// Sample frames the output wants now; *discard is set while nothing plays
// them (before the first key press), so they are only consumed.
int32_t web_audio_wanted(int32_t* discard);
void web_audio_feed(const int16_t* frames, int32_t count);
double web_timestamp();
void web_frame_begin();
void web_frame_end();
// The whole scale the page shows a width x height screen at now.
int32_t web_picture_scale(int32_t width, int32_t height);
// Exported to the page (below).
void web_repaint();
}

namespace {

enum : int32_t {
    WEB_EVENT_NONE = 0,
    WEB_EVENT_KEY = 1,
    WEB_EVENT_FOCUS = 2,  // code 1 gained, 0 lost
};

// The window image in the canvas's byte order (R, G, B, A); reallocated
// only when the window's size changes.
std::vector<uint32_t> canvas_pixels;

// The scanline tables the page was last given, and for which strength.
EmuScanlineTables line_tables;

// The serial of the last paint the page showed from its picture (0: the
// last was shown otherwise, or none was).
uint64_t picture_serial = 0;

// The last paint, while it was shown as a finished image: the page asks
// for it again (web_repaint) when its scale changes between paints.
HostPaint image_paint{};
bool image_shown = false;

bool audio_open = false;
uint32_t audio_frame_bytes = 4;
// One pull's worth: 4096 stereo 16-bit frames.
constexpr int32_t PULL_FRAMES = 4096;
int16_t pull_buffer[PULL_FRAMES * 2];

// 0x00RRGGBB (bytes B, G, R, 0) to the canvas's R, G, B, 255.
inline uint32_t to_canvas(uint32_t pixel) {
    return 0xFF000000u | (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
}

// Pulls what the page's output wants from the wave queue; the blocks that
// end on the way are handed back to the synthesizer here.
void service_audio() {
    if (!audio_open) return;
    int32_t discard = 0;
    int32_t wanted = web_audio_wanted(&discard);
    while (wanted > 0) {
        const int32_t n = wanted < PULL_FRAMES ? wanted : PULL_FRAMES;
        if (discard) {
            emu_audio_pull(nullptr, static_cast<uint32_t>(n) * audio_frame_bytes);
        } else {
            emu_audio_pull(pull_buffer, static_cast<uint32_t>(n) * audio_frame_bytes);
            web_audio_feed(pull_buffer, n);
        }
        wanted -= n;
    }
}

}  // namespace

// ---- The display and the window --------------------------------------------

bool host_display(HostDisplay* display, const char** reason) {
    if (reason) *reason = nullptr;
    if (!display) return false;
    // The page's size in device pixels stands for the desktop: the engine
    // chooses its whole scale from it, and one window pixel is one device
    // pixel, so the scanlines stay sharp on any pixel ratio.
    int32_t width = 0;
    int32_t height = 0;
    web_display(&width, &height);
    display->refresh_rate = 60;  // frames paced here, in paints
    display->desktop_width = width;
    display->desktop_height = height;
    display->work_width = width;
    display->work_height = height;
    return true;
}

bool host_window_create(const char*, const char* title, const char** reason) {
    // The page redraws only the rows that changed.
    emu_want_changed_rows(true);
    if (reason) *reason = nullptr;
    web_window_create(title);
    return true;
}

void host_window_place(int32_t, int32_t, int32_t width, int32_t height) {
    // The page centres the canvas; only its size matters.
    web_window_place(width, height);
}

void host_window_show(bool shown) { web_window_show(shown ? 1 : 0); }
void host_window_set_title(const char* title) { web_window_set_title(title); }
void host_window_destroy() { web_window_destroy(); }
// No frame around the canvas, and the page has its own icon and cursor: the
// emulation's defaults (platform/web/CMakeLists.txt) stand for those verbs.

void host_pump(uint32_t wait_ms) {
    // Nothing to do but wait: give the browser the time.
    if (wait_ms) {
        emscripten_sleep(wait_ms);
        service_audio();
    }
    int32_t code = 0;
    int32_t down = 0;
    for (;;) {
        const int32_t event = web_next_event(&code, &down);
        if (event == WEB_EVENT_NONE) break;
        switch (event) {
            case WEB_EVENT_KEY:
                emu_key(code, down != 0);
                break;
            case WEB_EVENT_FOCUS:
                emu_set_focus(code != 0);
                break;
            default:
                break;
        }
    }
}

// ---- Presentation ---------------------------------------------------------

namespace {

// Hands the page the screen to enlarge on its graphics side, with the
// emulation's scanline rule as tables; false when it cannot (or the paint
// is no plain enlargement).
bool present_picture(const HostPaint& paint) {
    const HostPicture& picture = paint.picture;
    if (picture.scale < 1 || !picture.top_row || picture.stride < picture.width) return false;
    // The tables go with every picture that has scanlines, whatever the
    // engine's scale: the page shows it at its own (at 1, without them).
    const bool lines = picture.scanline_strength > 0.0f;
    bool changed = false;
    if (lines && emu_scanline_tables_at(&line_tables, picture.scanline_strength)) changed = true;
    // The band of rows changed since the paint before, when that one is
    // what the page shows.
    int32_t first = 0;
    int32_t count = picture.height;
    if (picture.row_changed && picture_serial != 0 && picture_serial + 1 == paint.serial) {
        count = 0;
        for (int32_t r = 0; r < picture.height && picture.rows_changed > 0; ++r) {
            if (!picture.row_changed[r]) continue;
            if (count == 0) first = r;
            count = r - first + 1;
        }
    }
    const bool shown =
        web_present_picture(picture.top_row, picture.width, picture.height,
                            static_cast<int32_t>(picture.stride), picture.scale,
                            lines ? line_tables.full : nullptr, lines ? line_tables.edge : nullptr,
                            changed ? 1 : 0, first, count, paint.width, paint.height) != 0;
    picture_serial = shown ? paint.serial : 0;
    return shown;
}

void present_image(const HostPaint& paint) {
    // A plain picture is composed at the page's scale, which follows the
    // page's size; any other paint as the emulation finished it.
    const HostPicture& picture = paint.picture;
    const int32_t scale = picture.scale >= 1 && picture.top_row
                              ? web_picture_scale(picture.width, picture.height)
                              : 0;
    if (scale >= 1 && scale != picture.scale) {
        HostPicture at = picture;
        at.scale = scale;
        const int32_t width = picture.width * scale;
        const int32_t height = picture.height * scale;
        const size_t pixels = static_cast<size_t>(width) * height;
        if (canvas_pixels.size() != pixels) canvas_pixels.resize(pixels);
        emu_compose_picture(at, canvas_pixels.data(), width);
        for (uint32_t& pixel : canvas_pixels) pixel = to_canvas(pixel);
        web_present(canvas_pixels.data(), width, height);
        return;
    }
    const HostImage image = emu_paint_image(paint);
    if (!image.top_row) return;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    if (canvas_pixels.size() != pixels) canvas_pixels.resize(pixels);
    uint32_t* out = canvas_pixels.data();
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t* row = image.top_row + y * image.stride;
        for (int32_t x = 0; x < image.width; ++x) *out++ = to_canvas(row[x]);
    }
    web_present(canvas_pixels.data(), image.width, image.height);
}

}  // namespace

// The finished image of the last paint again, composed at the page's scale
// now (the page calls it when the viewport changes; the paint's pixels
// stay valid until the next paint).
extern "C" EMSCRIPTEN_KEEPALIVE void web_repaint() {
    if (image_shown) present_image(image_paint);
}

void host_present(const HostPaint& paint, bool frame_ran) {
    image_shown = !present_picture(paint);
    if (image_shown) {
        image_paint = paint;
        present_image(paint);
    }
    web_wait_frame(frame_ran ? 1 : 0);
    service_audio();
}

// ---- Sound ------------------------------------------------------------------

bool host_audio_open(uint32_t sample_rate, uint16_t channels, uint16_t bits_per_sample) {
    // The page plays 16-bit stereo; the synthesizer asks for nothing else.
    if (channels != 2 || bits_per_sample != 16) return false;
    if (!web_audio_open(sample_rate, channels)) return false;
    audio_frame_bytes = channels * bits_per_sample / 8u;
    audio_open = true;
    return true;
}

void host_audio_close() {
    audio_open = false;
    web_audio_close();
}

// ---- Time -------------------------------------------------------------------

// Microseconds of the wall clock: a different seed on every visit.
uint64_t host_timestamp() { return static_cast<uint64_t>(web_timestamp()); }

void host_frame_begin() { web_frame_begin(); }
void host_frame_end() { web_frame_end(); }
