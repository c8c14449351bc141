// The calls of libsndfile that the WAV writer makes (media_out.cpp), for
// programs that load the library only when they first write a WAV file:
// most runs write none, and the library brings seven codec libraries with
// it. Each call loads the library on first use and forwards to it; where it
// cannot be loaded, opening a file fails as any encoder failure does, and
// the reason goes to standard error once.
#include <sndfile.h>

#include <cstdio>
#include <mutex>

#include "platform/library.h"

namespace {

constexpr const char* LIBRARY = "libsndfile.so.1";

struct Sndfile {
    decltype(&::sf_open_virtual) open_virtual = nullptr;
    decltype(&::sf_command) command = nullptr;
    decltype(&::sf_writef_short) writef_short = nullptr;
    decltype(&::sf_close) close = nullptr;
};

template <typename F>
bool find(void* library, const char* name, F* out) {
    *out = reinterpret_cast<F>(library_symbol(library, name));
    return *out != nullptr;
}

// The library's calls, or null when it cannot be loaded (looked at once).
const Sndfile* sndfile() {
    static Sndfile calls;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = library_load(LIBRARY);
        if (library && find(library, "sf_open_virtual", &calls.open_virtual) &&
            find(library, "sf_command", &calls.command) &&
            find(library, "sf_writef_short", &calls.writef_short) &&
            find(library, "sf_close", &calls.close)) {
            loaded = true;
            return;
        }
        std::fprintf(stderr, "cannot load %s: %s\n", LIBRARY, library_error());
    });
    return loaded ? &calls : nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("hidden"))) SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* io, int mode,
                                                               SF_INFO* info, void* user) {
    const Sndfile* s = sndfile();
    return s ? s->open_virtual(io, mode, info, user) : nullptr;
}

// The other calls come only with a file the first one opened.
__attribute__((visibility("hidden"))) int sf_command(SNDFILE* sound, int command, void* data,
                                                     int size) {
    return sndfile()->command(sound, command, data, size);
}

__attribute__((visibility("hidden"))) sf_count_t sf_writef_short(SNDFILE* sound,
                                                                 const short* frames,
                                                                 sf_count_t count) {
    return sndfile()->writef_short(sound, frames, count);
}

__attribute__((visibility("hidden"))) int sf_close(SNDFILE* sound) {
    return sndfile()->close(sound);
}

}  // extern "C"
