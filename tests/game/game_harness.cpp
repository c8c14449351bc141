/*
 * Drives a whole game run from two headless hooks. run() points `active` at its GameRun and calls
 * game_main; on_begin then hooks the sound table, applies taps and notes the scene, while on_end
 * hashes the screen and asks to close after the last frame. The sound spies and both hooks reach
 * the run only through `active`, so one run can be in progress at a time. Autopilot plugs into the
 * same cycle through the run's `before` callback.
 */
#include "tests/game/game_harness.h"

#include "engine/engine_state.h"
#include "engine/gfx/surface.h"
#include "platform/headless/headless.h"
#include "synth/synth.h"
#include "synth/synth_test.h"
#include "game/scenes.h"

namespace {

harness::GameRun* active = nullptr;
uint32_t current_frame = 0;

// The null check matters because the spies stay in the table after run() has cleared `active`.
void log_sound(char kind, int n) {
    if (active && active->history) active->sounds.push_back({current_frame, kind, n});
}

// The game's sound calls, observed: the slots of the game's copy of the
// synthesizer's table (made at start-up, before the first frame) log each
// call and pass it on to the slot they took the place of.
SynthModule real_synth{};
void spy_music_play(int n) {
    log_sound('m', n);
    real_synth.music_play(n);
}
void spy_sfx_play(int n) {
    log_sound('s', n);
    real_synth.sfx_play(n);
}
void spy_music_stop() {
    log_sound('x', 0);
    real_synth.music_stop();
}
void spy_on_sound() {
    // Called every frame, so it must hook only once: a second pass would copy the spies into
    // real_synth, and each would then call itself without end.
    if (game_synth.music_play == spy_music_play) return;
    real_synth = game_synth;
    game_synth.music_play = spy_music_play;
    game_synth.sfx_play = spy_sfx_play;
    game_synth.music_stop = spy_music_stop;
}

void on_begin(uint32_t frame, void*) {
    harness::GameRun& r = *active;
    spy_on_sound();
    current_frame = frame;
    // Taps: down in their frame, up in the next.
    if (auto it = r.taps.find(frame - 1); it != r.taps.end())
        for (int32_t key : it->second) hl_set_key(key, false);
    // Pressed after the releases above, so a key tapped in frames 5 and 6 starts frame 6 down.
    if (auto it = r.taps.find(frame); it != r.taps.end())
        for (int32_t key : it->second) hl_set_key(key, true);
    if (r.before) r.before(frame);
    if (!r.history) return;
    if (r.ran.size() <= frame) r.ran.resize(frame + 1, nullptr);
    r.ran[frame] = frame >= harness::FIRST_SCENE_FRAME ? game_current_scene() : nullptr;
}

void on_end(uint32_t frame, void*) {
    harness::GameRun& r = *active;
    if (r.history) {
        harness::Screen screen = harness::read_screen();
        if (r.hashes.size() <= frame) r.hashes.resize(frame + 1, 0);
        r.hashes[frame] = screen.hash();
        // Moved only after hashing, since the move empties `screen`. `keep` has no effect when
        // history is off.
        if (r.keep.count(frame)) r.screens[frame] = std::move(screen);
    }
    if (r.after) r.after(frame);
    r.frames_run = frame;
    if (frame == r.frames) hl_request_close();
}

}  // namespace

namespace harness {

int Screen::count(Color c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
}

// Covers rows y0 up to but not including y1, low byte first, so the result does not depend on the
// machine's byte order.
uint64_t Screen::hash(int32_t y0, int32_t y1) const {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the pixel words
    for (size_t i = static_cast<size_t>(y0) * W; i < static_cast<size_t>(y1) * W; ++i)
        for (int b = 0; b < 4; ++b) {
            h ^= (pixels[i] >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

Screen read_screen() {
    Screen s;
    s.pixels.assign(static_cast<size_t>(W) * H, 0);
    const SurfaceId id = screen_surface();
    const uint32_t* pixels = surface_pixels_view(id);
    int32_t sw = 0, sh = 0;
    surface_size(id, &sw, &sh);
    // With no usable surface the result stays all black, still W x H, so at() remains valid.
    if (!pixels || sw < W || sh < H) return s;
    // The surface stores its bottom row first: with sh = 320, y = 0 reads row 319. A larger
    // surface yields its top left corner.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            s.pixels[static_cast<size_t>(y) * W + x] =
                pixels[static_cast<size_t>(sh - 1 - y) * sw + x] & 0xFFFFFF;
    return s;
}

void GameRun::run() {
    synth_reset();
    hl_reset();
    hl_set_refresh_rate(refresh);
    hl_set_timestamp(seed);
    // Must precede the hooks, which dereference `active` unchecked.
    active = this;
    current_frame = 0;
    hl_set_frame_begin_hook(on_begin, nullptr);
    hl_set_frame_end_hook(on_end, nullptr);
    status = game_main();
    hl_set_frame_begin_hook(nullptr, nullptr);
    hl_set_frame_end_hook(nullptr, nullptr);
    active = nullptr;
}

std::vector<int> GameRun::calls(uint32_t frame, char kind) const {
    std::vector<int> out;
    for (const SoundCall& c : sounds)
        if (c.frame == frame && c.kind == kind) out.push_back(c.n);
    return out;
}

// Searches `ran`, so it finds nothing when history is off.
uint32_t GameRun::first(const Scene* scene, uint32_t from) const {
    for (uint32_t f = from; f < ran.size(); ++f)
        if (ran[f] == scene) return f;
    return 0;
}

}  // namespace harness

namespace harness {

int open_lane(const PlayField& field, int row) {
    for (int l = 0; l < PLAY_LANES; ++l)
        if (field.rows[row][l] == LANE_OPEN) return l;
    return -1;
}

void Autopilot::before(uint32_t frame) {
    // Released even when disabled, so no press outlasts one frame.
    if (held >= 0) {
        hl_set_key(held, false);
        held = -1;
    }
    const bool in_play = game_current_scene() == &PlayScene;
    // The field is valid once the scene's first update has generated it.
    const bool field_ready = in_play && play_ran_last;
    play_ran_last = in_play;
    if (!enabled || !field_ready || frame < next_allowed) return;

    const PlayView v = play_view();
    // Predicts a level change: at level_frames 599 the next frame already scrolls at the next
    // level's speed.
    const uint32_t level = v.level + ((v.level_frames + 1) % 600 == 0 ? 1 : 0);
    const double next_scroll = v.scroll + play_level_speed(level);
    // The row the next frame tests, or the barrier row above it.
    int row = tested_row(next_scroll);
    while (row % 6 != 0) ++row;
    const int target = open_lane(*v.field, row);
    if (target < 0 || target == v.lane) return;
    // Lanes wrap, so one tap reaches any lane: from 2 to 0 is Right, from 0 to 2 is Left.
    const int32_t key = target == (v.lane + 1) % 3 ? VK_RIGHT : VK_LEFT;
    hl_set_key(key, true);
    held = key;
    presses.push_back({frame, key});
    next_allowed = frame + 3;
}

}  // namespace harness
