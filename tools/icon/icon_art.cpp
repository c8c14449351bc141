#include "icon_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The rounded square is the yellow of the game's third colour theme with a
// darker edge; the line art is black and the enclosed areas white, as the
// picture itself has them.
constexpr uint32_t FILL_RGB = 0xEFF542;
constexpr uint32_t EDGE_RGB = 0x5C5E14;
constexpr uint32_t INK_RGB = 0x000000;
constexpr uint32_t INSIDE_RGB = 0xFFFFFF;
constexpr int FEATURE_WEIGHT = 2;

// Hand-tuned per size: the big ones show the whole head with its neck at the
// largest factor that leaves room around it; 32 and 64 share one narrowed
// head (64 is it doubled); the small ones fill nearly the whole square.
// 192 and 512 are the sizes a web page's manifest offers.
constexpr IconLayout LAYOUTS[] = {
    {16, 1, 14, 14, 0, 3, 1},      {22, 1, 19, 19, 0, 4, 1},   {24, 1, 21, 21, 0, 4, 1},
    {32, 1, 26, 26, 1, 5, 1},      {48, 2, 20, 20, 1, 7, 2},   {64, 2, 26, 26, 2, 10, 2},
    {128, 3, 40, 40, 4, 20, 4},    {192, 6, 40, 40, 6, 30, 4}, {256, 7, 40, 40, 8, 40, 6},
    {512, 14, 40, 40, 16, 80, 12},
};

// Maskable icons: the launcher cuts its own shape out of them, so the fill
// reaches every edge (no margin, no corners, no edge line) and the head
// stays inside the circle of 40 % of the size around the centre that every
// shape keeps.
constexpr IconLayout MASKABLE_LAYOUTS[] = {
    {192, 4, 40, 40, 0, 0, 0},
    {512, 10, 40, 40, 0, 0, 0},
};

bool is_dark(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r * 299 + g * 587 + b * 114 < 128 * 1000;
}

HeadGrid grid_without(const HeadGrid& g, int skip_col, int skip_row) {
    HeadGrid out;
    out.width = g.width - (skip_col >= 0 ? 1 : 0);
    out.height = g.height - (skip_row >= 0 ? 1 : 0);
    out.cells.reserve(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < g.height; ++y) {
        if (y == skip_row) continue;
        for (int x = 0; x < g.width; ++x)
            if (x != skip_col) out.cells.push_back(g.at(x, y));
    }
    return out;
}

// The cheapest line to take out along one axis: rows when by_rows, else
// columns. Returns its index and sets cost; -1 when only one line is left.
int cheapest_line(const HeadGrid& g, bool by_rows, int& cost) {
    const int lines = by_rows ? g.height : g.width;
    const int length = by_rows ? g.width : g.height;
    auto cell = [&](int line, int i) { return by_rows ? g.at(i, line) : g.at(line, i); };
    // A change between ink and an enclosed area is a feature of the face
    // (an eye, the mouth) and weighs more than a change of outline.
    auto differ = [&](int a, int b) {
        int n = 0;
        for (int i = 0; i < length; ++i) {
            const uint8_t p = cell(a, i), q = cell(b, i);
            if (p != q) n += p == HEAD_OUTSIDE || q == HEAD_OUTSIDE ? 1 : FEATURE_WEIGHT;
        }
        return n;
    };
    if (lines < 2) return -1;
    std::vector<int> to_next(static_cast<size_t>(lines - 1));
    for (int l = 0; l + 1 < lines; ++l) to_next[l] = differ(l, l + 1);

    int best = -1, best_cost = 0, best_run = 0, best_centre = 0;
    for (int l = 0; l < lines; ++l) {
        int c = l > 0 ? to_next[l - 1] : to_next[l];
        if (l > 0 && l + 1 < lines) c = std::min(c, to_next[l]);
        int first = l, last = l;
        while (first > 0 && to_next[first - 1] == 0) --first;
        while (last + 1 < lines && to_next[last] == 0) ++last;
        const int run = last - first + 1;
        const int centre = std::abs(2 * l - (lines - 1));
        if (best < 0 || c < best_cost || (c == best_cost && run > best_run) ||
            (c == best_cost && run == best_run && centre < best_centre)) {
            best = l;
            best_cost = c;
            best_run = run;
            best_centre = centre;
        }
    }
    cost = best_cost;
    return best;
}

