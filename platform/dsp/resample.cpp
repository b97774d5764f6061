#include "platform/dsp/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace yx::dsp {

std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate) {
    if (in.empty() || !(fromRate > 0) || !(toRate > 0)) return {};
    constexpr double kPi = 3.14159265358979323846;
    const double ratio = toRate / fromRate;
    const size_t outLen = size_t(double(in.size()) * ratio);
    std::vector<float> out(outLen);
    const double cutoff = std::min(1.0, ratio) * 0.95;  // of the lower Nyquist
    constexpr int kHalf = 24, kPhases = 512;
    // Kernel table over the fractional position (exact for 2:1).
    std::vector<float> table(size_t(kPhases + 1) * 2 * kHalf);
    for (int p = 0; p <= kPhases; ++p)
        for (int j = 0; j < 2 * kHalf; ++j) {
            const double x = double(p) / kPhases + double(kHalf - 1 - j);
            const double w = 0.42 + 0.5 * std::cos(kPi * x / kHalf) + 0.08 * std::cos(2 * kPi * x / kHalf);
            const double arg = kPi * x * cutoff;
            const double sinc = std::fabs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg;
            table[size_t(p) * 2 * kHalf + size_t(j)] = float(cutoff * sinc * w);
        }
    for (size_t i = 0; i < outLen; ++i) {
        const double center = double(i) / ratio;
        const long c0 = long(std::floor(center));
        const int p = int(std::lround((center - double(c0)) * kPhases));
        const float* k = &table[size_t(p) * 2 * kHalf];
        double acc = 0;
        for (int j = 0; j < 2 * kHalf; ++j) {
            const long idx = c0 - kHalf + 1 + j;
            if (idx >= 0 && idx < long(in.size())) acc += double(in[size_t(idx)]) * k[j];
        }
        out[i] = float(acc);
    }
    return out;
}

}  // namespace yx::dsp
