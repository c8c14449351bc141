// Drawing and copying into the current target (slots 42 to 50).
#pragma once

#include "engine/api.h"

void blit_surface(SurfaceId source, int32_t x, int32_t y);
// With the source's wave on, rows go out in bands shifted sideways, and the call advances the
// wave's phase.
void blit_surface_part(SurfaceId source, int32_t x, int32_t y, int32_t sx, int32_t sy,
                       int32_t width, int32_t height);
void draw_image(ImageId image, int32_t x, int32_t y, uint32_t flip);
// Only the low two bits of flip count: 1 mirrors, 2 turns upside down; sx and sy address the
// already flipped, enlarged picture.
void draw_image_part(ImageId image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
                     int32_t height, uint32_t flip);
void draw_text(int32_t x, int32_t y, const char* text, Color color);
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t pen, Color color);
// When filled, pen is ignored and no outline is drawn.
void draw_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen, Color color,
               int32_t filled);
void draw_circle(int32_t cx, int32_t cy, int32_t radius, int32_t pen, Color color, int32_t filled);
void draw_polygon(const int32_t* xs, const int32_t* ys, uint32_t count, int32_t pen, Color color,
                  int32_t filled);
