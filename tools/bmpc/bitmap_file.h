// Writes a Picture as a 1-bit bitmap file: 14-byte file header, 40-byte info
// header, 2-entry colour table, then the rows bottom row first, each padded
// to a multiple of 4 bytes, leftmost pixel in the high bit.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_text.h"

// Bytes per stored row of a 1-bit bitmap of the given width.
uint32_t bitmap_stride(int width);

std::vector<uint8_t> bitmap_encode(const Picture& picture);
