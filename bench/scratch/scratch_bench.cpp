// Each reports ratio_to_reference (bench/gui/bench_ratio.h):
//   BM_RenderRatio       scratchSaveAudioStreamWithVolume of a 10 s take over a 10 s wave
//                        (decoding, rendering and writing the file; the library keeps its
//                        decode and render buffers between calls), against a plain scalar
//                        loop doing the same cubic interpolation over the same wave and
//                        positions into memory (target <= 1.5);
//   BM_LiveTickRatio     one LiveScratchTick with its repaint of a 400 x 150 window (the
//                        duration cached, no file opened), against a memcpy of the window's
//                        whole picture (target <= 2);
//   BM_SmoothFlowRatio   GlätteFlow of 60,000 records, against a plain pass reading the same
//                        records into memory and writing them to a new file (target <= 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "modules/scratch/scratch_tool.h"
#include "modules/scratch/testing/linked_libraries.h"
#include "modules/scratch/testing/scratch_fakes.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "outside/scratch/flow.h"
#include "platform/gui/gui.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;
using scratch::FlowRecord;

constexpr double kPi = 3.14159265358979323846;

// A scratch folder under a fresh root, made once.
std::string folder() {
    static const std::string f = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "yx_scratch_bench_XXXXXX").string();
        if (const char* dir = mkdtemp(pattern.data())) sys::configureRoot(dir);
        std::string p = "c:\\ScratchBench";
        sys::createFolderTree(p);
        return p;
    }();
    return f;
}

std::vector<float> chirp(std::size_t n) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 44100;
        v[i] = static_cast<float>(0.4 * std::sin(2 * kPi * (200 + 200 * t) * t));
    }
    return v;
}

std::string writeWave(const std::vector<float>& wave) {
    std::vector<int16_t> pcm(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) pcm[i] = static_cast<int16_t>(std::lrint(wave[i] * 32767));
    const std::string path = folder() + "\\wave.wav";
    snd::saveWave(path, pcm, 44100, 1);
    return path;
}

// A take that plays forward, stops and goes back, one record every 10 ms.
std::vector<FlowRecord> take(int32_t ms) {
    std::vector<FlowRecord> f;
    for (int32_t t = 0; t <= ms; t += 10) f.push_back({t, static_cast<float>(t * 0.8 + 300 * std::sin(t / 400.0))});
    return f;
}

double catmullRom(const std::vector<float>& w, double pos) {
    const auto i = static_cast<int64_t>(std::floor(pos));
    const double f = pos - static_cast<double>(i);
    auto at = [&](int64_t k) { return k >= 0 && k < static_cast<int64_t>(w.size()) ? w[static_cast<std::size_t>(k)] : 0.0f; };
    const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    return p1 + 0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
}

