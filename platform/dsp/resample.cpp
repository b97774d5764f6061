#include "platform/dsp/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/kit/saturating_cast.h"

namespace yx::dsp {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHalf = 24, kTaps = 2 * kHalf, kPhases = 512;

// The taps for an output p / kPhases of an input step after input c0, over inputs
// c0 - kHalf + 1 .. c0 + kHalf.
void kernelRow(double cutoff, int p, float* row) {
    for (int j = 0; j < kTaps; ++j) {
        const double x = double(p) / kPhases + double(kHalf - 1 - j);
        const double w = 0.42 + 0.5 * std::cos(kPi * x / kHalf) + 0.08 * std::cos(2 * kPi * x / kHalf);
        const double arg = kPi * x * cutoff;
        const double sinc = std::fabs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg;
        row[j] = float(cutoff * sinc * w);
    }
}

// Kernel table over the fractional position (exact for 2:1), one row per phase.
std::vector<float> kernelTable(double cutoff) {
    std::vector<float> table(size_t(kPhases + 1) * kTaps);
    for (int p = 0; p <= kPhases; ++p) kernelRow(cutoff, p, &table[size_t(p) * kTaps]);
    return table;
}

// One output around input c0 with the taps k; inputs outside the signal count as silence.
float edgeTap(const float* in, size_t n, long c0, const float* k) {
    double acc = 0;
    for (int j = 0; j < kTaps; ++j) {
        const long idx = c0 - kHalf + 1 + j;
        if (idx >= 0 && idx < long(n)) acc += double(in[size_t(idx)]) * k[j];
    }
    return float(acc);
}

// Exactly 2:1: output 2m sits on input m (row 0), output 2m + 1 halfway after it (row
// kPhases / 2), which is what the general position below gives for a ratio of 2. Away from
// the ends a block of outputs is summed tap by tap: each output's sum runs in the same order
// as the general loop (so the result is bit for bit the same), and the block vectorises.
void upsampleTwice(const float* in, size_t n, double cutoff, float* out) {
    // Only the two rows this step uses.
    float k0[kTaps], kh[kTaps];
    kernelRow(cutoff, 0, k0);
    kernelRow(cutoff, kPhases / 2, kh);
    // Inputs m with every tap inside the signal: m - kHalf + 1 >= 0 and m + kHalf < n.
    const size_t first = kHalf - 1;
    const size_t end = n > size_t(kHalf) ? n - kHalf : 0;
    size_t m = 0;
    for (; m < std::min(first, n); ++m) {
        out[2 * m] = edgeTap(in, n, long(m), k0);
        out[2 * m + 1] = edgeTap(in, n, long(m), kh);
    }
    constexpr size_t kBlock = 64;
    alignas(64) double on[kBlock], half[kBlock];
    for (; m + kBlock <= end; m += kBlock) {
        for (size_t o = 0; o < kBlock; ++o) on[o] = half[o] = 0.0;
        for (int j = 0; j < kTaps; ++j) {
            const float* __restrict src = in + (m - first + size_t(j));
            const double w0 = k0[j], wh = kh[j];
            for (size_t o = 0; o < kBlock; ++o) {
                const double x = src[o];
                on[o] += x * w0;
                half[o] += x * wh;
            }
        }
        for (size_t o = 0; o < kBlock; ++o) {
            out[2 * (m + o)] = float(on[o]);
            out[2 * (m + o) + 1] = float(half[o]);
        }
    }
    // The rest, fewer than a block from the end, one output at a time.
    for (; m < n; ++m) {
        out[2 * m] = edgeTap(in, n, long(m), k0);
        out[2 * m + 1] = edgeTap(in, n, long(m), kh);
    }
}

}  // namespace

std::vector<float> resample(const float* in, size_t n, double fromRate, double toRate) {
    if (n == 0 || !in || !(fromRate > 0) || !(toRate > 0)) return {};
    const double ratio = toRate / fromRate;
    const size_t outLen = kit::saturatingCast<size_t>(double(n) * ratio);
    std::vector<float> out(outLen);
    const double cutoff = std::min(1.0, ratio) * 0.95;  // of the lower Nyquist
    if (ratio == 2.0 && outLen == 2 * n) {
        upsampleTwice(in, n, cutoff, out.data());
        return out;
    }
    const std::vector<float> table = kernelTable(cutoff);
    for (size_t i = 0; i < outLen; ++i) {
        const double center = double(i) / ratio;
        const long c0 = long(std::floor(center));
        const int p = int(std::lround((center - double(c0)) * kPhases));
        out[i] = edgeTap(in, n, c0, &table[size_t(p) * kTaps]);
    }
    return out;
}

std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate) {
    return resample(in.data(), in.size(), fromRate, toRate);
}

}  // namespace yx::dsp
