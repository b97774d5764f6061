// The sweep filter: a four-pole resonant low-pass whose cutoff a sine LFO sweeps through
// 16384 precomputed designs spaced logarithmically from 190 Hz to just below Nyquist.
#pragma once

#include <cstdint>
#include <memory>

namespace yx::padfx {

class cSweep {
public:
    static constexpr int kEntries = 16384;
    static constexpr int kSineSize = 1024;

    struct Coefficients {
        float b[5];
        float a[5];
    };

    cSweep();  // builds the sine and coefficient tables

    void setResonance(int32_t value);
    void setDepth(int32_t value);
    void setSpeed(int32_t value);
    void reset();  // clears both histories; the LFO phase stays
    void process(const float* in, float* out, int32_t count);

    static float cutoffOf(int entry);
    const Coefficients& entry(int e) const { return table_[e]; }
    uint16_t sineAt(int i) const { return sine_[i]; }
    float resonance() const { return resonance_; }
    int32_t depth() const { return depth_; }
    int32_t speed() const { return speed_; }
    uint32_t phase() const { return phase_; }
    // Table entry the LFO picks at a phase.
    int32_t entryAt(uint32_t phase) const;

private:
    std::unique_ptr<uint16_t[]> sine_;
    std::unique_ptr<Coefficients[]> table_;
    uint32_t phase_ = 0;
    int32_t speed_ = 4;
    int32_t depth_ = 0;
    float resonance_ = 0.0f;
    float previous_ = 0.0f;
    float inHistory_[8] = {};
    float outHistory_[8] = {};
    uint32_t h_ = 0;
};

}  // namespace yx::padfx
