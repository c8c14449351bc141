// The demonstration scene. Everything it draws goes through the engine
// table: filled and outlined rectangles, circles, lines of several pen
// widths, a polygon, text, a keyed image built from a bitmap in memory and
// drawn in its four orientations and in part, and an off-screen surface
// copied with a wave. The arrow keys move the ball; Space changes its colour
// and turns the image's palette grey and back.
#include "tools/demo/demo_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t SCREEN_W = 192;
constexpr int32_t SCREEN_H = 320;
constexpr Color KEY_COLOR = 0xFF00FF;

const EngineApi* engine = nullptr;
ImageId sprite = -1;
SurfaceId banner = -1;
uint32_t frame_count = 0;
int32_t ball_x = 96;
int32_t ball_y = 176;
int32_t ball_color = 0;
bool grey = false;

const Color BALL_COLORS[4] = {0xFFD040, 0x40E0FF, 0xFF5070, 0x80FF60};

// A 16 x 16 picture in palette indexes (one hex digit a pixel, top row
// first): a letter F in layers, so that each of the four orientations
// looks different. Index 0 is the colour key.
const char* const SPRITE_ROWS[16] = {
    "0000000000000000", "0111111111111100", "0122222222222100", "0123333333332100",
    "0123411111111100", "0123410000000000", "0123410000000000", "0123411111110000",
    "01235555555E1000", "0123411111110000", "0123410000000000", "012341000000F000",
    "0123410000000000", "0123410000000000", "0111110000000000", "0000000000000000",
};

const Color SPRITE_PALETTE[16] = {
    KEY_COLOR, 0xFFFFFF, 0xFFE060, 0xFF9020, 0xE03010, 0x30C0FF, 0x000000, 0x000000,
    0x000000,  0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x20FF40, 0xFF40C0,
};

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// A 4-bit bitmap file image of the sprite: file header, 40-byte info
// header, 16 colour entries, then the rows bottom row first, 8 bytes each.
constexpr uint32_t BMP_ROW = 8;
constexpr uint32_t BMP_PIXELS = 14 + 40 + 64;
constexpr uint32_t BMP_SIZE = BMP_PIXELS + BMP_ROW * 16;

void build_sprite_bitmap(uint8_t* bmp) {
    std::memset(bmp, 0, BMP_SIZE);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp + 2, BMP_SIZE);
    put32(bmp + 10, BMP_PIXELS);
    put32(bmp + 14, 40);
    put32(bmp + 18, 16);
    put32(bmp + 22, 16);
    put16(bmp + 26, 1);
    put16(bmp + 28, 4);
    for (int i = 0; i < 16; ++i) put32(bmp + 54 + 4 * i, SPRITE_PALETTE[i]);
    for (int y = 0; y < 16; ++y) {
        const char* row = SPRITE_ROWS[15 - y];
        uint8_t* out = bmp + BMP_PIXELS + BMP_ROW * y;
        for (int x = 0; x < 16; ++x) {
            char c = row[x];
            uint8_t v = static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
            out[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v << 4 : v);
        }
    }
}

// The banner that is copied with a wave: stripes and a word.
void paint_banner() {
    engine->set_target(banner);
    for (int32_t y = 0; y < 40; y += 4)
        engine->draw_rect(0, y, 176, y + 4, 0, (y / 4) % 2 ? 0x2040A0 : 0x3060D0, 1);
    engine->draw_rect(0, 0, 176, 40, 2, 0xA0C0FF, 0);
    engine->draw_text(52, 12, "WAVES", 0xFFFFFF);
}

void draw_background() {
    for (int32_t band = 0; band < SCREEN_H / 16; ++band) {
        Color c = static_cast<Color>(0x10 + band * 2) << 16 | static_cast<Color>(0x08 + band) << 8 |
                  static_cast<Color>(0x30 + band * 4);
        engine->draw_rect(0, band * 16, SCREEN_W, band * 16 + 16, 0, c, 1);
    }
}

