#include "outside/dspkern/filters.h"

#include <numbers>

namespace yx::dsp {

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
    b.b0 = static_cast<float>(b0 / a0);
    b.b1 = static_cast<float>(b1 / a0);
    b.b2 = static_cast<float>(b2 / a0);
    b.a1 = static_cast<float>(a1 / a0);
    b.a2 = static_cast<float>(a2 / a0);
}

}  // namespace yx::dsp
