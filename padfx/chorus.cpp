#include "padfx/chorus.h"

#include <cmath>

#include "padfx/arith.h"
#include "padfx/random.h"

namespace yx::padfx {

cChorus::cChorus() {
    for (int k = 0; k < kVoices; ++k) {
        const int32_t r = nextRandom();
        Voice& v = voices_[k];
        v.position = static_cast<uint32_t>(std::trunc((r / 32767.0 + 1.0) * 0.5 * 4194304.0));
        v.smoothed = static_cast<int64_t>(v.position) * 4096;
        v.velocity = 50 + 2 * k;
        v.countdown = 0;
    }
}

void cChorus::setVolume(int32_t value) { level_ = narrow16(value * 255 / 1000); }

void cChorus::setSpeed(int32_t value) { speed_ = narrow16(value * 96 / 1000); }

void cChorus::setVoices(int32_t count) { heard_ = static_cast<int16_t>(clampInt(count, 1, kVoices)); }

// Linear interpolation between two ring entries; delayFixed is the delay in samples x 4096.
int32_t cChorus::tap(int32_t delayFixed) const {
    const int32_t i = static_cast<int16_t>(delayFixed / 4096);
    const int32_t f = delayFixed & 0xFFF;
    const uint32_t e = write_ - static_cast<uint32_t>(i);
    const int32_t a = wrapMul(ring_[e & kRingMask], 4096 - f);
    const int32_t b = wrapMul(ring_[(e - 1) & kRingMask], f);
    return wrapAdd(a, b) / 4096;
}

void cChorus::process(const int32_t* in, int32_t* out, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        for (Voice& v : voices_) {
            if (v.countdown <= 0) {
                v.countdown = nextRandom() % 40000 + 20000;
                v.velocity = wrapAdd(v.velocity, (nextRandom() & 3) - 1);
            }
            const int32_t magnitude = v.velocity < 0 ? wrapSub(0, v.velocity) : v.velocity;
            if (v.position >= kMaxPosition) v.velocity = wrapSub(0, magnitude);
            if (v.position <= kMinPosition) v.velocity = magnitude;
            v.position += static_cast<uint32_t>(wrapMul(speed_, v.velocity) / 64);
            v.smoothed = (static_cast<int64_t>(v.position) * 4096 + v.smoothed * 4095) / 4096;
            v.countdown -= 1;
        }
        int32_t sum = 0;
        for (int k = 0; k < heard_; ++k) {
            const int32_t d = static_cast<int32_t>(static_cast<uint64_t>(voices_[k].smoothed >> 12));
            sum = wrapAdd(sum, tap(d));
        }
        for (int k = 0; k < heard_; ++k) {
            const int32_t d = static_cast<int32_t>(static_cast<uint64_t>(voices_[k].smoothed >> 12));
            sum = wrapAdd(sum, tap(wrapSub(6291456, d)));
        }
        const int32_t x = in[n];
        ring_[write_] = x;
        out[n] = wrapAdd(wrapMul(x, 256), wrapMul(smoothedLevel_ >> 7, sum)) >> 8;
        write_ = (write_ + 1) & kRingMask;
        smoothedLevel_ = narrow16((level_ * 128 + smoothedLevel_ * 255) >> 8);
    }
}

}  // namespace yx::padfx
