// The headless presentation: a render target whose pixels are a raster
// bitmap of the client size. The borrowed drawing context draws straight
// into it; lines with a brush blend the brush's colour over the pixels they
// cover; ending a draw turns the bitmap into the window image (top row
// first) and runs the present hook.
//
// There is no vertical refresh. A draw that ran a frame on its own thread
// (frames run in paints) ends at once, so tests run as fast as the machine
// allows; a draw that only copied (frames on their own thread) sleeps a
// millisecond, so the UI loop does not spin hot.
#include <atomic>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"
#include "platform/present.h"
#include "platform/system.h"

struct PresentFactory {
    int32_t targets;
};

struct PresentTarget {
    int32_t width, height;
    GfxObject* bitmap;
    GfxObject* initial_bitmap;
    GfxContext* dc;
    uint32_t* bits;  // bottom-up rows, as all pixel memory
};

struct PresentInterop {
    PresentTarget* target;
};

struct PresentBrush {
    float red, green, blue, alpha;
    // Each channel's blend result for every channel value, filled once per
    // brush: blending a pixel is then three look-ups.
    uint8_t red_out[256], green_out[256], blue_out[256];
};

namespace {

// The window image: written only on the presenting thread. Ending a draw
// keeps a plain copy of the target's rows (one block copy); they are turned
// into the window image (top row first, no high byte) only when someone
// looks, since most presents are never looked at.
std::vector<uint32_t> window_image;
std::vector<uint32_t> presented_rows;  // bottom-up, as presented
int32_t image_width = 0;
int32_t image_height = 0;
bool image_ready = false;
bool image_stale = false;  // presented_rows is newer than window_image

void build_window_image() {
    if (!image_stale) return;
    image_stale = false;
    // The whole of the presented rows, upright, as they are: scale 1, no lines.
    hl_compose_window(presented_rows.data(), image_width, image_height, image_width, image_height,
                      1, 0.0f, window_image.data());
}

std::atomic<uint32_t> presents{0};
std::atomic<uint32_t> failures{HL_FAIL_NONE};
std::atomic<int32_t> live_objects{0};

bool failing(uint32_t what) { return (failures.load() & what) != 0; }

constexpr size_t LOG_LIMIT = 64 * 1024;
std::mutex log_mutex;
std::string present_log;

void log_entry(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::atomic<bool> log_full{false};

void log_entry(const char* format, ...) {
    if (log_full.load(std::memory_order_relaxed)) return;  // skip the formatting too
    char entry[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(entry, sizeof entry, format, args);
    va_end(args);
    hl_present_log_add(entry);
}
std::atomic<HlPresentHook> present_hook{nullptr};
std::atomic<void*> present_user{nullptr};

// Whether a draw is open on this thread, and whether a frame began inside it.
thread_local bool draw_open = false;
thread_local bool frame_in_draw = false;

// One channel of an opaque colour with a brush of the given opacity blended
// over it, rounded half up. The window image and hl_compose_window both use
// exactly this.
uint32_t blend_channel(uint32_t c, float brush, float alpha) {
    float out = static_cast<float>(c) * (1.0f - alpha) + brush * alpha + 0.5f;
    return static_cast<uint32_t>(out);
}

float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

PresentBrush make_brush(float red, float green, float blue, float alpha) {
    PresentBrush b{clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha), {}, {}, {}};
    for (uint32_t c = 0; c < 256; ++c) {
        b.red_out[c] = static_cast<uint8_t>(blend_channel(c, b.red * 255.0f, b.alpha));
        b.green_out[c] = static_cast<uint8_t>(blend_channel(c, b.green * 255.0f, b.alpha));
        b.blue_out[c] = static_cast<uint8_t>(blend_channel(c, b.blue * 255.0f, b.alpha));
    }
    return b;
}

uint32_t blend_pixel(uint32_t pixel, const PresentBrush& brush) {
    return static_cast<uint32_t>(brush.red_out[pixel >> 16 & 0xFF]) << 16 |
           static_cast<uint32_t>(brush.green_out[pixel >> 8 & 0xFF]) << 8 |
           brush.blue_out[pixel & 0xFF];
}

// Blends the brush over picture row y (top-down), columns x0 to x1
// inclusive, clipped to the target.
void blend_span(PresentTarget* t, int32_t y, int32_t x0, int32_t x1, const PresentBrush& brush) {
    if (y < 0 || y >= t->height) return;
    if (x0 < 0) x0 = 0;
    if (x1 >= t->width) x1 = t->width - 1;
    uint32_t* row = t->bits + static_cast<size_t>(t->height - 1 - y) * t->width;
    // Enlarged pictures come in runs of equal pixels: blend each run once.
    uint32_t last_in = 0;
    uint32_t last_out = blend_pixel(0, brush);
    for (int32_t x = x0; x <= x1; ++x) {
        const uint32_t in = row[x];
        if (in != last_in) {
            last_in = in;
            last_out = blend_pixel(in, brush);
        }
        row[x] = last_out;
    }
}

// The pixels whose centres lie in [from, to] along one axis.
void centre_range(float from, float to, int32_t* first, int32_t* last) {
    if (from > to) std::swap(from, to);
    *first = static_cast<int32_t>(std::ceil(from - 0.5f));
    *last = static_cast<int32_t>(std::floor(to - 0.5f));
}

}  // namespace

void hl_present_reset() {
    window_image.clear();
    window_image.shrink_to_fit();
    presented_rows.clear();
    presented_rows.shrink_to_fit();
    image_width = 0;
    image_height = 0;
    image_ready = false;
    image_stale = false;
    presents.store(0);
    failures.store(HL_FAIL_NONE);
    {
        std::lock_guard<std::mutex> hold(log_mutex);
        present_log.clear();
        log_full.store(false, std::memory_order_relaxed);
    }
    hl_set_present_hook(nullptr, nullptr);
}

void hl_fail_present(uint32_t what) { failures.store(what); }

void hl_present_log_add(const char* entry) {
    std::lock_guard<std::mutex> hold(log_mutex);
    if (present_log.size() >= LOG_LIMIT) return;
    present_log += entry;
    present_log += ';';
    if (present_log.size() >= LOG_LIMIT) log_full.store(true, std::memory_order_relaxed);
}

size_t hl_present_log(char* out, size_t size) {
    std::lock_guard<std::mutex> hold(log_mutex);
    if (out && size) {
        size_t n = present_log.size() < size - 1 ? present_log.size() : size - 1;
        std::memcpy(out, present_log.data(), n);
        out[n] = '\0';
    }
    return present_log.size();
}
int32_t hl_present_live_objects() { return live_objects.load(); }

void hl_present_note_frame() {
    if (draw_open) frame_in_draw = true;
}

PresentFactory* present_create_factory() {
    if (failing(HL_FAIL_FACTORY)) return nullptr;
    live_objects.fetch_add(1);
    log_entry("factory");
    return new PresentFactory{0};
}

PresentTarget* present_create_target(PresentFactory* factory, PlatformWindow* window,
                                     uint32_t width, uint32_t height) {
    if (!factory || !window || width == 0 || height == 0 || failing(HL_FAIL_TARGET))
        return nullptr;
    auto* t = new PresentTarget{};
    t->width = static_cast<int32_t>(width);
    t->height = static_cast<int32_t>(height);
    t->bitmap = gfx_create_bitmap(t->width, t->height, &t->bits);
    t->dc = gfx_create_context();
    if (!t->bitmap || !t->dc) {
        if (t->bitmap) gfx_delete_object(t->bitmap);
        if (t->dc) gfx_delete_context(t->dc);
        delete t;
        return nullptr;
    }
    t->initial_bitmap = gfx_select(t->dc, t->bitmap);
    ++factory->targets;
    live_objects.fetch_add(1);
    log_entry("target %ux%u", width, height);
    window_image.assign(static_cast<size_t>(width) * height, 0);
    presented_rows.assign(static_cast<size_t>(width) * height, 0);
    image_width = t->width;
    image_height = t->height;
    image_ready = false;
    image_stale = false;
    return t;
}

PresentInterop* present_query_interop(PresentTarget* target) {
    if (!target || failing(HL_FAIL_INTEROP)) return nullptr;
    live_objects.fetch_add(1);
    log_entry("interop");
    return new PresentInterop{target};
}

PresentBrush* present_create_brush(PresentTarget* target, float red, float green, float blue,
                                   float alpha) {
    if (!target) return nullptr;
    live_objects.fetch_add(1);
    log_entry("brush %g,%g,%g,%g", red, green, blue, alpha);
    return new PresentBrush(make_brush(red, green, blue, alpha));
}

void present_begin_draw(PresentTarget* target) {
    if (!target) return;
    log_entry("begin");
    draw_open = true;
    frame_in_draw = false;
}

void present_end_draw(PresentTarget* target) {
    if (!target) return;
    log_entry("end");
    bool synchronised = frame_in_draw;
    draw_open = false;
    frame_in_draw = false;
    // The window shows the newest target made; an older one's size may differ.
    if (target->width == image_width && target->height == image_height) {
        std::memcpy(presented_rows.data(), target->bits, presented_rows.size() * sizeof(uint32_t));
        image_ready = true;
        image_stale = true;
    }
    presents.fetch_add(1);
    if (HlPresentHook hook = present_hook.load()) {
        build_window_image();
        hook(hl_frames_run(), window_image.data(), image_width, image_height, present_user.load());
    }
    if (!synchronised) sys_sleep(1);
}

GfxContext* present_get_dc(PresentInterop* interop) {
    GfxContext* dc = interop && interop->target && !failing(HL_FAIL_DC) ? interop->target->dc
                                                                         : nullptr;
    log_entry(dc ? "dc" : "dc failed");
    return dc;
}

void present_release_dc(PresentInterop* interop) {
    if (interop) log_entry("release_dc");
}

void present_draw_line(PresentTarget* target, float x0, float y0, float x1, float y1,
                       PresentBrush* brush, float width) {
    if (!target || !brush) return;
    log_entry("line %g,%g-%g,%g %g", x0, y0, x1, y1, width);
    float half = width * 0.5f;
    int32_t first = 0;
    int32_t last = 0;
    if (y0 == y1) {
        // Horizontal: the rows whose centres lie within the stroke, the
        // columns whose centres lie between the end points.
        int32_t row_first = static_cast<int32_t>(std::ceil(y0 - half - 0.5f));
        int32_t row_last = static_cast<int32_t>(std::ceil(y0 + half - 0.5f)) - 1;
        centre_range(x0, x1, &first, &last);
        for (int32_t y = row_first; y <= row_last; ++y) blend_span(target, y, first, last, *brush);
        return;
    }
    if (x0 == x1) {
        int32_t col_first = static_cast<int32_t>(std::ceil(x0 - half - 0.5f));
        int32_t col_last = static_cast<int32_t>(std::ceil(x0 + half - 0.5f)) - 1;
        centre_range(y0, y1, &first, &last);
        for (int32_t y = first; y <= last; ++y) blend_span(target, y, col_first, col_last, *brush);
        return;
    }
    // Slanted lines: one pixel per step along the longer axis, 1 pixel wide.
    bool steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
    if (steep) {
        centre_range(y0, y1, &first, &last);
        for (int32_t y = first; y <= last; ++y) {
            float x = x0 + (x1 - x0) * ((static_cast<float>(y) + 0.5f - y0) / (y1 - y0));
            int32_t col = static_cast<int32_t>(std::floor(x));
            blend_span(target, y, col, col, *brush);
        }
    } else {
        centre_range(x0, x1, &first, &last);
        for (int32_t x = first; x <= last; ++x) {
            float y = y0 + (y1 - y0) * ((static_cast<float>(x) + 0.5f - x0) / (x1 - x0));
            blend_span(target, static_cast<int32_t>(std::floor(y)), x, x, *brush);
        }
    }
}

void present_release_brush(PresentBrush* brush) {
    if (!brush) return;
    live_objects.fetch_sub(1);
    log_entry("release brush");
    delete brush;
}

void present_release_interop(PresentInterop* interop) {
    if (!interop) return;
    live_objects.fetch_sub(1);
    log_entry("release interop");
    delete interop;
}

void present_release_target(PresentTarget* target) {
    if (!target) return;
    live_objects.fetch_sub(1);
    log_entry("release target");
    gfx_select(target->dc, target->initial_bitmap);
    gfx_delete_object(target->bitmap);
    gfx_delete_context(target->dc);
    delete target;
}

void present_release_factory(PresentFactory* factory) {
    if (!factory) return;
    live_objects.fetch_sub(1);
    log_entry("release factory");
    delete factory;
}

const uint32_t* hl_window_image(int32_t* width, int32_t* height) {
    build_window_image();
    if (width) *width = image_ready ? image_width : 0;
    if (height) *height = image_ready ? image_height : 0;
    return image_ready ? window_image.data() : nullptr;
}

void hl_set_present_hook(HlPresentHook hook, void* user) {
    present_user.store(user);
    present_hook.store(hook);
}

uint32_t hl_presents() { return presents.load(); }

void hl_compose_window(const uint32_t* surface, int32_t surface_width, int32_t surface_height,
                       int32_t width, int32_t height, int32_t scale, float strength,
                       uint32_t* out) {
    if (!surface || !out || width < 1 || height < 1 || scale < 1) return;
    int32_t out_width = width * scale;
    int32_t out_height = height * scale;
    for (int32_t y = 0; y < out_height; ++y) {
        // Picture row y / scale sits at memory row surface_height - 1 - it.
        const uint32_t* src = surface + static_cast<size_t>(surface_height - 1 - y / scale) * surface_width;
        uint32_t* dst = out + static_cast<size_t>(y) * out_width;
        for (int32_t x = 0; x < out_width; ++x) dst[x] = src[x / scale] & 0xFFFFFF;
    }
    // A brush exists only for a strength above 0, and a scale of 1 has no
    // lines; line k covers row k * scale.
    if (!(strength > 0.0f) || scale <= 1) return;
    const PresentBrush brush = make_brush(0.0f, 0.0f, 0.0f, strength);
    for (int32_t k = 1; k * scale < out_height; ++k) {
        uint32_t* row = out + static_cast<size_t>(k * scale) * out_width;
        for (int32_t x = 0; x < out_width; ++x) row[x] = blend_pixel(row[x], brush);
    }
}
