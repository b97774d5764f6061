// Drum machine benchmarks. Reported: x real time where it applies, and the ratio of the
// measured time to a plain reference over the same data in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/engine/bench_clock.h"
#include "content/samplegen/signals.h"
#include "engine/drums/drums.h"
#include "engine/engine.h"
#include "engine/engine_lock.h"
#include "engine/player/player.h"
#include "engine/recorder/recorder.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx::engine;
// One bar is 16 steps of 4725 frames, 75600 frames in all, which is about 1.714 s at 44.1 kHz.
constexpr double kBarSeconds = 75600.0 / 44100.0;

// An initialised engine on the virtual device with 16 pads, all sounding on every step.
struct DrumRig {
    testing::FakePlatform platform;
    std::unique_ptr<Engine> engine;
    // Holds one 16-bit row per matrix row; the engine gets a pointer to this storage, so it has to
    // live as long as the rig.
    std::vector<uint16_t> matrix = std::vector<uint16_t>(size_t(kMatrixRows) * kMatrixColumns, 0xFFFF);
    std::vector<std::vector<int16_t>> pads;
    testing::EngineFileRoot root;

    // The file root is created before the engine, and the pad files are written to temp names
    // before each pad gets its LautSprecher value.
    DrumRig() {
        (void)root.create("zul32d5_drums_bench", platform.temp);
        (void)testing::useVirtualSound();
        engine = std::make_unique<Engine>(platform);
        engine->init(0, false);
        for (int k = 0; k < kPads; ++k) {
            // Each pad is 4725 * 2 noise values with its own seed (k + 1), so no two pads are the
            // same.
            pads.push_back(yx::samplegen::noise(4725 * 2, 6000, uint32_t(k + 1)));
            const std::string name = engine->tempName(kDrumFirstTempName + k);
            yx::sys::writeFileAtomic(name, pads.back().data(), pads.back().size() * 2);
            // The value cycles 100, 110, 120, 130 as k goes from 0 to 15.
            engine->drums().word("LautSprecher", 100 + 10 * (k % 4), k);
        }
        // The matrix is handed over as an address cast to intptr_t.
        engine->drums().word("ADrum", reinterpret_cast<intptr_t>(matrix.data()), 0);
        engine->drums().word("DrumPlayStart", 0, 0);
    }
    // Playback is stopped and the engine ended in the body, before any member is destroyed, so
    // matrix and pads are still alive while the engine shuts down.
    ~DrumRig() {
        engine->drums().word("DrumPlayStop", 0, 0);
        engine->end();
        root.remove();
    }
};

// The plain reference for a bar: each of the 16 pads added into the bar, one sixteenth
// per step, with a clamp.
double plainPadMixSeconds(const DrumRig& rig, std::vector<int16_t>& bar) {
    // The bar is interleaved stereo, and only the even (left) values are mixed. Step s starts s *
    // 4725 frames in, and every pad adds its first 4725 values there.
    return yx::bench::bestSeconds([&] {
        std::memset(bar.data(), 0, bar.size() * 2);
        for (int k = 0; k < kPads; ++k) {
            const int16_t* p = rig.pads[size_t(k)].data();
            for (int s = 0; s < 16; ++s) {
                int16_t* o = bar.data() + size_t(s) * 4725 * 2;
                for (int i = 0; i < 4725; ++i) {
                    const int32_t v = o[2 * i] + p[i];
                    // The sum is clamped to ±32767. For example, 30000 + 5000 = 35000 becomes
                    // 32767.
                    o[2 * i] = int16_t(v > 32767 ? 32767 : (v < -32767 ? -32767 : v));
                }
            }
        }
        benchmark::DoNotOptimize(bar.data());
        benchmark::ClobberMemory();
    });
}

