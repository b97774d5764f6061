/*
 * Shared helpers for the pad effect benchmarks. constantsPath builds a private temporary root once
 * per process and writes the generated constants file into it. drumPad synthesises a decaying drum
 * hit. measure runs the caller's work under manual timing and, in the same iteration, times a
 * biquad pass over the same pad samples. The biquad is dispatched once, at run time, to an
 * FMA-enabled or a base build of the same loop, so the ratio counter compares against the fastest
 * plain filter the processor allows.
 */
#include "bench/padfx/bench_support.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/padfx/pattern_content.h"
#include "platform/sys/paths.h"

namespace yx::padfx::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed steady-clock time as fractional seconds, so short per-iteration timings add up without
// integer truncation.
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The fair reference: one biquad pass over the samples as a competent plain filter runs it,
// in transposed direct form II (the shortest feedback path: one multiply-add from the output
// to the next state) with fused multiply-adds where the processor has them.
template <int>
__attribute__((always_inline)) inline float biquadPass(const std::vector<float>& in, std::vector<float>& out) {
    // The coefficients are fixed because only the per-sample cost matters; returning the last
    // state keeps the loop's result live for DoNotOptimize.
    const float b0 = 0.2f, b1 = 0.4f, b2 = 0.2f, a1 = -0.5f, a2 = 0.3f;
    float s1 = 0, s2 = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const float x = in[i];
        // Per sample: y = b0·x + s1, then s1 = b1·x + s2 − a1·y and s2 = b2·x − a2·y. For a first
        // sample x = 1 with zero state: y = 0.2, s1 = 0.4 + 0.5·0.2 = 0.5, s2 = 0.2 − 0.3·0.2 =
        // 0.14.
        const float y = std::fma(b0, x, s1);
        s1 = std::fma(-a1, y, std::fma(b1, x, s2));
        s2 = std::fma(-a2, y, b2 * x);
        out[i] = y;
    }
    return s1;
}
// The same body compiled with AVX2 and FMA enabled, so std::fma can become a single instruction
// here. The template argument keeps this copy distinct from the base one.
__attribute__((target("avx2,fma"))) float biquadFma(const std::vector<float>& in, std::vector<float>& out) {
    return biquadPass<1>(in, out);
}
// Base build for processors without FMA; here std::fma may take a slower software path.
float biquadBase(const std::vector<float>& in, std::vector<float>& out) { return biquadPass<0>(in, out); }

float fairBiquad(const std::vector<float>& in, std::vector<float>& out) {
    // A function-local static, so the CPU check runs only on the first call and the chosen path is
    // reused afterwards.
    static const bool fma = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") != 0;
    }();
    return fma ? biquadFma(in, out) : biquadBase(in, out);
}

}  // namespace

// Built on the first call only. mkdtemp makes a unique directory, and any failure aborts because
// no benchmark can run without the file. The root is configured before the file is written, and
// the returned path is formed through systemFolder(), not from the native directory.
const std::string& constantsPath() {
    static const std::string path = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "beatfx_bench_XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        yx::sys::configureRoot(templ);
        std::filesystem::create_directories(std::filesystem::path(templ) / "WINDOWS" / "SYSTEM");
        std::ofstream(std::filesystem::path(templ) / "WINDOWS" / "SYSTEM" / "pattern.dat", std::ios::binary)
            << yx::content::makePatternText();
        return yx::sys::systemFolder() + "pattern.dat";
    }();
    return path;
}

// Each sample uses i % 44100, so a 5 s pad is the 1 s hit repeated five times. Pitch falls from
// 180 Hz at t = 0 toward 60 Hz, and since |sin| ≤ 1 the amplitude never exceeds 28000, within
// int16.
std::vector<int16_t> drumPad(size_t samples) {
    std::vector<int16_t> out(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i % 44100) / 44100.0;
        const double body = std::sin(2 * 3.141592653589793 * (60.0 + 120.0 * std::exp(-t * 30.0)) * t);
        out[i] = static_cast<int16_t>(std::lround(body * 28000.0 * std::exp(-t * 5.0)));
    }
    return out;
}

void measure(benchmark::State& state, size_t samples, const std::function<void()>& work) {
    // The reference input is built outside the timed loop, from the same kind of pad the work
    // processes, converted to float.
    const std::vector<int16_t> pad = drumPad(samples);
    std::vector<float> in(pad.begin(), pad.end()), out(samples);
    double workSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        work();
        const double w = secondsSince(t0);
        // Only the work's time goes to the framework, because the benchmarks use UseManualTime;
        // the reference time is kept apart for the ratio.
        state.SetIterationTime(w);
        workSeconds += w;
        t0 = Clock::now();
        benchmark::DoNotOptimize(fairBiquad(in, out));
        plainSeconds += secondsSince(t0);
    }
    // Example: 44100 samples over 100 iterations with 0.5 s of work gives 4,410,000 / 0.5 / 44100
    // = 200 × real time. An x_fair_biquad of 3 means the work took three times as long as the
    // biquad pass.
    const double total = static_cast<double>(samples) * static_cast<double>(state.iterations());
    state.counters["x_realtime"] = total / workSeconds / 44100.0;
    state.counters["x_fair_biquad"] = workSeconds / plainSeconds;
}

}  // namespace yx::padfx::bench
