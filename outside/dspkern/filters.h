// Building blocks of both chains: biquads, the ten-band equaliser, parameter slots.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/kit/denormals.h"

namespace yx::dsp {

using kit::FlushDenormals;

inline constexpr float kSampleRate = 44100.0f;
inline constexpr int32_t kBlockValues = 4096;  // longer renders run in blocks of this many values

// Saturating write-back of one float sample (NaN becomes 0).
inline int16_t toPcm(float v) {
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrintf(v));
}

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    float run(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void clear() { z1 = z2 = 0; }
};

enum class BandShape { LowShelf, Peak, HighShelf };
// Designs a band (audio-EQ cookbook forms) with the gain in dB; the state is kept.
void designBand(Biquad& b, BandShape shape, float hz, float gainDb);

// Equaliser gains as the setters store them (float 0..1, 0.5 flat).
struct EqualizerParams {
    static constexpr int kBands = 10;
    std::array<std::atomic<float>, kBands> gain;
    EqualizerParams() {
        for (auto& g : gain) g.store(0.5f, std::memory_order_relaxed);
    }
    // Clamps the gain; NaN and bands outside 0..9 are ignored.
    void set(int32_t band, float g) {
        if (band < 0 || band >= kBands || std::isnan(g)) return;
        gain[band].store(std::fmin(1.0f, std::fmax(0.0f, g)), std::memory_order_relaxed);
    }
};

// The equaliser's band frequencies: a low shelf, eight peaks, a high shelf.
inline constexpr std::array<float, 10> kBandHz{60, 80, 160, 320, 640, 1100, 2200, 4500, 9000, 12000};

// The loudest the bands together make any frequency from 20 Hz to 20 kHz, as a factor.
float loudestResponse(const Biquad* bands, const int* active, int count);

// Ten bands per channel: 60 Hz low shelf, peaks at 80..9000 Hz, 12000 Hz high shelf. Gain g
// maps linearly in dB to -12..+12; a band at exactly 0.5 is skipped, so flat is bit-exact.
// A curve that lifts some frequency is lowered as a whole by its largest lift first, so the
// equaliser shapes the sound without making any part of it louder than it came in.
template <int Channels>
class Equalizer {
  public:
    static float gainDb(float g) { return (g - 0.5f) * 24.0f; }

    void update(const EqualizerParams& p) {
        bool changed = false;
        for (int b = 0; b < 10; ++b) {
            const float g = p.gain[b].load(std::memory_order_relaxed);
            if (g == gain_[b]) continue;
            gain_[b] = g;
            changed = true;
            const BandShape s = b == 0 ? BandShape::LowShelf : b == 9 ? BandShape::HighShelf : BandShape::Peak;
            for (int c = 0; c < Channels; ++c) designBand(f_[c][b], s, kBandHz[b], gainDb(g));
        }
        if (!changed) return;
        count_ = 0;
        for (int b = 0; b < 10; ++b)
            if (gain_[b] != 0.5f) active_[count_++] = b;
        const float loudest = count_ ? loudestResponse(f_[0].data(), active_.data(), count_) : 1.0f;
        headroom_ = loudest > 1.0f ? 1.0f / loudest : 1.0f;
    }
    // Interleaved frames. Frame by frame through the active bands, channels side by side:
    // the bands of one frame and the channels are independent chains the CPU overlaps.
    void process(float* x, int32_t frames) {
        if (count_ == 0) return;
        if (headroom_ != 1.0f)
            for (int32_t i = 0; i < frames * Channels; ++i) x[i] *= headroom_;
        for (int32_t i = 0; i < frames; ++i) {
            float* frame = x + static_cast<size_t>(i) * Channels;
            for (int k = 0; k < count_; ++k)
                for (int c = 0; c < Channels; ++c) frame[c] = f_[c][active_[k]].run(frame[c]);
        }
    }
    void clear() {
        for (auto& ch : f_)
            for (auto& f : ch) f.clear();
    }
    // The factor applied before the bands (1 for a curve that only cuts).
    float headroom() const { return headroom_; }

  private:
    std::array<float, 10> gain_{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::array<std::array<Biquad, 10>, Channels> f_{};
    std::array<int, 10> active_{};
    int count_ = 0;
    float headroom_ = 1.0f;
};

// The last stage of both chains: where the chain has made a sample louder than full scale
// allows, the gain drops at once to what keeps it at the ceiling and comes back over about
// 60 ms. Sound no louder than it came in, or under the ceiling, passes unchanged, so a
// neutral chain stays bit-exact and sound that was already loud is never touched by it.
template <int Channels>
class PeakLimiter {
  public:
    static constexpr float kCeiling = 32000.0f;  // about -0.2 dBFS

    // `in` is the chain's input of the same frames (before every stage).
    void process(const float* in, float* x, int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            const float* a = in + static_cast<size_t>(i) * Channels;
            float* y = x + static_cast<size_t>(i) * Channels;
            float peak = 0, ceiling = kCeiling;
            for (int c = 0; c < Channels; ++c) {
                peak = std::fmax(peak, std::fabs(y[c]));
                ceiling = std::fmax(ceiling, std::fabs(a[c]));
            }
            if (gain_ != 1.0f) {
                gain_ = 1.0f - (1.0f - gain_) * kRelease;
                if (gain_ > 0.99999f) gain_ = 1.0f;
            }
            if (peak * gain_ > ceiling) gain_ = ceiling / peak;
            if (gain_ != 1.0f)
                for (int c = 0; c < Channels; ++c) y[c] *= gain_;
        }
    }
    void clear() { gain_ = 1.0f; }

  private:
    static constexpr float kRelease = 0.99962212f;  // exp(-1 / (60 ms x 44100 Hz))
    float gain_ = 1.0f;
};

// A read place in a ring of `size` samples: the sample before it and how far past it, for
// a place given relative to the ring's start (a place a little before the start wraps to
// the ring's end; one a hair before it, which rounds up to the ring's size, is the start).
struct RingTap {
    int32_t index;
    float frac;
};
inline RingTap ringTap(float place, int32_t size) {
    if (place < 0) place += static_cast<float>(size);
    int32_t index = static_cast<int32_t>(place);
    const float frac = place - static_cast<float>(index);
    if (index >= size) index -= size;
    return {index, frac};
}

// Enables and per-mille values as the setters store them.
inline bool readEnable(const int32_t* p) { return p && *p != 0; }

}  // namespace yx::dsp
