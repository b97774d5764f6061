// Times a reference over the same data in the same run, so each benchmark can report its
// ratio to it.
#pragma once

#include <chrono>

namespace yx::bench {

// Seconds per call of f: the best of `reps` runs.
template <class F>
double bestSeconds(F&& f, int reps = 5) {
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

}  // namespace yx::bench
