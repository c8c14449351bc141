// Presentation on SDL2: each paint shown through an SDL renderer, paced by
// the display's refresh where the renderer waits for it and by sleeping
// out the rest of a display period where it does not. Game controllers are
// looked for after the first present.
//
// A paint that is the screen enlarged with its scanlines goes to the
// graphics side nearly as it is: the screen's rows, each repeated scale
// times and the scanline rows darkened here by the rule's own tables
// (emu_scanline_tables), with one more texel a row holding column 0 (at
// its share on a scanline row), 193 x 960 for the game instead of the
// window image's 576 x 960. The renderer enlarges that across by the
// whole factor, unfiltered, and draws column 0 from the extra texels: two
// copies, no blending, so the pixels shown are exactly those of the
// emulation's finished window image. (Drawing the scanlines as strips, two
// a line, cost llvmpipe more than the whole rest of the frame.)
//
// On SDL's software renderer the processor draws anyway: there the paint
// is composed straight into the window's own pixels in one pass, with no
// texture and no stretch between. Any other paint gets the finished image
// built on the processor and shown whole.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/scanlines.h"
#include "platform/sdl/sdl_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t DEFAULT_RATE = 60;

SDL_Window* target_window = nullptr;
SDL_Renderer* renderer = nullptr;
bool software_renderer = false;
// No renderer: the processor draws the window's own pixels (SDL's
// software path, where a renderer would only add a copy and a stretch).
bool window_pixels = false;
Clock::duration period{};
Clock::time_point last_present{};
bool presented = false;

// A streaming texture of 32 bits a pixel, 0x00RRGGBB, kept at one size.
struct Texture {
    SDL_Texture* texture = nullptr;
    int32_t width = 0, height = 0;

    bool fit(int32_t w, int32_t h) {
        if (texture && width == w && height == h) return true;
        drop();
        // RGB888 is the pictures' own layout.
        texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture) return false;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        width = w;
        height = h;
        return true;
    }
    void drop() {
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
        width = height = 0;
    }
};

Texture image_texture;  // the finished window image
Texture rows_texture;   // the screen's rows as the window has them

// The rows texture's pixels: width + 1 texels a window row, the last one
// what column 0 shows.
std::vector<uint32_t> rows;
EmuScanlineTables tables;

// Where the window image goes: the client area, or in fullscreen the
// largest whole multiple of it that fits, centred on black. *m is that
// multiple.
SDL_Rect place_image(int32_t width, int32_t height, int* m) {
    *m = 1;
    if (!sdl_fullscreen()) return {0, 0, width, height};
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    *m = w / width < h / height ? w / width : h / height;
    if (*m < 1) *m = 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return {(w - *m * width) / 2, (h - *m * height) / 2, *m * width, *m * height};
}

// The picture enlarged on the graphics side; false when this paint or this
// renderer needs the finished image instead.
bool draw_picture(const HostPaint& paint) {
    const HostPicture& p = paint.picture;
    if (p.scale < 1 || !p.top_row || p.stride < p.width || paint.width != p.width * p.scale ||
        paint.height != p.height * p.scale)
        return false;
    const bool lined = p.scale > 1 && p.scanline_strength > 0.0f && p.height > 1;
    const int32_t window_rows = p.height * p.scale;
    if (!rows_texture.fit(p.width + 1, window_rows)) return false;
    if (lined) emu_scanline_tables_at(&tables, p.scanline_strength);
    const size_t row_texels = static_cast<size_t>(p.width) + 1;
    rows.resize(row_texels * static_cast<size_t>(window_rows));
    for (int32_t y = 0; y < p.height; ++y) {
        const uint32_t* src = p.top_row + y * p.stride;
        uint32_t* first = rows.data() + static_cast<size_t>(y) * p.scale * row_texels;
        const bool line = lined && scanline_row(y * p.scale, p.scale);
        uint32_t* plain = line ? first + row_texels : first;
        for (int32_t x = 0; x < p.width; ++x) plain[x] = src[x] & 0xFFFFFF;
        plain[p.width] = plain[0];
        for (int32_t j = line ? 2 : 1; j < p.scale; ++j)
            std::memcpy(first + j * row_texels, plain, row_texels * 4);
        if (line) {
            uint32_t last_in = ~0u;
            uint32_t last_out = 0;
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t in = plain[x];
                if (in != last_in) {
                    last_in = in;
                    last_out = emu_through(tables.full, in);
                }
                first[x] = last_out;
            }
            first[p.width] = emu_through(tables.edge, plain[0]);
        }
    }
    SDL_UpdateTexture(rows_texture.texture, nullptr, rows.data(), static_cast<int>(row_texels * 4));
    int m = 1;
    const SDL_Rect to = place_image(paint.width, paint.height, &m);
    const SDL_Rect body{0, 0, p.width, window_rows};
    SDL_RenderCopy(renderer, rows_texture.texture, &body, &to);
    if (lined) {
        const SDL_Rect edge{p.width, 0, 1, window_rows};
        const SDL_Rect column{to.x, to.y, m, to.h};
        SDL_RenderCopy(renderer, rows_texture.texture, &edge, &column);
    }
    return true;
}

