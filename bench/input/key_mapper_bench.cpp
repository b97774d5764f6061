// The pad-key poll: TasteGedrueckt for the sixteen pad-key names as one tick asks them,
// against the same 26 virtual keys read with plain getAsyncKeyState calls in a loop, in the
// same run (ratio_to_reference; target <= 1.5). 1000 ticks per iteration; a few keys held.
// Measured 1.1-1.2 (Release, 5 repetitions, on the shared 8-core machine under load).
#include <benchmark/benchmark.h>

#include "app/ui/input/key_mapper.h"
#include "bench/gui/bench_ratio.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace {

using namespace yx;

constexpr int kTicks = 1000;
constexpr int kPadKeys[] = {48, 96, 49, 97, 50, 98, 51, 99,  52, 100, 53, 101, 54,
                            102, 55, 103, 56, 104, 57, 105, 69, 68, 67, 82, 70, 86};

void BM_PadKeyPollRatio(benchmark::State& state) {
    gui::initialize(gui::BackendKind::Headless);
    for (int vk : {49, 101, 69}) gui::headless::keyDown(vk);
    const ui::input::KeyMapper keys;
    int reported = 0, plainReported = 0;
    bench::runWithReference(
        state,
        [&] {
            for (int t = 0; t < kTicks; ++t)
                for (std::string_view name : ui::input::kPadKeyNames) reported += keys.TasteGedrueckt(name);
            benchmark::DoNotOptimize(reported);
        },
        [&] {
            for (int t = 0; t < kTicks; ++t)
                for (int vk : kPadKeys) {
                    const int16_t s = gui::getAsyncKeyState(vk);
                    plainReported += (s < 0 || s == 1);
                }
            benchmark::DoNotOptimize(plainReported);
        });
    for (int vk : {49, 101, 69}) gui::headless::keyUp(vk);
    gui::shutdown();
}

}  // namespace

BENCHMARK(BM_PadKeyPollRatio)->UseManualTime();
