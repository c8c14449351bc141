// Sample-rate conversion of interleaved stereo float sound, the browser
// host's resampler (platform/web/resampler.js) for the native tools: a
// Kaiser-windowed sinc low-pass, about 80 dB down from the Nyquist
// frequency of the lower rate on, flat to 0.42 of that rate, from a table
// of the kernel at 512 points per input sample, interpolated linearly.
//
// Unlike the page's streaming use, output sample n is centred on input
// time n * in / out exactly (no delay): a clip's sound stays in step with
// its frames to the sample. Output n is made once the input reaches past
// it by half the kernel; the result does not depend on how the input is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Resampler {
  public:
    Resampler(uint32_t in_rate, uint32_t out_rate);
    // Appends frames input frames; appends to out the output frames that
    // have all their input now.
    void process(const float* input, size_t frames, std::vector<float>* out);
    // Input frames each side of an output frame's position it reads.
    int32_t half() const { return half_; }

  private:
    float kernel(double x) const;
    std::vector<double> table_;
    int32_t half_ = 0;
    uint64_t in_step_ = 0, out_step_ = 0;
    std::vector<float> history_;  // interleaved, from input frame first_
    uint64_t first_ = 0;          // input frame history_ starts at (may be "before 0": zeros)
    uint64_t next_ = 0;           // next output frame
};
