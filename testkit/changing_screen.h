// The screen of the host table's changes cases, the same for every driver
// (the C++ ones and the browser's host probe): columns and rows of colour,
// so that a block out of place shows; from frame 10 one block recoloured;
// from frame 20 that block back and another, far below it, recoloured, and
// so held. A host that redraws only the rows that changed, or nothing for
// an unchanged screen, must still end up showing the last one. Every
// block of 8 x 8 pixels is one colour.
#pragma once

#include <cstdint>

namespace host_table {

constexpr uint32_t CHANGES_FIRST = 10;
constexpr uint32_t CHANGES_SECOND = 20;
// The frame from which the screen holds still.
constexpr uint32_t CHANGES_HELD = CHANGES_SECOND;

inline uint32_t changing_pixel(int32_t x, int32_t y, uint32_t frame) {
    const bool first = x >= 8 && x < 16 && y >= 40 && y < 48;
    const bool second = x >= 96 && x < 104 && y >= 200 && y < 208;
    if (first && frame >= CHANGES_FIRST && frame < CHANGES_SECOND) return 0xF0E0D0u;
    if (second && frame >= CHANGES_SECOND) return 0x0A0B0Cu;
    return 0x102030u * static_cast<uint32_t>((x / 8 + y / 8 * 3) % 7 + 1);
}

}  // namespace host_table
