// The music's multi-tap echo: two 10-second delay lines read by eight taps
// each, the longest delay at full weight and each shorter one at half the
// weight of the next.
#pragma once

#include <cstdint>

constexpr int ECHO_TAPS = 8;

struct EchoUnit {
    float* left;  // delay lines, length samples each
    float* right;
    int write_pos;  // shared by both lines
    int length;
    int left_taps[ECHO_TAPS];
    int right_taps[ECHO_TAPS];
};

// Allocates both lines zeroed and places the taps for the sample rate.
// false (and no lines) when the memory cannot be had.
bool echo_init(EchoUnit* echo, float rate);
// Processes n samples of io[0] (left) and io[1] (right) in place; with wet
// 1.0 the output is the taps alone.
void echo_process(float* const io[2], EchoUnit* echo, int n, float wet);
// Frees the lines (tests only; the running program never calls it).
void echo_free(EchoUnit* echo);
