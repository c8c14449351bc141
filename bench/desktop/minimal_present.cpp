// The baseline of the desktop measurements: an SDL2 window of the game's
// window size showing one fixed image, uploaded and presented 60 times a
// second with the renderer the game's host asks for (accelerated with
// vertical sync, else any), sleeping out the rest of each period where
// presenting does not wait. Runs until closed or killed.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int width = 576;
    const int height = 960;
    const char* title = argc > 1 ? argv[1] : "minimal present";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window) return 1;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!renderer || !texture) return 1;
    // Blocks of colour with dark rows, like an enlarged screen.
    std::vector<uint32_t> image(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[static_cast<size_t>(y) * width + x] =
                y % 3 == 0 ? 0x101010u : (x / 3 * 2654435761u ^ y / 3 * 40503u) & 0xFFFFFFu;

    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    Clock::time_point last{};
    bool presented = false;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < height; ++y)
                std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                            image.data() + static_cast<size_t>(y) * width, width * 4u);
            SDL_UnlockTexture(texture);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        Clock::time_point now = Clock::now();
        if (presented && now - last < period * 3 / 4) {
            std::this_thread::sleep_for(period - (now - last));
            now = Clock::now();
        }
        last = now;
        presented = true;
    }
}