void draw_shapes() {
    // Outlined rectangles of three pen widths.
    engine->draw_rect(8, 76, 72, 124, 1, 0xFFFFFF, 0);
    engine->draw_rect(14, 82, 66, 118, 2, 0x60FF90, 0);
    engine->draw_rect(22, 90, 58, 110, 3, 0xFF6060, 0);
    // Circles, filled and outlined.
    engine->draw_circle(128, 100, 18, 1, 0xFFA030, 1);
    engine->draw_circle(128, 100, 24, 2, 0xFFE0A0, 0);
    // A fan of lines with growing pens.
    for (int32_t k = 0; k < 5; ++k)
        engine->draw_line(8, 136, 184, 132 + k * 8, k + 1, 0x40D0FF - k * 0x0A0000);
    // A five-pointed star, filled, with an outline around it.
    int32_t xs[10];
    int32_t ys[10];
    for (int i = 0; i < 10; ++i) {
        double a = -1.5707963 + i * 0.62831853;
        double r = i % 2 == 0 ? 30.0 : 12.0;
        xs[i] = 48 + static_cast<int32_t>(std::lround(r * std::cos(a)));
        ys[i] = 200 + static_cast<int32_t>(std::lround(r * std::sin(a)));
    }
    engine->draw_polygon(xs, ys, 10, 1, 0xFFE040, 1);
    engine->draw_polygon(xs, ys, 10, 2, 0xFF8000, 0);
}

void react_to_keys() {
    if (engine->key_state(VK_LEFT) & KEY_HELD) ball_x -= 2;
    if (engine->key_state(VK_RIGHT) & KEY_HELD) ball_x += 2;
    if (engine->key_state(VK_UP) & KEY_HELD) ball_y -= 2;
    if (engine->key_state(VK_DOWN) & KEY_HELD) ball_y += 2;
    ball_x = ball_x < 12 ? 12 : (ball_x > SCREEN_W - 12 ? SCREEN_W - 12 : ball_x);
    ball_y = ball_y < 12 ? 12 : (ball_y > SCREEN_H - 12 ? SCREEN_H - 12 : ball_y);
    if (engine->key_state(VK_SPACE) & KEY_BIT_PRESSED) {
        ball_color = (ball_color + 1) % 4;
        grey = !grey;
        Palette* palette = engine->image_palette(sprite);
        if (grey)
            engine->pal_greyscale(palette, 1);
        else
            engine->image_palette_reset(sprite);
        engine->image_refresh(sprite);
    }
}

}  // namespace

bool demo_scene_setup(const EngineApi* api) {
    engine = api;
    engine->cfg_frame_rate(60);
    engine->cfg_title("QUILLAR DEMO");
    engine->cfg_screen(SCREEN_W, SCREEN_H, 0);
    engine->cfg_scanlines(0.35f);

    uint8_t bmp[BMP_SIZE];
    build_sprite_bitmap(bmp);
    sprite = engine->image_load(bmp, IMAGE_KEY_COLOR | KEY_COLOR, 2);
    banner = engine->surface_create(176, 40, 0);
    if (sprite < 0 || banner < 0) return false;
    engine->surface_wave_params(banner, 2, 2500, 5);
    engine->surface_wave_enable(banner, 1);
    paint_banner();
    frame_count = 0;
    ball_x = 96;
    ball_y = 176;
    ball_color = 0;
    grey = false;
    return true;
}

int32_t demo_scene_frame() {
    ++frame_count;
    react_to_keys();
    // Colour cycling on the sprite's layers, every eighth frame.
    if (frame_count % 8 == 0) {
        Palette* palette = engine->image_palette(sprite);
        engine->pal_swap(palette, 2, 3);
        engine->image_refresh(sprite);
    }

    draw_background();
    engine->draw_text(8, 6, "QUILLAR DEMO", 0xFFFFFF);
    for (uint32_t flip = 0; flip < 4; ++flip)
        engine->draw_image(sprite, 8 + 46 * static_cast<int32_t>(flip), 30, flip);
    // The upper half of the sprite, mirrored.
    engine->draw_image_part(sprite, 150, 240 - 24, 0, 0, 32, 16, 1);
    draw_shapes();
    engine->blit_surface_part(banner, 8, 252, 0, 0, 176, 40);

    engine->draw_circle(ball_x, ball_y, 10, 1, BALL_COLORS[ball_color], 1);
    engine->draw_circle(ball_x, ball_y, 10, 1, 0x000000, 0);

    char counter[32];
    std::snprintf(counter, sizeof counter, "FRAME %u", static_cast<unsigned>(frame_count));
    engine->draw_text(8, 300, counter, 0xC0C0C0);
    return 1;
}

void demo_scene_cleanup() {
    if (sprite >= 0) engine->image_free(sprite);
    if (banner >= 0) engine->surface_destroy(banner);
    sprite = -1;
    banner = -1;
}
