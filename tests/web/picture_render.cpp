// The render bundle's pictures: the emulation's own window image of a
// screen and its scanline tables, for the browser tests to hold the page's
// presenters (platform/web/presenters.js) against, at any scale and
// strength.
#include <emscripten.h>

#include <cstdint>

#include "platform/emu/emu.h"
#include "platform/emu/host.h"

// The window image of a width x height screen (rows stride pixels apart)
// enlarged by scale with scanlines of the given strength, into out (width *
// scale by height * scale, top row first).
extern "C" EMSCRIPTEN_KEEPALIVE void quillar_web_compose(const uint32_t* screen, int32_t width,
                                                         int32_t height, int32_t stride,
                                                         int32_t scale, float strength,
                                                         uint32_t* out) {
    const HostPicture picture{screen, width, height, stride, scale, strength, nullptr, height};
    emu_compose_picture(picture, out, static_cast<ptrdiff_t>(width) * scale);
}

extern "C" EMSCRIPTEN_KEEPALIVE void quillar_web_scanline_tables(float strength, uint8_t* full,
                                                                 uint8_t* edge) {
    emu_scanline_tables(strength, full, edge);
}
