// The time-stretch page's two tempos: the measured tempo of the sample under time-stretch
// (SourceBPM) and the tempo it is stretched to (ZielBPM). One record serves the page's
// fields and sliders, its tempo dialog, the stretch preview and the takes; both start at the
// edition's base tempo.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/kit/numbers.h"

namespace yx::core {

struct StretchTempos {
    int32_t SourceBPM = 0;
    int32_t ZielBPM = 0;
    // The engine's stretch factor word: 16384 keeps the tempo; 0 when no target is set.
    int32_t stretchWord() const { return ZielBPM > 0 ? kit::roundedOrZero(SourceBPM * 16384.0 / ZielBPM) : 0; }
};

// The page's two tempo sliders (values 0..32767 from left to right) run evenly in whole BPM
// from half the base tempo (rounded) on the left to twice the base tempo on the right, so a
// slider to the right is faster and a click beside its knob moves one BPM.
inline int32_t stretchSlowest(int32_t base) { return kit::roundedOrZero((base > 0 ? base : 140) / 2.0); }
inline int32_t stretchFastest(int32_t base) { return 2 * (base > 0 ? base : 140); }
// The tempo of slider value v.
inline int32_t stretchSliderTempo(int32_t v, int32_t base) {
    const int32_t lo = stretchSlowest(base), hi = stretchFastest(base);
    return lo + kit::roundedOrZero(std::clamp(v, 0, 32767) * double(hi - lo) / 32767.0);
}
// The slider value that shows a tempo (held to the slider's range).
inline int32_t stretchSliderValue(int32_t tempo, int32_t base) {
    const int32_t lo = stretchSlowest(base), hi = stretchFastest(base);
    return kit::roundedOrZero((std::clamp(tempo, lo, hi) - lo) * 32767.0 / double(hi - lo));
}
// The slider's click step: one BPM (rounded up, so that each click reaches the next tempo).
inline int32_t stretchSliderStep(int32_t base) {
    const int32_t span = stretchFastest(base) - stretchSlowest(base);
    return (32767 + span - 1) / span;
}

}  // namespace yx::core
