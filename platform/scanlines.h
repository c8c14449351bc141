// Where the presentation's scanlines lie, in one place: the engine draws
// them from here, and the emulated presentation (and every graphics-side
// translation of it) composes them from the same rule.
//
// The window shows each screen pixel as a scale x scale block. Over the
// first window row of every enlarged screen row but the first runs a line
// 1 pixel thick: line k (k = 1 .. screen height) goes from
// (0.5, k * scale + 0.5) to (client width + 0.5, k * scale + 0.5). Centred
// half a pixel down, it covers window row k * scale whole from column 1 on
// and column 0 by half (it starts half way across it); the last line lies
// just below the client area. A scale of 1 has no lines.
#pragma once

#include <cstdint>

struct ScanlineSegment {
    float x0, y0, x1, y1;
};

constexpr float SCANLINE_THICKNESS = 1.0f;
// How far into the window the lines start, and so column 0's share of one.
constexpr float SCANLINE_START_X = 0.5f;
constexpr float SCANLINE_EDGE_COVERAGE = 1.0f - SCANLINE_START_X;

// How many lines a screen of the given height gets at this scale.
inline int32_t scanline_count(int32_t screen_height, int32_t scale) {
    return scale > 1 && screen_height > 0 ? screen_height : 0;
}

// Line k (1-based) over a client area client_width pixels wide.
inline ScanlineSegment scanline_segment(int32_t k, int32_t scale, int32_t client_width) {
    const float y = 0.5f + static_cast<float>(k * scale);
    return {SCANLINE_START_X, y, static_cast<float>(client_width) + 0.5f, y};
}

// Whether window row `row` carries a line.
inline bool scanline_row(int32_t row, int32_t scale) {
    return scale > 1 && row > 0 && row % scale == 0;
}
