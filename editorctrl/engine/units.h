// The editor's time units: frames at 44100 Hz, seconds, and bars at the fixed tempo of
// 140 beats per minute (one bar = 240/140 s = 75600 frames). Seconds -> frames and the
// conversion to 16-bit samples round halves away from zero, unlike the runtime kit's
// halves-to-even rounding.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/kit/saturating_cast.h"

namespace yx::editor {

inline constexpr double kTempo = 140.0;
inline constexpr int kRate = 44100;

inline int64_t secondsToFrames(double seconds) {
    return kit::saturatingCast<int64_t>(std::round(seconds * kRate));
}
inline double framesToSeconds(int64_t frames) { return double(frames) / kRate; }
inline double secondsToBars(double seconds) { return seconds * kTempo / 240.0; }
inline double barsToSeconds(double bars) { return bars * 240.0 / kTempo; }
inline int64_t barsToFrames(double bars) { return secondsToFrames(barsToSeconds(bars)); }
inline double framesToBars(int64_t frames) { return secondsToBars(framesToSeconds(frames)); }
// A bar position moved onto the nearest whole frame.
inline double quantiseBars(double bars) { return framesToBars(barsToFrames(bars)); }

// Round half away from zero, clamped to -32768..32767.
inline int16_t toSample16(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    return int16_t(r > 32767.0 ? 32767.0 : (r < -32768.0 ? -32768.0 : r));
}

}  // namespace yx::editor
