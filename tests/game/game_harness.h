// Runs the whole game in-process on the headless backend and records what
// every frame did: the scene that ran it, a hash of the screen, the screens
// a test asks for, and every music and effect call with its frame.
//
// Sound calls are observed through the game's own copy of the synthesizer's
// table: from the first frame on, its music_play, sfx_play and music_stop
// slots lead to the harness, which logs each call and passes it on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "game/game.h"
#include "game/scenes.h"

namespace harness {

constexpr int32_t W = 192;
constexpr int32_t H = 320;
constexpr uint32_t FIRST_SCENE_FRAME = 31;  // the intro's first frame

struct Screen {
    std::vector<uint32_t> pixels;  // W x H, top row first, 0x00RRGGBB
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * W + x]; }
    // How many pixels of the rectangle [x0, x1) x [y0, y1) have the colour.
    int count(Color c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    uint64_t hash(int32_t y0 = 0, int32_t y1 = H) const;
};

struct SoundCall {
    uint32_t frame;
    char kind;  // 'm' music_play, 's' sfx_play, 'x' music_stop
    int n;
    bool operator==(const SoundCall&) const = default;
};

// The upright screen as it stands (read from the screen surface).
Screen read_screen();

struct GameRun {
    // Set before run().
    uint32_t frames = 100;
    uint64_t seed = 1;
    int32_t refresh = 60;
    std::set<uint32_t> keep;                     // frames whose screen is kept
    std::function<void(uint32_t frame)> before;  // frame-begin hook: set keys here
    std::function<void(uint32_t frame)> after;   // frame-end hook
    // Keep ran, hashes and sounds for every frame (long soaks turn this off, so the
    // run's own records do not grow).
    bool history = true;
    // Key presses: frame -> keys tapped (down in that frame, up in the next).
    std::map<uint32_t, std::vector<int32_t>> taps;
    void tap(uint32_t frame, int32_t key) { taps[frame].push_back(key); }

    // Results.
    int status = -1;
    std::vector<const Scene*> ran;  // by frame: the scene current when it began
    std::vector<uint64_t> hashes;   // by frame: the screen's hash after it
    std::map<uint32_t, Screen> screens;
    std::vector<SoundCall> sounds;
    uint32_t frames_run = 0;

    // Runs game_main until frame `frames` has ended, then closes the window.
    void run();

    // Calls of one kind in one frame, in order.
    std::vector<int> calls(uint32_t frame, char kind) const;
    // First frame >= from that the scene ran, 0 if none.
    uint32_t first(const Scene* scene, uint32_t from = FIRST_SCENE_FRAME) const;
};

// Steers the player through the play scene from its field: before each
// frame it works out the lane the next collision test needs and taps Left
// or Right once to get there. Call from GameRun::before.
struct Autopilot {
    struct Press {
        uint32_t frame;
        int32_t key;
    };
    std::vector<Press> presses;  // what it pressed, in order
    bool enabled = true;
    void before(uint32_t frame);

  private:
    int32_t held = -1;
    uint32_t next_allowed = 0;
    bool play_ran_last = false;
};

// The open lane of a barrier row.
int open_lane(const PlayField& field, int row);
// The row the collision test reads at a scroll.
inline int tested_row(double scroll) { return (static_cast<int>(scroll) + 320) / 64 - 3; }

}  // namespace harness
