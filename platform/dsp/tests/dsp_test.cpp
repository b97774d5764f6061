#include <gtest/gtest.h>

#include <cmath>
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
        for (size_t k = 0; k < n; k += std::max<size_t>(1, n / 16)) {
            std::complex<double> direct;
            for (size_t i = 0; i < n; ++i)
                direct += std::complex<double>(x[i]) * std::polar(1.0, -2.0 * kPi * double(k * i) / double(n));
            EXPECT_NEAR(y[k].real(), direct.real(), 1e-3 * double(n)) << n << " " << k;
            EXPECT_NEAR(y[k].imag(), direct.imag(), 1e-3 * double(n)) << n << " " << k;
        }
        fft.inverse(y.data());
        for (size_t i = 0; i < n; ++i) EXPECT_NEAR(std::abs(y[i] - x[i]), 0.0, 1e-4) << n << " " << i;
    }
}

TEST(Resample, KeepsATonesFrequencyAndLevel) {
    // 1 kHz at 22050 Hz to 44100 Hz: twice the samples, the same tone.
    std::vector<float> in(22050);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(0.5 * std::sin(2 * kPi * 1000.0 * double(i) / 22050.0));
    const std::vector<float> out = resample(in, 22050, 44100);
    ASSERT_EQ(out.size(), 44100u);
    double err = 0;
    for (size_t i = 1000; i < 43000; ++i) err = std::max(err, std::fabs(out[i] - 0.5 * std::sin(2 * kPi * 1000.0 * double(i) / 44100.0)));
    EXPECT_LT(err, 0.01);
    EXPECT_TRUE(resample({}, 22050, 44100).empty());
    EXPECT_TRUE(resample(in, 0, 44100).empty());
}

}  // namespace
}  // namespace yx::dsp
