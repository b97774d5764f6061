// The time-stretch page's two tempos: the measured tempo of the sample under time-stretch
// (SourceBPM) and the tempo it is stretched to (ZielBPM). One record serves the page's
// fields and sliders, its tempo dialog, the stretch preview and the takes; both start at the
// edition's base tempo.
#pragma once

#include <cstdint>

#include "platform/kit/numbers.h"

namespace yx::core {

struct StretchTempos {
    int32_t SourceBPM = 0;
    int32_t ZielBPM = 0;
    // The engine's stretch factor word: 16384 keeps the tempo; 0 when no target is set.
    int32_t stretchWord() const { return ZielBPM > 0 ? kit::roundedOrZero(SourceBPM * 16384.0 / ZielBPM) : 0; }
};

}  // namespace yx::core
