// Moving a 2500-placement selection to another track, against copying one track record;
// and a copy plus paste of 33 full tracks (33 x 2500 records) through the clipboard file,
// against writing and reading the same bytes with plain buffered I/O in the same folder.
// Each benchmark reports its ratio to the reference measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/song/arranger_editing.h"
#include "app/song/song_model.h"
#include "bench/gui/bench_root.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx::song;
using Clock = std::chrono::steady_clock;


std::unique_ptr<SongContext> fullSong(int32_t tracks) {
    auto s = std::make_unique<SongContext>(BuildEdition(EditionKind::Rilo3));
    s->TempOrdner = "c:\\temp\\";
    s->library.Takte[5] = 1;
    s->library.setLibraryState(5, 2);
    for (int32_t t = 0; t < tracks; ++t) {
        Spur& sp = s->Spuren[t];
        for (int32_t i = 0; i < kMaxPlacements; ++i) sp.Slots[i] = Platzierung{i * 48, 5, 0, 0, 100, true};
        sp.Anzahl = kMaxPlacements;
    }
    return s;
}

double meanSeconds(const std::function<void()>& f, int reps) {
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
}

// ---- a selection of 2500 moved to the next track -----------------------------------------

void BM_MoveSelection(benchmark::State& state) {
    yx::bench::useTempRoot("yx-editbench", {"c:\\temp\\"});
    auto s = fullSong(1);
    ArrangerEditor ed(*s);
    int32_t from = 0;
    for (auto _ : state) {
        const DragState drag{from, 0, s->Spuren[from].Slots[0]};
        ed.PlatzierungenVerschieben(drag, 1 - from, 0, true);
        from = 1 - from;
        benchmark::DoNotOptimize(s->Spuren[from].Anzahl);
    }
    // Reference: one track record copied (what a move must at least write).
    Spur copy;
    const double ref = meanSeconds(
        [&] {
            copy = s->Spuren[from];
            benchmark::DoNotOptimize(copy.Anzahl);
        },
        2000);
    const double own = meanSeconds(
        [&] {
            const DragState drag{from, 0, s->Spuren[from].Slots[0]};
            ed.PlatzierungenVerschieben(drag, 1 - from, 0, true);
            from = 1 - from;
        },
        200);
    state.counters["ratio_to_track_copy"] = own / ref;
}
BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMicrosecond);

// ---- copy and paste of 33 x 2500 records -------------------------------------------------

void BM_CopyPaste(benchmark::State& state) {
    yx::bench::useTempRoot("yx-editbench", {"c:\\temp\\"});
    auto s = fullSong(33);
    ArrangerEditor ed(*s);
    for (auto _ : state) {
        ed.AuswahlKopieren(kClipboardName);
        benchmark::DoNotOptimize(ed.AuswahlEinfuegen(kClipboardName, 0, 0));
    }
    // Reference: the same bytes written and read back with stdio in the same folder.
    const std::optional<std::string> native = yx::sys::toNative("c:\\temp\\plain");
    const size_t bytes = 4 + size_t{33} * kMaxPlacements * kClipboardRecordSize;
    std::vector<uint8_t> buf(bytes, 7), back(bytes);
    const double ref = meanSeconds(
        [&] {
            if (FILE* f = std::fopen(native->c_str(), "wb")) {
                std::fwrite(buf.data(), 1, buf.size(), f);
                std::fclose(f);
            }
            if (FILE* f = std::fopen(native->c_str(), "rb")) {
                benchmark::DoNotOptimize(std::fread(back.data(), 1, back.size(), f));
                std::fclose(f);
            }
        },
        20);
    const double own = meanSeconds(
        [&] {
            ed.AuswahlKopieren(kClipboardName);
            benchmark::DoNotOptimize(ed.AuswahlEinfuegen(kClipboardName, 0, 0));
        },
        5);
    state.counters["ratio_to_plain_io"] = own / ref;
}
BENCHMARK(BM_CopyPaste)->Unit(benchmark::kMillisecond);

}  // namespace
