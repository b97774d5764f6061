#include "padfx/sweep.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "padfx/arith.h"

namespace yx::padfx {

namespace {

using cf = std::complex<float>;

// Coefficients of prod (1 - z_k x) over the given roots, lowest power first.
template <int N>
void expand(const cf* roots, cf* poly) {
    poly[0] = cf(1.0f, 0.0f);
    for (int i = 1; i <= N; ++i) poly[i] = cf(0.0f, 0.0f);
    for (int k = 0; k < N; ++k)
        for (int i = k + 1; i >= 1; --i) poly[i] = poly[i] - roots[k] * poly[i - 1];
}

cSweep::Coefficients design(float cutoff) {
    const float omega = static_cast<float>(cutoff * 6.2831855 / 44100.0);
    constexpr float kPi = std::numbers::pi_v<float>;
    const float theta[4] = {5 * kPi / 8, 7 * kPi / 8, 9 * kPi / 8, 11 * kPi / 8};
    cf p[4], z[4];
    float g = 1.0f;
    for (int k = 0; k < 4; ++k) {
        p[k] = omega * cf(std::cos(theta[k]), std::sin(theta[k]));
        g *= std::abs(p[k]);
        z[k] = std::exp(p[k]);
    }
    cSweep::Coefficients c{};
    cf den[5];
    expand<4>(z, den);
    for (int i = 0; i < 5; ++i) c.a[i] = den[i].real();
    // Impulse-invariant numerator: sum of residue x product of the other pole factors.
    cf num[4] = {};
    for (int k = 0; k < 4; ++k) {
        cf prod(1.0f, 0.0f);
        cf others[3];
        int o = 0;
        for (int j = 0; j < 4; ++j) {
            if (j == k) continue;
            prod *= p[k] - p[j];
            others[o++] = z[j];
        }
        const cf residue = g / prod;
        cf part[4];
        expand<3>(others, part);
        for (int i = 0; i < 4; ++i) num[i] += residue * part[i];
    }
    // The constant term is zero; the table delays the filter by one sample.
    c.b[0] = 0.0f;
    c.b[1] = 0.0f;
    c.b[2] = num[1].real();
    c.b[3] = num[2].real();
    c.b[4] = num[3].real();
    return c;
}

}  // namespace

float cSweep::cutoffOf(int entry) {
    const float r = static_cast<float>(std::log(44100.0 * (1.0 / 380.0)) / std::log(2.0));
    return static_cast<float>(std::pow(2.0, entry * static_cast<double>(r) * (1.0 / 16384.0)) * 190.0);
}

cSweep::cSweep() : sine_(new uint16_t[kSineSize]), table_(new Coefficients[kEntries]) {
    for (int i = 0; i < kSineSize; ++i)
        sine_[i] = static_cast<uint16_t>(std::trunc(std::sin(i / 4096.0 * 6.2831855) * 65535.0));
    for (int n = 0; n < kEntries; ++n) table_[n] = design(cutoffOf(n));
}

void cSweep::setResonance(int32_t value) { resonance_ = static_cast<float>(clampInt(value, 0, 1000) * 0.0007); }

void cSweep::setDepth(int32_t value) { depth_ = clampInt(value, 0, 1000) * 16384 / 2000; }

void cSweep::setSpeed(int32_t value) { speed_ = ((value * 256) / 64) / 250; }

void cSweep::reset() {
    std::memset(inHistory_, 0, sizeof inHistory_);
    std::memset(outHistory_, 0, sizeof outHistory_);
}

int32_t cSweep::entryAt(uint32_t phase) const {
    const uint32_t q = (phase >> 8) & 0xFFFu;
    uint32_t i = q & 0x3FFu;
    if (q & 0x400u) i = 1023 - i;
    int32_t v = sine_[i];
    if (q & 0x800u) v = -v;
    return depth_ * v / 65536 + 8191;
}

void cSweep::process(const float* in, float* out, int32_t count) {
    if (count <= 0) return;
    // The last four inputs and outputs in locals, newest first; the output stores could
    // otherwise alias the members and hold up the next sample.
    float u1 = inHistory_[(h_ - 1) & 7u], u2 = inHistory_[(h_ - 2) & 7u];
    float u3 = inHistory_[(h_ - 3) & 7u], u4 = inHistory_[(h_ - 4) & 7u];
    float y1 = outHistory_[(h_ - 1) & 7u], y2 = outHistory_[(h_ - 2) & 7u];
    float y3 = outHistory_[(h_ - 3) & 7u], y4 = outHistory_[(h_ - 4) & 7u];
    float previous = previous_;
    uint32_t phase = phase_;
    for (int32_t n = 0; n < count; ++n) {
        phase += static_cast<uint32_t>(speed_);
        const Coefficients& c = table_[entryAt(phase)];
        const float u = in[n] - previous * resonance_ + 1e-14f;
        // Every design has b0 = b1 = 0 and a0 = 1 (the designs carry one sample of delay), so
        // the sum starts at the a1 term: the value the zero terms in front would give, and the
        // output does not wait for this sample's input.
        float y = -(c.a[1] * y1);
        y = y + c.b[2] * u2 - c.a[2] * y2;
        y = y + c.b[3] * u3 - c.a[3] * y3;
        y = y + c.b[4] * u4 - c.a[4] * y4;
        out[n] = y;
        previous = y;
        u4 = u3, u3 = u2, u2 = u1, u1 = u;
        y4 = y3, y3 = y2, y2 = y1, y1 = y;
    }
    h_ = (h_ + static_cast<uint32_t>(count)) & 7u;
    inHistory_[(h_ - 1) & 7u] = u1, inHistory_[(h_ - 2) & 7u] = u2;
    inHistory_[(h_ - 3) & 7u] = u3, inHistory_[(h_ - 4) & 7u] = u4;
    outHistory_[(h_ - 1) & 7u] = y1, outHistory_[(h_ - 2) & 7u] = y2;
    outHistory_[(h_ - 3) & 7u] = y3, outHistory_[(h_ - 4) & 7u] = y4;
    phase_ = phase;
    previous_ = previous;
}

}  // namespace yx::padfx
