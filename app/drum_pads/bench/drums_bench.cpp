// Costs of the drums, each against a plain reference over the same data in the same run:
// pad rendering against the effect chain alone, all pads against a plain convert-and-render
// loop, the matrix rebuild against a plain copy of its cells, and an edit's use count
// against a plain comparison of every row. The engine is the recording fake (its
// conversion copies the sample file); the effect chain is the real library.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "app/drum_pads/drums.h"
#include "app/drum_pads/pad_effects_real.h"
#include "app/playback/song_player.h"
#include "app/playback/testing/fakes.h"
#include "app/drum_pads/testing/recording_drum_hooks.h"
#include "content/padfx/pattern_content.h"
#include "padfx/beatfx.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::drum_pads {
namespace {

using namespace playback;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// This thread's CPU seconds: the file saves wait for the disk, which wall time counts.
double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

constexpr size_t kPadSamples = 44100;  // one second

// stem + n + tail, appended piece by piece.
std::string numbered(std::string_view stem, int n, std::string_view tail = {}) {
    std::string s(stem);
    s.append(std::to_string(n));
    s.append(tail);
    return s;
}

// A private root with the chain's constants, a temp folder and 16 one-second pad sounds.
const fs::path& benchRoot() {
    static const fs::path root = [] {
        std::string templ = (fs::temp_directory_path() / "drums_bench_XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        // The root and its pad files go when the run ends.
        static std::string made;
        made = templ;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(made, ec);
        });
        sys::configureRoot(templ);
        const fs::path r(templ);
        fs::create_directories(r / "WINDOWS" / "SYSTEM");
        fs::create_directories(r / "temp");
        fs::create_directories(r / "waves");
        std::ofstream(r / "WINDOWS" / "SYSTEM" / "pattern.dat", std::ios::binary) << content::makePatternText();
        std::vector<int16_t> hit(kPadSamples);
        for (size_t i = 0; i < hit.size(); ++i) {
            const double t = double(i) / 44100.0;
            hit[i] = int16_t(std::lround(28000.0 * std::exp(-t * 5.0) * std::sin(2 * 3.14159265 * 90.0 * t)));
        }
        for (int pad = 1; pad <= 16; ++pad)
            std::ofstream(r / "waves" / numbered("p", pad, ".raw"), std::ios::binary)
                .write(reinterpret_cast<const char*>(hit.data()), std::streamsize(hit.size() * 2));
        return r;
    }();
    return root;
}

struct Bench {
    Bench() {
        benchRoot();
        for (const char* key : {"DrumEQ", "DrumOver", "DrumHall", "DrumEcho", "DrumChorus", "DrumMidsweep"})
            stores.SetMixParameter(key, "1");
        for (int b = 0; b < 10; ++b) stores.SetMixParameter(numbered("DrumEQ", b), "60");
        for (const char* key : {"DrumK_SFX_OVERFILTER", "DrumK_SFX_OVERDRIVE", "DrumK_SFX_ECHOTIME",
                                "DrumK_SFX_ECHOFEEDBACK", "DrumK_SFX_ECHOVOLUME", "DrumK_SFX_REVERBTIME",
                                "DrumK_SFX_REVERBPRE", "DrumK_SFX_REVERBVOLUME", "DrumK_CHORUSVOLUME",
                                "DrumK_CHORUSCOLOR", "DrumK_MIDSWEEPRANGE", "DrumK_MIDSWEEPGAIN",
                                "DrumK_MIDSWEEPSPEED"})
            stores.SetMixParameter(key, "16000");
        stores.SetMixParameter("DrumEchoType", "2");
        stores.SetMixParameter("DrumRevNum", "2");
        for (int pad = 1; pad <= 16; ++pad) {
            const int32_t n = 1999 + pad;
            song.library.Pfad[size_t(n)] = numbered("c:\\waves\\p", pad, ".raw");
            song.library.setLibraryState(n, 99);
            song.PadTabelle[size_t(pad)].Sample = int16_t(n);
            stores.SetMixParameter(numbered("FX_", pad - 1), "1");
        }
        drums.readTempNames();
    }
    song::SongContext song{song::BuildEdition(song::EditionKind::Rilo3)};
    ParameterStores stores;
    PlaybackState state;
    fake::Engine engine;
    BeatfxPadEffects chain;
    fake::Surface ui;
    fake::SongPage songPage;
    fake::DrumWidgets widgets;
    RecordingDrumHooks hooks;
    // No song plays: the player is there for the bar the matrix shows after a rebuild.
    fake::AllCalls f;
    SongPlayer player{song,
                      state,
                      {f.engine, f.endstufe, f.visualiser, f.effectStudio, songPage, f.ui, f.routines, f.routines,
                       f.routines, f.routines, f.routines},
                      f.unwatchedCursor.neighbours()};
    Drums drums{song, stores, state, {engine, chain, ui, songPage, widgets}, hooks.hooks(),
                [this]() -> SongPlayer& { return player; }};
};

