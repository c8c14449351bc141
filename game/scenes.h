// The scene descriptor and the five scenes. Each scene keeps the clock of
// scene_clock.h (an entered flag that makes update start a fresh visit, a
// state number and a state timer that reads 0 in a state's first frame), and
// its update starts its drawing by filling the screen with the theme's
// background.
#pragma once

#include <cstdint>

// A scene is five operations without arguments. update does the frame's
// logic and all of its drawing and returns the scene for the next frame
// (itself to stay, null to end the game). The others return 1, ignored.
struct Scene {
    int (*init)();     // once at start-up, in scene_list order
    int (*cleanup)();  // once after the frame loop, in scene_list order
    int (*enter)();    // first frame in which the scene is current, before update
    int (*leave)();    // frame whose update chose another scene, after update
    const Scene* (*update)();
};

// The operation a scene does not need: does nothing, returns 1.
int scene_nop();

extern const Scene IntroScene;
extern const Scene TitleScene;
extern const Scene PlayScene;
extern const Scene HouseScene;
extern const Scene EndingScene;

// The play scene's field: 4096 rows of three lanes, 0xFF open, 0x00 barred.
constexpr int PLAY_ROWS = 4096;
constexpr int PLAY_LANES = 3;
constexpr uint8_t LANE_OPEN = 0xFF;
constexpr uint8_t LANE_BARRED = 0x00;
struct PlayField {
    uint8_t rows[PLAY_ROWS][PLAY_LANES];
};

// Read-only views of the play scene's state (for tests and tools).
struct PlayView {
    const PlayField* field;
    uint8_t lane;
    double scroll;
    uint32_t level;
    uint32_t level_frames;
};
PlayView play_view();
// The speed of a level, 0 past the seventh.
double play_level_speed(uint32_t level);

// The house head's bob for house counter n: -2 sin(n / 4.5 + pi/2)
// truncated toward zero, n / 4.5 in single precision, the rest in double;
// -1, 0 or 1 for n >= 1.
int house_bob(uint32_t n);
