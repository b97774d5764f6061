// The effect studio's reverb: an 8-line feedback-delay network whose mixing matrix and
// delay lengths come from the reverb constants file. Colours 1..5 pick the delays, the
// damping and the decay; without a loaded file the reverb adds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "padfx/reverb/pattern/pattern.h"

namespace yx::dsp {

class FdnReverb {
  public:
    static constexpr int kLines = 8;
    static constexpr int32_t kMaxPredelay = 32767;

    // Takes the file's data (the 8 x 8 matrix and the candidate delays). False when the
    // data has no 8 x 8 matrix or fewer than eight usable delays; nothing changes then.
    bool load(const padfx::pattern::Constants& c);
    bool loaded() const { return loaded_; }
    // Rebuilds the network for a colour (1..5) and a time (per mille); keeps the tails
    // when nothing changed.
    void design(int32_t colour, int32_t timePerMille);
    // Adds wet x reverb of each sample; predelay in samples.
    void process(float* x, int32_t n, int32_t predelay, float wet);
    void clear();

  private:
    bool loaded_ = false;
    std::array<float, kLines * kLines> matrix_{};
    std::vector<int32_t> candidates_;
    int32_t colour_ = 0, time_ = -1;
    float outputGain_ = 0;
    std::array<std::vector<float>, kLines> lines_;
    std::array<int32_t, kLines> length_{}, pos_{};
    std::array<float, kLines> gain_{}, lp_{};
    float dampCoef_ = 0;
    std::vector<float> pre_ = std::vector<float>(kMaxPredelay + 1, 0.0f);
    int32_t prePos_ = 0;
};

}  // namespace yx::dsp
