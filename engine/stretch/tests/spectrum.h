// Measuring a sound from outside, for the tests of everything that changes pitch or length:
// a power spectrum (Blackman-Harris window, radix-2 FFT, all our own here) and the frequency
// of a peak to a small fraction of a bin.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace yx::stretch::test {

// In-place radix-2 FFT of a power-of-two length.
inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> x(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * x;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                x *= w;
            }
        }
    }
}

class Spectrum {
  public:
    // `size` values (a power of two) of x from `from` on (zeros past its end), at `rate` Hz.
    template <typename T>
    Spectrum(const std::vector<T>& x, size_t from, size_t size, double rate = 44100.0)
        : rate_(rate), size_(size), power_(size / 2) {
        std::vector<std::complex<double>> f(size);
        for (size_t i = 0; i < size; ++i) {
            const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(size);
            const double w = 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
            f[i] = from + i < x.size() ? static_cast<double>(x[from + i]) * w : 0.0;
        }
        fft(f);
        for (size_t k = 0; k < power_.size(); ++k) power_[k] = std::norm(f[k]);
    }

    double bin() const { return rate_ / static_cast<double>(size_); }

    // The strongest peak within `cents` of hz: its frequency (interpolated on the log power
    // of its bin and the two beside it) and its power in dB.
    std::pair<double, double> peakNear(double hz, double cents = 50.0) const {
        const double span = std::pow(2.0, cents / 1200.0);
        const size_t lo = std::max<size_t>(1, static_cast<size_t>(hz / span / bin()));
        const size_t hi = std::min(power_.size() - 2, static_cast<size_t>(hz * span / bin()) + 1);
        size_t k = lo;
        for (size_t i = lo; i <= hi; ++i)
            if (power_[i] > power_[k]) k = i;
        const double a = std::log(power_[k - 1] + 1e-30), b = std::log(power_[k] + 1e-30),
                     c = std::log(power_[k + 1] + 1e-30);
        const double d = a - 2 * b + c;
        const double shift = d < 0 ? 0.5 * (a - c) / d : 0.0;
        return {(static_cast<double>(k) + shift) * bin(), 10.0 * std::log10(power_[k] + 1e-30)};
    }

    // The frequency of the strongest peak between lo and hi Hz.
    double strongest(double lo, double hi) const {
        size_t k = std::max<size_t>(1, static_cast<size_t>(lo / bin()));
        for (size_t i = k; i < power_.size() - 1 && static_cast<double>(i) * bin() <= hi; ++i)
            if (power_[i] > power_[k]) k = i;
        return peakNear(static_cast<double>(k) * bin(), 1.0).first;
    }

    // The share of the power below hz, in dB.
    double shareBelowDb(double hz) const {
        double below = 0, all = 0;
        for (size_t k = 1; k < power_.size(); ++k) {
            all += power_[k];
            if (static_cast<double>(k) * bin() < hz) below += power_[k];
        }
        return 10.0 * std::log10((below + 1e-30) / (all + 1e-30));
    }

  private:
    double rate_;
    size_t size_;
    std::vector<double> power_;
};

inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// n samples of the sum of sines (frequency in Hz, amplitude) at 44.1 kHz.
inline std::vector<int16_t> tones(const std::vector<std::pair<double, double>>& parts, size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        for (const auto& [hz, amplitude] : parts) v += amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / 44100.0);
        s[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
    }
    return s;
}

}  // namespace yx::stretch::test
