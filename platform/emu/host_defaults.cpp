// What a host of the emulation may leave out of platform/emu/host.h: each
// verb's least, compiled only for the hosts that ask for it
// (quillar_add_host's DEFAULTS, which defines QUILLAR_HOST_DEFAULT_<verb>).
// No window system to place, show, title or take down a window, no frame
// around it, no icons or cursors, no sound device, nothing to do around a
// frame.
#include <cstdint>

#include "platform/emu/host.h"

#ifdef QUILLAR_HOST_DEFAULT_window_place
void host_window_place(int32_t, int32_t, int32_t, int32_t) {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_window_show
void host_window_show(bool) {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_window_set_title
void host_window_set_title(const char*) {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_window_destroy
void host_window_destroy() {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_window_frame
HostFrame host_window_frame() { return {0, 0, 0, 0}; }
#endif
#ifdef QUILLAR_HOST_DEFAULT_icon_load
void* host_icon_load(const char*, int32_t) { return nullptr; }
#endif
#ifdef QUILLAR_HOST_DEFAULT_icon_free
void host_icon_free(void*) {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_window_set_icon
void host_window_set_icon(int32_t, void*) {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_set_arrow_cursor
void host_set_arrow_cursor() {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_audio_open
bool host_audio_open(uint32_t, uint16_t, uint16_t) { return false; }
#endif
#ifdef QUILLAR_HOST_DEFAULT_audio_close
void host_audio_close() {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_frame_begin
void host_frame_begin() {}
#endif
#ifdef QUILLAR_HOST_DEFAULT_frame_end
void host_frame_end() {}
#endif
