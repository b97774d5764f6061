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

// Ten bands per channel: 60 Hz low shelf, peaks at 80..9000 Hz, 12000 Hz high shelf. Gain g
// maps linearly in dB to -12..+12; a band at exactly 0.5 is skipped, so flat is bit-exact.
template <int Channels>
class Equalizer {
  public:
    static constexpr std::array<float, 10> kHz{60, 80, 160, 320, 640, 1100, 2200, 4500, 9000, 12000};
    static float gainDb(float g) { return (g - 0.5f) * 48.0f; }

    void update(const EqualizerParams& p) {
        for (int b = 0; b < 10; ++b) {
            const float g = p.gain[b].load(std::memory_order_relaxed);
            if (g == gain_[b]) continue;
            gain_[b] = g;
            const BandShape s = b == 0 ? BandShape::LowShelf : b == 9 ? BandShape::HighShelf : BandShape::Peak;
            for (int c = 0; c < Channels; ++c) designBand(f_[c][b], s, kHz[b], gainDb(g));
        }
    }
    // Interleaved frames. Frame by frame through the active bands, channels side by side:
    // the bands of one frame and the channels are independent chains the CPU overlaps.
    void process(float* x, int32_t frames) {
        std::array<int, 10> active;
        int count = 0;
        for (int b = 0; b < 10; ++b)
            if (gain_[b] != 0.5f) active[count++] = b;
        if (count == 0) return;
        for (int32_t i = 0; i < frames; ++i) {
            float* frame = x + static_cast<size_t>(i) * Channels;
            for (int k = 0; k < count; ++k)
                for (int c = 0; c < Channels; ++c) frame[c] = f_[c][active[k]].run(frame[c]);
        }
    }
    void clear() {
        for (auto& ch : f_)
            for (auto& f : ch) f.clear();
    }

  private:
    std::array<float, 10> gain_{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::array<std::array<Biquad, 10>, Channels> f_{};
};

// Enables and per-mille values as the setters store them.
inline bool readEnable(const int32_t* p) { return p && *p != 0; }

}  // namespace yx::dsp
