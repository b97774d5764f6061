#include "padfx/chorus.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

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

// One sample's step of every voice, in voice order (the random draws keep their order).
void cChorus::moveVoices() {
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
}

namespace {

bool hasAvx512() {
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    }();
    return avx512;
}

}  // namespace

void cChorus::process(const int32_t* in, int32_t* out, int32_t count) {
    if (hasAvx512()) {
        processWide(in, out, count);
    } else {
        processOneByOne(in, out, count);
    }
}

// (GCC 12 reports the undefined upper halves its own 512-bit intrinsics start from as
// uninitialised.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {

// Between the random draws a voice's velocity keeps its magnitude and only its direction
// flips, so the two steps it can take are worked out once and a bounce only picks one.
struct VoiceSteps {
    __m256i magnitude, up, down;
    __mmask8 rising;  // the velocity is the magnitude, not its negative

    __attribute__((target("avx512f,avx512vl"))) static __m256i divide64(__m256i v) {
        return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_srli_epi32(_mm256_srai_epi32(v, 31), 26)), 6);
    }
    __attribute__((target("avx512f,avx512vl"))) static VoiceSteps of(__m256i velocity, __m256i speed) {
        VoiceSteps s;
        s.magnitude = _mm256_abs_epi32(velocity);  // wraps at the most negative, as wrapSub(0, v)
        s.rising = _mm256_cmpeq_epi32_mask(velocity, s.magnitude);
        s.up = divide64(_mm256_mullo_epi32(speed, s.magnitude));
        s.down = divide64(_mm256_mullo_epi32(speed, _mm256_sub_epi32(_mm256_setzero_si256(), s.magnitude)));
        return s;
    }
    __attribute__((target("avx512f,avx512vl"))) __m256i velocity() const {
        return _mm256_mask_blend_epi32(rising, _mm256_sub_epi32(_mm256_setzero_si256(), magnitude), magnitude);
    }
};

}  // namespace

