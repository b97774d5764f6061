// A sample played as an endless stream through the period synthesis: it lasts f times as
// long at the same pitch. The stream delivers any count at a time; it stages what the
// synthesis makes and always keeps the last 80 samples back, because the next period's seam
// blend rewrites them. When the table is used up it continues with silence, or (looping) with
// the sample's first period again.
//
// Shared by the effect studio's pitch shifter and the engine's time-stretch player. One
// thread uses a stream at a time; the sample and its table belong to the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/stretch/stretch_core.h"

namespace yx::stretch {

// Grows v to at least n elements; false when it cannot (the buffer stays as it was).
bool growTo(std::vector<int16_t>& v, size_t n);

class PeriodStream {
  public:
    static constexpr int32_t kStagingMissing = -3;  // the staging buffer cannot grow

    // The sample and its period table. The next pull begins with a synthesis start; staged
    // samples are kept (only rewind() drops them).
    void setSource(const int16_t* samples, int32_t n, const int16_t* table, int32_t count);
    void setFactor(float f) { core_.setFactor(f); }
    // Attack positions played at their stretched places (StretchCore::setAttacks; not owned).
    void setAttacks(const int32_t* positions, int32_t count) {
        core_.setAttacks(positions, count);
        started_ = false;
    }
    // The stream starts again at the sample start; staged samples are dropped.
    void rewind();
    // Writes a samples of the stream to out: 0, or kStagingMissing (out keeps what was
    // written before).
    int32_t pull(int16_t* out, int32_t a, bool loop);

  private:
    StretchCore core_;
    int32_t longestPeriod_ = 0;
    // Staging: samples live at [kBlendHistory, kBlendHistory + fill_); the pad in front gives
    // the seam blend room when fewer than 80 samples are held back.
    std::vector<int16_t> staging_;
    int32_t fill_ = 0;
    int32_t read_ = 0;
    bool started_ = false;
};

}  // namespace yx::stretch
