// Multi-tap echo.
#include "synth/echo.h"

#include <cstring>
#include <new>

bool echo_init(EchoUnit* echo, float rate) {
    std::memset(echo, 0, sizeof(*echo));
    const int n = static_cast<int>(rate);
    echo->length = n * 10;
    echo->left = new (std::nothrow) float[echo->length]();
    echo->right = new (std::nothrow) float[echo->length]();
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

// One channel's sample: store the input first, then sum the taps, each
// moving on by one sample.
inline float echo_channel(float x, float* line, int* taps, int write_pos, int length, float wet) {
    line[write_pos] = x;
    float y = (1.0f - wet) * x;
    float w = wet;
    for (int k = 0; k < ECHO_TAPS; ++k) {
        y += w * line[taps[k]];
        if (++taps[k] == length) taps[k] = 0;
        w *= 0.5f;
    }
    return y;
}

}  // namespace

void echo_process(float* const io[2], EchoUnit* echo, int n, float wet) {
    for (int i = 0; i < n; ++i) {
        io[0][i] = echo_channel(io[0][i], echo->left, echo->left_taps, echo->write_pos,
                                echo->length, wet);
        io[1][i] = echo_channel(io[1][i], echo->right, echo->right_taps, echo->write_pos,
                                echo->length, wet);
        if (++echo->write_pos == echo->length) echo->write_pos = 0;
    }
}

void echo_free(EchoUnit* echo) {
    delete[] echo->left;
    delete[] echo->right;
    echo->left = nullptr;
    echo->right = nullptr;
}
