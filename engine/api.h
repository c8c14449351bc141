// The engine's one interface: a table of 53 entry points handed out by
// engine_open. The game copies the table and calls the engine only through
// its copy. The slot order is part of the interface and never changes; the
// static_asserts at the end pin every slot to its index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/keys.h"

// A colour 0x00RRGGBB; also the pixel format of all pixel memory
// (little-endian words: bytes blue, green, red, 0).
using Color = uint32_t;
using SurfaceId = int32_t;  // slot index 0..255, -1 = failure
using ImageId = int32_t;    // slot index 0..16383, -1 = failure

// 16 colour entries, 64 bytes.
struct Palette {
    Color entries[16];
};
static_assert(sizeof(Palette) == 64);

// Per-key state: bit 0 up, bit 1 went down this frame, bit 2 down,
// bit 3 went up this frame. Callers test bits, not values.
using KeyState = uint8_t;
constexpr KeyState KEY_UP = 1;
constexpr KeyState KEY_PRESSED = 6;
constexpr KeyState KEY_HELD = 4;
constexpr KeyState KEY_RELEASED = 9;
constexpr KeyState KEY_BIT_PRESSED = 2;

// Virtual-key codes of key_state: the platform's codes (a PC keyboard's).
constexpr int32_t VK_SPACE = WIN_VK_SPACE;
constexpr int32_t VK_LEFT = WIN_VK_LEFT;
constexpr int32_t VK_UP = WIN_VK_UP;
constexpr int32_t VK_RIGHT = WIN_VK_RIGHT;
constexpr int32_t VK_DOWN = WIN_VK_DOWN;

// The low 24 bits of a flags word that carries a key colour.
constexpr uint32_t FLAGS_COLOR_BITS = 0x00FFFFFF;

// surface_create flags: bit 24 makes the surface keyed, its low 24 bits
// the key colour.
constexpr uint32_t SURFACE_KEYED = 0x1000000;

// image_load key modes (bits 24-31; a given colour in the low 24 bits).
constexpr uint32_t IMAGE_KEY_MODE_BITS = 0xFF000000;
constexpr uint32_t IMAGE_KEY_NONE = 0x0000000;     // no colour key
constexpr uint32_t IMAGE_KEY_CURRENT = 0x1000000;  // the colour key in force at loading
constexpr uint32_t IMAGE_KEY_COLOR = 0x2000000;    // the colour in the low 24 bits

// surface_font flags.
constexpr uint32_t FONT_ITALIC = 0x01;
constexpr uint32_t FONT_UNDERLINE = 0x02;
constexpr uint32_t FONT_STRIKE_OUT = 0x04;
constexpr uint32_t FONT_VARIABLE_PITCH = 0x10;

// draw_image flip bits.
constexpr uint32_t FLIP_HORIZONTAL = 1;
constexpr uint32_t FLIP_VERTICAL = 2;

// pal_rotate flags.
constexpr uint32_t ROTATE_UP = 0x001;          // entries move to the next index
constexpr uint32_t ROTATE_KEEP_FIRST = 0x100;  // entry 0 stays where it is

// The game's per-frame function: nonzero to go on, 0 to end the game.
using FrameFn = int32_t (*)();

constexpr uint32_t TITLE_MAX = 256;

struct EngineConfig {
    uint32_t frame_rate;
    uint16_t width;
    uint16_t height;
    uint8_t scale;  // 0 = chosen by auto_scale when run starts
    char title[TITLE_MAX + 1];
    float scanline_strength;  // 0 to 1; 0 = no scanlines
};

struct EngineApi {
    // Memory: thin layers over the process heap.
    void* (*mem_alloc)(uint32_t size);                                  // 0
    void* (*mem_realloc)(void* block, uint32_t size);                   // 1
    void (*mem_free)(void* block);                                      // 2
    void* (*mem_fill)(void* dest, int32_t value, uint32_t count);       // 3
    void* (*mem_zero)(void* dest, uint32_t count);                      // 4
    void* (*mem_copy)(void* dest, const void* source, uint32_t count);  // 5

