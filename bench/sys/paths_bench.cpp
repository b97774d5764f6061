// Case-insensitive path lookup in a folder of 20000 files against a plain stat() of the
// exact native name, over the same names in the same run. The "ratio" counter of
// BM_LookupVsStat is lookup time / stat time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/paths.h"

namespace {

constexpr int kFiles = 20000;

struct BigFolder {
    std::string root;
    std::vector<std::string> windows;  // "c:\BIG\FILE00042.WAV"
    std::vector<std::string> native;   // "<root>/big/file00042.wav"

    BigFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "yx-bench-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        yx::sys::configureRoot(root);
        // The root is read back after configuring it, so the native names below start with the
        // same root string that toNative produces. Otherwise the comparison in BM_LookupVsStat
        // could count every name as wrong.
        root = yx::sys::configuredRoot();
        std::filesystem::create_directories(root + "/big");
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "file%05d.wav", i);
            native.push_back(root + "/big/" + name);
            std::snprintf(name, sizeof name, "FILE%05d.WAV", i);
            windows.push_back(std::string("c:\\BIG\\") + name);
            // The files stay empty, because only their names are looked up.
            if (FILE* f = std::fopen(native.back().c_str(), "wb")) std::fclose(f);
        }
        // A library folder is old: its table is trusted without re-checking each hit.
        timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        // This sets the folder's access and modification times to one fixed past value.
        utimensat(AT_FDCWD, (root + "/big").c_str(), old, 0);
    }
    ~BigFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The function-local static builds the folder once, on first use, and all three benchmarks share
// it. Its destructor removes the whole tree when the program exits.
BigFolder& folder() {
    static BigFolder f;
    return f;
}

void BM_LookupNoCase(benchmark::State& state) {
    auto& f = folder();
    size_t i = 0;
    for (auto _ : state) {
        auto n = yx::sys::toNative(f.windows[i]);
        benchmark::DoNotOptimize(n);
        // 7919 shares no factor with 20000, so the stride visits every index before it repeats.
        // For example, 0 goes to 7919, then 15838, then 3757.
        i = (i + 7919) % kFiles;
    }
}
BENCHMARK(BM_LookupNoCase);

void BM_StatExact(benchmark::State& state) {
    auto& f = folder();
    size_t i = 0;
    struct stat st {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat(f.native[i].c_str(), &st));
        // This uses the same stride and order as BM_LookupNoCase, so both benchmarks touch the
        // same sequence of names.
        i = (i + 7919) % kFiles;
    }
}
BENCHMARK(BM_StatExact);

// Both over all 20000 names, timed side by side in each iteration.
void BM_LookupVsStat(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto& f = folder();
    Clock::duration lookup{}, plain{};
    // This counts lookups that fail or give a different path, plus stat calls that fail. In a
    // correct run it stays 0.
    int64_t wrong = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kFiles; ++i) {
            auto n = yx::sys::toNative(f.windows[static_cast<size_t>(i)]);
            if (!n || *n != f.native[static_cast<size_t>(i)]) ++wrong;
        }
        auto t1 = Clock::now();
        struct stat st {};
        for (int i = 0; i < kFiles; ++i)
            if (stat(f.native[static_cast<size_t>(i)].c_str(), &st) != 0) ++wrong;
        auto t2 = Clock::now();
        lookup += t1 - t0;
        plain += t2 - t1;
    }
    // Each figure is an average per name. For example, 2 iterations that spend 80 ms in lookups
    // give 80e6 / 40000 = 2000 ns.
    const double perLookup = std::chrono::duration<double, std::nano>(lookup).count() /
                             (static_cast<double>(state.iterations()) * kFiles);
    const double perStat = std::chrono::duration<double, std::nano>(plain).count() /
                           (static_cast<double>(state.iterations()) * kFiles);
    state.counters["lookup_ns"] = perLookup;
    state.counters["stat_ns"] = perStat;
    // The guard keeps a zero stat time from dividing by zero.
    state.counters["ratio"] = perStat > 0 ? perLookup / perStat : 0;
    state.counters["wrong"] = static_cast<double>(wrong);
}
// The unit is milliseconds because each iteration makes 40000 calls.
BENCHMARK(BM_LookupVsStat)->Unit(benchmark::kMillisecond);

}  // namespace
