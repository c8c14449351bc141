// A demonstration scene over the engine table alone: every kind of drawing
// call, an image in its four orientations, a waved off-screen surface, and
// the arrow keys and Space. Shared by the demo programs of every backend.
#pragma once

#include <cstdint>

#include "engine/api.h"

// Sets the configuration (60 frames a second, the 192 x 320 screen at the
// automatic scale, scanlines) and builds the scene's image and surface.
// False when one of them cannot be made.
bool demo_scene_setup(const EngineApi* api);
// The frame callback: draws one frame into the screen; always goes on.
int32_t demo_scene_frame();
// Frees the image and the surface (before shutdown).
void demo_scene_cleanup();