// What the window's own pixels show (the window-pixels path): the paint
// composed there last and where, so that the next paint, which says which
// screen rows changed since it, redraws only those. Anything that may have
// spoilt the pixels (exposure, a new size, fullscreen) makes the next paint
// draw everything.
struct Shown {
    bool valid = false;
    SDL_Surface* surface = nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Rect to{0, 0, 0, 0};
    uint64_t serial = 0;
};
Shown shown;
std::vector<SDL_Rect> changed_rects;

// The paint composed into the window's pixels at to (no further
// enlargement): all of it, or only the rows that changed, and sent on.
void compose_into_window(SDL_Surface* surface, const SDL_Rect& to, const HostPaint& paint) {
    const HostPicture& p = paint.picture;
    const ptrdiff_t pitch = surface->pitch / 4;
    uint32_t* origin = static_cast<uint32_t*>(surface->pixels) + to.y * pitch + to.x;
    // The emulation tells the rows changed since the paint before; they
    // are all that is to draw when that paint is what the window shows.
    const bool same = shown.valid && shown.surface == surface && shown.pixels == surface->pixels &&
                      shown.pitch == surface->pitch && shown.to.x == to.x && shown.to.y == to.y &&
                      shown.serial + 1 == paint.serial && p.row_changed;
    shown = Shown{true, surface, surface->pixels, surface->pitch, to, paint.serial};
    if (!same) {
        emu_compose_picture(p, origin, pitch);
        SDL_UpdateWindowSurface(target_window);
        return;
    }
    changed_rects.clear();
    for (int32_t r = 0; r < p.height && p.rows_changed > 0;) {
        if (!p.row_changed[r]) {
            ++r;
            continue;
        }
        // A run of changed rows, drawn and sent as one band.
        int32_t end = r;
        while (end < p.height && p.row_changed[end]) ++end;
        emu_compose_rows(p, r, end - r, origin, pitch);
        changed_rects.push_back({to.x, to.y + r * p.scale, p.width * p.scale, (end - r) * p.scale});
        r = end;
    }
    if (!changed_rects.empty())
        SDL_UpdateWindowSurfaceRects(target_window, changed_rects.data(),
                                     static_cast<int>(changed_rects.size()));
}

// The paint straight into the window's own pixels, where the processor
// draws anyway: the window image composed in place in one pass (or, in a
// fullscreen that enlarges it further, built and enlarged by a blit).
// False when the window has no pixels to draw into.
bool draw_into_window(const HostPaint& paint) {
    SDL_Surface* surface = SDL_GetWindowSurface(target_window);
    if (!surface || paint.width <= 0 || paint.height <= 0) return false;
    const bool xrgb = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    int m = 1;
    SDL_Rect to{0, 0, paint.width, paint.height};
    if (sdl_fullscreen()) {
        m = surface->w / paint.width < surface->h / paint.height ? surface->w / paint.width
                                                                 : surface->h / paint.height;
        if (m < 1) m = 1;
        to = {(surface->w - m * paint.width) / 2, (surface->h - m * paint.height) / 2,
              m * paint.width, m * paint.height};
        // Black around the picture, once for as long as the pixels are kept.
        if (!shown.valid || shown.surface != surface || shown.to.x != to.x || shown.to.y != to.y)
            SDL_FillRect(surface, nullptr, 0);
    }
    if (to.x < 0 || to.y < 0 || to.x + to.w > surface->w || to.y + to.h > surface->h) {
        SDL_Rect all{0, 0, surface->w, surface->h};
        to = all;  // a window smaller than the picture: shown cut, as a blit clips
    }
    if (xrgb && m == 1 && paint.picture.scale > 0 && paint.picture.top_row && to.w == paint.width &&
        to.h == paint.height) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        compose_into_window(surface, to, paint);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return true;
    } else {
        const HostImage image = emu_paint_image(paint);
        if (!image.top_row) return false;
        // The image's rows upright in a surface of their own, then blitted
        // (enlarged, unfiltered, and converted where the window differs).
        SDL_Surface* upright = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32,
                                                              SDL_PIXELFORMAT_RGB888);
        if (!upright) return false;
        for (int32_t r = 0; r < image.height; ++r)
            std::memcpy(
                static_cast<uint8_t*>(upright->pixels) + static_cast<size_t>(r) * upright->pitch,
                image.top_row + r * image.stride, static_cast<size_t>(image.width) * 4);
        SDL_BlitScaled(upright, nullptr, surface, &to);
        SDL_FreeSurface(upright);
        shown.valid = false;
    }
    SDL_UpdateWindowSurface(target_window);
    return true;
}

