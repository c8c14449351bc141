// Presentation on SDL2: each paint shown through an SDL renderer, paced by
// the display's refresh where the renderer waits for it and by sleeping
// out the rest of a display period where it does not. Game controllers are
// looked for after the first present.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"
#include "platform/sdl/sdl_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t DEFAULT_RATE = 60;

SDL_Renderer* renderer = nullptr;
bool renderer_waits = false;
bool software_renderer = false;
SDL_Texture* texture = nullptr;
int32_t texture_width = 0;
int32_t texture_height = 0;
Clock::duration period{};
Clock::time_point last_present{};
bool presented = false;

bool fit_texture(int32_t width, int32_t height) {
    if (texture && texture_width == width && texture_height == height) return true;
    if (texture) SDL_DestroyTexture(texture);
    // RGB888 is 32 bits a pixel, 0x00RRGGBB: the window image's own layout.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!texture) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    texture_width = width;
    texture_height = height;
    return true;
}

}  // namespace

void sdl_present_open(SDL_Window* window) {
    presented = false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    renderer_waits = renderer != nullptr;
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info{};
    software_renderer = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int32_t rate = sdl_display_rate(0);
    if (rate <= 1) rate = DEFAULT_RATE;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void sdl_present_close() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    texture_width = 0;
    texture_height = 0;
}

void host_present(const HostPaint& paint, bool) {
    const HostImage image = emu_paint_image(paint);
    if (!renderer || !image.top_row || image.width <= 0 || image.height <= 0 || !fit_texture(image.width, image.height))
        return;
    // Memory that holds the bottom row first goes to the graphics device as
    // it lies, in one upload, and is drawn turned upright; SDL's software
    // renderer turns pictures slowly, so there the rows are copied upright.
    const bool bottom_up = image.stride < 0 && !software_renderer;
    if (bottom_up) {
        const uint32_t* first = image.top_row + (image.height - 1) * image.stride;
        SDL_UpdateTexture(texture, nullptr, first, image.width * 4);
    } else {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            const size_t row_bytes = static_cast<size_t>(image.width) * 4;
            for (int32_t r = 0; r < image.height; ++r)
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(r) * pitch,
                            image.top_row + r * image.stride, row_bytes);
            SDL_UnlockTexture(texture);
        }
    }
    SDL_Rect to{0, 0, image.width, image.height};
    if (sdl_fullscreen()) {
        // The largest whole multiple of the window image that fits, centred.
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        int m = w / image.width < h / image.height ? w / image.width : h / image.height;
        if (m < 1) m = 1;
        to = {(w - m * image.width) / 2, (h - m * image.height) / 2, m * image.width,
              m * image.height};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (bottom_up)
        SDL_RenderCopyEx(renderer, texture, nullptr, &to, 0.0, nullptr, SDL_FLIP_VERTICAL);
    else
        SDL_RenderCopy(renderer, texture, nullptr, &to);
    SDL_RenderPresent(renderer);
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

bool host_present_waits_for_refresh() { return renderer_waits; }
