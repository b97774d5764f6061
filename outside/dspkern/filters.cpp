/*
 * Designs the equaliser's biquad bands from a centre frequency and a dB gain, and measures the
 * loudest gain the active bands give together, which Equalizer::update turns into a headroom
 * factor applied before the bands. Coefficients are worked out in double and normalised by a0
 * before being stored as float.
 */
#include "outside/dspkern/filters.h"

#include <algorithm>
#include <complex>
#include <numbers>

namespace yx::dsp {

// a = 10^(dB/40) is the square root of the amplitude gain, as the cookbook forms expect: +12 dB
// gives a ≈ 1.995. w is the frequency in radians per sample, about 0.1425 at 1000 Hz.
void designBand(Biquad& b, BandShape shape, float hz, float gainDb) {
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
    const double cw = std::cos(w), sw = std::sin(w);
    double b0, b1, b2, a0, a1, a2;
    if (shape == BandShape::Peak) {
        const double alpha = sw / (2.0 * 1.41);  // about one octave wide
        b0 = 1 + alpha * a;
        b1 = -2 * cw;
        b2 = 1 - alpha * a;
        a0 = 1 + alpha / a;
        a1 = -2 * cw;
        a2 = 1 - alpha / a;
    } else {
        const double alpha = sw / 2.0 * std::sqrt(2.0);  // shelf slope 1
        const double sa = 2 * std::sqrt(a) * alpha;
        if (shape == BandShape::LowShelf) {
            b0 = a * ((a + 1) - (a - 1) * cw + sa);
            b1 = 2 * a * ((a - 1) - (a + 1) * cw);
            b2 = a * ((a + 1) - (a - 1) * cw - sa);
            a0 = (a + 1) + (a - 1) * cw + sa;
            a1 = -2 * ((a - 1) + (a + 1) * cw);
            a2 = (a + 1) + (a - 1) * cw - sa;
        } else {
            b0 = a * ((a + 1) + (a - 1) * cw + sa);
            b1 = -2 * a * ((a - 1) + (a + 1) * cw);
            b2 = a * ((a + 1) + (a - 1) * cw - sa);
            a0 = (a + 1) - (a - 1) * cw + sa;
            a1 = 2 * ((a - 1) - (a + 1) * cw);
            a2 = (a + 1) - (a - 1) * cw - sa;
        }
    }
    // Dividing by a0 lets Biquad::run assume a leading coefficient of 1. z1 and z2 are not
    // touched, so redesigning on a gain change keeps the filter's memory.
    b.b0 = static_cast<float>(b0 / a0);
    b.b1 = static_cast<float>(b1 / a0);
    b.b2 = static_cast<float>(b2 / a0);
    b.a1 = static_cast<float>(a1 / a0);
    b.a2 = static_cast<float>(a2 / a0);
}

// The bands run in series, so their magnitudes, each found by evaluating the transfer function at
// z^-1 = e^-jw, multiply.
float loudestResponse(const Biquad* bands, const int* active, int count) {
    // 96 frequencies a twelfth of an octave apart from 20 Hz, and each band's own.
    auto at = [&](double hz) {
        const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
        const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
        double m = 1;
        for (int k = 0; k < count; ++k) {
            const Biquad& b = bands[active[k]];
            m *= std::abs(double(b.b0) + double(b.b1) * z1 + double(b.b2) * z2) /
                 std::abs(1.0 + double(b.a1) * z1 + double(b.a2) * z2);
        }
        return m;
    };
    double loudest = 0;
    // 20 · 2^(i/12) for i from 0 to 119 spans 20 Hz to about 19.3 kHz.
    for (int i = 0; i < 120; ++i) loudest = std::max(loudest, at(20.0 * std::exp2(i / 12.0)));
    // Each band's own centre is tested as well, because a narrow peak can fall between grid
    // points.
    for (float hz : kBandHz)
        loudest = std::max(loudest, at(hz));
    return static_cast<float>(loudest);
}

}  // namespace yx::dsp
