// Presentation on SDL2: each paint shown through an SDL renderer, paced by
// the display's refresh where the renderer waits for it and by sleeping
// out the rest of a display period where it does not. Game controllers are
// looked for after the first present.
//
// A paint that is the screen enlarged with its scanlines goes to the
// graphics side as it is: the screen is uploaded as it stands (192 x 320
// for the game) and the renderer enlarges it by whole factors, unfiltered;
// the scanlines are the same screen darkened here by the rule's own tables
// (emu_scanline_tables, column 0 at its share), one texel row a line, drawn
// as strips in one geometry call. The pixels shown are exactly those of the
// emulation's finished window image. Any other paint, or a renderer that
// cannot draw the geometry, gets the finished image built on the processor
// and shown whole.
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

SDL_Renderer* renderer = nullptr;
bool software_renderer = false;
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
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    w, h);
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

Texture image_texture;   // the finished window image
Texture screen_texture;  // the screen
Texture lines_texture;   // the screen darkened, and column 0 at its share

// The graphics-side path, until the renderer refuses it once.
bool gpu_path = true;
// The darkened screen: width + 1 texels a row, the last one column 0 at
// the edge's share; row 0 carries no line and is never drawn.
std::vector<uint32_t> dark;
uint8_t full_table[256];
uint8_t edge_table[256];
float tables_strength = -1.0f;
// The strips of the last geometry and what it was made for.
std::vector<SDL_Vertex> strips;
std::vector<int> strip_indices;
SDL_Rect strips_to{0, 0, 0, 0};
int32_t strips_scale = 0, strips_height = 0, strips_width = 0;

inline uint32_t through(const uint8_t table[256], uint32_t p) {
    return static_cast<uint32_t>(table[p >> 16 & 0xFF]) << 16 |
           static_cast<uint32_t>(table[p >> 8 & 0xFF]) << 8 | table[p & 0xFF];
}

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

void add_quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    const int first = static_cast<int>(strips.size());
    const SDL_Color white{255, 255, 255, 255};
    strips.push_back({{x0, y0}, white, {u0, v0}});
    strips.push_back({{x1, y0}, white, {u1, v0}});
    strips.push_back({{x1, y1}, white, {u1, v1}});
    strips.push_back({{x0, y1}, white, {u0, v1}});
    for (int i : {0, 1, 2, 0, 2, 3}) strip_indices.push_back(first + i);
}

// Two strips a visible line, each one texel row of the darkened screen: the
// whole window row, then column 0 over it.
void build_strips(const SDL_Rect& to, int m, int32_t width, int32_t height, int32_t scale) {
    if (strips_to.x == to.x && strips_to.y == to.y && strips_to.w == to.w &&
        strips_to.h == to.h && strips_scale == scale && strips_height == height &&
        strips_width == width && !strips.empty())
        return;
    strips.clear();
    strip_indices.clear();
    const float texels = static_cast<float>(width + 1);
    const float u_image = static_cast<float>(width) / texels;
    const int32_t lines = scanline_count(height, scale);
    for (int32_t k = 1; k <= lines; ++k) {
        const int32_t row = k * scale;
        if (row >= height * scale || !scanline_row(row, scale)) continue;
        const float y0 = static_cast<float>(to.y + row * m);
        const float y1 = y0 + static_cast<float>(m);
        const float v0 = static_cast<float>(k) / static_cast<float>(height);
        const float v1 = static_cast<float>(k + 1) / static_cast<float>(height);
        add_quad(static_cast<float>(to.x), y0, static_cast<float>(to.x + to.w), y1, 0.0f, v0,
                 u_image, v1);
        add_quad(static_cast<float>(to.x), y0, static_cast<float>(to.x + m), y1, u_image, v0,
                 1.0f, v1);
    }
    strips_to = to;
    strips_scale = scale;
    strips_height = height;
    strips_width = width;
}

// The picture enlarged on the graphics side; false when this paint or this
// renderer needs the finished image instead.
bool draw_picture(const HostPaint& paint) {
    const HostPicture& p = paint.picture;
    if (!gpu_path || p.scale < 1 || !p.top_row || p.stride < p.width ||
        paint.width != p.width * p.scale || paint.height != p.height * p.scale)
        return false;
    if (!screen_texture.fit(p.width, p.height)) return false;
    const bool lined = p.scale > 1 && p.scanline_strength > 0.0f && p.height > 1;
    if (lined && !lines_texture.fit(p.width + 1, p.height)) return false;
    SDL_UpdateTexture(screen_texture.texture, nullptr, p.top_row,
                      static_cast<int>(p.stride * 4));
    if (lined) {
        if (p.scanline_strength != tables_strength) {
            emu_scanline_tables(p.scanline_strength, full_table, edge_table);
            tables_strength = p.scanline_strength;
        }
        const size_t row_texels = static_cast<size_t>(p.width) + 1;
        dark.resize(row_texels * static_cast<size_t>(p.height));
        for (int32_t y = 1; y < p.height; ++y) {
            const uint32_t* src = p.top_row + y * p.stride;
            uint32_t* out = dark.data() + static_cast<size_t>(y) * row_texels;
            uint32_t last_in = ~0u;
            uint32_t last_out = 0;
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t in = src[x] & 0xFFFFFF;
                if (in != last_in) {
                    last_in = in;
                    last_out = through(full_table, in);
                }
                out[x] = last_out;
            }
            out[p.width] = through(edge_table, src[0] & 0xFFFFFF);
        }
        const SDL_Rect rows{0, 1, p.width + 1, p.height - 1};
        SDL_UpdateTexture(lines_texture.texture, &rows, dark.data() + row_texels,
                          static_cast<int>(row_texels * 4));
    }
    int m = 1;
    const SDL_Rect to = place_image(paint.width, paint.height, &m);
    SDL_RenderCopy(renderer, screen_texture.texture, nullptr, &to);
    if (lined) {
        build_strips(to, m, p.width, p.height, p.scale);
        if (!strips.empty() &&
            SDL_RenderGeometry(renderer, lines_texture.texture, strips.data(),
                               static_cast<int>(strips.size()), strip_indices.data(),
                               static_cast<int>(strip_indices.size())) != 0) {
            // This renderer draws no geometry: the processor composes from
            // now on.
            gpu_path = false;
            return false;
        }
    }
    return true;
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
    gpu_path = true;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info{};
    software_renderer = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int32_t rate = sdl_display_rate(0);
    if (rate <= 1) rate = DEFAULT_RATE;
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

void sdl_present_close() {
    image_texture.drop();
    screen_texture.drop();
    lines_texture.drop();
    strips.clear();
    strip_indices.clear();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
}

void host_present(const HostPaint& paint, bool) {
    if (!renderer) return;
    if (!draw_picture(paint)) draw_image(paint);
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

