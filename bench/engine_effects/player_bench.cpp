// The sample player's feed (grain shifter and chain through PlayerFeed) and the plain
// conversion of 60 s of .zul, on an engine over the system platform in a scratch root.
// Reported: x real time and the ratio to a plain reference over the same data in the same
// run (a clamped gain loop for the feed, a memcpy of the sample's bytes for the conversion).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/engine/bench_clock.h"
#include "engine/codec/zul_codec.h"
#include "engine/engine.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx::engine;

// Owns a scratch root named with this process's id, so parallel runs never share files; the
// constructor points the platform paths at it before the engine is built and initialised, and the
// destructor ends the engine before deleting the root.
struct BenchEngine {
    BenchEngine() {
        root = std::filesystem::temp_directory_path() / ("zul32d5_player_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        yx::sys::configureRoot(root.string());
        engine = std::make_unique<Engine>(systemPlatform());
        engine->init(1, false);
    }
    ~BenchEngine() {
        engine->end();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
};

// A function-local static, so both benchmarks share one engine, built on first use and torn down
// at process exit.
BenchEngine& bench() {
    static BenchEngine b;
    return b;
}

std::vector<int16_t> music(size_t n) {
    std::vector<int16_t> v(n);
    // Two sines only: peaks stay under 9000 + 4000 = 13000, well inside int16_t.
    for (size_t i = 0; i < n; ++i) v[i] = int16_t(9000 * std::sin(double(i) * 0.031) + 4000 * std::sin(double(i) * 0.0071));
    return v;
}

// range(0) sets StretchRegler and range(1) StretchMode; the source goes to temp file 1 as raw
// 16-bit samples (2 bytes each) before the player loads it.
void BM_PlayerFeed(benchmark::State& state) {
    constexpr double kSeconds = 10.0;
    Engine& e = *bench().engine;
    const auto src = music(size_t(44100 * kSeconds));
    const std::string file = e.tempName(1);
    yx::sys::writeFileAtomic(file, src.data(), src.size() * 2);
    e.renderer().effectWord("KonvertMode", 3);
    e.renderer().effectWord("StretchMode", state.range(1));
    e.renderer().effectWord("StretchRegler", state.range(0));
    e.player().load("", kReloadPrepared, 0, 0, 0);
    std::vector<int16_t> out(src.size());
    // Gain 900/1024 clamped to ±32767, the reference the ratio counter divides by.
    const double ref = yx::bench::bestSeconds([&] {
        for (size_t i = 0; i < src.size(); ++i) {
            const int32_t v = (int32_t(src[i]) * 900) >> 10;
            out[i] = int16_t(v > 32767 ? 32767 : (v < -32767 ? -32767 : v));
        }
        benchmark::DoNotOptimize(out.data());
    });
    // Feed positions wrap at one bar, so each write offset stays inside the ring.
    const int32_t ring = e.sizes().barFrames();
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int64_t at = 0;
        // Runs until made reaches the source's byte count: 441000 samples × 2 = 882000 bytes, in
        // steps of 9240, is 96 feed calls.
        for (int64_t made = 0; made < int64_t(src.size()) * 2; made += 9240) {
            e.player().feed(9240, int32_t(at % ring));
            at += 9240;
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The shared engine returns to conversion and stretch mode 0 for the benchmarks that run after
    // this one.
    e.player().stop();
    e.renderer().effectWord("KonvertMode", 0);
    e.renderer().effectWord("StretchMode", 0);
    state.counters["x_realtime"] = kSeconds / best;
    state.counters["ratio_vs_gain_loop"] = best / ref;
}
BENCHMARK(BM_PlayerFeed)
    ->Args({16384, 0})->Args({32768, 0})->Args({8192, 0})
    ->Args({16384, 1})->Args({32768, 1})->Args({8192, 1})
    ->Unit(benchmark::kMillisecond);

void BM_WavToTempZul60s(benchmark::State& state) {
    constexpr double kSeconds = 60.0;
    Engine& e = *bench().engine;
    // 60 s at 44.1 kHz is 2646000 samples, encoded once; every iteration converts the same file
    // from temp 6 to temp 7.
    const auto image = zulEncodeFile(music(size_t(44100 * kSeconds)), "bench");
    const std::string src = e.tempName(6), dst = e.tempName(7);
    yx::sys::writeFileAtomic(src, image.data(), image.size());
    std::vector<uint8_t> copy(image.size());
    const double ref = yx::bench::bestSeconds([&] {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(e.player().wavToTemp(src.c_str(), dst.c_str(), 0, 0, 0, 0, 0));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_realtime"] = kSeconds / best;
    // Below 1 would mean the conversion beats a bare copy of the encoded bytes.
    state.counters["ratio_vs_memcpy"] = best / ref;
}
BENCHMARK(BM_WavToTempZul60s)->Unit(benchmark::kMillisecond);

}  // namespace