void BM_DrumBarRender(benchmark::State& state) {
    DrumRig rig;
    std::vector<int16_t> bar(75600 * 2);
    const double ref = plainPadMixSeconds(rig, bar);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // 302400 bytes is 75600 frames times 2 channels times 2 bytes, one whole bar.
        rig.engine->drums().render(reinterpret_cast<uint8_t*>(bar.data()), 302400, 0, 302400, 0);
        benchmark::DoNotOptimize(bar.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_realtime"] = kBarSeconds / best;
    state.counters["ratio_vs_plain_pad_mix"] = best / ref;
}
BENCHMARK(BM_DrumBarRender)->Unit(benchmark::kMillisecond);

// The ring pass at its largest: 61 drum blocks rendered and added into the ring under
// MixLock, against a 16.7 ms frame and against copying the same bytes.
void BM_RingPassOf61Blocks(benchmark::State& state) {
    DrumRig rig;
    std::vector<int16_t> block(18900 / 2);
    std::vector<int16_t> ring(61 * 18900 / 2);
    std::vector<int16_t> copy(ring.size());
    const double ref = yx::bench::bestSeconds([&] {
        std::memcpy(copy.data(), ring.data(), ring.size() * 2);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The Mix lock is held for all 61 blocks, so taking it is part of the measured time.
        EngineLockGuard mix(rig.engine->lock(LockId::Mix));
        for (int b = 0; b < 61; ++b) {
            rig.engine->drums().render(reinterpret_cast<uint8_t*>(block.data()), 18900, 0, 18900, b * 18900);
            int16_t* dst = ring.data() + size_t(b) * block.size();
            for (size_t i = 0; i < block.size(); ++i) {
                // Each block value is scaled by 16383 / 8192, almost doubling it, before the
                // clamped add. For example, 1000 * 16383 >> 13 = 1999.
                const int32_t v = dst[i] + ((block[i] * 16383) >> 13);
                dst[i] = int16_t(v > 32767 ? 32767 : (v < -32767 ? -32767 : v));
            }
        }
        benchmark::DoNotOptimize(ring.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The frame is taken as 16.7 ms.
    state.counters["fraction_of_frame"] = best / 0.0167;
    state.counters["ratio_vs_memcpy"] = best / ref;
}
BENCHMARK(BM_RingPassOf61Blocks)->Unit(benchmark::kMillisecond);

// RWavToTemp in pad mode: one bar decoded, resampled at +7 semitones, echo tail, chain.
void BM_PadFileRender(benchmark::State& state) {
    DrumRig rig;
    const auto source = yx::samplegen::musicLike(75600, 7);
    // This builds a minimal 44-byte WAV header in memory in front of the samples. The RIFF size is
    // the total minus 8.
    std::vector<uint8_t> wav(44 + source.size() * 2);
    std::memcpy(wav.data(), "RIFF", 4);
    const uint32_t fields[] = {uint32_t(wav.size() - 8)};
    std::memcpy(wav.data() + 4, fields, 4);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    // Pairs of 16-bit fields are packed into single 32-bit words: format 1 with 1 channel, and
    // block align 2 with 16 bits. The written bytes come out in header order only on a
    // little-endian host.
    const uint32_t fmt[] = {16, 1u | (1u << 16), 44100, 88200, 2u | (16u << 16)};
    std::memcpy(wav.data() + 16, fmt, sizeof fmt);
    std::memcpy(wav.data() + 36, "data", 4);
    const uint32_t data = uint32_t(source.size() * 2);
    std::memcpy(wav.data() + 40, &data, 4);
    std::memcpy(wav.data() + 44, source.data(), data);
    rig.platform.putFile("c:\\lib\\bar.wav", wav);
    DrumMachine& d = rig.engine->drums();
    // Pattern playback is stopped so that only the file render is measured.
    d.word("DrumPlayStop", 0, 0);
    d.word("DrumVolume", 20000, 0);
    d.word("DrumPitch", 7, 0);
    for (const char* w : {"DFilterLed", "DEchoLed", "DDistortionLed"}) d.word(w, 1, 0);
    d.word("DEchoTime", 12000, 0);
    d.word("DFeedback", 9000, 0);
    // Reference: a plain linear-interpolation resample of the same bar.
    std::vector<int16_t> out(75600);
    const double ref = yx::bench::bestSeconds([&] {
        int64_t phase = 0;
        // The step is 24540 / 16384 ≈ 1.498 in 14-bit fixed point, close to 2^(7/12) for +7
        // semitones.
        for (size_t i = 0; i < out.size(); ++i, phase += 24540) {
            // Wrapping modulo size - 1 keeps at + 1 inside the source.
            const size_t at = size_t(phase >> 14) % (source.size() - 1);
            const int64_t f = phase & 16383;
            // The two neighbours are weighted by 16384 - f and f, then shifted back down by 14
            // bits.
            out[i] = int16_t((source[at] * (16384 - f) + source[at + 1] * f) >> 14);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.engine->player().wavToTemp("c:\\lib\\bar.wav", "", 1, 0, 0, 0, 1));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["x_realtime"] = kBarSeconds / best;
    state.counters["ratio_vs_plain_resample"] = best / ref;
}
BENCHMARK(BM_PadFileRender)->Unit(benchmark::kMillisecond);

// The recorder's tempo resampler over 60 s of mono, against copying the same bytes.
void BM_TempoResampler(benchmark::State& state) {
    const auto source = yx::samplegen::musicLike(44100 * 60, 3);
    std::vector<int16_t> copy(source.size());
    const double ref = yx::bench::bestSeconds([&] {
        std::memcpy(copy.data(), source.data(), source.size() * 2);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto out = tempoResample(source, tempoResampleStep(50400));
        benchmark::DoNotOptimize(out.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // 60 is the length of the source in seconds: 44100 * 60 mono samples.
    state.counters["x_realtime"] = 60.0 / best;
    state.counters["ratio_vs_memcpy"] = best / ref;
}
BENCHMARK(BM_TempoResampler)->Unit(benchmark::kMillisecond);

}  // namespace
