// Drawing and encoding every tool's pictures at all six resolution classes against the
// 1280 class alone, in the same run: the six classes hold about 4.65 times the 1280 class's
// pixels, so the ratio should stay at or below 5.5 (no class pays more than its pixels).
#include <benchmark/benchmark.h>

#include <chrono>

#include "content/skins/demo_skins.h"

namespace {

using namespace yx::content::skins;

std::size_t drawClass(const SkinClass& k) {
    std::size_t bytes = 0;
    writeClassPictures(k, [&](const std::string&, const std::vector<uint8_t>& b) {
        bytes += b.size();
        return true;
    });
    return bytes;
}

const SkinClass& class1280() {
    for (const SkinClass& k : skinClasses())
        if (k.width == 1280) return k;
    return skinClasses().back();
}

// Each iteration draws the 1280 class, then all six; the reported time is the six classes',
// `ratio` the six classes' time over the 1280 class's, summed over the iterations.
void BM_SixClassesAgainst1280(benchmark::State& state) {
    double one = 0, six = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        bytes += drawClass(class1280());
        const auto b = std::chrono::steady_clock::now();
        for (const SkinClass& k : skinClasses()) bytes += drawClass(k);
        const auto c = std::chrono::steady_clock::now();
        one += std::chrono::duration<double>(b - a).count();
        six += std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(std::chrono::duration<double>(c - b).count());
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["ratio"] = one > 0 ? six / one : 0;
    state.counters["ms_1280"] = one * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SixClassesAgainst1280)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
