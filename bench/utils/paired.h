// Runs our code and its plain reference back to back in every iteration over the same data;
// the iteration time is ours. Returns the mean seconds of each.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace yx::bench {

template <class Ours, class Reference>
std::pair<double, double> timePaired(benchmark::State& state, Ours&& ours, Reference&& reference) {
    using Clock = std::chrono::steady_clock;
    double a = 0, b = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        reference();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        a += s;
        b += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(s);
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1;
    return {a / n, b / n};
}

}  // namespace yx::bench
