// The renderer's calls into the drum machine and the recorder, answered as if neither were
// there: for the tests and benchmarks of the mix alone.
#pragma once

#include <cstdint>

#include "engine/render/render.h"

namespace yx::engine::testing {

// The renderer's calls with no drum machine and no recorder behind them.
inline RenderSeams renderSeamsWithoutDrumsOrRecorder() {
    return RenderSeams{
        .drumsPresent = [] { return false; },
        .renderDrumBlock = [](int16_t*, int32_t) {},
        .drumVolume = [] { return 0; },
        .duplexMeasuring = [] { return false; },
        .recordingArmed = [] { return 0; },
        .startRecorder = [] {},
        .duplexRunning = [] { return false; },
        .recordPosition = [] { return -1; },
    };
}

}  // namespace yx::engine::testing
