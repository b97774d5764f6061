// The echo: up to four taps read a long delay ring at whole multiples of one delay time;
// their weighted sum is added to the dry signal and fed back into the ring.
#pragma once

#include <cstdint>
#include <memory>

namespace yx::padfx {

class cEcho {
public:
    static constexpr uint32_t kRingSize = 524288;
    static constexpr uint32_t kRingMask = kRingSize - 1;
    static constexpr int32_t kMaxDelay = 87380;

    cEcho();

    void setPattern(int32_t pattern);                             // 1..5, others ignored
    void setDelayTime(float bpm, int32_t numerator, int32_t denominator);
    void setDelayTimeFader(int32_t value);
    void setFeedback(int32_t value);                              // value already taken x 9 / 10
    void setFxVolume(int32_t value);
    void reset();                                                 // clears the ring
    void process(const int32_t* in, int32_t* out, int32_t count);

    int32_t delay() const { return delay_; }
    int32_t feedback() const { return feedback_; }
    int32_t wet() const { return wet_; }
    int32_t tapCount() const { return taps_; }
    int32_t tapMultiple(int i) const { return multiple_[i]; }
    int32_t tapWeight(int i) const { return weight_[i]; }
    bool ringIsClear() const;

private:
    void setDelayClamped(double samples);

    std::unique_ptr<int32_t[]> ring_;
    uint32_t write_ = 0;
    int32_t delay_ = 14175;
    int16_t wet_ = 64;
    int16_t feedback_ = 64;
    int16_t taps_ = 4;
    int16_t multiple_[4] = {1, 3, 4, 6};
    int16_t weight_[4] = {240, 0, 240, 64};
};

}  // namespace yx::padfx
