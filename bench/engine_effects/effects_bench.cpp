// Effect kernels over 10 s of 44.1 kHz mono. Reported: x real time, and the ratio of the
// kernel's time to a plain clamped gain loop over the same samples in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "engine/effects/effect_kernels.h"

namespace {

using namespace yx::engine;

constexpr double kSeconds = 10.0;
constexpr size_t kSamples = size_t(44100 * kSeconds);

const std::vector<int16_t>& input() {
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> v(kSamples);
        uint32_t r = 12345;
        for (size_t i = 0; i < v.size(); ++i) {
            r = r * 1664525u + 1013904223u;
            v[i] = int16_t(9000 * std::sin(double(i) * 0.031) + 4000 * std::sin(double(i) * 0.0071) +
                           int32_t(r >> 22) - 512);
        }
        return v;
    }();
    return s;
}

// The plain reference: out = clamp(in * g >> 10).
double referenceSeconds(std::vector<int16_t>& out) {
    const auto& in = input();
    return yx::bench::bestSeconds([&] {
        for (size_t i = 0; i < in.size(); ++i) {
            const int32_t v = (int32_t(in[i]) * 900) >> 10;
            out[i] = int16_t(v > 32767 ? 32767 : (v < -32767 ? -32767 : v));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
}

template <class F>
void report(benchmark::State& state, F&& run) {
    std::vector<int16_t> out(kSamples);
    const double ref = referenceSeconds(out);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        run(out);
        benchmark::DoNotOptimize(out.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_realtime"] = kSeconds / best;
    state.counters["ratio_vs_gain_loop"] = best / ref;
}

// Coefficients of the effect pad at mid settings (stage switches chosen by the mask).
EffectCoefficients coefficients(int mask) {
    EffectCoefficients c;
    c.FilterOn = mask & 1;
    c.RobotOn = (mask >> 1) & 1;
    c.DistortionOn = (mask >> 2) & 1;
    c.EchoOn = (mask >> 3) & 1;
    c.VolumeOn = (mask >> 4) & 1;
    c.ShaperMix = 120; c.BoxLength = 31; c.BoxGain = 16384 / 31 + 15; c.ResCoefA = 7700; c.ResCoefB = -3950;
    c.FilterDry = 4096; c.FilterWet = 500; c.RobotDelay = 700; c.RobotFeedback = 794; c.RobotLevel = 462;
    c.DriveAmount = 55; c.DriveGain = 4620; c.EchoDelay = 18899; c.EchoFeedback = 499; c.EchoLevel = 357;
    c.OutputGain = 1500;
    return c;
}

void BM_EffectChain(benchmark::State& state) {
    const auto c = coefficients(int(state.range(0)));
    EffectChainState s(37800);
    const auto& in = input();
    report(state, [&](std::vector<int16_t>& out) {
        s.reset();
        // Refill-sized blocks, as the player runs it.
        for (size_t at = 0; at < in.size(); at += 9240) {
            const size_t n = std::min<size_t>(9240, in.size() - at);
            EffectChain(c, s, out.data() + at, out.data() + at + n, int64_t(at), in.data() + at, false);
        }
    });
}
// 31: all stages; 1 filter, 2 robot, 4 distortion, 8 echo, 16 volume alone.
BENCHMARK(BM_EffectChain)->Arg(31)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_GrainShifter(benchmark::State& state) {
    const int32_t pitch = int32_t(state.range(0));
    const bool stretch = state.range(1) != 0;
    const auto& in = input();
    report(state, [&](std::vector<int16_t>& out) {
        GrainShifter g;
        g.setParams(computeGrainParams(pitch, stretch));
        PrimeGrainShifter(g, in.data(), out.data(), int32_t(in.size()), 0);
        g.setParams(computeGrainParams(pitch, stretch));
        for (size_t at = 0; at < out.size(); at += 9240) {
            g.output = out.data() + at;
            g.count = int32_t(std::min<size_t>(9240, out.size() - at));
            RunGrainShifter(g);
        }
    });
}
// Unity, +12 and -12 semitones, normal and stretch mode.
BENCHMARK(BM_GrainShifter)
    ->Args({16384, 0})->Args({32768, 0})->Args({8192, 0})
    ->Args({16384, 1})->Args({32768, 1})->Args({8192, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