    // Whole files.
    void* (*file_load)(const char* path, uint32_t* size_out);                 // 6
    int32_t (*file_save)(const char* path, const void* data, uint32_t size);  // 7

    // Configuration, before run; refused (0) once run has locked it.
    int32_t (*cfg_frame_rate)(uint32_t rate);                             // 8
    int32_t (*cfg_screen)(int32_t width, int32_t height, int32_t scale);  // 9
    int32_t (*cfg_title)(const char* title);                              // 10
    int32_t (*cfg_scanlines)(float strength);                             // 11

    // Keyboard, window and targets.
    KeyState (*key_state)(int32_t code);       // 12
    int32_t (*query_reserved)();               // 13
    void (*window_caption)(const char* text);  // 14
    SurfaceId (*screen_surface)();             // 15
    void (*set_target)(SurfaceId id);          // 16
    Color (*get_color_key)();                  // 17
    void (*set_color_key)(Color key);          // 18
    void (*cfg_icon)(const char* name);        // 19

    // Surfaces.
    SurfaceId (*surface_create)(int32_t width, int32_t height, uint32_t flags);  // 20
    void (*surface_destroy)(SurfaceId id);                                       // 21
    void (*surface_clear)(SurfaceId id);                                         // 22
    uint32_t* (*surface_pixels)(SurfaceId id);                                   // 23
    void (*surface_font)(SurfaceId id, const char* face, int32_t height, int32_t width,
                         uint32_t flags);  // 24
    void (*surface_wave_params)(SurfaceId id, int32_t band, uint32_t step,
                                uint32_t amplitude);        // 25
    void (*surface_wave_enable)(SurfaceId id, int32_t on);  // 26

    // Images.
    ImageId (*image_load)(const void* data, uint32_t key_mode, uint32_t scale);  // 27
    void (*image_free)(ImageId id);                                              // 28
    void (*image_refresh)(ImageId id);                                           // 29
    Palette* (*image_palette)(ImageId id);                                       // 30
    void (*image_palette_reset)(ImageId id);                                     // 31

    // Palettes.
    Color (*pal_get)(const Palette* palette, int32_t index);                                // 32
    void (*pal_set)(Palette* palette, int32_t index, Color color);                          // 33
    void (*pal_copy)(const Palette* source, Palette* dest);                                 // 34
    void (*pal_assign)(Palette* dest, const Palette* source);                               // 35
    void (*pal_rotate)(Palette* palette, uint32_t flags);                                   // 36
    void (*pal_swap)(Palette* palette, int32_t a, int32_t b);                               // 37
    void (*pal_fade_to_color)(Palette* palette, Color color, float t, int32_t skip_first);  // 38
    void (*pal_fade_to_palette)(Palette* palette, const Palette* other, float t,
                                int32_t skip_first);                        // 39
    void (*pal_greyscale)(Palette* palette, int32_t skip_first);            // 40
    void (*pal_mask)(Palette* palette, uint32_t mask, int32_t skip_first);  // 41

    // Drawing into the current target.
    void (*blit_surface)(SurfaceId source, int32_t x, int32_t y);  // 42
    void (*blit_surface_part)(SurfaceId source, int32_t x, int32_t y, int32_t sx, int32_t sy,
                              int32_t width, int32_t height);                // 43
    void (*draw_image)(ImageId image, int32_t x, int32_t y, uint32_t flip);  // 44
    void (*draw_image_part)(ImageId image, int32_t x, int32_t y, int32_t sx, int32_t sy,
                            int32_t width, int32_t height, uint32_t flip);   // 45
    void (*draw_text)(int32_t x, int32_t y, const char* text, Color color);  // 46
    void (*draw_line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t pen,
                      Color color);  // 47
    void (*draw_rect)(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pen,
                      Color color, int32_t filled);  // 48
    void (*draw_circle)(int32_t cx, int32_t cy, int32_t radius, int32_t pen, Color color,
                        int32_t filled);  // 49
    void (*draw_polygon)(const int32_t* xs, const int32_t* ys, uint32_t count, int32_t pen,
                         Color color, int32_t filled);  // 50

