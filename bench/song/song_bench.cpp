// Song model and mix file benchmarks, each against a plain reference over the same data
// measured in the same run: a linear scan for the searches, a buffered write and read of
// the same bytes for the mix file, a plain file copy for the sample extraction.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/song/mix_file.h"
#include "app/song/testing/complete_services.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx::song;
using Clock = std::chrono::steady_clock;

char rootPath[4096];

void deleteRoot() {
    std::error_code ec;
    if (rootPath[0] != 0) std::filesystem::remove_all(rootPath, ec);
}

// A temporary root that "c:" maps to, removed when the run ends.
const char* rootFolder() {
    if (rootPath[0] == 0) {
        std::string v = std::filesystem::temp_directory_path().string() + "/yx-songbench-XXXXXX";
        if (v.size() < sizeof rootPath && mkdtemp(v.data())) {
            std::snprintf(rootPath, sizeof rootPath, "%s", v.c_str());
            yx::sys::configureRoot(rootPath);
            std::atexit(deleteRoot);
        }
    }
    return rootPath;
}

std::unique_ptr<SongContext> ctxRef() {
    rootFolder();
    auto ctx = std::make_unique<SongContext>(BuildEdition(EditionKind::Rilo3));
    for (int32_t n = 1; n < kDrumFrom; ++n) {
        ctx->library.Takte[n] = 1;
        ctx->library.setLibraryState(n, 2);
    }
    ctx->svc = yx::song::testing::completeServices();
    ctx->svc.freeBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    return ctx;
}

// n placements on track t, every 48 ticks or (uneven) crowded towards the end; long
// entries when lang.
void fill(SongContext& ctx, int32_t t, int32_t n, bool lang, bool uneven = false) {
    Spur& s = ctx.Spuren[t];
    for (int32_t i = 0; i < n; ++i) {
        int32_t pos = uneven ? 8 * (i + static_cast<int32_t>(int64_t{i} * i * i / (2500LL * 2500 / 12))) : i * 48;
        s.Slots[i] = Platzierung{pos, static_cast<int16_t>(1 + i % 1999), lang ? 8 : 0, lang ? 16 : 0, 0, 0};
    }
    s.Anzahl = n;
    s.Slots[n] = Platzierung{};
}

int32_t linearExact(const Spur& s, int32_t tick) {
    for (int32_t i = 0; i < s.Anzahl; ++i)
        if (s.Slots[i].Pos == tick) return i;
    return -1;
}

int32_t linearFromTime(const Spur& s, int32_t tick) {
    int32_t r = 0;
    for (int32_t i = 0; i < s.Anzahl && s.Slots[i].Pos <= tick; ++i) r = i;
    return r;
}

