// The reverb stage alone, the six-stage chain, one preset redesign and reading the
// constants file.
#include <vector>

#include "bench/padfx/bench_support.h"
#include "padfx/beatfx.h"
#include "padfx/reverb/pattern/pattern.h"
#include "platform/sys/paths.h"

namespace yx::padfx::bench {
namespace {

void reverbOn(int32_t preset) {
    DPFX_Reverb_SetTime(800);
    DPFX_Reverb_SetPreDelay(400);
    DPFX_Reverb_SetFXVolume(600);
    DPFX_Reverb_SetColour(preset);
    DPFX_UseReverb(1);
}

void allSixOn() {
    for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, b % 2 ? 700 : 300);
    DPFX_Overdrive_SetDrive(500);
    DPFX_Echo_SetPattern(4);
    DPFX_Echo_SetFeedback(600);
    DPFX_Echo_SetFXVolume(500);
    DPFX_UseChorus(1);
    DPFX_Chorus_SetVolume(700);
    DPFX_Chorus_SetSpeed(600);
    DPFX_UseSweep(1);
    DPFX_Sweep_SetDepth(1000);
    DPFX_UseEqualizer(1);
    DPFX_UseOverdrive(1);
    DPFX_UseEcho(1);
    reverbOn(3);
}

bool init(benchmark::State& state) {
    if (DPFX_init(constantsPath().c_str()) == 0) return true;
    state.SkipWithError("the chain could not be built");
    return false;
}

// The reverb stage alone on a 1 s pad (12 lines), presets 1 and 3.
void BM_ReverbAlone(benchmark::State& state) {
    if (!init(state)) return;
    const int32_t preset = static_cast<int32_t>(state.range(0));
    reverbOn(preset);
    const std::vector<int16_t> pad = drumPad(44100);
    std::vector<int16_t> work(44100);
    measure(state, 44100, [&] {
        work = pad;
        benchmark::DoNotOptimize(DPFX_render(work.data(), 44100));
    });
}
BENCHMARK(BM_ReverbAlone)->Arg(1)->Arg(3)->UseManualTime();

// All six stages as the host drives them: every setter and switch, then the render.
void BM_AllSix(benchmark::State& state) {
    if (!init(state)) return;
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<int16_t> pad = drumPad(n);
    std::vector<int16_t> work(n);
    measure(state, n, [&] {
        allSixOn();
        work = pad;
        benchmark::DoNotOptimize(DPFX_render(work.data(), static_cast<int32_t>(n)));
    });
}
BENCHMARK(BM_AllSix)->Arg(44100)->Arg(220500)->UseManualTime();

// One preset redesign; x_realtime = 1 s / redesign time (20 means 5 % of a 1 s pad).
void BM_SetColourRedesign(benchmark::State& state) {
    if (!init(state)) return;
    measure(state, 44100, [] { DPFX_Reverb_SetColour(3); });
}
BENCHMARK(BM_SetColourRedesign)->UseManualTime();

// Reading and validating our constants file; x_realtime = 1 s / read time (50 means 2 %).
void BM_ReadConstants(benchmark::State& state) {
    const std::string native = yx::sys::toNative(constantsPath()).value_or("");
    measure(state, 44100, [&] { benchmark::DoNotOptimize(pattern::readFile(native).constants.has_value()); });
}
BENCHMARK(BM_ReadConstants)->UseManualTime();

}  // namespace
}  // namespace yx::padfx::bench
