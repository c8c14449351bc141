// Presentation on an SDL renderer. The screen surface goes to the graphics
// device as it is: the borrowed drawing context is a raster sink whose
// enlarged copy lands here, its source rows are turned top row first into a
// streaming texture of the screen's size, and the renderer enlarges that
// texture onto the window, nearest neighbour, so every screen pixel becomes a
// solid block. Scanlines are blended rectangles. Ending the draw presents,
// waiting for the vertical refresh where the renderer can.
//
// Where presenting does not wait (no vertical refresh to wait for, as under
// a virtual X server or with the software renderer), ending the draw sleeps
// out the rest of one display period, so the UI loop paints at about the
// display's rate instead of spinning.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/gfx.h"
#include "platform/present.h"
#include "platform/raster/raster.h"
#include "platform/sdl/sdl_internal.h"

struct PresentFactory {
    int32_t targets;
};

struct PresentTarget {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    int32_t texture_width, texture_height;
    int32_t width, height;
    std::chrono::steady_clock::duration period;
    std::chrono::steady_clock::time_point last_end;
    bool presented;
};

struct PresentInterop {
    PresentTarget* target;
    GfxContext* sink_dc;
};

struct PresentBrush {
    uint8_t red, green, blue, alpha;
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t DEFAULT_RATE = 60;
constexpr int TARGET_SLOTS = 4;

// Live targets, so that a window going away can take its renderer along.
PresentTarget* targets[TARGET_SLOTS] = {};

void drop_device_objects(PresentTarget* t) {
    if (t->texture) SDL_DestroyTexture(t->texture);
    if (t->renderer) SDL_DestroyRenderer(t->renderer);
    t->texture = nullptr;
    t->renderer = nullptr;
    t->window = nullptr;
}

uint8_t to_byte(float v) {
    float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

bool fit_texture(PresentTarget* t, int32_t width, int32_t height) {
    if (t->texture && t->texture_width == width && t->texture_height == height) return true;
    if (t->texture) SDL_DestroyTexture(t->texture);
    // RGB888 is 32 bits a pixel, bytes blue, green, red, unused: the
    // surfaces' own layout.
    t->texture = SDL_CreateTexture(t->renderer, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!t->texture) return false;
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t->texture, SDL_ScaleModeNearest);
    t->texture_width = width;
    t->texture_height = height;
    return true;
}

// The enlarged copy: the source block (clipped to its bitmap) into the
// texture, then the texture onto the matching part of the destination.
void stretch_sink(void* user, int32_t x, int32_t y, int32_t width, int32_t height,
                  const uint32_t* bits, int32_t bitmap_width, int32_t bitmap_height, int32_t sx,
                  int32_t sy, int32_t src_width, int32_t src_height) {
    PresentTarget* t = static_cast<PresentInterop*>(user)->target;
    if (!t || !t->renderer || !bits || width <= 0 || height <= 0 || src_width <= 0 ||
        src_height <= 0)
        return;
    int32_t x0 = sx > 0 ? sx : 0;
    int32_t y0 = sy > 0 ? sy : 0;
    int32_t x1 = sx + src_width < bitmap_width ? sx + src_width : bitmap_width;
    int32_t y1 = sy + src_height < bitmap_height ? sy + src_height : bitmap_height;
    if (x0 >= x1 || y0 >= y1) return;
    int32_t cw = x1 - x0;
    int32_t ch = y1 - y0;
    if (!fit_texture(t, cw, ch)) return;

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t->texture, nullptr, &pixels, &pitch) != 0) return;
    // Picture row r sits at memory row bitmap_height - 1 - r.
    for (int32_t row = 0; row < ch; ++row) {
        const uint32_t* src = bits + static_cast<size_t>(bitmap_height - 1 - (y0 + row)) * bitmap_width + x0;
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * pitch, src,
                    static_cast<size_t>(cw) * 4);
    }
    SDL_UnlockTexture(t->texture);

    // The clipped block keeps its share of the destination.
    auto along = [](int32_t origin, int32_t extent, int32_t offset, int32_t total) {
        return origin + static_cast<int32_t>(static_cast<int64_t>(offset) * extent / total);
    };
    int32_t dx0 = along(x, width, x0 - sx, src_width);
    int32_t dx1 = along(x, width, x1 - sx, src_width);
    int32_t dy0 = along(y, height, y0 - sy, src_height);
    int32_t dy1 = along(y, height, y1 - sy, src_height);
    SDL_Rect from{0, 0, cw, ch};
    SDL_Rect to{dx0, dy0, dx1 - dx0, dy1 - dy0};
    SDL_RenderCopy(t->renderer, t->texture, &from, &to);
}

// The pixels whose centres lie in [from, to] along one axis.
void centre_range(float from, float to, int32_t* first, int32_t* last) {
    if (from > to) std::swap(from, to);
    *first = static_cast<int32_t>(std::ceil(from - 0.5f));
    *last = static_cast<int32_t>(std::floor(to - 0.5f));
}

