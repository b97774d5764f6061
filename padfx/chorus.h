// The chorus: eight voices wander randomly through a short delay ring; each reads it at
// two points placed symmetrically around 768 samples, mixed onto the dry signal.
#pragma once

#include <cstdint>

namespace yx::padfx {

class cChorus {
public:
    static constexpr uint32_t kRingSize = 1024;
    static constexpr uint32_t kRingMask = kRingSize - 1;
    static constexpr int kVoices = 8;
    static constexpr uint32_t kMinPosition = 2097152;  // 512 samples x 4096
    static constexpr uint32_t kMaxPosition = 4194304;  // 1024 samples x 4096

    struct Voice {
        uint32_t position;
        int32_t velocity;
        int32_t countdown;
        int64_t smoothed;
    };

    cChorus();  // draws one random value per voice

    void setVolume(int32_t value);
    void setSpeed(int32_t value);
    void setVoices(int32_t count);
    void reset() {}  // the ring, the voices and the levels survive a reset
    // Mixes the voices onto `count` samples (in and out may be the same buffer). Where the
    // processor has 512-bit vectors all voices move and all taps are read side by side;
    // processOneByOne is the plain loop that path is held to, sample for sample.
    void process(const int32_t* in, int32_t* out, int32_t count);
    void processOneByOne(const int32_t* in, int32_t* out, int32_t count);

    const Voice& voice(int k) const { return voices_[k]; }
    int16_t level() const { return level_; }
    int16_t speed() const { return speed_; }
    int16_t voicesHeard() const { return heard_; }

private:
    int32_t tap(int32_t delayFixed) const;
    void moveVoices();
    void processWide(const int32_t* in, int32_t* out, int32_t count);

    int32_t ring_[kRingSize] = {};
    uint32_t write_ = 0;
    Voice voices_[kVoices];
    int16_t level_ = 0;
    int16_t smoothedLevel_ = 0;
    int16_t speed_ = 0;
    int16_t heard_ = 8;
};

}  // namespace yx::padfx
