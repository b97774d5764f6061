// A start of the whole program, headless on an installed copy of the demo stage, from the
// call of runProgram to the first main-loop pass with StartFertig set (the first page shown,
// the start mix loaded), against the plain work of the same start in the same run: the
// library table loaded with LoadZULs and the start mix read with MixDateiLesen, on the same
// copy with the program's own folders. The start runs once as it is, its fixed pauses slept
// and counted (the start names 1 ms before the window's first load, and the main loop sleeps
// 4 ms a tick), and once with them skipped, which leaves the work alone. The start of a fresh
// process from its exec is measured by exec_to_first_present.py.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/main/program.h"
#include "app/main/tests/program_harness.h"
#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/mix_file.h"
#include "app/song/services/paths.h"
#include "app/song/song_model.h"
#include "app/song/testing/complete_services.h"
#include "app/ui/start/start_context.h"

namespace {

using namespace yx;
using Clock = std::chrono::steady_clock;

// The text slot naming the start mix the program ships.
constexpr int kStartMixSlot = 78;

// Time passes without sleeping.
class WithoutPauses : public ui::ClockServices {
  public:
    void pauses(int64_t) override {}
};

// The pauses slept, and their sum until the start was done.
class CountedPauses : public ui::ClockServices {
  public:
    explicit CountedPauses(int64_t* total) : total_(total) {}
    void pauses(int64_t ms) override {
        if (counting) *total_ += ms;
        ui::ClockServices::pauses(ms);
    }
    bool counting = true;

  private:
    int64_t* total_;
};

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The library and the start mix as the start reads them, with the folders the start set.
struct PlainLoad {
    double seconds = 0;
    int32_t rows = 0, placements = 0;
    bool complete = false;
};

PlainLoad loadLibraryAndStartMix(const ui::StartContext& k, const std::string& mix) {
    PlainLoad r;
    auto t0 = Clock::now();
    song::SongContext ctx(k.config.ed);
    ctx.svc = song::testing::completeServices();
    ctx.WindowsOrdner = k.config.WindowsOrdner;
    ctx.YaxoOrdner = k.config.YaxoOrdner;
    ctx.LibHeader.DatenOrdner = k.config.DatenOrdner;
    const song::LoadResult lib = song::LoadZULs(ctx, "aktiv");
    const song::ReadResult read = song::MixDateiLesen(ctx, mix, song::PfadVon(mix));
    r.seconds = since(t0);
    r.rows = lib.lineList;
    for (const song::Spur& s : ctx.Spuren) r.placements += s.Anzahl;
    r.complete = lib.status == song::LoadStatus::Complete && read.status == song::ReadStatus::Complete;
    return r;
}

void BM_StartToStartFertigAgainstLibraryAndMix(benchmark::State& state) {
    static app::testing::StageCopy stage(app::testing::StartKind::Installed);
    const app::testing::SoundStageCheck check = app::testing::prepareDemoSoundRun(stage);
    if (!check.ready) {
        state.SkipWithError(("no demo stage to start: " + check.why).c_str());
        return;
    }
    double startSum = 0, plainSum = 0;
    int64_t runs = 0, pausedSum = 0;
    PlainLoad last;
    for (auto _ : state) {
        Clock::time_point t0{};
        double started = -1;
        int64_t paused = 0;
        CountedPauses* counter = nullptr;
        PlainLoad plain;
        app::ProgramHooks hooks;
        hooks.beforeStart.subscribe([&](ui::StartContext& k) {
            if (state.range(0) == 1) {
                k.clockSvc = std::make_unique<WithoutPauses>();
            } else {
                auto clock = std::make_unique<CountedPauses>(&paused);
                counter = clock.get();
                k.clockSvc = std::move(clock);
            }
        });
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (started >= 0 || !k.startup.StartFertig) return;
            started = since(t0);
            if (counter) counter->counting = false;  // the main loop's own pauses are not the start's
            ui::Schluss(k);
        });
        // Still on the copy's root and folders, before the windows layer shuts down.
        hooks.afterRun.subscribe([&](ui::StartContext& k) {
            plain = loadLibraryAndStartMix(k, k.config.InstallWurzel + k.texts->textSlot(kStartMixSlot));
        });
        t0 = Clock::now();
        const int code = stage.run(hooks);
        if (code != 0 || started < 0 || !plain.complete) {
            state.SkipWithError("the start did not reach StartFertig, or the plain load did not complete");
            return;
        }
        state.SetIterationTime(started);
        startSum += started;
        pausedSum += paused;
        plainSum += plain.seconds;
        last = plain;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["start_ms"] = startSum / runs * 1e3;
    state.counters["plain_ms"] = plainSum / runs * 1e3;
    state.counters["ratio"] = startSum / plainSum;
    // The fixed pauses the start slept (the ones its steps name), and the start beyond them.
    state.counters["pauses_ms"] = double(pausedSum) / double(runs);
    state.counters["beyond_pauses_ms"] = startSum / runs * 1e3 - double(pausedSum) / double(runs);
    state.counters["library_rows"] = last.rows;
    state.counters["placements"] = last.placements;
}
BENCHMARK(BM_StartToStartFertigAgainstLibraryAndMix)
    ->ArgName("pauses_skipped")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
