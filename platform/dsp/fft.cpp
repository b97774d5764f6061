/*
 * Computes in-place radix-2 FFTs of one fixed size n, which is taken to be a power of two. The
 * constructor precomputes the bit-reversal order and n/2 twiddle factors exp(-2*pi*i*k/n). run
 * reorders the data and then does butterfly passes of doubling length. inverse conjugates the
 * twiddles and scales the result by 1/n.
 */
#include "platform/dsp/fft.h"

#include <cmath>
#include <utility>

namespace yx::dsp {

Fft::Fft(size_t n) : n_(n), reversed_(n), twiddles_(n / 2) {
    size_t bits = 0;
    while ((size_t(1) << bits) < n) ++bits;
    for (size_t i = 0; i < n; ++i) {
        size_t r = 0;
        for (size_t b = 0; b < bits; ++b)
            if (i & (size_t(1) << b)) r |= size_t(1) << (bits - 1 - b);
        // With n = 8 there are 3 bits, so i = 3 (011) maps to 6 (110).
        reversed_[i] = r;
    }
    const double step = -2.0 * 3.14159265358979323846 / double(n);
    for (size_t k = 0; k < n / 2; ++k)
        twiddles_[k] = std::complex<float>(float(std::cos(step * double(k))), float(std::sin(step * double(k))));
}

void Fft::forward(std::complex<float>* data) const { run(data, false); }

void Fft::inverse(std::complex<float>* data) const {
    run(data, true);
    const float scale = 1.0f / float(n_);
    for (size_t i = 0; i < n_; ++i) data[i] *= scale;
}

void Fft::run(std::complex<float>* data, bool inverse) const {
    for (size_t i = 0; i < n_; ++i)
        if (i < reversed_[i]) std::swap(data[i], data[reversed_[i]]);
    for (size_t len = 2; len <= n_; len <<= 1) {
        const size_t half = len / 2, stride = n_ / len;
        for (size_t i = 0; i < n_; i += len)
            for (size_t k = 0; k < half; ++k) {
                // Multiplying k by n/len picks exp(-2*pi*i*k/len) out of the size-n table.
                std::complex<float> w = twiddles_[k * stride];
                if (inverse) w = std::conj(w);
                const std::complex<float> u = data[i + k], v = data[i + k + half] * w;
                data[i + k] = u + v;
                data[i + k + half] = u - v;
            }
    }
}

}  // namespace yx::dsp
