// State the engine core's modules share: the configuration record and its
// lock, the icon request, and the flags that end the frame loop.
//
// engine.cpp owns the configuration and the icon request, frame.cpp the
// flags and frame_lock. The graphics stores keep their own state.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/api.h"

// The configuration as it stands (locked once run has begun).
const EngineConfig& engine_config();
bool engine_is_open();
void engine_lock_config();

// Slots 8 to 11 and 19.
int32_t cfg_frame_rate(uint32_t rate);
int32_t cfg_screen(int32_t width, int32_t height, int32_t scale);
int32_t cfg_title(const char* title);
int32_t cfg_scanlines(float strength);
void cfg_icon(const char* name);
// Slots 13 and 52.
int32_t query_reserved();
void engine_shutdown();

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
