// The late reverberation: a feedback delay network of N lines whose mixing matrix drifts
// by a small rotation, one element per sample, with random pauses between full sweeps.
#pragma once

#include <cstdint>
#include <vector>

#include "padfx/reverb/block.h"

namespace yx::padfx {

class cDiffusion : public cReverbBlock {
public:
    struct Line {
        int32_t delay;
        float rowGain;
        float leftWeight;
        float rightWeight;
    };

    // `matrix` is N x N row by row; `angles` holds N / 2 rotation angles (radians).
    cDiffusion(std::vector<Line> lines, std::vector<float> matrix, std::vector<double> angles);

    std::string name() const override { return "cDiffusion<float>"; }
    int reset() override;  // clears the line rings only

    void setDecay(float decay) { decay_ = decay; }
    void setDamping(float b) { b_ = b; }
    float decay() const { return decay_; }
    float damping() const { return b_; }
    int32_t lineCount() const { return n_; }
    int32_t lineDelay(int k) const { return lines_[k].delay; }
    const Line& line(int k) const { return lines_[k]; }
    float feedback(int row, int column) const { return feedback_[row * n_ + column]; }
    float mixing(int row, int column) const { return mixing_[row * n_ + column]; }
    size_t ringLength(int k) const { return rings_[k].size(); }
    // Largest magnitude held anywhere in the network's signal state.
    float largestState() const;
    // Times the network ran away (an output not finite or beyond kRunawayLevel) and was
    // reset to silence.
    int32_t runawayResets() const { return runawayResets_; }

    // A last guard whatever the constants: an output beyond this (or not finite) means the
    // network grows; it is reset to silence for the rest of the block.
    static constexpr float kRunawayLevel = 1e6f;

    // Per sample: x in, left and right out. At most 4096 samples per call.
    void process(const float* in, float* outL, float* outR, int32_t n);

private:
    void sweepStep();
    void silenceAfterRunaway(float* outL, float* outR, int32_t from, int32_t n);

    int32_t n_;
    std::vector<Line> lines_;
    std::vector<std::vector<float>> rings_;
    std::vector<uint32_t> masks_;
    std::vector<uint32_t> write_;
    std::vector<float> outputs_;
    std::vector<float> mixing_, feedback_, nextMixing_, nextFeedback_;
    std::vector<double> cos_, sin_;
    int32_t row_ = 0, column_ = 0, countdown_ = 0;
    float decay_ = 1.0f;
    float b_ = 1.0f;
    int32_t runawayResets_ = 0;
};

}  // namespace yx::padfx
