// One button fade step and a full-screen Blend against a plain per-byte blend of the same
// pictures with the same map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/utils/paired.h"
#include "utils/fader/fader_core.h"

namespace {

namespace fd = yx::fader;

// Holds two 24-bit source pictures and one destination of the same size. Each row is padded to a
// multiple of 4 bytes, so a width of 200 gives 603 & ~3 = 600 bytes per row, and a width of 1024
// gives 3072.
struct Pictures {
    int32_t w, h, stride;
    std::vector<uint8_t> s0, s1, d;
    Pictures(int32_t width, int32_t height) : w(width), h(height), stride((3 * width + 3) & ~3) {
        const size_t n = static_cast<size_t>(stride) * static_cast<size_t>(h);
        s0.resize(n), s1.resize(n), d.resize(n);
        // The two sources use different byte patterns, so every blended byte mixes two distinct
        // values on every run.
        for (size_t i = 0; i < n; ++i) {
            s0[i] = static_cast<uint8_t>(i * 13);
            s1[i] = static_cast<uint8_t>(i * 7 + 3);
        }
    }
};

// Each byte takes its weight from the map entry for its row, at column o / 12. That weight is
// shifted by c - 128, clamped to 0..128, and used to mix s1 with weight w and s0 with weight 128 -
// w. The >> 7 then divides by 128: a map value of 100 with c = 60 gives w = 32, so s1 = 200 and s0
// = 40 give (6400 + 3840) >> 7 = 80.
void plainBlend(const std::vector<uint8_t>& map, const Pictures& p, int32_t c, uint8_t* out) {
    const int32_t rowBytes = 3 * p.w, columns = fd::mapColumns(rowBytes);
    for (int32_t r = 0; r < p.h; ++r)
        for (int32_t o = 0; o < rowBytes; ++o) {
            const size_t i = static_cast<size_t>(r) * p.stride + o;
            const int32_t w = std::clamp(map[static_cast<size_t>(r) * columns + o / 12] + c - 128, 0, 128);
            out[i] = static_cast<uint8_t>((p.s1[i] * w + p.s0[i] * (128 - w)) >> 7);
        }
}

// Begin, SetParam("Mode", 16), Blend, End at 200 x 60, as a button fade step runs them.
void BM_ButtonFadeStep(benchmark::State& state) {
    Pictures p(200, 60);
    fd::Fader f([] { return 1u; });
    f.setParam("Mode", 16);
    std::vector<uint8_t> map;
    // The reference map is built once, outside the timing, for 600 row bytes (a width of 200) and
    // 60 rows.
    fd::buildMap(fd::Params{16}, fd::mapColumns(600), 60, 1, map);
    const auto [ours, reference] = yx::bench::timePaired(
        state,
        [&] {
            // The dimensions, sources and destination are set again on every step, so the measured
            // step includes the whole set-up that a fade step runs.
            f.setDimensions(p.w, p.h);
            f.setSource0(p.s0.data(), p.stride, 0, 0);
            f.setSource1(p.s1.data(), p.stride, 0, 0);
            f.setDestination(p.d.data(), p.stride, 0, 0);
            f.begin();
            f.setParam("Mode", 16);
            f.blend(0.4f);
            f.end();
        },
        [&] { plainBlend(map, p, fd::positionOf(0.4f, 16), p.d.data()); });
    // Mean seconds per step divided by a 4 ms tick.
    state.counters["ratio_to_tick"] = ours / 0.004;  // target <= 0.05
    state.counters["ratio_to_plain_blend"] = ours / reference;
}
BENCHMARK(BM_ButtonFadeStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BlendScreen(benchmark::State& state) {
    Pictures p(1024, 768);
    fd::Fader f([] { return 1u; });
    f.setDimensions(p.w, p.h);
    f.setSource0(p.s0.data(), p.stride, 0, 0);
    f.setSource1(p.s1.data(), p.stride, 0, 0);
    f.setDestination(p.d.data(), p.stride, 0, 0);
    // Mode must be set before begin, and begin must run before timing, because the reference blend
    // reads the fader's own map through f.map().
    f.setParam("Mode", 14);
    f.begin();
    const auto [ours, reference] = yx::bench::timePaired(
        state, [&] { f.blend(0.5f); }, [&] { plainBlend(f.map(), p, fd::positionOf(0.5f, 14), p.d.data()); });
    // Mean seconds per blend as a share of one 60 Hz frame.
    state.counters["ratio_to_frame"] = ours / (1.0 / 60);  // target <= 0.25
    state.counters["ratio_to_plain_blend"] = ours / reference;
}
BENCHMARK(BM_BlendScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
