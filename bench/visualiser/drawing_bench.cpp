// Costs of whole visualiser frames (analysis, feedback, style, overlays, border) at 640 x 360
// and 640 x 480 on one core, from a synthetic ring, as ratios to a plain 2 x 2 box filter
// over the same buffers measured in the same run; frames per second as context for the 25
// the render thread paces. Picture resampling and colour-set loading, which happen on a key
// and not per frame, are reported once each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "bench/visualiser/box_filter.h"
#include "platform/sys/paths.h"
#include "visualiser/core/frame.h"

namespace {

using namespace yx::vis;
using yx::bench::bestSeconds;
using yx::bench::boxFilter;

using Size = yx::bench::FrameSize;
constexpr const auto& kSizes = yx::bench::kFrameSizes;

struct Ring {
    static constexpr int32_t kBytes = 141120;
    std::vector<uint32_t> words = std::vector<uint32_t>(2 + kBytes / 4);
    Ring() {
        for (size_t f = 0; f < size_t(kBytes / 4); ++f) {
            const auto v = static_cast<int16_t>(14000 * std::sin(double(f) * 0.05) + 5000 * std::sin(double(f) * 0.9));
            words[2 + f] = uint32_t(uint16_t(v)) | (uint32_t(uint16_t(-v / 2)) << 16);
        }
        const int32_t position = 50000;
        std::memcpy(&words[1], &position, 4);
    }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words.data() + 2); }
};

// Mode: 0..7 one style; 8 the default look (style 1, motion 1); 9 style 1 with four lights and
// both smoothings.
void BM_Frame(benchmark::State& state) {
    const int mode = int(state.range(0));
    const Size s = kSizes[state.range(1)];
    Scene scene(3);
    if (!scene.setUp({0, 0, 0, s.w, s.h}, 1)) {
        state.SkipWithError("set-up failed");
        return;
    }
    DrawingState& d = scene.drawing;
    d.style = mode < 8 ? mode : 1;
    d.lightMask = mode == 9 ? 15 : 0;
    d.smoothing1 = d.smoothing2 = mode == 9;
    const Ring ring;
    int64_t now = 1000;
    FrameInputs in;
    in.ringData = ring.data();
    in.ringBytes = Ring::kBytes;
    const auto frame = [&] {
        in.nowMs = now += 40;
        renderSceneFrame(scene, in);
        afterDisplay(scene);
        benchmark::DoNotOptimize(scene.bufferA());
    };
    std::vector<uint32_t> out(size_t(s.w) * size_t(s.h));
    const double ref = bestSeconds([&] { boxFilter(scene.bufferA(), out.data(), s.w, s.h); benchmark::DoNotOptimize(out.data()); }, 10);
    const double ours = bestSeconds(frame, 10);
    for (auto _ : state) frame();
    state.SetLabel((mode < 8 ? "style " + std::to_string(mode) : mode == 8 ? std::string("default") : std::string("lights+smoothing")) +
                   " " + std::to_string(s.w) + "x" + std::to_string(s.h));
    state.counters["ms"] = ours * 1e3;
    state.counters["fps"] = 1.0 / ours;
    state.counters["ratio_to_box_filter"] = ours / ref;
}
BENCHMARK(BM_Frame)->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0, 1}})->Iterations(20);

// Off the per-frame path: a 640 x 480 picture fitted into a 640 x 480 frame, and a colour
// set of six tables, each once per key.
void BM_OnKey(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "yx_drawing_benchXXXXXX").string();
    char* folder = mkdtemp(pattern.data());
    if (!folder || !yx::sys::configureRoot(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const int w = 640, h = 480;
    std::string bmp(54 + size_t(w) * h * 3, '\0');
    const auto put = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B', bmp[1] = 'M';
    put(10, 54), put(14, 40), put(18, w), put(22, h);
    bmp[26] = 1, bmp[28] = 24;
    for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = char(i * 7);
    std::ofstream(std::string(folder) + "/p.bmp", std::ios::binary) << bmp;
    for (const char* suffix : {"_spec.act", "_oszi.act", "_l0.act", "_l1.act", "_l2.act", "_l3.act"})
        std::ofstream(std::string(folder) + "/s" + suffix, std::ios::binary) << std::string(std::strcmp(suffix, "_spec.act") ? 3072 : 768, 'x');
    Scene scene(3);
    scene.setUp({0, 0, 0, w, h}, 1);
    const double picture = bestSeconds([&] {
        loadPicture("c:\\p.bmp", viewOf(scene, scene.frames[2].pixels), scene.picture, scene.message);
    }, 5);
    const double colours = bestSeconds([&] { loadColourSet("c:\\s", true, scene.colours, scene.message); }, 5);
    for (auto _ : state) loadColourSet("c:\\s", true, scene.colours, scene.message);
    state.counters["picture_ms"] = picture * 1e3;
    state.counters["colour_set_ms"] = colours * 1e3;
    std::remove((std::string(folder) + "/p.bmp").c_str());
    for (const char* suffix : {"_spec.act", "_oszi.act", "_l0.act", "_l1.act", "_l2.act", "_l3.act"})
        std::remove((std::string(folder) + "/s" + suffix).c_str());
    std::remove(folder);
}
BENCHMARK(BM_OnKey)->Iterations(1);

}  // namespace
