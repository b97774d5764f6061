// The string sorter with 6400 entries of 20 to 60 characters, against std::sort of the
// same strings with the same case-folding comparison, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "engine/sorter.h"

namespace {

// Returns kCapacity strings from a fixed seed, each 20 + rng() % 41 characters long (so 20 to 60),
// every character a letter of random case, which gives the case-folding comparison mixed-case
// input to fold.
std::vector<std::string> texts() {
    std::mt19937 rng(77);
    std::vector<std::string> out;
    for (int i = 0; i < yx::engine::StringSorter::kCapacity; ++i) {
        std::string s(20 + rng() % 41, ' ');
        for (char& c : s) c = char((rng() % 2 ? 'A' : 'a') + rng() % 26);
        out.push_back(std::move(s));
    }
    return out;
}

void BM_SorterFolded6400(benchmark::State& state) {
    const auto t = texts();
    // The reference copies the strings inside each timed run, so every std::sort starts from the
    // unsorted order, and it keeps the best of five runs.
    const double ref = yx::bench::bestSeconds([&] {
        auto copy = t;
        std::sort(copy.begin(), copy.end(),
                  [](const std::string& a, const std::string& b) { return yx::engine::compareFolded(a, b) < 0; });
        benchmark::DoNotOptimize(copy.data());
    });
    yx::engine::StringSorter sorter;
    double best = 1e30;
    // Each iteration times filling, sorting and reading back all entries with next(), and only the
    // fastest iteration is kept, to match the best-of runs of the reference.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sorter.init();
        for (const auto& s : t) sorter.add(s.c_str());
        sorter.sortFolded();
        sorter.init();
        int sum = 0;
        for (size_t i = 0; i < t.size(); ++i) sum += sorter.next();
        benchmark::DoNotOptimize(sum);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // A value below 1 means the sorter beat std::sort with the same comparison.
    state.counters["ratio_vs_std_sort"] = best / ref;
}
BENCHMARK(BM_SorterFolded6400)->Unit(benchmark::kMicrosecond);

}  // namespace
