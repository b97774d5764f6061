// The effect studio on one core: one worker pass (40560 samples pulled from the stretcher and
// rendered through every mono effect) against SoundTouch's pitch change by the same factor
// plus the same render; RenderFile of 60 s against a plain loop of the same pulls and renders
// into memory; Analyse against the float view and the period table built directly.
// Material: 60 s of 44.1 kHz mono (pulse train, harmonic tone, drum loop).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/dspkern/effect_studio.h"
#include "controls/dspkern/stretcher/period_stretcher.h"
#include "engine/stretch/stretch_core.h"
#include "engine/stretch/tests/bench_material.h"
#include "engine/stretch/tests/signals.h"
#include "engine/stretch/tests/wav_files.h"
#include "outside/dspkern/dspkern.h"
#include "platform/sys/paths.h"

#ifdef YX_HAVE_SOUNDTOUCH
#include <SoundTouch.h>
#endif

namespace {

using yx::stretch::test::Samples;
namespace st = yx::stretch;
namespace es = yx::effectstudio;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kRate = 44100;
constexpr int32_t kPass = 40560;  // one worker pass
// The effect studio's float view of a sample (see PeriodStretcher).
constexpr double kEpsilon = 1e-14;
constexpr int32_t kZeroFloats = 4096;

struct Material : st::test::SixtySeconds {
    Material() : SixtySeconds("yx-effectstudio-bench", "in.wav") {}
};

Material& material() {
    static Material m;
    return m;
}

void everyMonoEffectOn() {
    const int32_t on = 1;
    Equalizer_Enable(&on);
    for (int32_t band = 0; band < 10; ++band) Equalizer_SetGain(band, band % 2 ? 0.7f : 0.4f);
    Exciter_Enable(&on);
    Exciter_SetDrive(600);
    MultiTap_Enable(&on);
    MultiTap_SetPattern(3);
    MultiTap_SetDelayTime(11025);
    MultiTap_SetFeedback(400);
    MasterVerb_Enable(&on);
    Sweep_Enable(&on);
    Sweep_SetDepth(500);
    Chorus_Enable(&on);
    Chorus_SetVoices(4);
    Master_SetVolume(500);
    FX_Clear();
}

double seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// Ours: the stretcher as the worker pulls it, then the mono chain in place.
void BM_WorkerPass(benchmark::State& state) {
    const float f = static_cast<float>(state.range(0)) / 100.0f;
    const Samples& in = material().samples;
    everyMonoEffectOn();
    es::PeriodStretcher stretcher;
    stretcher.Analyse(in.data(), static_cast<int32_t>(in.size()));
    stretcher.SetLoop(true);
    stretcher.SetFactor(f);
    std::vector<int16_t> pass(kPass);
    double ours = 0, theirs = 0;
    int64_t n = 0;
#ifdef YX_HAVE_SOUNDTOUCH
    soundtouch::SoundTouch touch;
    touch.setSampleRate(kRate);
    touch.setChannels(1);
    touch.setPitch(f);
    std::vector<float> inF(kPass), outF(kPass);
    size_t at = 0;
#endif
    for (auto _ : state) {
        auto t = Clock::now();
        stretcher.Generate(pass.data(), kPass);
        FX_RenderInto(pass.data(), kPass, pass.data(), kPass);
        benchmark::DoNotOptimize(pass.data());
        ours += seconds(t);
#ifdef YX_HAVE_SOUNDTOUCH
        // The same pass through SoundTouch: feed until a whole pass can be taken, convert
        // in and out, then the same render.
        t = Clock::now();
        unsigned got = 0;
        while (got < static_cast<unsigned>(kPass)) {
            for (int32_t i = 0; i < kPass; ++i) inF[static_cast<size_t>(i)] = in[(at + i) % in.size()] / 32768.0f;
            at = (at + kPass) % in.size();
            touch.putSamples(inF.data(), kPass);
            got += touch.receiveSamples(outF.data() + got, static_cast<unsigned>(kPass) - got);
        }
        for (int32_t i = 0; i < kPass; ++i) pass[static_cast<size_t>(i)] = st::test::clip16(outF[static_cast<size_t>(i)] * 32768.0);
        FX_RenderInto(pass.data(), kPass, pass.data(), kPass);
        benchmark::DoNotOptimize(pass.data());
        theirs += seconds(t);
#endif
        ++n;
    }
    const double audio = static_cast<double>(kPass) * static_cast<double>(n) / kRate;
    state.counters["x_realtime"] = audio / ours;
#ifdef YX_HAVE_SOUNDTOUCH
    state.counters["time_vs_soundtouch"] = ours / theirs;
#else
    state.SetLabel("SoundTouch not installed (libsoundtouch-dev): comparison skipped");
#endif
}
BENCHMARK(BM_WorkerPass)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// RenderFile of the 60 s file (read, analyse, render, fade, write) against the plain loop
// of pulls and renders over the same sample into memory.
void BM_RenderFile(benchmark::State& state) {
    const Samples& in = material().samples;
    everyMonoEffectOn();
    es::EffectStudio studio;
    double ours = 0, theirs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        const int32_t ok = studio.RenderFile("c:\\in.wav", "c:\\out.wav", true, 0);
        ours += seconds(t);
        if (ok != 1) {
            state.SkipWithError("RenderFile failed");
            return;
        }
        t = Clock::now();
        es::PeriodStretcher plain;
        std::vector<int16_t> out(in.size());
        plain.Analyse(in.data(), static_cast<int32_t>(in.size()));
        FX_Clear();
        for (size_t pos = 0; pos < out.size();) {
            const int32_t chunk = static_cast<int32_t>(std::min<size_t>(es::kRenderStep, out.size() - pos));
            plain.Generate(out.data() + pos, chunk);
            FX_RenderInto(out.data() + pos, chunk, out.data() + pos, chunk);
            pos += static_cast<size_t>(chunk);
        }
        benchmark::DoNotOptimize(out.data());
        theirs += seconds(t);
        ++n;
    }
    state.counters["x_realtime"] = static_cast<double>(in.size()) * static_cast<double>(n) / kRate / ours;
    state.counters["time_vs_plain_loop"] = ours / theirs;
}
BENCHMARK(BM_RenderFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// Analyse against the float view and the period table built directly.
void BM_Analyse(benchmark::State& state) {
    const Samples& in = material().samples;
    const int32_t count = static_cast<int32_t>(in.size());
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        es::PeriodStretcher stretcher;
        benchmark::DoNotOptimize(stretcher.Analyse(in.data(), count));
        ours += seconds(t);
        t = Clock::now();
        std::vector<float> x(in.size() + kZeroFloats);
        st::fillFloatSamples(in.data(), count, kEpsilon, kZeroFloats, x.data());
        std::vector<int16_t> table;
        benchmark::DoNotOptimize(st::buildPeriodTable(st::FloatSamples{x.data(), x.size()}, count, table));
        theirs += seconds(t);
    }
    state.counters["time_vs_direct"] = ours / theirs;
}
BENCHMARK(BM_Analyse)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