void BM_RenderRatio(benchmark::State& state) {
    const std::vector<float> wave = chirp(44100 * 10);
    const std::string wavePath = writeWave(wave);
    const std::vector<FlowRecord> flow = take(10000);
    const std::string flowPath = folder() + "\\take.flo";
    scratch::writeFlow(flowPath, flow);
    const std::string out = folder() + "\\render.wav";
    std::vector<int16_t> memory(static_cast<std::size_t>(flow.back().t) * 441 / 10 * 2);
    // A render that writes no file would be timed as a fast one.
    int64_t failed = 0;
    bench::runWithReference(
        state,
        [&] {
            failed += scratchSaveAudioStreamWithVolume(wavePath.c_str(), out.c_str(), flowPath.c_str(), 1000,
                                                       1000, 30000) != 1;
        },
        [&] {
            const double gain = 30000.0 / 32767 * 32767;
            for (std::size_t i = 0; i < memory.size() / 2; ++i) {
                const double t = static_cast<double>(i) / 44.1;
                const double pos = (1000 + scratch::displacementAt(flow, t)) * 44.1;
                const auto s = static_cast<int16_t>(std::lrint(std::clamp(catmullRom(wave, pos) * gain, -32768.0, 32767.0)));
                memory[2 * i] = memory[2 * i + 1] = s;
            }
            benchmark::DoNotOptimize(memory.data());
        });
    state.counters["x_real_time"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    if (failed > 0 || sys::fileSizeOf(out) != 44 + memory.size() * 2)
        state.SkipWithError("the render wrote no whole file");
}
BENCHMARK(BM_RenderRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LiveTickRatio(benchmark::State& state) {
    gui::initialize(gui::BackendKind::Headless);
    {
        scenes::testing::SceneContext composed;
        module::ModuleContext& ctx = composed.ctx;
        scenes::SceneModule& scenes = composed.scenes;
        scratchtool::testing::QuietValues values;
        scratchtool::testing::KeptNameBindings names;
        scratchtool::ScratchTool tool(ctx, scenes, values, names,
                                      std::make_unique<scratchtool::testing::LinkedLibraries>(176400 * 10));
        tool.install();
        composed.parts.scratchSteps = &tool;
        skin::SkinElement e;
        e.name = "YX_SCRATCH";
        e.width = 400;
        e.height = 150;
        ctx.store.Buttons.push_back(e);
        (void)ctx.store.ButtonCollection.add(1, std::string_view("YX_SCRATCH"));
        e.name = "TURNTABLECENTER_R";
        ctx.store.Buttons.push_back(e);
        (void)ctx.store.ButtonCollection.add(2, std::string_view("TURNTABLECENTER_R"));
        scenes.AktuelleForm = std::make_shared<scenes::SceneWindow>(scenes);
        scenes.AktuelleForm->load();
        gui::moveWindow(scenes.AktuelleForm->hwnd(), 0, 0, 800, 600);
        gui::showWindow(scenes.AktuelleForm->hwnd(), gui::SW_SHOW);
        const std::vector<float> wave = chirp(44100 * 10);
        scratchtool::yx_Scratch& w = tool.window();
        w.SetWavFile(writeWave(wave));
        const std::string flowPath = folder() + "\\tick.flo";
        scratch::writeFlow(flowPath, take(4000));
        w.SetFloFile(flowPath);
        w.SetTmpFile(flowPath);
        w.init(*scenes.AktuelleForm, scenes.AktuelleForm->hwnd(), "YX_SCRATCH");
        w.Start();
        w.MausSpeed = 1000;
        w.PaintActualFaden(0);  // the duration is read once, here
        std::vector<uint8_t> picture(static_cast<std::size_t>(w.Breite * w.Hoehe * 3)), copy(picture.size());
        bench::runWithReference(
            state, [&] { tool.turntables().LiveScratchTick(); },
            [&] {
                std::memcpy(copy.data(), picture.data(), picture.size());
                benchmark::DoNotOptimize(copy.data());
            });
        w.Ende();
    }
    gui::shutdown();
}
BENCHMARK(BM_LiveTickRatio)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SmoothFlowRatio(benchmark::State& state) {
    std::vector<FlowRecord> records;
    for (int32_t i = 0; i < 60000; ++i) records.push_back({i * 7, static_cast<float>(i % 500)});
    const std::vector<uint8_t> bytes = scratch::flowBytes(records);
    const std::string path = folder() + "\\smooth.flo", out = folder() + "\\smoothed.flo",
                      copy = folder() + "\\copy.flo";
    sys::writeFileAtomic(path, bytes.data(), bytes.size());
    // The smoothed take goes to its own file, so every pass starts from the same records.
    const scratchtool::FlowWriter toOut = [&](const std::string&, const std::vector<FlowRecord>& r) {
        return scratch::writeFlow(out, r);
    };
    bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(scratchtool::smoothFlowFile(path, 1.0, toOut)); },
        [&] {
            auto in = sys::readWholeFile(path);
            std::vector<FlowRecord> r(in->size() / 8);
            std::memcpy(r.data(), in->data(), r.size() * 8);
            sys::writeFileAtomic(copy, r.data(), r.size() * 8);
        });
}
BENCHMARK(BM_SmoothFlowRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
