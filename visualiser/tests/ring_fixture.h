// A sound ring laid out as the output stage's animator ring: one header word of position
// before the 16-bit stereo frames, in memory of exactly the given size so that ASan sees any
// read past it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace yx::vis::testing {

inline constexpr int32_t kRingBytes = 141120;
inline constexpr int32_t kRingFrames = kRingBytes / 4;

class FakeRing {
  public:
    explicit FakeRing(int32_t bytes = kRingBytes) : bytes_(bytes), words_(new uint32_t[size_t(2 + (bytes + 3) / 4)]) {
        std::memset(words_.get(), 0, size_t(2 + (bytes + 3) / 4) * 4);
    }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words_.get() + 2); }
    int32_t bytes() const { return bytes_; }
    int32_t frames() const { return bytes_ / 4; }
    void setPosition(int32_t bytePosition) { std::memcpy(words_.get() + 1, &bytePosition, 4); }
    void setFrame(int32_t frame, int16_t left, int16_t right) {
        const uint32_t w = uint32_t(uint16_t(left)) | (uint32_t(uint16_t(right)) << 16);
        words_[size_t(2 + frame)] = w;
    }
    // The same sine on both channels, `period` frames long, starting at `phase` radians.
    void fillSine(double period, double amplitude, double phase = 0.3) {
        for (int32_t f = 0; f < frames(); ++f) {
            const auto v = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * f / period + phase));
            setFrame(f, v, v);
        }
    }

  private:
    int32_t bytes_;
    std::unique_ptr<uint32_t[]> words_;
};

}  // namespace yx::vis::testing
