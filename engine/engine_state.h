// State the engine core's modules share: the configuration record and its
// lock, the icon request, and the flags that end the frame loop.
//
// engine_state.cpp holds all of it and calls none of the modules that use
// it: engine.cpp opens the configuration and marks the engine open, the
// configuration slots change it, and the frame loop (frame.cpp) and the
// window (present.cpp) raise and clear the three flags. frame_lock is
// frame.cpp's own; the graphics stores keep their own state.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/api.h"

// Open step of the configuration (engine_open): unlocked, every field zero,
// then frame rate 60, 320 x 240, scale 1.
void config_store_open();
// The configuration as it stands (locked once run has begun).
const EngineConfig& engine_config();
bool engine_is_open();
void engine_set_open(bool open);
void engine_lock_config();

// Slots 8 to 11 and 19.
int32_t cfg_frame_rate(uint32_t rate);
int32_t cfg_screen(int32_t width, int32_t height, int32_t scale);
int32_t cfg_title(const char* title);
int32_t cfg_scanlines(float strength);
void cfg_icon(const char* name);

constexpr uint32_t ICON_NAME_MAX = 32;

// Takes the icon request if one is pending: copies the name (at most
// ICON_NAME_MAX characters and a terminator) into name, clears the request
// and returns true. The name and the flag change together under one lock, so
// a request made on the game thread while the UI thread reads is either
// taken whole or left for the next paint.
bool engine_take_icon_request(char* name);

// Flags shared by the UI thread and game_thread: one side raises, the other
// polls.
extern std::atomic<bool> stop_requested;
extern std::atomic<bool> thread_quit;
extern std::atomic<bool> thread_running;
