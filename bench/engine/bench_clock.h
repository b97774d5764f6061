// Times a reference over the same data in the same run, so each benchmark can report its
// ratio to it.
#pragma once

#include <chrono>
#include <ctime>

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

// The calling thread's processor time in seconds: on a shared machine it leaves out the
// time the thread waited for a core.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor seconds of the calling thread per call of f: the best of `reps` runs.
template <class F>
double bestThreadSeconds(F&& f, int reps = 5) {
    double best = 1e30;
    for (int i = 0; i < reps; ++i) {
        const double t0 = threadSeconds();
        f();
        best = std::min(best, threadSeconds() - t0);
    }
    return best;
}

}  // namespace yx::bench
