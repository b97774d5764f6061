// An in-place complex FFT of a power-of-two length (radix 2, decimation in time), with
// its twiddle factors and bit-reversal table made once per length.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace yx::dsp {

class Fft {
  public:
    // n must be a power of two, at least 2.
    explicit Fft(size_t n);
    size_t size() const { return n_; }
    // data[0 .. n-1] in place; inverse() includes the 1/n scale.
    void forward(std::complex<float>* data) const;
    void inverse(std::complex<float>* data) const;

  private:
    void run(std::complex<float>* data, bool inverse) const;
    size_t n_;
    std::vector<size_t> reversed_;
    std::vector<std::complex<float>> twiddles_;  // e^(-2 pi i k / n), k < n / 2
};

}  // namespace yx::dsp
