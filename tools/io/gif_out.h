// An animated GIF of a run (giflib), made of window images (width x height
// pixels 0x00RRGGBB, top row first) and written through output_file.h, so
// that it is complete or absent and a failure is one line naming the file.
//
// The GIF shows an image in every frame it can: at 50 frames a second (2
// hundredths of a second each, the shortest delay players keep), each the
// image due at its time, exactly (a frame of more than 256 colours is
// refused), a run of equal frames as one, only the rectangle that changed
// written, looping for ever.
#pragma once

#include <cstdint>
#include <string>

struct GifClip;
// Images come at frame_rate a second (the GIF keeps those due at its times).
GifClip* gif_open(const std::string& path, int32_t width, int32_t height, uint32_t frame_rate,
                  std::string* error);
bool gif_frame(GifClip* clip, const uint32_t* pixels);
bool gif_close(GifClip* clip, std::string* error);
void gif_discard(GifClip* clip);

// The hundredths of a second a GIF frame lasts.
constexpr uint32_t GIF_FRAME_CENTISECONDS = 2;
