// Playing the visualiser, on one core. Each figure is a ratio against a plain reference over
// the same data in the same run:
//   - cleaning a record of 10000 entries (read, clean, atomic replace) against a plain copy
//     of the file that is as durable (read whole, write a new file, fsync, rename over);
//   - the record playback step of one 40 ms frame (reading the entries that have come due),
//     averaged over a whole play-through of that record, against a plain read of the whole
//     file;
//   - the copy of a 640 x 360 frame into the 640 x 480 full-screen surface at 32 and 24
//     bits against a plain memcpy of the frame's bytes (also as a share of the 40 ms frame).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "visualiser/core/fullscreen_copy.h"
#include "visualiser/core/records.h"

namespace {

using namespace yx::vis;
using yx::bench::bestSeconds;

constexpr int kEntries = 10000;
constexpr int64_t kEntryGapMs = 100;  // the record spans 1000 s of song
constexpr int64_t kFrameMs = 40;

// A folder of its own mapped as drive c, removed when the program ends.
const std::string& benchRoot() {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "yx_records_benchXXXXXX").string();
        if (!mkdtemp(pattern.data()) || !yx::sys::configureRoot(pattern)) return std::string();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(benchRoot(), ec);
        });
        return pattern;
    }();
    return root;
}

// A take of 10000 entries as the user plays it: the times rise, and after every 1000 entries
// the song jumps back 20 s, which cleaning has to sort out.
std::string recordText() {
    std::mt19937 rng(5);
    std::string text;
    int64_t t = 0;
    RecordValues v;
    for (int i = 0; i < kEntries; ++i) {
        if (i % 1000 == 999) t = std::max<int64_t>(0, t - 20000);
        t += kEntryGapMs;
        v.motion = int(rng() % 11);
        v.style = int(rng() % 8);
        v.stereoscope = (rng() & 1) != 0;
        v.fade = 3800 + int32_t(rng() % 200);
        v.click = i % 7 == 0 ? RecordClick::Left : RecordClick::None;
        v.clickX = int32_t(rng() % 4096);
        v.clickY = int32_t(rng() % 4096);
        text += formatRecordEntry(t, v);
    }
    return text;
}

bool writeNative(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Plain: the whole file into memory.
std::string plainRead(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    std::fclose(f);
    return out;
}

// Plain durable copy: read whole, write a new file, flush it to the disk, rename it over.
bool plainDurableCopy(const std::string& from, const std::string& to) {
    const std::string bytes = plainRead(from);
    const std::string temporary = to + ".copy";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(temporary.c_str(), to.c_str()) == 0;
}

void BM_CleanRecord(benchmark::State& state) {
    const std::string& root = benchRoot();
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string text = recordText();
    const std::string source = root + "/take.yxa", copy = root + "/copy.yxa";
    if (!writeNative(source, text) || !plainDurableCopy(source, copy)) {
        state.SkipWithError("cannot write the record");
        return;
    }
    // Every clean starts from the uncleaned take (restored outside the timing).
    constexpr int kReps = 15;
    double ours = 1e30, ref = 1e30;
    for (int r = 0; r < kReps; ++r) {
        ref = std::min(ref, bestSeconds([&] { benchmark::DoNotOptimize(plainDurableCopy(source, copy)); }, 1));
        writeNative(copy, text);
        ours = std::min(ours, bestSeconds([&] { benchmark::DoNotOptimize(cleanRecordFile("c:\\copy.yxa")); }, 1));
    }
    for (auto _ : state) {
        state.PauseTiming();
        writeNative(copy, text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cleanRecordFile("c:\\copy.yxa"));
    }
    const auto cleaned = readRecordIndex("c:\\copy.yxa");
    state.SetLabel(std::to_string(text.size() / 1024) + " KiB, " + std::to_string(kEntries) + " entries, " +
                   std::to_string(cleaned ? cleaned->size() : 0) + " kept");
    state.counters["ms"] = ours * 1e3;
    state.counters["ratio_to_plain_copy"] = ours / ref;
}
BENCHMARK(BM_CleanRecord)->Iterations(10)->Unit(benchmark::kMillisecond);

// The playback of a whole cleaned take frame by frame, as the render thread steps it: each
// frame reads the entries whose time has come.
int64_t playThrough(int64_t songMs) {
    RecordReader reader;
    if (!reader.open("c:\\played.yxa")) return -1;
    int64_t applied = 0, next = reader.readNextTime().value_or(INT64_MAX);
    for (int64_t t = 0; t <= songMs; t += kFrameMs) {
        while (t >= next) {
            const RecordEntry e = reader.readEntry();
            applied += e.motion.value_or(0) + 1;
            next = reader.readNextTime().value_or(INT64_MAX);
        }
    }
    return applied;
}

void BM_PlaybackStep(benchmark::State& state) {
    const std::string& root = benchRoot();
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string source = root + "/played.yxa";
    if (!writeNative(source, recordText()) || cleanRecordFile("c:\\played.yxa") != 0) {
        state.SkipWithError("cannot write the record");
        return;
    }
    const auto entries = readRecordIndex("c:\\played.yxa");
    const int64_t songMs = entries && !entries->empty() ? entries->back().time + kFrameMs : 0;
    const double frames = double(songMs / kFrameMs + 1);
    const double ref = bestSeconds([&] { benchmark::DoNotOptimize(plainRead(source)); }, 20);
    const double ours = bestSeconds([&] { benchmark::DoNotOptimize(playThrough(songMs)); }, 10) / frames;
    for (auto _ : state) benchmark::DoNotOptimize(playThrough(songMs));
    state.SetLabel(std::to_string(entries ? entries->size() : 0) + " entries over " + std::to_string(int64_t(frames)) +
                   " frames");
    state.counters["us_per_frame"] = ours * 1e6;
    state.counters["ratio_to_plain_read"] = ours / ref;
}
BENCHMARK(BM_PlaybackStep)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FullScreenCopy(benchmark::State& state) {
    const int bits = int(state.range(0));
    std::vector<uint32_t> frame(size_t(kFullScreenWidth) * kFullScreenFrameHeight);
    std::mt19937 rng(7);
    for (auto& p : frame) p = rng() & 0xFFFFFF;
    const int32_t pitch = bits == 32 ? kFullScreenWidth * 4 : (kFullScreenWidth * 3 + 3) & ~3;
    std::vector<uint8_t> surface(size_t(pitch) * kFullScreenHeight);
    const yx::gui::FullScreenLock lock{surface.data(), pitch, kFullScreenWidth, kFullScreenHeight, bits};
    std::vector<uint8_t> plain(frame.size() * 4);
    const auto copy = [&] {
        benchmark::DoNotOptimize(copyFrameToSurface(frame.data(), kFullScreenWidth, kFullScreenFrameHeight,
                                                    kFullScreenWidth, lock));
        benchmark::ClobberMemory();
    };
    const double ref = bestSeconds([&] {
        for (int r = 0; r < 20; ++r) {
            std::memcpy(plain.data(), frame.data(), plain.size());
            benchmark::ClobberMemory();
        }
    }, 20) / 20;
    const double ours = bestSeconds([&] {
        for (int r = 0; r < 20; ++r) copy();
    }, 20) / 20;
    for (auto _ : state) copy();
    state.SetLabel(std::to_string(bits) + " bits");
    state.counters["us"] = ours * 1e6;
    state.counters["share_of_40ms"] = ours / 0.040;
    state.counters["ratio_to_memcpy"] = ours / ref;
}
BENCHMARK(BM_FullScreenCopy)->Arg(32)->Arg(24);

}  // namespace