// What the renderer showed last (the graphics path): the paint and the
// output it was drawn for. The next paint, when the emulation says none of
// its screen rows changed, shows what is shown already: it is neither drawn
// nor presented again. Anything that may have spoilt the window (exposure,
// a new size, fullscreen) makes the next paint draw everything.
struct Drawn {
    bool valid = false;
    uint64_t serial = 0;
    int32_t width = 0, height = 0;
    int output_width = 0, output_height = 0;
    bool fullscreen = false;
};
Drawn drawn;

// Whether the paint shows what the renderer shows already; either way it is
// what the window shows from now on.
bool renderer_shows_already(const HostPaint& paint) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const HostPicture& p = paint.picture;
    const bool same = drawn.valid && drawn.serial + 1 == paint.serial && p.row_changed &&
                      p.rows_changed == 0 && drawn.width == paint.width &&
                      drawn.height == paint.height && drawn.output_width == w &&
                      drawn.output_height == h && drawn.fullscreen == sdl_fullscreen();
    drawn = Drawn{true, paint.serial, paint.width, paint.height, w, h, sdl_fullscreen()};
    return same;
}

// The finished window image, uploaded whole and shown.
void draw_image(const HostPaint& paint) {
    const HostImage image = emu_paint_image(paint);
    if (!image.top_row || image.width <= 0 || image.height <= 0 ||
        !image_texture.fit(image.width, image.height))
        return;
    // Memory that holds the bottom row first goes to the graphics device as
    // it lies, in one upload, and is drawn turned upright; SDL's software
    // renderer turns pictures slowly, so there the rows are copied upright.
    const bool bottom_up = image.stride < 0 && !software_renderer;
    if (bottom_up) {
        const uint32_t* first = image.top_row + (image.height - 1) * image.stride;
        SDL_UpdateTexture(image_texture.texture, nullptr, first, image.width * 4);
    } else {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(image_texture.texture, nullptr, &pixels, &pitch) == 0) {
            const size_t row_bytes = static_cast<size_t>(image.width) * 4;
            for (int32_t r = 0; r < image.height; ++r)
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(r) * pitch,
                            image.top_row + r * image.stride, row_bytes);
            SDL_UnlockTexture(image_texture.texture);
        }
    }
    int m = 1;
    const SDL_Rect to = place_image(image.width, image.height, &m);
    if (bottom_up)
        SDL_RenderCopyEx(renderer, image_texture.texture, nullptr, &to, 0.0, nullptr,
                         SDL_FLIP_VERTICAL);
    else
        SDL_RenderCopy(renderer, image_texture.texture, nullptr, &to);
}

}  // namespace

void sdl_present_open(SDL_Window* window) {
    presented = false;
    // Both paths redraw only the rows that changed, or nothing.
    emu_want_changed_rows(true);
    target_window = window;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info{};
    software_renderer = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL's software renderer draws into the window's pixels itself; the
    // paint is drawn there directly instead, with no texture between.
    window_pixels = false;
    if (software_renderer) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        window_pixels = SDL_GetWindowSurface(window) != nullptr;
        // Where the window offers no pixels after all, a renderer it is.
        if (!window_pixels) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    int32_t rate = sdl_display_rate(0);
    if (rate <= 1) rate = DEFAULT_RATE;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void sdl_present_spoilt() {
    shown.valid = false;
    drawn.valid = false;
}

void sdl_present_close() {
    image_texture.drop();
    rows_texture.drop();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    window_pixels = false;
    target_window = nullptr;
    shown = Shown{};
    drawn = Drawn{};
}

void host_present(const HostPaint& paint, bool) {
    if (window_pixels) {
        if (!draw_into_window(paint)) return;
    } else {
        if (!renderer) return;
        if (!renderer_shows_already(paint)) {
            if (!draw_picture(paint)) draw_image(paint);
            SDL_RenderPresent(renderer);
        }
    }
    // Controllers are looked for once the first picture is up: finding
    // them takes a while and need not hold up the window.
    sdl_pads_start();
    // A present that came back well within a display period did not wait
    // for the refresh: sleep out the rest of the period.
    Clock::time_point now = Clock::now();
    if (presented) {
        Clock::duration since = now - last_present;
        if (since < period * 3 / 4) {
            std::this_thread::sleep_for(period - since);
            now = Clock::now();
        }
    }
    last_present = now;
    presented = true;
}
