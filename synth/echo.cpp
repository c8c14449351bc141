// Multi-tap echo.
#include "synth/echo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool echo_init(EchoUnit* echo, float rate) {
    std::memset(echo, 0, sizeof(*echo));
    const int n = static_cast<int>(rate);
    echo->length = n * 10;
    // Zeroed by the system as it hands the memory over: a page is first
    // touched only when the write position or a tap reaches it, so start-up
    // pays nothing for 15 MB of silence.
    echo->left = static_cast<float*>(std::calloc(static_cast<size_t>(echo->length), sizeof(float)));
    echo->right =
        static_cast<float*>(std::calloc(static_cast<size_t>(echo->length), sizeof(float)));
    if (!echo->left || !echo->right) {
        echo_free(echo);
        return false;
    }
    // Spacings and the write offset are single-precision quotients truncated
    // toward zero: 5760, 9600 and 2880 at 192000.
    const int right_spacing = static_cast<int>(rate / 33.333332f);
    const int left_spacing = static_cast<int>(rate / 20.0f);
    for (int k = 0; k < ECHO_TAPS; ++k) {
        echo->left_taps[k] = k * left_spacing;
        echo->right_taps[k] = k * right_spacing;
    }
    echo->write_pos = static_cast<int>(rate / 66.666664f) + echo->left_taps[ECHO_TAPS - 1];
    return true;
}

namespace {

// One channel over a run of samples in which neither the write position nor
// any tap reaches the end of the line, so no position needs wrapping. Per
// sample: store the input first, then add the taps in order, tap 0 (the
// longest delay, full weight) first. A sample stored here is read by a tap
// no sooner than 2880 samples later (the shortest delay), so samples can be
// taken many at a time: every tap reads what it would have read one by one.
inline void echo_run(float* io, float* line, const int* taps, int write_pos, int run,
                     const float* weights, float dry) {
    float* const out = line + write_pos;
    const float* const t0 = line + taps[0];
    const float* const t1 = line + taps[1];
    const float* const t2 = line + taps[2];
    const float* const t3 = line + taps[3];
    const float* const t4 = line + taps[4];
    const float* const t5 = line + taps[5];
    const float* const t6 = line + taps[6];
    const float* const t7 = line + taps[7];
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#elif defined(__GNUC__)
#pragma GCC ivdep
#endif
    for (int j = 0; j < run; ++j) {
        const float x = io[j];
        out[j] = x;
        float y = dry * x;
        y += weights[0] * t0[j];
        y += weights[1] * t1[j];
        y += weights[2] * t2[j];
        y += weights[3] * t3[j];
        y += weights[4] * t4[j];
        y += weights[5] * t5[j];
        y += weights[6] * t6[j];
        y += weights[7] * t7[j];
        io[j] = y;
    }
}

inline int room(int pos, int length) { return length - pos; }

void advance(int* pos, int run, int length) {
    *pos += run;
    if (*pos == length) *pos = 0;
}

}  // namespace

void echo_process(float* const io[2], EchoUnit* echo, int n, float wet) {
    // Weights wet, wet/2, wet/4 ...: the running product, in float.
    float weights[ECHO_TAPS];
    float w = wet;
    for (int k = 0; k < ECHO_TAPS; ++k) {
        weights[k] = w;
        w *= 0.5f;
    }
    const float dry = 1.0f - wet;
    const int length = echo->length;
    int i = 0;
    while (i < n) {
        int run = n - i;
        run = std::min(run, room(echo->write_pos, length));
        for (int k = 0; k < ECHO_TAPS; ++k) {
            run = std::min(run, room(echo->left_taps[k], length));
            run = std::min(run, room(echo->right_taps[k], length));
        }
        echo_run(io[0] + i, echo->left, echo->left_taps, echo->write_pos, run, weights, dry);
        echo_run(io[1] + i, echo->right, echo->right_taps, echo->write_pos, run, weights, dry);
        for (int k = 0; k < ECHO_TAPS; ++k) {
            advance(&echo->left_taps[k], run, length);
            advance(&echo->right_taps[k], run, length);
        }
        advance(&echo->write_pos, run, length);
        i += run;
    }
}

void echo_free(EchoUnit* echo) {
    std::free(echo->left);
    std::free(echo->right);
    echo->left = nullptr;
    echo->right = nullptr;
}
