// The pseudo-random sequence several components draw from, so their output is the same on
// every platform: seed = seed x 214013 + 2531011 (mod 2^32), value = (seed >> 16) AND 0x7FFF.
// Each owner keeps its own instance (one per thread where the sequence is per thread).
#pragma once

#include <cstdint>

namespace yx::kit {

class RandSequence {
  public:
    static constexpr int kMax = 32767;

    explicit constexpr RandSequence(std::uint32_t seed = 1) : seed_(seed) {}
    constexpr void seed(std::uint32_t s) { seed_ = s; }
    // Next value, 0 .. 32767.
    constexpr int next() {
        seed_ = seed_ * 214013u + 2531011u;  // unsigned: wraps modulo 2^32
        return static_cast<int>((seed_ >> 16) & 0x7FFF);
    }

  private:
    std::uint32_t seed_;
};

}  // namespace yx::kit
