// Preloaded into an SDL2 program: at its first SDL_RenderPresent, writes
// the time of day in nanoseconds to the file named by
// FIRST_PRESENT_FILE, then passes every call on.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_RenderPresent(void* renderer) {
    using Present = void (*)(void*);
    static Present next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static bool noted = false;
    if (!noted) {
        noted = true;
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        if (const char* path = std::getenv("FIRST_PRESENT_FILE")) {
            if (FILE* f = std::fopen(path, "w")) {
                std::fprintf(f, "%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
                std::fclose(f);
            }
        }
    }
    if (next) next(renderer);
}
