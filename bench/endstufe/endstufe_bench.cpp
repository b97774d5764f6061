// Costs of the output stage:
//   - one worker feed step with every stereo effect on (steady 8820-byte piece and the
//     81120-byte refill of an empty stage), as a share of the worker's 20 ms period;
//   - each stereo effect, all of them, the pitch resampler and the mono chain, as x real time.
// Every figure is also a ratio against a plain reference over the same data in the same
// run: a plain int16 -> float -> gain -> int16 loop (the least any effect does per sample)
// that rounds to nearest inline, so the compiler vectorises it. The old reference (the same
// loop converting with std::lrintf, a library call without -fno-math-errno) is kept beside
// it for continuity.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "controls/endstufe/output_stage.h"
#include "outside/dspkern/dspkern.h"

namespace {

using Clock = std::chrono::steady_clock;
const int32_t kOn = 1, kOff = 0;

std::vector<int16_t> music(size_t values) {
    std::mt19937 rng(42);
    std::normal_distribution<double> n(0, 4000);
    std::vector<int16_t> v(values);
    double phase = 0;
    for (size_t i = 0; i < values; ++i, phase += 0.031)
        v[i] = static_cast<int16_t>(std::clamp(8000 * std::sin(phase) + n(rng), -32768.0, 32767.0));
    return v;
}

// The plain reference: what any effect must at least do to each value. Adding and taking
// away 1.5 x 2^23 rounds a float below 2^22 to the nearest whole number (halves to even, as
// lrintf does) without a library call.
void reference(const int16_t* in, int16_t* out, size_t n) {
    constexpr float kRound = 12582912.0f;
    for (size_t i = 0; i < n; ++i) {
        const float v = static_cast<float>(in[i]) * 0.999f;
        out[i] = static_cast<int16_t>(static_cast<int32_t>((v + kRound) - kRound));
    }
    benchmark::DoNotOptimize(out);
}

// The old reference, for continuity.
void referenceLrintf(const int16_t* in, int16_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float v = static_cast<float>(in[i]) * 0.999f;
        out[i] = static_cast<int16_t>(std::lrintf(v));
    }
    benchmark::DoNotOptimize(out);
}

double secondsPerCall(const std::function<void()>& fn, int calls) {
    fn();
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) fn();
    return std::chrono::duration<double>(Clock::now() - t0).count() / calls;
}

void allStereoOff() {
    StereoEqualizer_Enable(&kOff);
    StereoCompressor_Enable(&kOff);
    StereoWide_Enable(&kOff);
    StereoPitch_Enable(&kOff);
    StereoMaster_SetVolume(500);
    StereoPitch_SetPitch(500);
    for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, 0.5f);
}

void allStereoOn() {
    StereoEqualizer_Enable(&kOn);
    for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, 0.3f + 0.04f * b);
    StereoCompressor_Enable(&kOn);
    StereoCompressor_SetDrive(600);
    StereoCompressor_SetSpeed(400);
    StereoCompressor_SetGain(600);
    StereoWide_Enable(&kOn);
    StereoWide_SetSpread(700);
    StereoMaster_SetVolume(450);
}

// Runs `body` over one block of `values` values per iteration and reports x real time and
// the ratio to the reference over the same block.
void measure(benchmark::State& state, int32_t values, const std::function<void(const int16_t*, int16_t*)>& body,
             int channels) {
    const std::vector<int16_t> in = music(static_cast<size_t>(values));
    std::vector<int16_t> out(static_cast<size_t>(values) * 3);
    const double ref = secondsPerCall([&] { reference(in.data(), out.data(), in.size()); }, 200);
    const double oldRef = secondsPerCall([&] { referenceLrintf(in.data(), out.data(), in.size()); }, 200);
    const auto t0 = Clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        body(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        ++n;
    }
    const double per = std::chrono::duration<double>(Clock::now() - t0).count() / std::max<int64_t>(n, 1);
    const double audioSeconds = values / double(channels) / 44100.0;
    state.counters["x_realtime"] = audioSeconds / per;
    state.counters["ratio_to_reference"] = per / ref;
    state.counters["ratio_to_old_lrintf_reference"] = per / oldRef;
}

void stereoRender(const int16_t* in, int16_t* out) {
    const int32_t n = 8820;
    FX_RenderStereoInto(in, n, out, 3 * n);
}

