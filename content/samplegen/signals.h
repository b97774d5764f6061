// Test and demo signals as 16-bit samples. Every generator is deterministic (noise takes
// a seed), so fixtures are rebuilt identically at test time instead of being stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace yx::samplegen {

using Samples = std::vector<int16_t>;

Samples sine(size_t frames, double hz, double amplitude, double rate = 44100.0, double phase = 0.0);
Samples square(size_t frames, double hz, double amplitude, double rate = 44100.0);
Samples saw(size_t frames, double hz, double amplitude, double rate = 44100.0);
// Silence with single samples of `value` at the given frames.
Samples clicks(size_t frames, std::initializer_list<size_t> at, int16_t value);
Samples impulses(size_t frames, size_t every, int16_t value);
// Uniform white noise in -amplitude..amplitude from a fixed generator.
Samples noise(size_t frames, double amplitude, uint32_t seed);
Samples silence(size_t frames);
Samples constant(size_t frames, int16_t value);
// Linear ramp from `from` to `to` over the frames (inclusive ends).
Samples ramp(size_t frames, int16_t from, int16_t to);
// A music-like mix: a few detuned harmonics with an envelope per beat and some noise.
Samples musicLike(size_t frames, uint32_t seed);

// Sample-wise sum with saturation.
Samples mix(const Samples& a, const Samples& b);
// Two mono signals to interleaved stereo (the shorter padded with 0).
Samples interleave(const Samples& left, const Samples& right);

}  // namespace yx::samplegen
