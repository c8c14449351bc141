// Application icons drawn from a 1-bit text picture (the figure's head).
//
// The picture's dark pixels are its line art. Light pixels that the outside
// cannot reach through light pixels (four-way) are the enclosed areas, the
// face and the shine in the hair; the rest is outside and stays transparent.
// The picture is cropped to what is not outside, narrowed for the smaller
// sizes by taking out whole rows and columns (those that repeat a neighbour
// first), then enlarged by a whole factor with square pixels and centred on
// a rounded square whose edge alone is smoothed.
//
// Nothing here knows where the features of the head are, so moving pixels
// in the picture changes the icons but never stops them being drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_text.h"

// What a pixel of the head is.
enum HeadPixel : uint8_t { HEAD_OUTSIDE = 0, HEAD_INK = 1, HEAD_INSIDE = 2 };

struct HeadGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;  // HeadPixel, row-major, top row first
    uint8_t at(int x, int y) const { return cells[static_cast<size_t>(y) * width + x]; }
};

// How one icon size is laid out: the head enlarged scale times after being
// narrowed to at most fit_width x fit_height; the rounded square inset by
// margin with corner radius and edge line width in icon pixels.
struct IconLayout {
    int size;
    int scale;
    int fit_width;
    int fit_height;
    int margin;
    int radius;
    int edge;
};

// The layouts of the sizes the desktop looks for, 16 to 256 pixels, and of
// the web manifest's 192 and 512; null for a size without one.
const IconLayout* icon_layout(int size);
// The maskable layouts (192 and 512): the fill reaches the edges and the
// head keeps inside the central circle of 40 % of the size; null for other
// sizes.
const IconLayout* icon_maskable_layout(int size);

// Classifies the picture's pixels and crops to the head. An empty grid when
// the picture has no ink.
HeadGrid head_classify(const Picture& picture);

// Takes out rows and columns until the grid is at most width x height: at each
// step the line whose loss changes the fewest pixels against a neighbour, the
// longest run of equal lines first among equals.
HeadGrid head_narrow(const HeadGrid& grid, int width, int height);

// The icon's pixels, size x size, 0xAARRGGBB, top row first.
std::vector<uint32_t> icon_draw(const HeadGrid& head, const IconLayout& layout);
