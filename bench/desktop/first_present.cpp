// Preloaded into an SDL2 program: at its first present (SDL_RenderPresent,
// or SDL_UpdateWindowSurface / SDL_UpdateWindowSurfaceRects for a program
// that draws the window's own pixels), writes the time of day in
// nanoseconds to the file named by FIRST_PRESENT_FILE, then passes every
// call on.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> noted{false};

void note_first() {
    if (noted.exchange(true)) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (const char* path = std::getenv("FIRST_PRESENT_FILE")) {
        if (FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%lld\n",
                         static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fclose(f);
        }
    }
}

template <typename Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    using Present = void (*)(void*);
    static Present call = next<Present>("SDL_RenderPresent");
    note_first();
    if (call) call(renderer);
}

extern "C" int SDL_UpdateWindowSurface(void* window) {
    using Update = int (*)(void*);
    static Update call = next<Update>("SDL_UpdateWindowSurface");
    note_first();
    return call ? call(window) : -1;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    using Update = int (*)(void*, const void*, int);
    static Update call = next<Update>("SDL_UpdateWindowSurfaceRects");
    note_first();
    return call ? call(window, rects, count) : -1;
}
