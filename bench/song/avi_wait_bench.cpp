// The wait at the end of an AVI export: the export's stop hands the sound to the visualiser
// front and waits, pumping window messages through the clock's 1 ms sleep, until the front
// reports its status at 1000. Here a fake front advances 1 % per status call (100 calls, so
// about 100 ms of real sleeping per export) on the headless window layer. The reference in
// the same run makes the same status calls and sleeps without pumping and without the
// export's stop around them. Compared in thread CPU time (ratio_to_reference, target <= 2);
// cpu_share is the subject's CPU time over its wall time, as context.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>

#include "app/song/song_model.h"
#include "app/song/ui/song_export.h"
#include "bench/gui/bench_root.h"
#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "app/song/ui/testing/recording_song_export.h"

namespace {

using namespace yx;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A front that advances 10 thousandths per status call, and the program's wait: messages
// pumped, then 1 ms on the process clock. Everything else the stop asks is a no-op.
class FakeFront : public song::ui::RecordingExportPort {
  public:
    int32_t status = 0;
    bool shown = false;
    std::string avi;

    bool exportRunning() override { return true; }
    bool songEndReached() override { return true; }
    void StartWavExport(const std::string& file, int32_t, int32_t, int32_t, bool, const std::string&) override {
        status = 0;
        avi = file;
    }
    int32_t GetExportStatus() override {
        status += 10;
        if (status >= 1000) {
            const std::string bytes(64, 'A');
            sys::writeFileAtomic(avi, bytes.data(), bytes.size());
        }
        return status;
    }
    int32_t GetExportResult() override { return 0; }
    void progressStart(const std::string&) override { shown = true; }
    bool progressVisible() override { return shown; }
    void progressSet(double) override {}
    void progressHide() override { shown = false; }
    void pumpSleep(int32_t ms) override {
        gui::pumpOnce();
        sys::sleepMs(ms);
    }
    // No message box and no log line in the measured loop.
    core::Answer messageBox(const std::string&, int, uint32_t) override { return core::Answer::Ok; }
    void log(const std::string&) override {}
};

void BM_AviWaitLoop(benchmark::State& state) {
    bench::useTempRoot("yx-aviwaitbench", {"c:\\out\\"});
    if (!gui::initialize(gui::BackendKind::Headless)) {
        state.SkipWithError("no headless window layer");
        return;
    }
    auto ctx = std::make_unique<song::SongContext>(song::BuildEdition(song::EditionKind::Rilo3));
    FakeFront front;
    song::ui::SongExport exporter(*ctx, front);
    FakeFront plain;
    double subjectCpu = 0, referenceCpu = 0, subjectWall = 0;
    int64_t built = 0;
    for (auto _ : state) {
        exporter.AviExport = true;
        exporter.AviDatei = "c:\\out\\clip.avi";
        exporter.ExportDatei = "c:\\out\\clip sound.wav";
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuSeconds();
        exporter.StopUndExport("Normal");
        const double c1 = threadCpuSeconds();
        const auto w1 = std::chrono::steady_clock::now();
        if (sys::fileExists("c:\\out\\clip.avi")) ++built;
        sys::deleteFile("c:\\out\\clip.avi");
        // The reference: the same status calls and sleeps, nothing pumped.
        plain.status = 0;
        plain.avi = "c:\\out\\plain.avi";
        const double c2 = threadCpuSeconds();
        while (plain.GetExportStatus() < 1000) sys::sleepMs(1);
        const double c3 = threadCpuSeconds();
        sys::deleteFile("c:\\out\\plain.avi");
        subjectCpu += c1 - c0;
        referenceCpu += c3 - c2;
        subjectWall += std::chrono::duration<double>(w1 - w0).count();
        state.SetIterationTime(c1 - c0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_export"] = n > 0 ? subjectCpu / n * 1000 : 0;
    state.counters["ref_cpu_ms"] = n > 0 ? referenceCpu / n * 1000 : 0;
    state.counters["ratio_to_reference"] = referenceCpu > 0 ? subjectCpu / referenceCpu : 0;
    state.counters["cpu_share"] = subjectWall > 0 ? subjectCpu / subjectWall : 0;
    state.counters["videos"] = static_cast<double>(built);
    gui::shutdown();
}
BENCHMARK(BM_AviWaitLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