// CalcDrum of one pad with all six effects (the conversion left out: the fake's copy is not
// the host's cost) against DPFX_render alone on the same buffer.
void BM_CalcDrumAgainstTheChainAlone(benchmark::State& state) {
    Bench b;
    b.ui.recordSleep = false;
    b.drums.CalcDrum(1);  // converts once and initialises the chain
    b.engine.convert = [](const std::string&, const std::string&, int32_t, int32_t, int32_t, int32_t) { return 0; };
    const std::string file = b.drums.tempNames().pads[1];
    std::vector<int16_t> work;
    double host = 0, chain = 0, hostCpu = 0, chainCpu = 0;
    for (auto _ : state) {
        // The reference renders what the pad rendering is about to read.
        state.PauseTiming();
        auto bytes = sys::readWholeFile(file);
        work.assign(bytes->size() / 2, 0);
        std::memcpy(work.data(), bytes->data(), work.size() * 2);
        state.ResumeTiming();
        auto t0 = Clock::now();
        double c0 = cpuNow();
        b.drums.CalcDrum(1);
        host += since(t0);
        hostCpu += cpuNow() - c0;
        t0 = Clock::now();
        c0 = cpuNow();
        benchmark::DoNotOptimize(DPFX_render(work.data(), int32_t(work.size())));
        chain += since(t0);
        chainCpu += cpuNow() - c0;
    }
    state.counters["overhead_share"] = (host - chain) / chain;  // target <= 0.10
    state.counters["overhead_share_cpu"] = (hostCpu - chainCpu) / chainCpu;
    state.counters["x_real_time"] = double(state.iterations()) / host;
}
BENCHMARK(BM_CalcDrumAgainstTheChainAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// AllDrumSet of 16 one-second pads against a plain loop: the conversion, then DPFX_render on
// the converted samples.
void BM_AllDrumSetAgainstAPlainLoop(benchmark::State& state) {
    Bench b;
    b.ui.recordSleep = false;
    b.drums.CalcDrum(1);  // the chain initialised outside the measurement
    double all = 0, plain = 0, allCpu = 0, plainCpu = 0;
    for (auto _ : state) {
        for (int pad = 1; pad <= 16; ++pad) b.song.PadTabelle[size_t(pad)].Gerendert = 0;
        auto t0 = Clock::now();
        double c0 = cpuNow();
        b.drums.AllDrumSet();
        all += since(t0);
        allCpu += cpuNow() - c0;
        t0 = Clock::now();
        c0 = cpuNow();
        for (int pad = 1; pad <= 16; ++pad) {
            const std::string dst = b.drums.tempNames().pads[size_t(pad)];
            b.engine.RWavToTemp(b.song.library.Pfad[size_t(1999 + pad)], dst, pad, 0, 0, 0, 1);
            auto bytes = sys::readWholeFile(dst);
            benchmark::DoNotOptimize(DPFX_render(reinterpret_cast<int16_t*>(bytes->data()), int32_t(bytes->size() / 2)));
        }
        plain += since(t0);
        plainCpu += cpuNow() - c0;
    }
    state.counters["ratio"] = all / plain;  // target <= 1.15
    state.counters["ratio_cpu"] = allCpu / plainCpu;
    state.counters["x_real_time"] = 16.0 * double(state.iterations()) / all;
}
BENCHMARK(BM_AllDrumSetAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// ReadDrumSpur over 1000 bars of placements against a plain copy of 1000 x 17 cells.
void BM_ReadDrumSpurAgainstAPlainCopy(benchmark::State& state) {
    Bench b;
    const int32_t drum = b.song.ed().DrumSpur;
    for (int32_t g = 0; g < 64; ++g) {
        b.song.library.setLibraryState(song::kDrumFrom + g, 10);
        b.song.GrooveZellen[size_t(g)].fill(int16_t(g * 3 + 1));
    }
    for (int32_t bar = 0; bar < kSongBars; ++bar)
        b.song.PlatzierungEinfuegen(drum, bar * 128, song::kDrumFrom + bar % 64);
    std::vector<int16_t> plain(size_t(kSongBars) * kDrumCells);
    double rebuild = 0, copy = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        b.drums.ReadDrumSpur();
        rebuild += since(t0);
        t0 = Clock::now();
        for (int32_t bar = 0; bar < kSongBars; ++bar) {
            const auto& cells = b.song.GrooveZellen[size_t(bar % 64)];
            int16_t* row = plain.data() + size_t(bar) * kDrumCells;
            for (int c = 0; c < 16; ++c) row[c] = cells[size_t(c)];
            row[16] = int16_t(song::kDrumFrom + bar % 64);
        }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        copy += since(t0);
    }
    state.counters["ratio"] = rebuild / copy;  // target <= 4
    state.counters["tick_share"] = rebuild / double(state.iterations()) / 0.004;
}
BENCHMARK(BM_ReadDrumSpurAgainstAPlainCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An edit of a bar whose groove is used once (its 1000-row use count and the rewrite)
// against a plain scalar comparison of 16 cells per row.
void BM_GetTaktLedsAgainstAPlainComparison(benchmark::State& state) {
    Bench b;
    for (int32_t r = 0; r < kSongBars; ++r) b.drums.matrix().setCell(r, kGrooveCell, int16_t(-1));
    b.song.library.setLibraryState(song::kDrumFrom, 10);
    b.drums.matrix().setCell(500, kGrooveCell, int16_t(song::kDrumFrom));
    b.drums.matrix().setCell(500, 0, 1);
    std::vector<int16_t> plain(size_t(kSongBars) * kDrumCells, 3);
    const StepRow target{};
    double edit = 0, compare = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        b.drums.GetTaktLeds(500, 1);
        edit += since(t0);
        t0 = Clock::now();
        int32_t same = 0;
        for (int32_t r = 0; r < kSongBars; ++r) {
            const int16_t* row = plain.data() + size_t(r) * kDrumCells;
            bool equal = true;
            for (int c = 0; c < 16; ++c) equal = equal && row[c] == target[size_t(c)];
            same += equal ? 1 : 0;
        }
        benchmark::DoNotOptimize(same);
        compare += since(t0);
    }
    state.counters["ratio"] = edit / compare;  // target <= 2
    state.counters["tick_share"] = edit / double(state.iterations()) / 0.004;
}
BENCHMARK(BM_GetTaktLedsAgainstAPlainComparison)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace yx::drum_pads
