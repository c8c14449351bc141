// The clock every scene keeps: the entered flag that the scene's enter
// raises and the end of each update lowers (update finds it raised in the
// first frame of a visit and starts the visit afresh), and a state number
// with its timer. The timer reads 0 in a state's first frame: update ticks
// it once, after the frame's logic and before the drawing, and a state the
// logic chose takes over at the end of the update with its timer at 0.
#pragma once

#include <cstdint>

struct SceneClock {
    int entered;
    uint8_t state;
    uint32_t timer;
    uint8_t next;  // the state chosen in this update, 0 for none
};

// The scene's enter: raises the entered flag; always 1.
inline int scene_enter(SceneClock& clock) {
    clock.entered = 1;
    return 1;
}

// The start of every update: true in the first frame of a visit, which then
// begins in first_state with its timer at 0.
inline bool scene_fresh_start(SceneClock& clock, uint8_t first_state) {
    clock.next = 0;
    if (!clock.entered) return false;
    clock.state = first_state;
    clock.timer = 0;
    return true;
}

// After the logic, before the drawing: one frame more in the state; the
// timer's new value.
inline uint32_t scene_tick(SceneClock& clock) { return ++clock.timer; }

// The end of every update: the chosen state, if any, takes over from 0, and
// the entered flag is lowered.
inline void scene_step(SceneClock& clock) {
    if (clock.next) {
        clock.state = clock.next;
        clock.timer = 0;
        clock.next = 0;
    }
    clock.entered = 0;
}
