/*
 * Exercises the FFT and the resampler. Forward transforms are compared with a direct
 * double-precision DFT, and inverse transforms with the input. A sine tone is resampled 2:1 and
 * checked against the ideal tone. The 2:1 path is compared bit for bit with a test-side copy of
 * the general windowed-sinc loop, over lengths chosen around its block and edge boundaries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <complex>
#include <vector>

#include "platform/dsp/fft.h"
#include "platform/dsp/resample.h"

namespace yx::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Fft, MatchesTheDirectTransformAndInvertsIt) {
    for (size_t n : {2u, 8u, 64u, 1024u}) {
        std::vector<std::complex<float>> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = {float(std::sin(0.37 * double(i)) + 0.1 * double(i % 3)), float(i % 5) * 0.2f};
        std::vector<std::complex<float>> y = x;
        Fft fft(n);
        fft.forward(y.data());
        // At most about 16 bins are checked per size: the step is n / 16, floored to 1, so n =
        // 1024 checks every 64th bin and n = 2 or 8 checks every bin.
        for (size_t k = 0; k < n; k += std::max<size_t>(1, n / 16)) {
            // The reference sum runs in double, so its own rounding is far below the tolerance,
            // which grows with n as float error does.
            std::complex<double> direct;
            for (size_t i = 0; i < n; ++i)
                direct += std::complex<double>(x[i]) * std::polar(1.0, -2.0 * kPi * double(k * i) / double(n));
            EXPECT_NEAR(y[k].real(), direct.real(), 1e-3 * double(n)) << n << " " << k;
            EXPECT_NEAR(y[k].imag(), direct.imag(), 1e-3 * double(n)) << n << " " << k;
        }
        // inverse applies the 1/n scale itself, so the round trip must give back x within 1e-4.
        fft.inverse(y.data());
        for (size_t i = 0; i < n; ++i) EXPECT_NEAR(std::abs(y[i] - x[i]), 0.0, 1e-4) << n << " " << i;
    }
}

TEST(Resample, KeepsATonesFrequencyAndLevel) {
    // 1 kHz at 22050 Hz to 44100 Hz: twice the samples, the same tone.
    std::vector<float> in(22050);
    // A 0.5-amplitude 1 kHz tone, one second long.
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(0.5 * std::sin(2 * kPi * 1000.0 * double(i) / 22050.0));
    const std::vector<float> out = resample(in, 22050, 44100);
    // 22050 samples at a ratio of exactly 2 give 44100 outputs, so this input takes the 2:1 path.
    ASSERT_EQ(out.size(), 44100u);
    double err = 0;
    // The first and last stretches are skipped: near the ends the kernel reaches past the signal
    // and counts silence, so the level there drops.
    for (size_t i = 1000; i < 43000; ++i) err = std::max(err, std::fabs(out[i] - 0.5 * std::sin(2 * kPi * 1000.0 * double(i) / 44100.0)));
    EXPECT_LT(err, 0.01);
    // An empty input and a zero rate both give an empty result rather than failing.
    EXPECT_TRUE(resample({}, 22050, 44100).empty());
    EXPECT_TRUE(resample(in, 0, 44100).empty());
}

// The general windowed-sinc loop, one output at a time with every tap checked against the
// ends: the 2:1 path must give exactly its samples.
std::vector<float> generalResample(const std::vector<float>& in, double ratio) {
    // These constants and the formulas below copy resample.cpp; if either side changes, the exact
    // comparisons fail.
    constexpr int kHalf = 24, kPhases = 512;
    const double cutoff = std::min(1.0, ratio) * 0.95;
    std::vector<float> out(size_t(double(in.size()) * ratio));
    for (size_t i = 0; i < out.size(); ++i) {
        const double center = double(i) / ratio;
        const long c0 = long(std::floor(center));
        // For ratio 2, center is m or m + 0.5, so p is 0 or 256, the two rows the 2:1 path
        // precomputes.
        const int p = int(std::lround((center - double(c0)) * kPhases));
        double acc = 0;
        for (int j = 0; j < 2 * kHalf; ++j) {
            const double x = double(p) / kPhases + double(kHalf - 1 - j);
            const double w = 0.42 + 0.5 * std::cos(kPi * x / kHalf) + 0.08 * std::cos(2 * kPi * x / kHalf);
            const double arg = kPi * x * cutoff;
            // Each tap is rounded to float before it is multiplied, as the resampler's stored rows
            // are, so the double sums match exactly.
            const float k = float(cutoff * (std::fabs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg) * w);
            const long idx = c0 - kHalf + 1 + j;
            if (idx >= 0 && idx < long(in.size())) acc += double(in[size_t(idx)]) * k;
        }
        out[i] = float(acc);
    }
    return out;
}

TEST(Resample, TwoToOneGivesTheGeneralLoopsSamplesExactly) {
    // Lengths shorter than the kernel, at its edges, and with a partial last block.
    for (size_t n : {size_t{1}, size_t{23}, size_t{47}, size_t{48}, size_t{49}, size_t{200}, size_t{1001}}) {
        std::vector<float> in(n);
        // A fixed seed makes the input the same on every run.
        uint32_t seed = 12345;
        for (float& v : in) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the state map to [0, 1), then shift to [-0.5, 0.5).
            v = float(seed >> 8) / 16777216.0f - 0.5f;
        }
        const std::vector<float> want = generalResample(in, 2.0);
        // Float vectors compare exactly here. For n = 200 the fast path runs two 64-output blocks
        // from m = 23 and finishes the last 24 one at a time.
        EXPECT_EQ(resample(in, 22050, 44100), want) << n;
        EXPECT_EQ(resample(in.data(), in.size(), 22050, 44100), want) << n;
    }
    // Another ratio still takes the general loop.
    std::vector<float> in(500);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(double(i) * 0.3));
    // 48000 / 22050 is not 2, so both sides run the general loop.
    EXPECT_EQ(resample(in, 22050, 48000), generalResample(in, 48000.0 / 22050.0));
}

}  // namespace
}  // namespace yx::dsp