void BM_StereoEffect(benchmark::State& state) {
    allStereoOff();
    FX_ClearStereo();
    switch (state.range(0)) {
        case 0: state.SetLabel("none"); break;
        case 1:
            state.SetLabel("equaliser, 10 bands");
            StereoEqualizer_Enable(&kOn);
            for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, 0.3f + 0.04f * b);
            break;
        case 2: state.SetLabel("compressor"); StereoCompressor_Enable(&kOn); StereoCompressor_SetDrive(800); break;
        case 3: state.SetLabel("width"); StereoWide_Enable(&kOn); StereoWide_SetSpread(700); break;
        case 4: state.SetLabel("master"); StereoMaster_SetVolume(450); break;
        case 5: state.SetLabel("all on"); allStereoOn(); break;
    }
    measure(state, 8820, stereoRender, 2);
    allStereoOff();
}
BENCHMARK(BM_StereoEffect)->DenseRange(0, 5);

void BM_StereoPitch(benchmark::State& state) {
    allStereoOff();
    FX_ClearStereo();
    StereoPitch_Enable(&kOn);
    StereoPitch_SetPitch(static_cast<int32_t>(state.range(0)));
    measure(state, 8820, stereoRender, 2);
    allStereoOff();
}
BENCHMARK(BM_StereoPitch)->Arg(0)->Arg(499)->Arg(1000);

void BM_MonoChainAllOn(benchmark::State& state) {
    for (auto f : {Equalizer_Enable, Exciter_Enable, MultiTap_Enable, Chorus_Enable, Sweep_Enable, MasterVerb_Enable})
        f(&kOn);
    for (int b = 0; b < 10; ++b) Equalizer_SetGain(b, 0.35f + 0.03f * b);
    MultiTap_SetPattern(5);
    Chorus_SetVoices(4);
    Master_SetVolume(450);
    FX_Clear();
    measure(state, 4410, [](const int16_t* in, int16_t* out) { FX_RenderInto(in, 4410, out, 4410); }, 1);
    for (auto f : {Equalizer_Enable, Exciter_Enable, MultiTap_Enable, Chorus_Enable, Sweep_Enable, MasterVerb_Enable})
        f(&kOff);
    Master_SetVolume(500);
}
BENCHMARK(BM_MonoChainAllOn);

// One feed step of the worker with every stereo effect on and a stub handler answering
// each announcement; the cost is reported as a share of the 20 ms worker period.
void BM_WorkerFeed(benchmark::State& state) {
    const int32_t bytes = static_cast<int32_t>(state.range(0));
    state.SetLabel(bytes == 8820 ? "steady piece" : "empty-stage refill");
    allStereoOn();
    yx::ctl::OutputStage stage;
    const std::vector<int16_t> part = music(58800 * 2);
    stage.setPlaybackBufferlen(58800);
    yx::kit::Subscription feeding =
        stage.onBufferFinished([&] { stage.addPlaybackBuffer(reinterpret_cast<std::intptr_t>(part.data())); });
    stage.addPlaybackBuffer(reinterpret_cast<std::intptr_t>(part.data()));
    stage.addPlaybackBuffer(reinterpret_cast<std::intptr_t>(part.data()));
    std::vector<int16_t> copy(bytes / 2);
    const double ref = secondsPerCall([&] { reference(part.data(), copy.data(), copy.size()); }, 200);
    const double oldRef = secondsPerCall([&] { referenceLrintf(part.data(), copy.data(), copy.size()); }, 200);
    int64_t offset = 0, n = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        if (offset + bytes > yx::ctl::OutputStage::kRingBytes) offset = 0;
        stage.feedPiece(static_cast<int32_t>(offset), bytes);
        offset += bytes;
        ++n;
    }
    const double per = std::chrono::duration<double>(Clock::now() - t0).count() / std::max<int64_t>(n, 1);
    state.counters["share_of_20ms"] = per / 0.020;
    state.counters["ratio_to_reference"] = per / ref;
    state.counters["ratio_to_old_lrintf_reference"] = per / oldRef;
    allStereoOff();
}
BENCHMARK(BM_WorkerFeed)->Arg(8820)->Arg(81120);

}  // namespace