template <class F>
double seconds(F&& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void search(benchmark::State& state, bool fromTime, bool uneven) {
    auto ctx = ctxRef();
    fill(*ctx, 0, kMaxPlacements, false, uneven);
    const Spur& s = ctx->Spuren[0];
    std::vector<int32_t> ticks;
    int32_t endTick = s.Slots[kMaxPlacements - 1].Pos + 8;
    for (int32_t i = 0; i < 4096; ++i) ticks.push_back(static_cast<int32_t>((int64_t{i} * 7919) % endTick) & ~7);
    double ours = 0, expected = 0;
    for (auto _ : state) {
        int64_t total = 0;
        ours += seconds([&] {
            for (int32_t t : ticks) total += fromTime ? ctx->PlatzierungAbZeit(0, t) : ctx->PlatzierungGenau(0, t);
        });
        expected += seconds([&] {
            for (int32_t t : ticks) total += fromTime ? linearFromTime(s, t) : linearExact(s, t);
        });
        benchmark::DoNotOptimize(total);
    }
    state.counters["speedup_vs_linear"] = expected / ours;
}
void BM_ExactSearch2500(benchmark::State& state) { search(state, false, false); }
void BM_ScanStart2500(benchmark::State& state) { search(state, true, false); }
void BM_ExactSearch2500Uneven(benchmark::State& state) { search(state, false, true); }
void BM_ScanStart2500Uneven(benchmark::State& state) { search(state, true, true); }
BENCHMARK(BM_ExactSearch2500);
BENCHMARK(BM_ScanStart2500);
BENCHMARK(BM_ExactSearch2500Uneven);
BENCHMARK(BM_ScanStart2500Uneven);

// Writing and reading a maximal song against a buffered write and read of the same bytes.
void BM_MaximalSongFile(benchmark::State& state) {
    auto ctx = ctxRef();
    for (int32_t t = 0; t <= ctx->ed().LetzteSpur; ++t) fill(*ctx, t, kMaxPlacements, true);
    StoreSink image;
    writeMixTo(*ctx, image, 0);
    auto loaded = ctxRef();
    std::string mix = "c:\\max.mix";
    std::string native = *yx::sys::toNative("c:\\plain.bin");
    double writeOut = 0, readTime = 0, writeRef = 0, readRef = 0;
    for (auto _ : state) {
        writeOut += seconds([&] { MixDateiSchreiben(*ctx, mix, 0); });
        readTime += seconds([&] { MixDateiLesen(*loaded, mix, ""); });
        writeRef += seconds([&] {
            std::FILE* f = std::fopen(native.c_str(), "wb");
            std::fwrite(image.dataBytes.data(), 1, image.dataBytes.size(), f);
            std::fflush(f);
            fsync(fileno(f));
            std::fclose(f);
        });
        readRef += seconds([&] {
            std::vector<uint8_t> b(image.dataBytes.size());
            std::FILE* f = std::fopen(native.c_str(), "rb");
            benchmark::DoNotOptimize(std::fread(b.data(), 1, b.size(), f));
            std::fclose(f);
        });
    }
    state.counters["bytes"] = static_cast<double>(image.dataBytes.size());
    state.counters["write_vs_plain"] = writeOut / writeRef;
    state.counters["read_vs_plain"] = readTime / readRef;
}
BENCHMARK(BM_MaximalSongFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// A plain user-space copy: read and write in 1 MiB pieces (no in-kernel copy, no reflink).
void plainCopy(const std::string& von, const std::string& after) {
    std::FILE* a = std::fopen(von.c_str(), "rb");
    std::FILE* b = std::fopen(after.c_str(), "wb");
    std::vector<char> buffer(1 << 20);
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), a)) > 0;) std::fwrite(buffer.data(), 1, n, b);
    std::fclose(a);
    std::fclose(b);
}

// Extracting 50 MB of embedded samples against a plain copy of the same bytes.
void BM_Extract50MB(benchmark::State& state) {
    auto ctx = ctxRef();
    const int kFiles = 10;
    const size_t kSize = 5 * 1024 * 1024;
    for (int i = 0; i < kFiles; ++i) {
        std::string p = "c:\\src\\s" + std::to_string(i) + ".wav";
        yx::sys::createFolderTree("c:\\src\\");
        std::vector<uint8_t> d(kSize, static_cast<uint8_t>(i));
        yx::sys::writeFileAtomic(p, d.data(), d.size());
        std::string name = "s";
        name += std::to_string(i);
        int16_t nr = SampleImportieren(*ctx, p, name, "", 0, 12);
        ctx->PlatzierungEinfuegen(0, i * 128, nr);
    }
    MixDateiSchreiben(*ctx, "c:\\big.mix", -1);
    std::string source = *yx::sys::toNative("c:\\big.mix");
    std::string copied = *yx::sys::toNative("c:\\copy.bin");
    // The best of the runs on each side: the disk is shared with other work.
    double ours = 1e9, expected = 1e9;
    for (auto _ : state) {
        auto reader = ctxRef();
        std::filesystem::remove_all(*yx::sys::toNative("c:\\MIXWAVES"));
        ours = std::min(ours, seconds([&] { MixDateiLesen(*reader, "c:\\big.mix", ""); }));
        std::filesystem::remove(copied);
        expected = std::min(expected, seconds([&] { plainCopy(source, copied); }));
    }
    state.counters["speed_vs_copy"] = expected / ours;
}
BENCHMARK(BM_Extract50MB)->Unit(benchmark::kMillisecond)->Iterations(6);


}  // namespace
