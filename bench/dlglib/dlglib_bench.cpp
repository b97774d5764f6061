// The dialog library's readers against plain references over the same data in the same
// iteration: ReadMixInfo on a worst-case first-generation mix (2808 distinct instruments)
// and on a second-generation mix of 17 tracks x 1000 placements, each against reading the
// same file's bytes; the import-all listing of a folder of 10000 files with two patterns
// against a bare opendir/readdir scan. "ratio_to_reference" is subject / reference. For
// context, the second-generation facts from the bytes in memory, walked as two chains and
// as one, against the same read.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/filedialog/folder_scans.h"
#include "bench/gui/bench_ratio.h"
#include "dialogs/dlglib/dlglib.h"
#include "dialogs/dlglib/tests/mix_fixtures.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

namespace dl = yx::dlglib;

struct BenchRoot {
    std::string root;
    BenchRoot() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "yx-dlglib-bench-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        yx::sys::configureRoot(root);
        root = yx::sys::configuredRoot();
        std::filesystem::create_directories(root + "/mix");
        std::filesystem::create_directories(root + "/many");
        // First generation: every cell a different instrument, spread over all ranges.
        std::vector<std::pair<size_t, uint16_t>> cells;
        for (size_t i = 0; i < dl::testing::kCells; ++i) cells.emplace_back(i, static_cast<uint16_t>(730 + i * 3));
        std::vector<dl::testing::KitRange> kits;
        for (uint32_t k = 0; k < 32; ++k) kits.push_back({6000 + k * 100, 6100 + k * 100, "Kit " + std::to_string(k)});
        write("/mix/first.mix", dl::testing::firstGeneration(2566, cells, false, "PC", kits));
        dl::testing::SecondGeneration g;
        g.kits = kits;
        for (size_t t = 0; t < 17; ++t)
            for (int p = 0; p < 1000; ++p)
                g.tracks[t].push_back({static_cast<uint8_t>(p % 4), p % 5 == 0 ? -1 : p, static_cast<uint16_t>((t * 1000 + p) % 17200)});
        write("/mix/second.mix", g.bytes());
        for (int i = 0; i < 10000; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "/many/Take%05d.%s", (i * 7919) % 10000, i % 3 == 0 ? "WAV" : i % 3 == 1 ? "kit" : "txt");
            std::ofstream(root + name);
        }
    }
    void write(const std::string& rel, const std::vector<uint8_t>& b) {
        std::ofstream(root + rel, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    }
    ~BenchRoot() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

BenchRoot& benchRoot() {
    static BenchRoot r;
    return r;
}

void readAgainstBytes(benchmark::State& state, const char* path) {
    benchRoot();
    int32_t counted = 0;
    yx::bench::runWithReference(
        state,
        [&] {
            dl::MixInfoRecord r = dl::ReadMixInfo(path);
            counted = r.normalInstruments + r.importedInstruments + r.thirdKindInstruments;
            benchmark::DoNotOptimize(r);
        },
        [&] { benchmark::DoNotOptimize(yx::sys::readWholeFile(path)); });
    state.counters["instruments"] = counted;
}

// The plainest read of the same file from the same Windows path: the path service's
// translation (which every reader of a program path needs), then open, one read of its size
// into a buffer nothing fills first, close.
void plainRead(const char* path) {
    const std::optional<std::string> native = yx::sys::toNative(path);
    if (!native) std::abort();
    const int fd = open(native->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) std::abort();
    std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t(st.st_size)]);
    if (read(fd, buf.get(), size_t(st.st_size)) != st.st_size) std::abort();
    close(fd);
    benchmark::DoNotOptimize(buf.get());
}

void readAgainstPlainRead(benchmark::State& state, const char* path) {
    benchRoot();
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(dl::ReadMixInfo(path)); }, [&] { plainRead(path); });
}

void BM_ReadMixInfoFirstGenerationWorstCase(benchmark::State& state) { readAgainstBytes(state, "c:\\mix\\first.mix"); }
BENCHMARK(BM_ReadMixInfoFirstGenerationWorstCase)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReadMixInfoSecondGeneration17x1000(benchmark::State& state) { readAgainstBytes(state, "c:\\mix\\second.mix"); }
BENCHMARK(BM_ReadMixInfoSecondGeneration17x1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The same two files against the plainest read (above): the fair figure beside the one
// against the file service's whole-file read.
void BM_ReadMixInfoFirstGenerationVsPlainRead(benchmark::State& state) { readAgainstPlainRead(state, "c:\\mix\\first.mix"); }
BENCHMARK(BM_ReadMixInfoFirstGenerationVsPlainRead)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_ReadMixInfoSecondGenerationVsPlainRead(benchmark::State& state) { readAgainstPlainRead(state, "c:\\mix\\second.mix"); }
BENCHMARK(BM_ReadMixInfoSecondGenerationVsPlainRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Context for the one above: the same file's facts from its bytes in memory, with the
// placement block walked as two chains and as one, each against reading the file.
void parseAgainstBytes(benchmark::State& state, dl::PlacementWalk walk) {
    benchRoot();
    const std::vector<uint8_t> bytes = *yx::sys::readWholeFile("c:\\mix\\second.mix");
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(dl::ReadMixInfoNew(bytes, walk)); },
        [&] { benchmark::DoNotOptimize(yx::sys::readWholeFile("c:\\mix\\second.mix")); });
}
void BM_MixInfoSecondGenerationBytesTwoChains(benchmark::State& state) { parseAgainstBytes(state, dl::PlacementWalk::TwoChains); }
BENCHMARK(BM_MixInfoSecondGenerationBytesTwoChains)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_MixInfoSecondGenerationBytesOneChain(benchmark::State& state) { parseAgainstBytes(state, dl::PlacementWalk::OneChain); }
BENCHMARK(BM_MixInfoSecondGenerationBytesOneChain)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ImportAllTwoPatterns(benchmark::State& state) {
    BenchRoot& r = benchRoot();
    size_t length = 0;
    yx::bench::runWithReference(
        state,
        [&] {
            // No result bound here: every matching name is listed.
            std::optional<std::string> t = dl::importAllText("c:\\many\\", "*.wav;*.kit", SIZE_MAX / 2);
            length = t ? t->size() : 0;
        },
        [&] { benchmark::DoNotOptimize(yx::bench::bareScan(r.root + "/many")); });
    state.counters["result_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_ImportAllTwoPatterns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportAllTwoPatternsVsScanWithKinds(benchmark::State& state) {
    BenchRoot& r = benchRoot();
    yx::bench::runWithReference(
        state, [&] { benchmark::DoNotOptimize(dl::importAllText("c:\\many\\", "*.wav;*.kit", SIZE_MAX / 2)); },
        [&] { benchmark::DoNotOptimize(yx::bench::scanWithKinds(r.root + "/many")); });
}
BENCHMARK(BM_ImportAllTwoPatternsVsScanWithKinds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