// The pixels a stroke of the given width centred on c covers.
void stroke_range(float c, float width, int32_t* first, int32_t* last) {
    float half = width * 0.5f;
    *first = static_cast<int32_t>(std::ceil(c - half - 0.5f));
    *last = static_cast<int32_t>(std::ceil(c + half - 0.5f)) - 1;
}

}  // namespace

void sdl_present_window_gone(SDL_Window* window) {
    for (PresentTarget* t : targets)
        if (t && t->window == window) drop_device_objects(t);
}

PresentFactory* present_create_factory() { return new PresentFactory{0}; }

PresentTarget* present_create_target(PresentFactory* factory, PlatformWindow* window,
                                     uint32_t width, uint32_t height) {
    SDL_Window* sdl = sdl_window_of(window);
    if (!factory || !sdl || width == 0 || height == 0) return nullptr;
    int slot = 0;
    while (slot < TARGET_SLOTS && targets[slot]) ++slot;
    if (slot == TARGET_SLOTS) return nullptr;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(sdl, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(sdl, -1, 0);
    if (!renderer) return nullptr;
    auto* t = new PresentTarget{};
    t->window = sdl;
    t->renderer = renderer;
    t->width = static_cast<int32_t>(width);
    t->height = static_cast<int32_t>(height);
    int32_t rate = sdl_display_rate(sdl);
    if (rate <= 1) rate = DEFAULT_RATE;
    t->period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    targets[slot] = t;
    ++factory->targets;
    return t;
}

PresentInterop* present_query_interop(PresentTarget* target) {
    if (!target) return nullptr;
    auto* interop = new PresentInterop{target, nullptr};
    interop->sink_dc = raster_create_sink_context(stretch_sink, interop);
    if (!interop->sink_dc) {
        delete interop;
        return nullptr;
    }
    return interop;
}

PresentBrush* present_create_brush(PresentTarget* target, float red, float green, float blue,
                                   float alpha) {
    if (!target) return nullptr;
    return new PresentBrush{to_byte(red), to_byte(green), to_byte(blue), to_byte(alpha)};
}

void present_begin_draw(PresentTarget* target) {
    if (!target || !target->renderer) return;
    SDL_SetRenderDrawBlendMode(target->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target->renderer, 0, 0, 0, 255);
    SDL_RenderClear(target->renderer);
}

void present_end_draw(PresentTarget* target) {
    if (!target || !target->renderer) return;
    SDL_RenderPresent(target->renderer);
    // A present that came back well within a display period did not wait
    // for the refresh: sleep out the rest of the period.
    Clock::time_point now = Clock::now();
    if (target->presented) {
        Clock::duration since = now - target->last_end;
        if (since < target->period * 3 / 4) {
            std::this_thread::sleep_for(target->period - since);
            now = Clock::now();
        }
    }
    target->last_end = now;
    target->presented = true;
}

GfxContext* present_get_dc(PresentInterop* interop) {
    if (!interop || !interop->target || !interop->target->renderer) return nullptr;
    return interop->sink_dc;
}

void present_release_dc(PresentInterop*) {}

void present_draw_line(PresentTarget* target, float x0, float y0, float x1, float y1,
                       PresentBrush* brush, float width) {
    if (!target || !target->renderer || !brush) return;
    SDL_Renderer* r = target->renderer;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, brush->red, brush->green, brush->blue, brush->alpha);
    int32_t first = 0;
    int32_t last = 0;
    int32_t across_first = 0;
    int32_t across_last = 0;
    if (y0 == y1) {
        // Horizontal: the rows within the stroke, the columns whose centres
        // lie between the end points.
        stroke_range(y0, width, &across_first, &across_last);
        centre_range(x0, x1, &first, &last);
        if (first > last || across_first > across_last) return;
        SDL_Rect rect{first, across_first, last - first + 1, across_last - across_first + 1};
        SDL_RenderFillRect(r, &rect);
        return;
    }
    if (x0 == x1) {
        stroke_range(x0, width, &across_first, &across_last);
        centre_range(y0, y1, &first, &last);
        if (first > last || across_first > across_last) return;
        SDL_Rect rect{across_first, first, across_last - across_first + 1, last - first + 1};
        SDL_RenderFillRect(r, &rect);
        return;
    }
    SDL_RenderDrawLineF(r, x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f);
}

void present_release_brush(PresentBrush* brush) { delete brush; }

void present_release_interop(PresentInterop* interop) {
    if (!interop) return;
    gfx_delete_context(interop->sink_dc);
    delete interop;
}

void present_release_target(PresentTarget* target) {
    if (!target) return;
    for (PresentTarget*& t : targets)
        if (t == target) t = nullptr;
    drop_device_objects(target);
    delete target;
}

void present_release_factory(PresentFactory* factory) { delete factory; }
