// The wave editor's engine on a 10-minute stereo clip (26.46 M frames) in a scratch root.
// Reported: milliseconds, x real time, and the ratio to a plain reference over the same data
// in the same run:
// - save (default envelopes, and fades over the whole clip) against a plain loop that copies
//   the same interleaved frames block by block into the same kind of atomic save;
// - the peak pyramid against a plain min/max scan of both channels;
// - a cut with its undo snapshot on 1000 clips against a plain deep copy of the track list,
//   also as a share of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bench/engine/bench_clock.h"
#include "editorctrl/engine/editor_engine.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace {

using namespace yx::editor;

constexpr int64_t kFrames = 26460000;  // 10 minutes
constexpr double kSeconds = 600.0;

double secondsOf(const std::chrono::steady_clock::time_point& t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A scratch root holding the 10-minute stereo work file.
struct Scratch {
    Scratch() {
        root = std::filesystem::temp_directory_path() / ("editorengine_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "work");
        yx::sys::configureRoot(root.string());
        frames.resize(size_t(kFrames) * 2);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = int16_t(9000 * std::sin(double(i / 2) * 0.031) + 4000 * std::sin(double(i) * 0.0071));
        const auto h = yx::wav::canonicalHeader(yx::wav::pcmFormat(44100, 2, 16), uint32_t(frames.size() * 2));
        yx::sys::atomicReplace(source, [&](yx::sys::FileHandle f) {
            return yx::sys::fileWrite(f, h.data(), h.size()) == int64_t(h.size()) &&
                   yx::sys::fileWrite(f, frames.data(), frames.size() * 2) == int64_t(frames.size() * 2);
        });
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    std::vector<int16_t> frames;
    const std::string source = "c:\\work\\clip.wav";
    const std::string target = "c:\\work\\out.wav";
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// The plain reference of a save: the header, then the frames copied into a block buffer and
// written 10000 frames at a time, through the same atomic replace.
bool plainSave(const Scratch& s) {
    return yx::sys::atomicReplace(s.target, [&](yx::sys::FileHandle f) {
        const auto h = yx::wav::canonicalHeader(yx::wav::pcmFormat(44100, 2, 16), uint32_t(s.frames.size() * 2));
        if (yx::sys::fileWrite(f, h.data(), h.size()) != int64_t(h.size())) return false;
        static int16_t block[2 * kMixBlockFrames];
        for (int64_t at = 0; at < kFrames; at += kMixBlockFrames) {
            const int64_t n = std::min(kMixBlockFrames, kFrames - at);
            std::memcpy(block, s.frames.data() + at * 2, size_t(n) * 4);
            if (yx::sys::fileWrite(f, block, size_t(n) * 4) != n * 4) return false;
        }
        return true;
    });
}

void BM_SaveTenMinutesStereo(benchmark::State& state) {
    Scratch& s = scratch();
    EditorEngine e;
    e.load(s.source);
    if (state.range(0) == 1) {
        // Fades over the whole clip: every frame goes through an interpolated envelope.
        auto& sel = e.selection();
        sel.firstTrack = sel.lastTrack = 0;
        sel.selStart = 0;
        sel.selEnd = framesToBars(kFrames / 2);
        e.fadeIn(1);
        sel.selStart = framesToBars(kFrames / 2);
        sel.selEnd = framesToBars(kFrames);
        e.fadeOut(2);
    }
    const double ref = yx::bench::bestSeconds([&] { benchmark::DoNotOptimize(plainSave(s)); }, 3);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(e.save(s.target, true));
        best = std::min(best, secondsOf(t0));
    }
    state.counters["ms"] = best * 1000;
    state.counters["x_realtime"] = kSeconds / best;
    state.counters["ratio_vs_plain_write"] = best / ref;
}
BENCHMARK(BM_SaveTenMinutesStereo)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PeakPyramidTenMinutesStereo(benchmark::State& state) {
    Scratch& s = scratch();
    SampleRecord rec;
    rec.name = "clip";
    rec.channels = 2;
    rec.frames = kFrames;
    rec.data = s.frames;
    const double ref = yx::bench::bestSeconds([&] {
        int16_t lo[2] = {32767, 32767}, hi[2] = {-32768, -32768};
        const int16_t* d = rec.data.data();
        for (int64_t i = 0; i < kFrames; ++i) {
            for (int c = 0; c < 2; ++c) {
                lo[c] = std::min(lo[c], d[2 * i + c]);
                hi[c] = std::max(hi[c], d[2 * i + c]);
            }
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PeakLevels p = buildPeakLevels(rec);
        benchmark::DoNotOptimize(p);
        best = std::min(best, secondsOf(t0));
    }
    state.counters["ms"] = best * 1000;
    state.counters["x_realtime"] = kSeconds / best;
    state.counters["ratio_vs_minmax_scan"] = best / ref;
}
BENCHMARK(BM_PeakPyramidTenMinutesStereo)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CutWithSnapshotOn1000Clips(benchmark::State& state) {
    Scratch& s = scratch();
    EditorEngine e;
    e.load(s.source);
    for (int64_t k = 1; k < 1000; ++k) e.tracks()[0].splitAt(k * (kFrames / 1000));
    e.recomputeTotals();
    const TrackList start = e.tracks();
    const double ref = yx::bench::bestSeconds([&] {
        TrackList copy = start;
        benchmark::DoNotOptimize(copy.data());
    }, 50);
    double best = 1e30;
    for (auto _ : state) {
        e.tracks() = start;
        e.recomputeTotals();
        auto& sel = e.selection();
        sel.firstTrack = sel.lastTrack = 0;
        sel.selStart = framesToBars(kFrames / 2 - 123457);
        sel.selEnd = framesToBars(kFrames / 2 + 234567);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(e.cut());
        best = std::min(best, secondsOf(t0));
    }
    state.counters["ms"] = best * 1000;
    state.counters["share_of_60Hz_frame"] = best / (1.0 / 60);
    state.counters["ratio_vs_deep_copy"] = best / ref;
}
BENCHMARK(BM_CutWithSnapshotOn1000Clips)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
