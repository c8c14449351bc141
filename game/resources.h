// The game's resources and its one character. res_module finds a named
// resource among the program's own and turns a bitmap resource into an
// engine image; it keeps its own pointer to the game's engine table. The
// figure is a head picture and a body picture joined by two neck lines; its
// head can be raised and made to bob.
#pragma once

#include <cstdint>

#include "engine/api.h"

struct ResourceModule {
    // Keeps the table; sets the colour key to white. Always 1.
    int (*res_init)(const EngineApi* table);
    // The resource's read-only bytes, valid for the whole run, or null.
    // size (may be null) gets its size in bytes, 0 when not found.
    const void* (*res_find)(const char* name, int* size);
    // image_load of the named bitmap resource; -1 when missing or not loaded.
    ImageId (*res_load_image)(const char* name, int key_mode, int scale);
};

extern const ResourceModule res_module;

// A point in screen pixels.
struct Position {
    int32_t x;
    int32_t y;
};

constexpr int FIGURE_HEIGHT = 134;  // head top to body bottom, head not raised
constexpr int FIGURE_BODY_Y = 54;   // body's top below the head's top
constexpr int FIGURE_NECK_X1 = 28;
constexpr int FIGURE_NECK_X2 = 36;

// Loads GIRLHEAD and GIRLBODY, keyed on the current colour key, enlarged 2x.
void figure_load();
// The whole figure at (x, y): the head raised by lift and, with bob, bobbing
// (reset first brings the bob counter back to 0).
void figure_draw(Position at, int lift, int bob, int reset);
// The head alone, its top-left corner at the position.
void figure_draw_head(Position at);
int figure_height();

// The bob for bob counter k: 2 sin(k / 3.8 + pi/2) truncated toward zero,
// k / 3.8 in single precision, the rest in double.
int figure_bob(uint32_t k);

// Figure state as stored (for tests), and back to its state at load.
struct FigureState {
    ImageId head_image;
    ImageId body_image;
    uint32_t bob_counter;
};
const FigureState& figure_state();
void figure_reset();
