/*
 * Computes, for one mirror-image source, the path lengths around a spherical head to each ear and
 * the gains and times they give, and runs a stereo tap delay built from such taps. Each process
 * call stores the input block at write_, sums every tap's delayed, cross-mixed samples into the
 * outputs, optionally smooths them with a one-pole filter of coefficient k_, then advances write_.
 */
#include "padfx/reverb/early_reflections.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yx::padfx {

namespace {

constexpr double kPi = std::numbers::pi;

double wrapInto(double x, double period) {
    double u = std::fmod(x, period);
    if (u < 0) u += period;
    return u;
}

}  // namespace

EarPaths headModel(const Vec3& listener, double thetaH, double alpha, const Vec3& image) {
    const double a = kHeadRadius;
    const Vec3 v{image.x - listener.x, image.y - listener.y, image.z - listener.z};
    // A point inside the head (or on the listener) would make asin, acos and the root
    // undefined; it is taken at the head's surface.
    const double r = std::max(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), a);
    // phi is the angle from +y towards +x; asin only covers -π/2..π/2, so a source behind (v.y <
    // 0) is reflected: v = (0, -1, 0) gives phi = π, which is then made relative to the head
    // orientation.
    double phi = std::asin(std::clamp(v.x / r, -1.0, 1.0));
    if (v.y < 0) phi = kPi - phi;
    phi = wrapInto(phi - thetaH, 2 * kPi);

    const double zx = r * std::cos(phi), zy = r * std::sin(phi);
    const double leftX = zx, leftY = zy + a;    // z + ja
    const double rightX = zx, rightY = zy - a;  // z - ja
    const double psiL = wrapInto(std::atan2(leftY, leftX), 2 * kPi);
    const double psiR = wrapInto(std::atan2(rightY, rightX), 2 * kPi);

    const double root = std::sqrt(std::max(r * r - a * a, 0.0));
    const double tangent = std::acos(a / r);
    auto wrapped = [&](double x) { return root + a * wrapInto(x - tangent, kPi / 2); };

    EarPaths p{};
    if (psiL <= kPi / 2)
        p.left = wrapped(phi + kPi / 2);
    else if (psiL <= kPi)
        p.left = wrapped(kPi / 2 - phi);
    else
        p.left = std::hypot(leftX, leftY);
    if (psiR <= kPi)
        p.right = std::hypot(rightX, rightY);
    else if (psiR <= 3 * kPi / 2)
        p.right = wrapped(phi - kPi / 2);
    else
        p.right = wrapped(kPi / 2 - phi);

    // The +0.1 keeps the denominator at least 0.1, so a zero-length path still gives a finite
    // gain; with alpha = 1 a 1 m path gives 1/1.1 ≈ 0.91, and a 3.4 m path arrives after 0.01 s.
    p.gainLeft = std::pow(alpha, p.left) / (p.left * p.left + 0.1);
    p.gainRight = std::pow(alpha, p.right) / (p.right * p.right + 0.1);
    p.timeLeft = p.left / kSpeedOfSound;
    p.timeRight = p.right / kSpeedOfSound;
    return p;
}

// largest starts at 0, so negative delays do not enlarge the rings; the 4096 spare slots let a
// block of up to 4096 be written without overwriting samples a tap still reads. Example: largest
// 10000 gives 16384 and mask 16383.
cEarlyReflections::cEarlyReflections(std::vector<Tap> taps) : taps_(std::move(taps)) {
    int32_t largest = 0;
    for (const Tap& t : taps_) largest = std::max({largest, t.delayLeft, t.delayRight});
    size_t length = 1;
    while (length < static_cast<size_t>(largest) + 4096) length <<= 1;
    ringL_.assign(length, 0.0f);
    ringR_.assign(length, 0.0f);
    mask_ = static_cast<uint32_t>(length - 1);
}

int cEarlyReflections::reset() {
    std::fill(ringL_.begin(), ringL_.end(), 0.0f);
    std::fill(ringR_.begin(), ringR_.end(), 0.0f);
    return 0;
}

void cEarlyReflections::process(const float* inL, const float* inR, float* outL, float* outR, int32_t n,
                                bool accumulate) {
    for (int32_t i = 0; i < n; ++i) {
        ringL_[(write_ + i) & mask_] = inL[i];
        ringR_[(write_ + i) & mask_] = inR[i];
    }
    // A brightness of 0 or below zeroes the output even when accumulating; between 0 and 1 the sum
    // is low-passed, and 1 or above leaves it as summed.
    if (k_ > 0.0f) {
        if (!accumulate) {
            std::fill(outL, outL + n, 0.0f);
            std::fill(outR, outR + n, 0.0f);
        }
        for (const Tap& t : taps_) {
            // Unsigned subtraction wraps modulo 2^32, and the ring length is a power of two
            // dividing 2^32, so masking still lands on the sample written that many samples
            // earlier.
            const uint32_t fromL = write_ - static_cast<uint32_t>(t.delayLeft);
            const uint32_t fromR = write_ - static_cast<uint32_t>(t.delayRight);
            for (int32_t i = 0; i < n; ++i) {
                const float l = ringL_[(fromL + i) & mask_];
                const float r = ringR_[(fromR + i) & mask_];
                outL[i] += t.leftToLeft * l + t.rightToLeft * r;
                outR[i] += t.leftToRight * l + t.rightToRight * r;
            }
        }
        if (k_ < 1.0f) {
            for (int32_t i = 0; i < n; ++i) {
                stateL_ = k_ * outL[i] + (1.0f - k_) * stateL_;
                outL[i] = stateL_;
                stateR_ = k_ * outR[i] + (1.0f - k_) * stateR_;
                outR[i] = stateR_;
            }
        }
    } else {
        std::fill(outL, outL + n, 0.0f);
        std::fill(outR, outR + n, 0.0f);
    }
    write_ += static_cast<uint32_t>(n);
}

}  // namespace yx::padfx
