// Costs of one visualiser frame at 640 x 360 and 640 x 480, on one core. Each figure is a
// ratio against a plain reference over the same data in the same run:
//   - the feedback step against a plain 2 x 2 box filter of the 32-bit frame;
//   - each motion map build against a plain loop computing r = sqrt(X² + Y²) and one
//     cosine per pixel into two 32-bit maps (also as a share of the 40 ms frame period);
//   - the index map rebuild against a plain loop reading both maps and writing one 32-bit
//     index per pixel;
//   - the per-frame analysis (slice, levels, shaping, transform, spectrum) against a plain
//     1024-point radix-2 complex transform.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "bench/visualiser/box_filter.h"
#include "visualiser/core/analysis.h"
#include "visualiser/core/motion.h"

namespace {

using namespace yx::vis;
using yx::bench::bestSeconds;
using yx::bench::boxFilter;

using Size = yx::bench::FrameSize;
constexpr const auto& kSizes = yx::bench::kFrameSizes;

std::vector<uint32_t> noiseFrame(size_t n) {
    std::mt19937 rng(3);
    std::vector<uint32_t> v(n);
    for (auto& p : v) p = rng() & 0xFFFFFF;
    return v;
}

// Plain loop: r and one cosine per pixel into two 32-bit maps.
void plainRadialMaps(int32_t* xs, int32_t* ys, int w, int h) {
    const int cx = w / 2, cy = h / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int X = x - cx, Y = y - cy;
            const double r = std::sqrt(double(X * X + Y * Y));
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            xs[i] = static_cast<int32_t>(r * 16.0);
            ys[i] = static_cast<int32_t>(256.0 * std::cos(r / 4.0));
        }
}

// Plain loop: one 32-bit index per pixel from both maps.
void plainIndex(const int32_t* xs, const int32_t* ys, int32_t* index, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            index[i] = (x + (xs[i] >> 8)) + (y + (ys[i] >> 8)) * w;
        }
}

// Plain radix-2 complex transform: bit-reversal permutation, then the butterflies with a
// table of twiddles.
struct PlainFft {
    std::vector<std::complex<double>> twiddle = std::vector<std::complex<double>>(512);
    PlainFft() {
        for (int k = 0; k < 512; ++k) twiddle[size_t(k)] = std::polar(1.0, -2.0 * M_PI * k / 1024.0);
    }
    void run(std::complex<double>* d) const {
        for (int i = 1, j = 0; i < 1024; ++i) {
            int bit = 512;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(d[i], d[j]);
        }
        for (int len = 2; len <= 1024; len <<= 1) {
            const int step = 1024 / len;
            for (int i = 0; i < 1024; i += len)
                for (int k = 0; k < len / 2; ++k) {
                    const std::complex<double> a = d[i + k], b = d[i + k + len / 2] * twiddle[size_t(k * step)];
                    d[i + k] = a + b;
                    d[i + k + len / 2] = a - b;
                }
        }
    }
};

void BM_Feedback(benchmark::State& state) {
    const Size s = kSizes[state.range(0)];
    MotionMaps maps;
    maps.allocate(s.w, s.h, s.w);
    MotionState ms;
    ms.motion = 6;
    ms.request = MotionRequest::NewMotion;
    std::mt19937 rng(1);
    buildMotionMap(maps, ms, rng);
    buildIndexMap(maps, 1.0);
    const auto a = noiseFrame(maps.pixels());
    std::vector<uint32_t> b(maps.pixels());
    const double ref = bestSeconds([&] { boxFilter(a.data(), b.data(), s.w, s.h); benchmark::DoNotOptimize(b.data()); }, 20);
    const double ours = bestSeconds([&] { feedbackStep(maps, a.data(), b.data(), 4000); benchmark::DoNotOptimize(b.data()); }, 20);
    for (auto _ : state) {
        feedbackStep(maps, a.data(), b.data(), 4000);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetLabel(std::to_string(s.w) + "x" + std::to_string(s.h));
    state.counters["ms"] = ours * 1e3;
    state.counters["ratio_to_box_filter"] = ours / ref;
}
BENCHMARK(BM_Feedback)->DenseRange(0, 1);

void BM_MotionMap(benchmark::State& state) {
    const Size s = kSizes[state.range(1)];
    const int motion = int(state.range(0));
    MotionMaps maps;
    maps.allocate(s.w, s.h, s.w);
    std::mt19937 rng(1);
    auto build = [&] {
        MotionState ms;
        ms.motion = motion;
        ms.request = MotionRequest::NewMotion;
        buildMotionMap(maps, ms, rng);
        benchmark::DoNotOptimize(maps.xMotion.data());
    };
    std::vector<int32_t> xs(maps.pixels()), ys(maps.pixels());
    const double ref = bestSeconds([&] { plainRadialMaps(xs.data(), ys.data(), s.w, s.h); benchmark::DoNotOptimize(xs.data()); }, 10);
    const double ours = bestSeconds(build, 10);
    for (auto _ : state) build();
    state.SetLabel("motion " + std::to_string(motion) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
    state.counters["ms"] = ours * 1e3;
    state.counters["share_of_40ms"] = ours / 0.040;
    state.counters["ratio_to_plain"] = ours / ref;
}
BENCHMARK(BM_MotionMap)->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {0, 1}});

