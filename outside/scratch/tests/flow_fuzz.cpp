// Any bytes as a flow file: parsed, drawn into a render over a short wave, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "outside/scratch/flow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto flow = yx::scratch::parseFlow(std::span<const uint8_t>(data, size));
    if (!flow || flow->size() > 64) return 0;
    // Long takes render for long: only flows that end within 2 s are rendered here (the
    // length limit itself is tested by the unit tests).
    for (const auto& r : *flow)
        if (r.t > 2000) return 0;
    static const std::vector<float> wave(4410, 0.25f);
    (void)yx::scratch::renderScratch(wave, *flow, 10, 700, 20000);
    return 0;
}