// The wide path works through the block in chunks. First the voices move sample by sample
// in eight lanes (positions, velocities and countdowns in 32 bits, the smoothed positions in
// 64); a sample where a voice's countdown runs out takes the plain voice step, which draws the
// random values. Each sample's delays are kept. Then every tap is read for sixteen samples at
// once from the ring laid out in time order with the chunk's input behind it: a tap whose
// whole delay stays put over those samples reads sixteen neighbouring entries, otherwise it
// gathers. Every lane does the plain loop's arithmetic: wrapping 32-bit products and sums
// (whose order does not matter), divisions truncating toward zero.
__attribute__((target("avx512f,avx512vl"))) void cChorus::processWide(const int32_t* in, int32_t* out, int32_t count) {
    constexpr int32_t kChunk = 256;
    alignas(64) uint32_t position[kVoices];
    alignas(64) int32_t velocity[kVoices], countdown[kVoices];
    alignas(64) int64_t smoothed[kVoices];
    // history[i] is the sample written i - kRingSize samples before the chunk's first.
    alignas(64) int32_t history[kRingSize + kChunk];
    alignas(64) int32_t delays[kVoices][kChunk];
    alignas(64) int32_t sums[kChunk];
    const auto load = [&]() {
        for (int k = 0; k < kVoices; ++k) {
            position[k] = voices_[k].position, velocity[k] = voices_[k].velocity;
            countdown[k] = voices_[k].countdown, smoothed[k] = voices_[k].smoothed;
        }
    };
    const auto store = [&]() {
        for (int k = 0; k < kVoices; ++k) {
            voices_[k].position = position[k], voices_[k].velocity = velocity[k];
            voices_[k].countdown = countdown[k], voices_[k].smoothed = smoothed[k];
        }
    };
    load();
    __m256i pos = _mm256_load_si256(reinterpret_cast<const __m256i*>(position));
    __m256i vel = _mm256_load_si256(reinterpret_cast<const __m256i*>(velocity));
    __m256i down = _mm256_load_si256(reinterpret_cast<const __m256i*>(countdown));
    __m512i smooth = _mm512_load_si512(smoothed);
    const __m256i maxPosition = _mm256_set1_epi32(int32_t(kMaxPosition - 1)), minPosition = _mm256_set1_epi32(int32_t(kMinPosition));
    const __m256i speed = _mm256_set1_epi32(speed_), one = _mm256_set1_epi32(1);
    const __m512i fraction = _mm512_set1_epi32(0xFFF), unity = _mm512_set1_epi32(4096), distanceMask = _mm512_set1_epi32(kRingMask);
    const __m512i mirror = _mm512_set1_epi32(6291456), round4096 = _mm512_set1_epi32(4095), lane = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i one16 = _mm512_set1_epi32(1);
    VoiceSteps steps = VoiceSteps::of(vel, speed);
    // The voices' registers back into the voices.
    const auto park = [&]() __attribute__((target("avx512f,avx512vl"), always_inline)) {
        vel = steps.velocity();
        _mm256_store_si256(reinterpret_cast<__m256i*>(position), pos);
        _mm256_store_si256(reinterpret_cast<__m256i*>(velocity), vel);
        _mm256_store_si256(reinterpret_cast<__m256i*>(countdown), down);
        _mm512_store_si512(smoothed, smooth);
        store();
    };
    for (int32_t done = 0; done < count; done += kChunk) {
        const int32_t length = std::min(kChunk, count - done);
        for (int32_t n = 0; n < length; ++n) {
            const __mmask8 expired = _mm256_cmpgt_epi32_mask(one, down);
            if (expired != 0) {
                park();
                moveVoices();
                load();
                pos = _mm256_load_si256(reinterpret_cast<const __m256i*>(position));
                vel = _mm256_load_si256(reinterpret_cast<const __m256i*>(velocity));
                down = _mm256_load_si256(reinterpret_cast<const __m256i*>(countdown));
                smooth = _mm512_load_si512(smoothed);
                steps = VoiceSteps::of(vel, speed);
            } else {
                // Past the far end the voice turns back, at the near end forward again.
                steps.rising = __mmask8((steps.rising & ~_mm256_cmpgt_epu32_mask(pos, maxPosition)) | _mm256_cmple_epu32_mask(pos, minPosition));
                pos = _mm256_add_epi32(pos, _mm256_mask_blend_epi32(steps.rising, steps.down, steps.up));
                const __m512i total = _mm512_add_epi64(_mm512_slli_epi64(_mm512_cvtepu32_epi64(pos), 12),
                                                       _mm512_sub_epi64(_mm512_slli_epi64(smooth, 12), smooth));
                smooth = _mm512_srai_epi64(_mm512_add_epi64(total, _mm512_srli_epi64(_mm512_srai_epi64(total, 63), 52)), 12);
                down = _mm256_sub_epi32(down, one);
            }
            alignas(32) int32_t delay[kVoices];
            _mm256_store_si256(reinterpret_cast<__m256i*>(delay), _mm512_cvtepi64_epi32(_mm512_srai_epi64(smooth, 12)));
            for (int k = 0; k < kVoices; ++k) delays[k][n] = delay[k];
        }

        for (uint32_t i = 0; i < kRingSize; ++i) history[i] = ring_[(write_ + i) & kRingMask];
        for (int32_t n = 0; n < length; ++n) history[kRingSize + n] = in[done + n];
        for (int32_t n = 0; n < length; n += 16) _mm512_store_si512(sums + n, _mm512_setzero_si512());

        for (int k = 0; k < heard_; ++k) {
            for (const bool mirrored : {false, true}) {
                for (int32_t n = 0; n < length; n += 16) {
                    const __mmask16 inChunk = __mmask16(length - n >= 16 ? 0xFFFFu : (1u << (length - n)) - 1u);
                    const __m512i d = _mm512_maskz_load_epi32(inChunk, &delays[k][n]);
                    // The mirrored tap sits as far above 1536 samples as the voice's below.
                    const __m512i d16 = mirrored ? _mm512_sub_epi32(mirror, d) : d;
                    const __m512i whole = _mm512_srai_epi32(_mm512_slli_epi32(_mm512_srai_epi32(_mm512_add_epi32(d16, _mm512_srli_epi32(_mm512_srai_epi32(d16, 31), 20)), 12), 16), 16);
                    const __m512i f = _mm512_and_si512(d16, fraction);
                    // How many samples back each of the two entries was written: 1 .. kRingSize.
                    const __m512i nearBack = _mm512_add_epi32(_mm512_and_si512(_mm512_sub_epi32(whole, one16), distanceMask), one16);
                    const __m512i farBack = _mm512_add_epi32(_mm512_and_si512(whole, distanceMask), one16);
                    const int32_t near0 = _mm512_cvtsi512_si32(nearBack), far0 = _mm512_cvtsi512_si32(farBack);
                    const bool steady = _mm512_mask_cmpneq_epi32_mask(inChunk, nearBack, _mm512_set1_epi32(near0)) == 0 &&
                                        _mm512_mask_cmpneq_epi32_mask(inChunk, farBack, _mm512_set1_epi32(far0)) == 0;
                    const int32_t* now = history + kRingSize + n;
                    __m512i first, second;
                    if (steady) {
                        first = _mm512_maskz_loadu_epi32(inChunk, now - near0);
                        second = _mm512_maskz_loadu_epi32(inChunk, now - far0);
                    } else {
                        first = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inChunk, _mm512_sub_epi32(lane, nearBack), now, 4);
                        second = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inChunk, _mm512_sub_epi32(lane, farBack), now, 4);
                    }
                    const __m512i mixed = _mm512_add_epi32(_mm512_mullo_epi32(first, _mm512_sub_epi32(unity, f)), _mm512_mullo_epi32(second, f));
                    const __m512i tap = _mm512_srai_epi32(_mm512_add_epi32(mixed, _mm512_and_si512(_mm512_srai_epi32(mixed, 31), round4096)), 12);
                    _mm512_store_si512(sums + n, _mm512_add_epi32(_mm512_load_si512(sums + n), tap));
                }
            }
        }

        const int32_t* x = history + kRingSize;
        if (narrow16((level_ * 128 + smoothedLevel_ * 255) >> 8) == smoothedLevel_) {
            // The level has settled and stays: the samples do not wait for each other.
            const int32_t gain = smoothedLevel_ >> 7;
            for (int32_t n = 0; n < length; ++n) out[done + n] = wrapAdd(wrapMul(x[n], 256), wrapMul(gain, sums[n])) >> 8;
        } else {
            for (int32_t n = 0; n < length; ++n) {
                out[done + n] = wrapAdd(wrapMul(x[n], 256), wrapMul(smoothedLevel_ >> 7, sums[n])) >> 8;
                smoothedLevel_ = narrow16((level_ * 128 + smoothedLevel_ * 255) >> 8);
            }
        }
        for (int32_t n = 0; n < length; ++n) ring_[(write_ + uint32_t(n)) & kRingMask] = x[n];
        write_ = (write_ + uint32_t(length)) & kRingMask;
    }
    park();
}
#pragma GCC diagnostic pop

void cChorus::processOneByOne(const int32_t* in, int32_t* out, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        moveVoices();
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
