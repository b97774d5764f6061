// The main loop's own cost with every seam a no-op: one idle tick against the 4 ms sleep it
// takes, the playing loop's passes per second against a plain loop of one virtual call per
// pass, and a headless start up to the first tick against opening one headless window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ui/start/testing/recording_context.h"
#include "app/ui/start/gui_window.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "app/playback/testing/recording_playback_services.h"

namespace {

using namespace yx;

// Time passes without sleeping: the benchmarks measure work, not waiting.
class WithoutSleep : public ui::ClockServices {
  public:
    // Pauses return at once, so the loop never waits and only its work is timed.
    void pauses(int64_t) override {}
};

// Ends the loop after a set number of key polls: each TastenAbfrage call decrements rest, and at
// zero it sets EndeAngefordert on k. With rest = 1, the first poll ends the loop; with k null, it
// never does.
class StopAfterPasses : public playback::RecordingPlaybackServices {
  public:
    void TastenAbfrage() override {
        if (--rest <= 0 && k) k->loop.EndeAngefordert = true;
    }
    int64_t rest = 0;
    ui::StartContext* k = nullptr;
};

// Returns the mean seconds per call over n calls.
double secondsOf(const std::function<void()>& f, int n) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_IdleTickAgainstItsSleep(benchmark::State& state) {
    ui::RecordingStartContext k;
    k.clockSvc = std::make_unique<WithoutSleep>();
    k.audio.AudioBereit = true;
    // The real 4 ms sleep is averaged over 20 calls, so the ratio compares against what the sleep
    // actually takes, including any overshoot.
    const double pause = secondsOf([] { sys::sleepMs(4); }, 20);
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ui::SchleifenDurchlauf(k);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    state.counters["tick_us"] = total / n * 1e6;
    // The percentage is the mean tick time divided by the measured sleep.
    state.counters["tick_per_sleep_pct"] = total / n / pause * 100.0;  // target: at most 1
}
BENCHMARK(BM_IdleTickAgainstItsSleep);

struct EmptyBase {
    virtual ~EmptyBase() = default;
    virtual void step() {}
};

void BM_PlayingLoopPassesPerSecond(benchmark::State& state) {
    // Both the loop run and the plain loop use this same count.
    const int64_t fit = 100000;
    double loopRun = 0, expected = 0;
    for (auto _ : state) {
        ui::RecordingStartContext k;
        k.clockSvc = std::make_unique<WithoutSleep>();
        auto w = std::make_unique<StopAfterPasses>();
        w->rest = fit;
        w->k = &k;
        // The context adopts ownership of the counter, and it is installed as the playback
        // services whose TastenAbfrage the loop calls.
        k.playbackServices.put(*k.adopt(std::move(w)));
        k.audio.AudioBereit = true;
        k.playbackState.Spielt = playback::PlayState::Playing;
        k.loop.SchleifenZaehler = 100;
        auto t0 = std::chrono::steady_clock::now();
        // Loop returns once the counter has seen fit polls.
        ui::Loop(k);
        loopRun += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        std::unique_ptr<EmptyBase> empty = std::make_unique<EmptyBase>();
        // Hiding the pointer keeps the compiler from devirtualizing step; ClobberMemory below
        // keeps every call in the loop.
        benchmark::DoNotOptimize(empty.get());
        t0 = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < fit; ++i) {
            empty->step();
            benchmark::ClobberMemory();
        }
        expected += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double runCount = static_cast<double>(state.iterations());
    // The rate is fit passes per run times the number of runs, divided by the summed loop time.
    state.counters["passes_per_s"] = fit * runCount / loopRun;
    // The max guards against dividing by a zero reference time.
    state.counters["cost_vs_plain_loop"] = loopRun / std::max(expected, 1e-12);
}
BENCHMARK(BM_PlayingLoopPassesPerSecond)->Unit(benchmark::kMillisecond);

void BM_HeadlessStartToFirstTick(benchmark::State& state) {
    const std::string rootFolder =
        (std::filesystem::temp_directory_path() / ("yx_mainprog_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(rootFolder + "/Yaxo/zul");
    { std::FILE* f = std::fopen((rootFolder + "/Yaxo/zul/rilo30").c_str(), "w"); if (f) std::fclose(f); }
    sys::configureRoot(rootFolder);
    // Headless mode is set and the headless GUI initialized once, before all iterations; both are
    // shut down and the root removed after the last one.
    setenv("YX_HEADLESS", "1", 1);
    gui::initialize(gui::BackendKind::Headless);
    double start = 0, mainWindow = 0;
    for (auto _ : state) {
        ui::RecordingStartContext k;
        k.config.Kommandozeile.assign(1, 'd');
        k.clockSvc = std::make_unique<WithoutSleep>();
        // The main window's close callback runs UnloadHandler on this context.
        k.mainWindow.put(*k.adopt(std::make_unique<ui::GuiWindow>([&k] { ui::UnloadHandler(k); })));
        auto w = std::make_unique<StopAfterPasses>();
        // The first key poll ends the loop, so Main returns right after its first tick.
        w->rest = 1;
        w->k = &k;
        k.playbackServices.put(*k.adopt(std::move(w)));
        auto t0 = std::chrono::steady_clock::now();
        ui::Main(k);
        start += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        t0 = std::chrono::steady_clock::now();
        // Reference: create and destroy one 1280×1024 popup window on the same backend.
        gui::CreateParams p;
        p.rect = {0, 0, 1280, 1024};
        p.style = gui::WS_POPUP;
        gui::HWND h = gui::createWindow(p);
        gui::destroyWindow(h);
        mainWindow += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = start / n * 1e3;
    state.counters["start_vs_one_window"] = start / std::max(mainWindow, 1e-12);
    gui::shutdown();
    std::filesystem::remove_all(rootFolder);
}
BENCHMARK(BM_HeadlessStartToFirstTick)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
