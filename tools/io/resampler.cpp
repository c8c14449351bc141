#include "tools/io/resampler.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t PHASES = 512;
constexpr double STOP_DB = 80;

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

Resampler::Resampler(uint32_t in_rate, uint32_t out_rate) : in_step_(in_rate), out_step_(out_rate) {
    const double lower = std::min(in_rate, out_rate);
    const double pass_edge = 0.42 * lower, stop_edge = 0.5 * lower;
    const double cutoff = (pass_edge + stop_edge) / 2 / in_rate;
    const double width = 2 * M_PI * (stop_edge - pass_edge) / in_rate;
    const int32_t taps = static_cast<int32_t>(std::ceil((STOP_DB - 7.95) / (2.285 * width))) + 1;
    half_ = (taps + 1) / 2;
    const double beta = 0.1102 * (STOP_DB - 8.7);
    table_.resize(static_cast<size_t>(2 * half_ * PHASES + 2));
    const double i0beta = bessel_i0(beta);
    for (size_t j = 0; j + 1 < table_.size(); ++j) {
        const double x = static_cast<double>(j) / PHASES - half_;
        const double r = x / half_;
        const double window =
            std::fabs(r) < 1 ? bessel_i0(beta * std::sqrt(1 - r * r)) / i0beta : 0;
        const double arg = 2 * cutoff * x;
        const double sinc = x == 0 ? 1 : std::sin(M_PI * arg) / (M_PI * arg);
        table_[j] = 2 * cutoff * sinc * window;
    }
    table_.back() = 0;
    // Input before the first frame is silence: half a kernel of it.
    history_.assign(static_cast<size_t>(2 * half_), 0.0f);
}

float Resampler::kernel(double x) const {
    const double f = (x + half_) * PHASES;
    const auto k = static_cast<size_t>(std::floor(f));
    const double t = f - static_cast<double>(k);
    return static_cast<float>(table_[k] + (table_[k + 1] - table_[k]) * t);
}

void Resampler::process(const float* input, size_t frames, std::vector<float>* out) {
    history_.insert(history_.end(), input, input + 2 * frames);
    // history_ frame i is input frame i - half_ + first_ (first_ counts
    // frames dropped from the front).
    const uint64_t held = history_.size() / 2;
    for (;;) {
        // Output next_ sits at input position next_ * in / out: centre
        // frame c and fraction frac, in units of 1 / out.
        const uint64_t units = next_ * in_step_;
        const uint64_t centre = units / out_step_;
        const double frac =
            static_cast<double>(units - centre * out_step_) / static_cast<double>(out_step_);
        // Its input reaches centre + half_, held at index centre + half_ + half_ - first_.
        const uint64_t last = centre + 2 * static_cast<uint64_t>(half_) - first_;
        if (last >= held) break;
        double left = 0, right = 0;
        for (int32_t s = -half_ + 1; s <= half_; ++s) {
            const double w = kernel(-s + frac);
            const size_t at =
                static_cast<size_t>(centre + static_cast<uint64_t>(half_ + s) - first_);
            left += w * history_[2 * at];
            right += w * history_[2 * at + 1];
        }
        out->push_back(static_cast<float>(left));
        out->push_back(static_cast<float>(right));
        ++next_;
    }
    // Keep what the next output still reaches: from its centre - half_ + 1.
    const uint64_t centre = next_ * in_step_ / out_step_;
    const uint64_t keep_from = centre + 1 > first_ ? centre + 1 - first_ : 0;
    if (keep_from > 0 && keep_from <= held) {
        history_.erase(history_.begin(), history_.begin() + static_cast<ptrdiff_t>(2 * keep_from));
        first_ += keep_from;
    }
}
