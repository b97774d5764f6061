// Synthesis plus .zul encoding per recipe class, as a multiple of real time on one core,
// and the whole default library on two threads. Each figure is also given as a ratio to a
// plain reference measured in the same run: a sine table fill of the same number of
// samples (x real time of the reference / x real time of the recipe = "slowdown").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "content/samples/catalogue.h"
#include "content/samples/library.h"
#include "content/samples/recipes.h"
#include "engine/codec/zul_codec.h"

using namespace yx::demo;

namespace {

// Seconds to fill n samples from a sine table (the reference work per sample).
double sineFillSeconds(size_t n) {
    static std::vector<int16_t> table = [] {
        std::vector<int16_t> t(4096);
        for (size_t i = 0; i < t.size(); ++i) t[i] = int16_t(std::lround(20000 * std::sin(2 * kPi * double(i) / 4096)));
        return t;
    }();
    std::vector<int16_t> out(n);
    const auto t0 = std::chrono::steady_clock::now();
    uint32_t phase = 0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = table[(phase >> 20) & 4095];
        phase += 42949673u;  // 440 Hz-ish
    }
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const Entry& firstOf(Recipe r) {
    static const std::vector<Entry> cat = buildCatalogue(CatalogueOptions{});
    for (const Entry& e : cat)
        if (e.recipe == r && (e.oneShot || e.bars >= 2)) return e;
    return cat.front();
}

void BM_Recipe(benchmark::State& state, Recipe r) {
    const Entry& e = firstOf(r);
    const Frame f = frameForTempo(140);
    size_t samples = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto pcm = renderEntry(e, f);
        const auto zul = encodeAtDecodedLevel(pcm, e.key);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(zul.data());
        samples += pcm.size();
    }
    const double xrt = double(samples) / kRate / seconds;
    const double refXrt = double(samples) / kRate / sineFillSeconds(samples);
    state.counters["x_real_time"] = xrt;
    state.counters["sine_fill_x_real_time"] = refXrt;
    state.counters["slowdown_vs_sine_fill"] = refXrt / xrt;
}

BENCHMARK_CAPTURE(BM_Recipe, drums, Recipe::DrumHit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, beats, Recipe::Beat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, bass, Recipe::Bass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, keys, Recipe::Keys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, sequence, Recipe::Sequence)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, guitar, Recipe::Guitar)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, layer, Recipe::Layer)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, effect, Recipe::Effect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, speech_rap, Recipe::Rap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recipe, speech_voice, Recipe::Voice)->Unit(benchmark::kMillisecond);

void BM_WholeLibrary(benchmark::State& state) {
    LibraryOptions opt;
    opt.jobs = 2;
    size_t samples = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const Library lib = buildLibrary(opt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        samples += (lib.mainArchive.size() + lib.kitArchive1.size()) * 2;  // about two samples per code byte
    }
    state.counters["wall_seconds"] = seconds / double(state.iterations());
    state.counters["slowdown_vs_sine_fill"] = seconds / sineFillSeconds(samples);
}
BENCHMARK(BM_WholeLibrary)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
