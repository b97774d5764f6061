// .zul encode and decode of 60 s of 44.1 kHz mono music-like material. Reported: x real
// time, and the ratio to plain references over the same data (memcpy of the samples for
// the encoder, a scalar one-byte delta decode of the same code bytes for the decoder).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/engine/bench_clock.h"
#include "content/samplegen/signals.h"
#include "engine/codec/zul_codec.h"

namespace {

constexpr double kSeconds = 60.0;

const std::vector<int16_t>& fixture() {
    static const std::vector<int16_t> s = yx::samplegen::musicLike(size_t(44100 * kSeconds), 1234);
    return s;
}

void BM_ZulEncode60s(benchmark::State& state) {
    const auto& s = fixture();
    std::vector<int16_t> copy(s.size());
    const double ref = yx::bench::bestSeconds([&] {
        std::memcpy(copy.data(), s.data(), s.size() * 2);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto image = yx::engine::zulEncodeFile(s, "bench");
        benchmark::DoNotOptimize(image.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_realtime"] = kSeconds / best;
    state.counters["ratio_vs_memcpy"] = best / ref;
}
BENCHMARK(BM_ZulEncode60s)->Unit(benchmark::kMillisecond);

void BM_ZulDecode60s(benchmark::State& state) {
    const auto image = yx::engine::zulEncodeFile(fixture(), "bench");
    yx::engine::ZulHeader h;
    yx::engine::zulParseHeader(image, h);
    const auto& d = yx::engine::zulDeltaTable();
    std::vector<int16_t> plain(image.size());
    const double ref = yx::bench::bestSeconds([&] {
        uint16_t v = 0;
        for (size_t i = h.codeOffset; i < image.size(); ++i) {
            v = uint16_t(v + d[image[i]]);
            plain[i] = int16_t(v);
        }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto out = yx::engine::zulDecodeFile(image);
        benchmark::DoNotOptimize(out.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_realtime"] = kSeconds / best;
    state.counters["ratio_vs_scalar_delta"] = best / ref;
}
BENCHMARK(BM_ZulDecode60s)->Unit(benchmark::kMillisecond);

}  // namespace