void BM_IndexMap(benchmark::State& state) {
    const Size s = kSizes[state.range(0)];
    MotionMaps maps;
    maps.allocate(s.w, s.h, s.w);
    MotionState ms;
    ms.motion = 0;
    ms.request = MotionRequest::NewMotion;
    std::mt19937 rng(1);
    buildMotionMap(maps, ms, rng);
    std::vector<int32_t> index(maps.pixels());
    const double ref = bestSeconds([&] { plainIndex(maps.xMotion.data(), maps.yMotion.data(), index.data(), s.w, s.h); benchmark::DoNotOptimize(index.data()); }, 20);
    const double ours = bestSeconds([&] { buildIndexMap(maps, 1.7); benchmark::DoNotOptimize(maps.index.data()); }, 20);
    for (auto _ : state) {
        buildIndexMap(maps, 1.7);
        benchmark::DoNotOptimize(maps.index.data());
    }
    state.SetLabel(std::to_string(s.w) + "x" + std::to_string(s.h));
    state.counters["ms"] = ours * 1e3;
    state.counters["ratio_to_plain"] = ours / ref;
}
BENCHMARK(BM_IndexMap)->DenseRange(0, 1);

void BM_Analysis(benchmark::State& state) {
    constexpr int32_t kRingBytes = 141120;
    std::vector<uint32_t> words(2 + kRingBytes / 4);
    for (size_t f = 0; f < size_t(kRingBytes / 4); ++f) {
        const auto v = static_cast<int16_t>(9000 * std::sin(double(f) * 0.05) + 3000 * std::sin(double(f) * 0.9));
        words[2 + f] = uint32_t(uint16_t(v)) | (uint32_t(uint16_t(-v / 2)) << 16);
    }
    int32_t position = 50000;
    std::memcpy(&words[1], &position, 4);
    const auto* ring = reinterpret_cast<const uint8_t*>(words.data() + 2);
    SoundAnalysis a;
    a.setUp(640, 480);
    a.frameRate = 25.0;
    auto frame = [&] {
        a.readSlice(ring, kRingBytes);
        a.analyse();
        benchmark::DoNotOptimize(a.spectrum.data());
    };
    PlainFft plain;
    std::vector<std::complex<double>> data(1024), input(1024);
    for (int i = 0; i < 1024; ++i) input[size_t(i)] = {double(int16_t(words[2 + size_t(i)])), 0.0};
    const double ref = bestSeconds([&] {
        for (int r = 0; r < 100; ++r) {
            data = input;
            plain.run(data.data());
            benchmark::DoNotOptimize(data.data());
        }
    }, 10) / 100;
    const double ours = bestSeconds([&] {
        for (int r = 0; r < 100; ++r) frame();
    }, 10) / 100;
    for (auto _ : state) frame();
    state.SetLabel("640 columns");
    state.counters["us"] = ours * 1e6;
    state.counters["ratio_to_plain_fft"] = ours / ref;
}
BENCHMARK(BM_Analysis);

}  // namespace