// How much of pixel (x, y) lies inside the square [lo, hi] x [lo, hi] with
// corners rounded to radius, from 4 x 4 samples.
float rounded_cover(int x, int y, float lo, float hi, float radius) {
    const float centre = (lo + hi) / 2, half = (hi - lo) / 2, straight = half - radius;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            const float ax = std::fabs(x + (sx + 0.5f) / 4 - centre);
            const float ay = std::fabs(y + (sy + 0.5f) / 4 - centre);
            if (ax > half || ay > half) continue;
            const float cx = std::max(ax - straight, 0.0f), cy = std::max(ay - straight, 0.0f);
            inside += cx * cx + cy * cy <= radius * radius;
        }
    }
    return inside / 16.0f;
}

uint32_t channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

}  // namespace

const IconLayout* icon_layout(int size) {
    for (const IconLayout& layout : LAYOUTS)
        if (layout.size == size) return &layout;
    return nullptr;
}

const IconLayout* icon_maskable_layout(int size) {
    for (const IconLayout& layout : MASKABLE_LAYOUTS)
        if (layout.size == size) return &layout;
    return nullptr;
}

HeadGrid head_classify(const Picture& picture) {
    const int w = picture.width, h = picture.height;
    const bool dark[2] = {is_dark(picture.palette[0]), is_dark(picture.palette[1])};
    std::vector<uint8_t> kind(static_cast<size_t>(w) * h, HEAD_INSIDE);
    std::vector<int> stack;
    for (int i = 0; i < w * h; ++i) {
        if (dark[picture.indices[i] & 1]) {
            kind[i] = HEAD_INK;
            continue;
        }
        const int x = i % w, y = i / w;
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
            kind[i] = HEAD_OUTSIDE;
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % w, y = i / w;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
            const int j = n[1] * w + n[0];
            if (kind[j] != HEAD_INSIDE) continue;
            kind[j] = HEAD_OUTSIDE;
            stack.push_back(j);
        }
    }

    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (kind[static_cast<size_t>(y) * w + x] == HEAD_OUTSIDE) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    HeadGrid grid;
    if (x1 < 0) return grid;
    grid.width = x1 - x0 + 1;
    grid.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) grid.cells.push_back(kind[static_cast<size_t>(y) * w + x]);
    return grid;
}

HeadGrid head_narrow(const HeadGrid& grid, int width, int height) {
    HeadGrid g = grid;
    while (g.width > width || g.height > height) {
        int row_cost = 0, col_cost = 0;
        const int row = g.height > height ? cheapest_line(g, true, row_cost) : -1;
        const int col = g.width > width ? cheapest_line(g, false, col_cost) : -1;
        if (row < 0 && col < 0) break;
        bool take_row = col < 0;
        if (row >= 0 && col >= 0) {
            take_row = row_cost < col_cost ||
                       (row_cost == col_cost && g.height - height > g.width - width);
        }
        g = take_row ? grid_without(g, -1, row) : grid_without(g, col, -1);
    }
    return g;
}

std::vector<uint32_t> icon_draw(const HeadGrid& head, const IconLayout& layout) {
    const int size = layout.size;
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
    const float lo = float(layout.margin), hi = float(size - layout.margin);
    const float inner_radius = float(std::max(layout.radius - layout.edge, 0));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float outer = rounded_cover(x, y, lo, hi, float(layout.radius));
            if (outer <= 0) continue;
            const float inner =
                rounded_cover(x, y, lo + layout.edge, hi - layout.edge, inner_radius);
            uint32_t argb = uint32_t(std::lround(outer * 255)) << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const float mixed = (inner * channel(FILL_RGB, shift) +
                                     (outer - inner) * channel(EDGE_RGB, shift)) /
                                    outer;
                argb |= uint32_t(std::lround(mixed)) << shift;
            }
            pixels[static_cast<size_t>(y) * size + x] = argb;
        }
    }

    const int s = layout.scale;
    const int left = (size - head.width * s) / 2, top = (size - head.height * s) / 2;
    for (int y = 0; y < head.height * s; ++y) {
        for (int x = 0; x < head.width * s; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= size || py >= size) continue;
            const uint8_t kind = head.at(x / s, y / s);
            if (kind == HEAD_OUTSIDE) continue;
            pixels[static_cast<size_t>(py) * size + px] =
                0xFF000000u | (kind == HEAD_INK ? INK_RGB : INSIDE_RGB);
        }
    }
    return pixels;
}
