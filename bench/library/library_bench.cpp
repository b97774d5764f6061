// Library benchmarks against plain references in the same run: the state file save and load
// of a full Rilo4 library against writing and reading the same bytes with a buffered stream
// (the reader line by line), and the handle rule for every row against a plain array load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/song/archives.h"
#include "app/song/library_state.h"
#include "app/song/song_model.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx::song;
using Clock = std::chrono::steady_clock;

// Temporary root shared by every benchmark in this file; it stays empty until rootFolder succeeds,
// and both deleteRoot and rootFolder check for that.
std::string rootPath;

// Registered with atexit, so it runs once at process end; the error_code overload keeps a failed
// removal from throwing during exit.
void deleteRoot() {
    std::error_code ec;
    if (!rootPath.empty()) std::filesystem::remove_all(rootPath, ec);
}

void rootFolder() {
    // The early return makes the setup happen once per process, so the root is configured once and
    // deleteRoot is registered once.
    if (!rootPath.empty()) return;
    std::string v = std::filesystem::temp_directory_path().string() + "/yx-libbench-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place; on failure rootPath stays empty, and the next call
    // tries again.
    if (!mkdtemp(v.data())) return;
    rootPath = v;
    yx::sys::configureRoot(rootPath);
    yx::sys::createFolderTree("c:\\WINDOWS\\");
    std::atexit(deleteRoot);
}

template <class F>
double seconds(F&& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Every row of a Rilo4 library in use, the drum range with cells.
std::unique_ptr<SongContext> fullLibrary() {
    rootFolder();
    auto ctx = std::make_unique<SongContext>(BuildEdition(EditionKind::Rilo4));
    Bibliothek& b = ctx->library;
    // Rows cycle through these states by i % 6: for example, row 5 gets 99 and a Pfad of
    // c:\own\take5.wav, and row 6 gets 1; only state-99 rows get a Pfad.
    const int16_t states[] = {1, 2, 3, 6, 9, 99};
    // Row 0 is left untouched because filling starts at 1.
    for (int32_t i = 1; i <= b.max(); ++i) {
        const int16_t z = states[i % 6];
        b.Datei[i] = "RY3" + std::to_string(i);
        b.Name[i] = "Sample " + std::to_string(i);
        b.Name2[i] = "Group, " + std::to_string(i % 18);
        b.Takte[i] = i % 16 + 1;
        b.Gruppe[i] = static_cast<int16_t>(i % 18 + 1);
        // Each row's Offset is i × 4000 with a size of 3999, so no two rows' ranges overlap.
        b.Offset[i] = i * 4000;
        b.Groesse[i] = 3999;
        if (z == 99) b.Pfad[i] = "c:\\own\\take" + std::to_string(i) + ".wav";
        if (i >= kDrumFrom && i <= kDrumTo)
            for (int c = 0; c < 16; ++c) ctx->GrooveZellen[static_cast<size_t>(i - kDrumFrom)][static_cast<size_t>(c)] = static_cast<int16_t>(i + c);
        b.setLibraryState(i, z);
    }
    return ctx;
}

void BM_BibliothekSpeichern(benchmark::State& state) {
    auto ctx = fullLibrary();
    const std::string path = "c:\\WINDOWS\\d_Yaxo4.inf";
    // The text is built once outside the loop, and the plain write reference writes exactly this
    // string.
    const std::string text = LibraryText(*ctx);
    // This is a native path under the root, written without path translation, so the reference has
    // no such step.
    const std::string native = rootPath + "/WINDOWS/plain.inf";
    double ours = 0, expected = 0;
    for (auto _ : state) {
        ours += seconds([&] { benchmark::DoNotOptimize(BibliothekSpeichern(*ctx, path).isOk()); });
        expected += seconds([&] {
            std::ofstream f(native, std::ios::binary | std::ios::trunc);
            f.write(text.data(), static_cast<std::streamsize>(text.size()));
        });
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    // Summed times are compared, so a value above 1 means the save is slower than the plain write.
    state.counters["vs_plain_write"] = ours / expected;
}
BENCHMARK(BM_BibliothekSpeichern)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BibliothekLaden(benchmark::State& state) {
    auto source = fullLibrary();
    const std::string path = "c:\\WINDOWS\\d_Yaxo4.inf";
    // The file is saved once before timing, so every iteration loads the same bytes that the
    // reference reads.
    BibliothekSpeichern(*source, path);
    const std::string native = *yx::sys::toNative(path);
    auto target = std::make_unique<SongContext>(BuildEdition(EditionKind::Rilo4));
    double ours = 0, expected = 0;
    for (auto _ : state) {
        // Each iteration loads into the same target context.
        ours += seconds([&] { benchmark::DoNotOptimize(BibliothekLaden(*target, path).lineList); });
        expected += seconds([&] {
            std::ifstream f(native, std::ios::binary);
            std::string rowIndex;
            size_t n = 0;
            while (std::getline(f, rowIndex)) n += rowIndex.size();
            benchmark::DoNotOptimize(n);
        });
    }
    state.counters["vs_plain_read"] = ours / expected;
}
BENCHMARK(BM_BibliothekLaden)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ArchiveForRow(benchmark::State& state) {
    auto ctx = fullLibrary();
    ArchiveTable& a = ctx->Archive;
    // Distinct archive numbers are set before timing.
    a.AltArchiv = 3, a.HauptArchiv = 4, a.KitArchiv1 = 5, a.ZweitArchiv = 6, a.ExtraArchiv = 7;
    const int32_t max = ctx->library.max();
    const int32_t* offsets = ctx->library.Offset.data();
    double ours = 0, expected = 0;
    int64_t invocations = 0;
    for (auto _ : state) {
        int64_t total = 0;
        ours += seconds([&] {
            // The loop runs from row 0 up to max inclusive, matching invocations += max + 1 below.
            for (int32_t i = 0; i <= max; ++i)
                if (auto o = ArchiveForRow(*ctx, i, ArchivePurpose::Playback)) total += o->handle + o->offset;
        });
        expected += seconds([&] {
            for (int32_t i = 0; i <= max; ++i) total += offsets[i];
        });
        // The total combines both loops, so neither can be optimized away.
        benchmark::DoNotOptimize(total);
        invocations += max + 1;
    }
    state.counters["ns_per_call"] = ours * 1e9 / static_cast<double>(invocations);
    state.counters["vs_plain_load"] = ours / expected;
}
BENCHMARK(BM_ArchiveForRow)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
