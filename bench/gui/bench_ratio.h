// Times a subject and a plain reference over the same data in the same iteration and
// reports the subject's time per iteration plus the ratio subject / reference.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace yx::bench {

template <class Subject, class Reference>
void runWithReference(benchmark::State& state, Subject subject, Reference reference) {
    using clock = std::chrono::steady_clock;
    double subj = 0, ref = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        subject();
        auto t1 = clock::now();
        reference();
        auto t2 = clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        subj += s;
        ref += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(s);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["ms_per_op"] = n > 0 ? subj / n * 1000.0 : 0;
    state.counters["ref_ms_per_op"] = n > 0 ? ref / n * 1000.0 : 0;
    state.counters["ratio_to_reference"] = ref > 0 ? subj / ref : 0;
}

}  // namespace yx::bench
