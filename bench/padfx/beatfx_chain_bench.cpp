// The pad chain's stages alone and together on 1 s and 5 s pads, sixteen pads in a row,
// and the chain's construction.
#include <vector>

#include "bench/padfx/bench_support.h"
#include "padfx/beatfx.h"

namespace yx::padfx::bench {
namespace {

void switchAllOff() {
    DPFX_UseEqualizer(0);
    DPFX_UseOverdrive(0);
    DPFX_UseEcho(0);
    DPFX_UseReverb(0);
    DPFX_UseChorus(0);
    DPFX_UseSweep(0);
}

void equaliserOn() {
    for (int b = 0; b < 10; ++b) DPFX_EQ_SetBand(b, b % 2 ? 700 : 300);
    DPFX_UseEqualizer(1);
}
void overdriveOn() {
    DPFX_Overdrive_SetFilter(600);
    DPFX_Overdrive_SetDrive(700);
    DPFX_UseOverdrive(1);
}
void echoOn() {
    DPFX_Echo_SetPattern(4);
    DPFX_Echo_SetDelayTimeFader(300);
    DPFX_Echo_SetFeedback(700);
    DPFX_Echo_SetFXVolume(600);
    DPFX_UseEcho(1);
}
void chorusOn() {
    DPFX_UseChorus(1);
    DPFX_Chorus_SetVoices(8);
    DPFX_Chorus_SetVolume(800);
    DPFX_Chorus_SetSpeed(700);
}
void sweepOn() {
    DPFX_UseSweep(1);
    DPFX_Sweep_SetDepth(1000);
    DPFX_Sweep_SetResonance(500);
    DPFX_Sweep_SetSpeed(800);
}
void allFiveOn() {
    equaliserOn();
    overdriveOn();
    echoOn();
    chorusOn();
    sweepOn();
}

void renderWith(benchmark::State& state, void (*setup)()) {
    if (DPFX_init(constantsPath().c_str()) != 0) {
        state.SkipWithError("the chain could not be built");
        return;
    }
    switchAllOff();
    setup();
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<int16_t> pad = drumPad(n);
    std::vector<int16_t> work(n);
    measure(state, n, [&] {
        work = pad;
        benchmark::DoNotOptimize(DPFX_render(work.data(), static_cast<int32_t>(n)));
    });
}

void BM_Equaliser(benchmark::State& s) { renderWith(s, equaliserOn); }
void BM_Overdrive(benchmark::State& s) { renderWith(s, overdriveOn); }
void BM_EchoPattern4(benchmark::State& s) { renderWith(s, echoOn); }
void BM_Chorus8Voices(benchmark::State& s) { renderWith(s, chorusOn); }
void BM_SweepDepth1000(benchmark::State& s) { renderWith(s, sweepOn); }
void BM_AllFive(benchmark::State& s) { renderWith(s, allFiveOn); }

BENCHMARK(BM_Equaliser)->Arg(44100)->Arg(220500)->UseManualTime();
BENCHMARK(BM_Overdrive)->Arg(44100)->Arg(220500)->UseManualTime();
BENCHMARK(BM_EchoPattern4)->Arg(44100)->Arg(220500)->UseManualTime();
BENCHMARK(BM_Chorus8Voices)->Arg(44100)->Arg(220500)->UseManualTime();
BENCHMARK(BM_SweepDepth1000)->Arg(44100)->Arg(220500)->UseManualTime();
BENCHMARK(BM_AllFive)->Arg(44100)->Arg(220500)->UseManualTime();

// Sixteen 1 s pads re-rendered in a row, each with the host's switch-on resets.
void BM_SixteenPads(benchmark::State& state) {
    if (DPFX_init(constantsPath().c_str()) != 0) {
        state.SkipWithError("the chain could not be built");
        return;
    }
    switchAllOff();
    const std::vector<int16_t> pad = drumPad(44100);
    std::vector<int16_t> work(44100);
    measure(state, 16 * 44100, [&] {
        for (int p = 0; p < 16; ++p) {
            allFiveOn();
            work = pad;
            benchmark::DoNotOptimize(DPFX_render(work.data(), 44100));
        }
    });
}
BENCHMARK(BM_SixteenPads)->UseManualTime();

// Building the chain (shaper, sine and sweep tables, reading the constants and the first
// reverb design). x_realtime here is 1 s of audio / construction time: 10 means one call
// costs 10 % of a 1 s pad's real time.
void BM_Init(benchmark::State& state) {
    measure(state, 44100, [] { benchmark::DoNotOptimize(DPFX_init(constantsPath().c_str())); });
}
BENCHMARK(BM_Init)->UseManualTime();

}  // namespace
}  // namespace yx::padfx::bench