    // Lifecycle.
    void (*run)(FrameFn frame);  // 51
    void (*shutdown)();          // 52
};

// Opens every engine store and returns the table, or null when the engine
// is already open.
const EngineApi* engine_open();

// The slot order is the interface: a reordered or resized table never builds.
static_assert(sizeof(EngineApi) == 53 * sizeof(void*));
#define QUILLAR_SLOT(name, index) \
    static_assert(offsetof(EngineApi, name) == (index) * sizeof(void*), #name " out of place")
QUILLAR_SLOT(mem_alloc, 0);
QUILLAR_SLOT(mem_realloc, 1);
QUILLAR_SLOT(mem_free, 2);
QUILLAR_SLOT(mem_fill, 3);
QUILLAR_SLOT(mem_zero, 4);
QUILLAR_SLOT(mem_copy, 5);
QUILLAR_SLOT(file_load, 6);
QUILLAR_SLOT(file_save, 7);
QUILLAR_SLOT(cfg_frame_rate, 8);
QUILLAR_SLOT(cfg_screen, 9);
QUILLAR_SLOT(cfg_title, 10);
QUILLAR_SLOT(cfg_scanlines, 11);
QUILLAR_SLOT(key_state, 12);
QUILLAR_SLOT(query_reserved, 13);
QUILLAR_SLOT(window_caption, 14);
QUILLAR_SLOT(screen_surface, 15);
QUILLAR_SLOT(set_target, 16);
QUILLAR_SLOT(get_color_key, 17);
QUILLAR_SLOT(set_color_key, 18);
QUILLAR_SLOT(cfg_icon, 19);
QUILLAR_SLOT(surface_create, 20);
QUILLAR_SLOT(surface_destroy, 21);
QUILLAR_SLOT(surface_clear, 22);
QUILLAR_SLOT(surface_pixels, 23);
QUILLAR_SLOT(surface_font, 24);
QUILLAR_SLOT(surface_wave_params, 25);
QUILLAR_SLOT(surface_wave_enable, 26);
QUILLAR_SLOT(image_load, 27);
QUILLAR_SLOT(image_free, 28);
QUILLAR_SLOT(image_refresh, 29);
QUILLAR_SLOT(image_palette, 30);
QUILLAR_SLOT(image_palette_reset, 31);
QUILLAR_SLOT(pal_get, 32);
QUILLAR_SLOT(pal_set, 33);
QUILLAR_SLOT(pal_copy, 34);
QUILLAR_SLOT(pal_assign, 35);
QUILLAR_SLOT(pal_rotate, 36);
QUILLAR_SLOT(pal_swap, 37);
QUILLAR_SLOT(pal_fade_to_color, 38);
QUILLAR_SLOT(pal_fade_to_palette, 39);
QUILLAR_SLOT(pal_greyscale, 40);
QUILLAR_SLOT(pal_mask, 41);
QUILLAR_SLOT(blit_surface, 42);
QUILLAR_SLOT(blit_surface_part, 43);
QUILLAR_SLOT(draw_image, 44);
QUILLAR_SLOT(draw_image_part, 45);
QUILLAR_SLOT(draw_text, 46);
QUILLAR_SLOT(draw_line, 47);
QUILLAR_SLOT(draw_rect, 48);
QUILLAR_SLOT(draw_circle, 49);
QUILLAR_SLOT(draw_polygon, 50);
QUILLAR_SLOT(run, 51);
QUILLAR_SLOT(shutdown, 52);
#undef QUILLAR_SLOT
