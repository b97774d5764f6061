// Reports ratio_to_reference (bench/gui/bench_ratio.h):
//   BM_WaveViewRedrawRatio  CloseScratchRestart of a wave view 400 pixels wide over a 60 s
//                           44.1 kHz 16-bit stereo WAV (the file read, decoded, drawn into
//                           the view's picture and copied to its window), against a plain
//                           scalar min/max scan of the same samples, already in memory, into
//                           the same 400 columns (target <= 3).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/bench_ratio.h"
#include "modules/scenes/testing/scene_context.h"
#include "modules/voices/wave_view.h"
#include "platform/gui/headless.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;

// kWidth matches the width given to the YX_WAVESHOW1 skin element below and the number of columns
// the reference scan fills.
constexpr int kWidth = 400, kHeight = 80;
// 60 s at 44100 frames per second is 2646000 stereo frames, so the interleaved sample vector holds
// 5292000 int16 values.
constexpr std::size_t kFrames = 60 * 44100;

// The function-local static creates and configures the temporary root only on the first call.
// Later calls return at once, and a failed set-up is not reported here.
void ensureRoot() {
    static bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "yx_voices_bench_XXXXXX").string();
        const char* dir = mkdtemp(pattern.data());
        return dir && sys::configureRoot(dir);
    }();
    (void)done;
}

void BM_WaveViewRedrawRatio(benchmark::State& state) {
    ensureRoot();
    gui::initialize(gui::BackendKind::Headless);
    std::vector<int16_t> samples(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / 44100;
        // This is a 220 Hz tone under a half-sine envelope that is 0 at 0 s, peaks at 30 s and
        // falls back to 0 at 60 s. The peak of 20000 stays inside the int16 range, and both
        // channels get the same value.
        const auto v = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 220 * t) * std::sin(M_PI * t / 60));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    const std::string path = "c:\\bench\\long.wav";
    // The folder must exist before saveWave writes the file into it.
    sys::createFolderTree("c:\\bench\\");
    if (!snd::saveWave(path, samples, 44100, 2)) {
        state.SkipWithError("wave not written");
        return;
    }
    scenes::testing::SceneContext composed;
    module::ModuleContext& ctx = composed.ctx;
    scenes::SceneModule& scenes = composed.scenes;
    // The skin element and its collection entry under id 1 give init a named element of 400 by 80
    // to build the view from.
    skin::SkinElement e;
    e.name = "YX_WAVESHOW1";
    e.width = kWidth;
    e.height = kHeight;
    ctx.store.Buttons.push_back(e);
    (void)ctx.store.ButtonCollection.add(1, "YX_WAVESHOW1");
    gui::CreateParams p;
    p.rect = {0, 0, 800, 600};
    const gui::HWND parent = gui::createWindow(p);
    scenes::SceneWindow window(scenes);
    auto view = std::make_shared<voices::WaveView>(scenes, voices::linkedWaveDrawing());
    view->init(window, parent, "YX_WAVESHOW1");
    view->Start();
    view->SetWavFile(path);
    std::vector<int16_t> lo(kWidth), hi(kWidth);
    // For the reference, per = 2646000 / 400 = 6615 frames per column. Each column scans 13230
    // interleaved values, so both channels are covered, matching the data the view reads.
    bench::runWithReference(
        state, [&] { view->CloseScratchRestart(); },
        [&] {
            const std::size_t per = kFrames / kWidth;
            for (int c = 0; c < kWidth; ++c) {
                // The extreme starting values make the first sample of each column replace both.
                int16_t mn = 32767, mx = -32768;
                const int16_t* s = samples.data() + static_cast<std::size_t>(c) * per * 2;
                for (std::size_t i = 0; i < per * 2; ++i) {
                    mn = std::min(mn, s[i]);
                    mx = std::max(mx, s[i]);
                }
                lo[static_cast<std::size_t>(c)] = mn;
                hi[static_cast<std::size_t>(c)] = mx;
            }
            benchmark::DoNotOptimize(lo.data());
            benchmark::DoNotOptimize(hi.data());
        });
    // The view is closed before the headless GUI is shut down.
    view->close();
    gui::shutdown();
}
BENCHMARK(BM_WaveViewRedrawRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

