// The overdrive: a one-pole integer pre-filter, a drive factor that glides toward its
// target, and a quarter-sine shaper that saturates softly toward full scale.
#pragma once

#include <cstdint>
#include <memory>

namespace yx::padfx {

class cOverdrive {
public:
    static constexpr int kTableSize = 8193;

    cOverdrive();

    void setFilter(int32_t value);  // 16-bit value 0..1000
    void setDrive(int32_t value);   // 16-bit value; negative values are ignored
    void reset();                   // clears the pre-filter states only
    // Runs one or two channels; the chain passes one channel in place.
    void process(const int32_t* in, const int32_t* in2, int32_t* out, int32_t* out2, int32_t count);

    uint16_t filterCoefficient() const { return c_; }
    int32_t driveTarget() const { return target_; }
    int32_t currentDrive() const { return current_; }
    uint16_t tableAt(int i) const { return table_[i]; }

private:
    int32_t shape(int32_t x, int64_t& state, uint32_t m) const;

    std::unique_ptr<uint16_t[]> table_;
    uint16_t c_ = 1024;
    int64_t state_[2] = {0, 0};
    int32_t target_ = 128;
    int32_t current_ = 128 * 1024;
};

}  // namespace yx::padfx
