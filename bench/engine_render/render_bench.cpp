// The mix renderer on one core, data in memory, refill and render driven on this thread in
// export mode (silent drum blocks pace it), timed in this thread's processor time. Reported:
// x real time and the time against the
// fair mixing loop of fair_mix.h over the same number of tracks and output in the same run;
// the worst single RTimer call as a share of a 16.7 ms frame; the refill rate against the
// 8.5 MB/s that 48 stereo tracks consume; the ring clear and stereo copy against memset and
// a plain strided copy; the .zul inner loops alone (decode only, decode and mix, block and
// reference loops) per value against the fair loop's time per track and frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "bench/engine/bench_clock.h"
#include "bench/engine_render/fair_mix.h"
#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "content/samplegen/zul_writer.h"
#include "engine/codec/zul_codec.h"
#include "engine/engine.h"
#include "engine/render/mix_kernels.h"
#include "engine/render/render.h"
#include "engine/render/tests/inert_render_seams.h"
#include "engine/tests/fake_platform.h"

namespace {

namespace sg = yx::samplegen;
using yx::engine::Engine;
using yx::engine::testing::FakePlatform;

constexpr int kSeconds = 20;
constexpr int32_t kOutBytes = kSeconds * 176400;
using Clock = std::chrono::steady_clock;

// A song plays a sample of its own on every track; a row with fewer samples shares them
// between the tracks (a loop along a track, one sound on several tracks).
constexpr int kMostSamples = 48;

struct Material {
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::vector<int16_t>> plain;  // the same sounds as 16-bit mono at 44.1 kHz
};

const Material& material(bool zul) {
    static Material m[2];
    Material& x = m[zul ? 1 : 0];
    if (!x.files.empty()) return x;
    const sg::WavFormat forms[] = {{1, 16, 44100}, {2, 16, 44100}, {1, 8, 22050}, {2, 16, 11025}, {1, 16, 22050}};
    for (int i = 0; i < kMostSamples; ++i) {
        const sg::WavFormat f = zul ? sg::WavFormat{1, 16, 44100} : forms[size_t(i) % std::size(forms)];
        const size_t frames = size_t(kSeconds + 1) * size_t(f.rate);
        sg::Samples mono = sg::musicLike(frames, uint32_t(i + 1));
        if (zul) {
            x.files.push_back(sg::makeZul(mono, "bench"));
        } else {
            x.files.push_back(sg::makeWav(f.channels == 2 ? sg::interleave(mono, mono) : mono, f));
        }
        x.plain.push_back(sg::musicLike(size_t(kSeconds + 1) * 44100, uint32_t(i + 1)));
    }
    return x;
}

// An engine in export mode with one long event per track.
struct Rig {
    FakePlatform platform;
    std::unique_ptr<Engine> engine;
    Rig(int tracks, int samples, bool zul, yx::engine::MixPath path = yx::engine::MixPath::Block) {
        engine = std::make_unique<Engine>(platform);
        if (tracks == 48) engine->typ(220);
        engine->typ(4);
        engine->init(0, false);
        engine->renderer().seams() = yx::engine::testing::renderSeamsWithoutDrumsOrRecorder();
        engine->renderer().setMixPath(path);
        const Material& m = material(zul);
        for (int i = 0; i < samples; ++i) platform.putFile("c:\\b" + std::to_string(i), m.files[size_t(i)]);
        static const int16_t state = yx::engine::kStandaloneState;
        const int pans[] = {128, 128, 64, 192, 10, 250};
        auto& r = engine->renderer();
        for (int t = 0; t < tracks; ++t) {
            engine->setPan(t, zul ? 128 : pans[size_t(t) % std::size(pans)]);
            r.play(0, 0, 0, 0, 0, &state, "c:\\b" + std::to_string(t % samples), t, 0, kOutBytes, 0, 200);
        }
        r.seams().drumsPresent = [] { return true; };
        r.exportFile("c:\\out.wav", kOutBytes);
        // The in-memory file layer would regrow one vector per write; the appends are left
        // out of the timing (the first one fails and ends them).
        platform.failWrites = true;
        engine->start(kOutBytes + 1000000);
        engine->runPass();
    }
    ~Rig() { engine->end(); }
    // Refill and render until the mix is complete; returns the worst single RTimer call.
    double run() {
        auto& r = engine->renderer();
        double worst = 0;
        while (r.mixComplete() < kOutBytes) {
            auto t0 = Clock::now();
            engine->runPass();
            passSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            t0 = Clock::now();
            r.timer();
            const double d = std::chrono::duration<double>(Clock::now() - t0).count();
            timerSeconds += d;
            worst = std::max(worst, d);
            ++steps;
        }
        return worst;
    }
    double passSeconds = 0, timerSeconds = 0;
    int steps = 0;
};

// The fair reference (fair_mix.h): the same number of tracks playing the same number of
// sounds, each an interleaved 16-bit stereo source with a left and a right gain, mixed in
// cache-sized blocks in float and saturated on output, over the same output length.
double fairMix(int tracks, int samples) {
    const Material& m = material(false);
    static std::vector<std::vector<int16_t>> sources;
    if (sources.empty()) {
        for (const auto& p : m.plain) sources.push_back(sg::interleave(p, p));
    }
    std::vector<yx::bench::FairTrack> list;
    for (int t = 0; t < tracks; ++t) {
        // The gains of a track at 200/256 volume panned to 64 and 192.
        const bool left = t % 2 == 0;
        list.push_back({sources[size_t(t % samples)].data(), left ? 0.78f : 0.39f, left ? 0.39f : 0.78f});
    }
    static std::vector<int16_t> out;
    out.assign(size_t(kOutBytes / 2), 0);
    const size_t frames = size_t(kOutBytes / 4);
    return yx::bench::bestThreadSeconds(
        [&] {
            yx::bench::fairMix(out.data(), list, frames);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        3);
}

void BM_Render(benchmark::State& state) {
    const int tracks = int(state.range(0));
    const bool zul = state.range(1) != 0;
    // Third argument 1: the block loops limited to the vectors every x86-64 has (the WAV
    // path as it was before its AVX2 loop), for the before/after comparison in one run.
    const auto path = state.range(2) != 0 ? yx::engine::MixPath::BlockBaseline : yx::engine::MixPath::Block;
    // Fourth argument: the sounds the tracks play between them (0: one each).
    const int samples = state.range(3) != 0 ? int(state.range(3)) : tracks;
    double best = 1e30, worst = 0, fair = 1e30, first = 0, firstFair = 0;
    for (auto _ : state) {
        // The reference before each engine run, so both meet the same machine.
        const double fairNow = fairMix(tracks, samples);
        if (firstFair == 0) firstFair = fairNow;
        fair = std::min(fair, fairNow);
        state.PauseTiming();
        Rig rig(tracks, samples, zul, path);
        state.ResumeTiming();
        const double t0 = yx::bench::threadSeconds();
        worst = std::max(worst, rig.run());
        const double seconds = yx::bench::threadSeconds() - t0;
        if (first == 0) first = seconds;
        best = std::min(best, seconds);
        state.counters["refill_share"] = rig.passSeconds / (rig.passSeconds + rig.timerSeconds);
        state.counters["steps"] = rig.steps;
    }
    state.counters["x_realtime"] = kSeconds / best;
    // The engine's time over the fair loop's (lower is faster; the .zul target is at most 3).
    state.counters["time_vs_fair_loop"] = best / fair;
    // The first render of the process: kept .zul streams get fresh memory (later renders get
    // the memory earlier ones released).
    state.counters["first_render_time_vs_fair_loop"] = first / fair;
    // Context for the first render: how much slower the process's first render and the fair
    // loop's first call (best of its three) are than their best.
    state.counters["first_render_vs_best_render"] = first / best;
    state.counters["first_fair_loop_vs_best"] = firstFair / fair;
    state.SetLabel(std::string("fair loop ") + yx::bench::fairMixVectors() +
                   "; engine: a centred track mixes the first channel of a stereo file");
    state.counters["worst_rtimer_share_of_frame"] = worst / 0.0167;
}
BENCHMARK(BM_Render)
    ->Args({32, 1, 0, 0})
    ->Args({48, 1, 0, 0})
    ->Args({32, 1, 0, 8})
    ->Args({48, 1, 0, 8})
    ->Args({32, 0, 0, 0})
    ->Args({48, 0, 0, 0})
    ->Args({32, 0, 0, 8})
    ->Args({48, 0, 0, 8})
    ->Args({32, 0, 1, 8})
    ->Args({48, 0, 1, 8})
    ->Unit(benchmark::kMillisecond)->Iterations(5);

// The .zul inner loops alone over the render benchmark's material: one track's codes in
// slices of 40960 values into a ring-sized buffer, decoded only and decoded and mixed, by the
// block loops and by the reference loops, and decoded, kept and mixed as a leading track does;
// per value against the fair loop per track and frame.
// Also how the material codes: the share of pair definitions among the codes and the code
// bytes per value.
void BM_ZulLoops(benchmark::State& state) {
    const Material& m = material(true);
    const std::vector<uint8_t>& image = m.files[0];
    yx::engine::ZulHeader h;
    yx::engine::zulParseHeader(image, h);
    size_t codes = 0, pairs = 0;
    for (size_t p = h.codeOffset; p < image.size(); ++codes) {
        const uint8_t c = image[p];
        pairs += c == 245;
        p += c < 244 ? 1 : c == 255 ? 2 : size_t(c) - 241;
    }
    std::array<int16_t, 256> deltas{};
    for (size_t i = 0; i < deltas.size(); ++i) deltas[i] = int16_t(yx::engine::zulDeltaTable()[i] * 2);
    constexpr int64_t kValues = int64_t(kSeconds) * 44100;
    std::vector<int16_t> ring(size_t(kValues) * 2 + 64);
    std::vector<int16_t> keptValues(size_t(kValues) + 64);
    std::vector<int32_t> markAt(size_t(kValues) / 64 + 64);
    std::vector<int64_t> markValue(markAt.size());
    auto run = [&](yx::engine::MixPath path, bool silent, bool keep = false) {
        return yx::bench::bestThreadSeconds(
                   [&] {
                       std::array<uint16_t, yx::engine::kDictionaryWords> dict{};
                       for (size_t w = 0; w < dict.size(); w += 8) dict[w] = yx::engine::kDictionaryEnd;
                       for (size_t w = 0; w < 5; ++w) dict[w] = 0;
                       dict[5] = yx::engine::kDictionaryEnd;
                       yx::engine::ZulPass z;
                       z.buf = image.data();
                       z.src = int32_t(h.codeOffset);
                       z.dataEnd = z.hardEnd = int32_t(image.size());
                       z.dict = dict.data();
                       z.deltas = deltas.data();
                       z.value = uint16_t(h.first * 2);
                       z.start = true;
                       int64_t done = 0;
                       std::array<uint8_t, 256> defined{};
                       yx::engine::ZulKeep k;
                       k.defined = defined.data();
                       while (done < kValues && z.src < z.dataEnd) {
                           z.want = std::min<int64_t>(40960, kValues - done);
                           z.emitted = 0;
                           int16_t* dst = silent ? nullptr : ring.data() + 2 * done;
                           if (keep) {
                               k.values = keptValues.data() + done;
                               k.markAt = markAt.data();
                               k.markValue = markValue.data();
                               k.marks = 0;
                               yx::engine::mixZulKept(z, k, dst, 51200, nullptr, 0, path);
                           } else {
                               yx::engine::mixZulPass(z, dst, 51200, path);
                           }
                           done += z.emitted;
                       }
                       benchmark::DoNotOptimize(ring.data());
                       benchmark::ClobberMemory();
                   },
                   3) /
               double(kValues) * 1e9;
    };
    double plain = 0, block = 0, blockDecode = 0, reference = 0, referenceDecode = 0, kept = 0, keptSilent = 0;
    for (auto _ : state) {
        plain = fairMix(32, 32) / 32.0 / double(kOutBytes / 4) * 1e9;
        block = run(yx::engine::MixPath::Block, false);
        kept = run(yx::engine::MixPath::Block, false, true);
        keptSilent = run(yx::engine::MixPath::Block, true, true);
        blockDecode = run(yx::engine::MixPath::Block, true);
        reference = run(yx::engine::MixPath::Reference, false);
        referenceDecode = run(yx::engine::MixPath::Reference, true);
    }
    state.counters["fair_loop_ns_per_track_frame"] = plain;
    state.counters["block_ns_per_value"] = block;
    state.counters["block_decode_only_ns_per_value"] = blockDecode;
    state.counters["kept_ns_per_value"] = kept;
    state.counters["kept_decode_only_ns_per_value"] = keptSilent;
    state.counters["reference_ns_per_value"] = reference;
    state.counters["reference_decode_only_ns_per_value"] = referenceDecode;
    state.counters["block_ratio_vs_fair_loop"] = block / plain;
    state.counters["pair_definition_share"] = double(pairs) / double(codes);
    state.counters["code_bytes_per_value"] = double(image.size() - h.codeOffset) / double(h.sampleCount);
}
BENCHMARK(BM_ZulLoops)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worst step: a panned 11025 Hz stereo WAV slice with the clear, the stereo copy and
// 61 drum blocks of a fake drum machine.
void BM_WorstTimerCall(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        FakePlatform platform;
        Engine engine(platform);
        engine.init(0, false);
        engine.renderer().seams() = yx::engine::testing::renderSeamsWithoutDrumsOrRecorder();
        const auto wav = sg::makeWav(sg::interleave(sg::noise(44100 * 10, 3000, 1), sg::noise(44100 * 10, 3000, 2)),
                                     {2, 16, 11025});
        platform.putFile("c:\\w.wav", wav);
        static const int16_t cell = yx::engine::kStandaloneState;
        auto& r = engine.renderer();
        r.seams().drumsPresent = [] { return true; };
        r.seams().drumVolume = [] { return 20000; };
        r.seams().renderDrumBlock = [](int16_t* out, int32_t bytes) {
            for (int32_t i = 0; i < bytes / 2; ++i) out[i] = int16_t(i * 7);
        };
        engine.setPan(0, 64);
        engine.setPan(1, 128);
        r.play(0, 0, 0, 0, 0, &cell, "c:\\w.wav", 0, 0, 0, 0, 256);
        r.play(0, 0, 0, 0, 0, &cell, "c:\\w.wav", 1, 0, 0, 0, 256);
        engine.start(100000000);
        engine.runPass();
        for (int i = 0; i < 400; ++i) {
            if (r.playing()) r.effectWord("SetPlayTime", r.playPos() + 44100);
            engine.runPass();
            const auto t0 = Clock::now();
            r.timer();
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        engine.end();
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["share_of_16_7ms_frame"] = worst / 0.0167;
}
BENCHMARK(BM_WorstTimerCall)->Unit(benchmark::kMillisecond)->Iterations(2);

// Refill of 48 stereo 44.1 kHz WAV tracks: every window is used up and read again.
void BM_Refill48(benchmark::State& state) {
    FakePlatform platform;
    Engine engine(platform);
    engine.typ(220);
    engine.typ(4);
    engine.init(0, false);
    engine.renderer().seams() = yx::engine::testing::renderSeamsWithoutDrumsOrRecorder();
    const auto wav = sg::makeWav(sg::interleave(sg::noise(44100 * 60, 3000, 1), sg::noise(44100 * 60, 3000, 2)),
                                 {2, 16, 44100});
    platform.putFile("c:\\w.wav", wav);
    static const int16_t cell = yx::engine::kStandaloneState;
    auto& r = engine.renderer();
    for (int t = 0; t < 48; ++t) r.play(0, 0, 0, 0, 0, &cell, "c:\\w.wav", t, 0, 0, 0, 256);
    r.seams().drumsPresent = [] { return true; };
    r.exportFile("c:\\out.wav", 1000);
    engine.start(100000000);
    engine.runPass();
    double seconds = 0;
    int64_t before = 0;
    for (int t = 0; t < 48; ++t) before += engine.track(t).consumed;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int round = 0; round < 20; ++round) {
            {
                yx::engine::EngineLockGuard m(engine.lock(yx::engine::LockId::Mix));
                for (int t = 0; t < 48; ++t) {
                    auto& tr = engine.track(t);
                    tr.readOffset = tr.windowStart + tr.fill;  // the mixer used the window
                }
            }
            yx::engine::EngineLockGuard g(engine.lock(yx::engine::LockId::Refill));
            for (int t = 0; t < 48; ++t) r.streamRefill(0);
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    int64_t consumed = -before;
    for (int t = 0; t < 48; ++t) consumed += engine.track(t).consumed;
    state.counters["MB_read"] = double(consumed) / 1e6;
    engine.end();
    const double rate = double(consumed) / seconds;
    state.counters["MB_per_s"] = rate / 1e6;
    state.counters["ratio_vs_8_5MB_per_s"] = rate / 8.5e6;
}
BENCHMARK(BM_Refill48)->Unit(benchmark::kMillisecond)->Iterations(1);

// The ring clear and the stereo copy, timed through the renderer on a fresh start, against
// memset and a plain strided copy of the same bytes.
void BM_ClearAndStereo(benchmark::State& state) {
    FakePlatform platform;
    Engine engine(platform);
    engine.init(0, false);
    engine.renderer().seams() = yx::engine::testing::renderSeamsWithoutDrumsOrRecorder();
    auto& r = engine.renderer();
    std::vector<uint8_t> plain(907200);
    const double memsetRef = yx::bench::bestSeconds([&] {
        std::memset(plain.data(), 0, 907198);
        benchmark::ClobberMemory();
    });
    const double copyRef = yx::bench::bestSeconds([&] {
        int16_t* p = reinterpret_cast<int16_t*>(plain.data());
        for (size_t i = 0; i < 150000 / 2; i += 2) p[i + 1] = p[i];
        benchmark::ClobberMemory();
    });
    double clearBest = 1e30, stereoBest = 1e30;
    for (auto _ : state) {
        engine.start(100000000);  // a fresh start: every position at 0
        engine.runPass();
        yx::engine::EngineLockGuard m(engine.lock(yx::engine::LockId::Mix));
        auto t0 = Clock::now();
        r.clearAhead();  // 0 .. 882000 (the first clear is bounded by the stereo position)
        clearBest = std::min(clearBest, std::chrono::duration<double>(Clock::now() - t0).count() * 907198.0 / 882000.0);
        t0 = Clock::now();
        r.completeStereo();  // 150000 bytes
        stereoBest = std::min(stereoBest, std::chrono::duration<double>(Clock::now() - t0).count());
        engine.stop();
        engine.runPass();
    }
    engine.end();
    state.counters["clear_ratio_vs_memset"] = clearBest / memsetRef;
    state.counters["stereo_ratio_vs_strided_copy"] = stereoBest / copyRef;
}
BENCHMARK(BM_ClearAndStereo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
