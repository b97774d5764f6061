// Shared set-up of the pad effect benchmarks: a private root with our constants file, the
// test pads, and a timing loop that also times a fair reference (one biquad pass over the
// same samples, transposed direct form II with fused multiply-adds) in the same run, reported
// as the ratio `x_fair_biquad`.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace yx::padfx::bench {

// Windows path of the constants file in a private root (created once per process).
const std::string& constantsPath();
std::vector<int16_t> drumPad(size_t samples);

// Runs `work` per iteration over `samples` samples, times it alone, and reports:
//   x_realtime      samples per second / 44100 (one core)
//   x_fair_biquad   time of `work` / time of one fair biquad pass over the same samples
void measure(benchmark::State& state, size_t samples, const std::function<void()>& work);

}  // namespace yx::padfx::bench
