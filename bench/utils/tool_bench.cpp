// AStretch from 800 x 600 to 1920 x 1080 against a plain nearest-pixel copy of the same
// sizes; the target is one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/utils/paired.h"
#include "utils/tool/tool_core.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

// Source row y × a.height / b.height, so destination row 540 of 1080 reads source row 300 of 600.
// Each pixel copies 3 bytes and is written into destination row y + 1.
void nearestCopy(const yx::tool::Slot& a, const yx::tool::Slot& b) {
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* src = a.bits + static_cast<size_t>(y * a.height / b.height) * a.stride;
        uint8_t* dst = b.bits + static_cast<size_t>(y + 1) * b.stride;
        for (int32_t x = 0; x < b.width; ++x) std::memcpy(dst + 3 * x, src + 3 * (x * a.width / b.width), 3);
    }
}

void BM_StretchBackground(benchmark::State& state) {
    yx::tool::PictureSlots slots;
    slots.tempPic(800, 600, 0);
    slots.tempPic(1920, 1080, 1);
    const auto& a = slots.slot(0);
    // Mixing i with i >> 11 keeps rows from repeating the same pattern.
    for (size_t i = 0; i < a.stride * 602; ++i) a.bits[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    const auto [ours, reference] = yx::bench::timePaired(
        state, [&] { benchmark::DoNotOptimize(slots.stretch()); }, [&] { nearestCopy(slots.slot(0), slots.slot(1)); });
    // Mean seconds per stretch divided by one 60 Hz frame.
    state.counters["ratio_to_frame"] = ours / kFrameSeconds;  // target <= 1
    state.counters["ratio_to_nearest_copy"] = ours / reference;
}
BENCHMARK(BM_StretchBackground)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
