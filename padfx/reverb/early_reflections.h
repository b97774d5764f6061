// Early reflections: one tap per wall from each speaker's mirror image, with the delay and
// the per-ear gains a spherical head model gives, read from two input rings.
#pragma once

#include <cstdint>
#include <vector>

#include "padfx/reverb/block.h"

namespace yx::padfx {

struct Vec3 {
    double x, y, z;
};

inline constexpr double kHeadRadius = 0.085;  // metres
inline constexpr double kSpeedOfSound = 340.0;  // metres per second

// Path lengths (metres) from an image point to each ear, and the gains and times they give.
struct EarPaths {
    double left, right;
    double gainLeft, gainRight;
    double timeLeft, timeRight;  // seconds
};

// The head model, seen from listener P with head orientation thetaH and absorption base
// alpha. A point inside the head radius is moved out to it, so every result is finite.
EarPaths headModel(const Vec3& listener, double thetaH, double alpha, const Vec3& image);

class cEarlyReflections : public cReverbBlock {
public:
    struct Tap {
        int32_t delayLeft;   // into the left ring
        int32_t delayRight;  // into the right ring
        float leftToLeft, leftToRight, rightToLeft, rightToRight;
    };

    // The rings get the smallest power of two not below the largest delay + 4096.
    explicit cEarlyReflections(std::vector<Tap> taps);

    std::string name() const override { return "cEarlyReflections<float>"; }
    int reset() override;

    void setBrightness(float k) { k_ = k; }
    float brightness() const { return k_; }
    size_t ringLength() const { return ringL_.size(); }
    const std::vector<Tap>& taps() const { return taps_; }

    // At most 4096 samples per call.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t n, bool accumulate);

private:
    std::vector<Tap> taps_;
    std::vector<float> ringL_, ringR_;
    uint32_t mask_ = 0;
    uint32_t write_ = 0;
    float k_ = 1.0f;
    float stateL_ = 0.0f, stateR_ = 0.0f;
};

}  // namespace yx::padfx
