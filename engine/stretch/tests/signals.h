// Test signals for the stretcher: all deterministic, 16-bit mono.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/stretch/stretch_core.h"

namespace yx::stretch::test {

using Samples = std::vector<int16_t>;

inline int16_t clip16(double v) {
    return static_cast<int16_t>(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v))));
}

// A harmonic tone whose period of `period` samples repeats exactly.
inline Samples harmonicTone(int32_t n, int32_t period, double amplitude = 9000.0) {
    Samples one(static_cast<size_t>(period));
    const double w = 2.0 * M_PI / period;
    for (int32_t i = 0; i < period; ++i)
        one[i] = clip16(amplitude * (std::sin(w * i) + 0.5 * std::sin(2 * w * i + 0.3) +
                                     0.25 * std::sin(3 * w * i + 1.1)));
    Samples s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) s[i] = one[i % period];
    return s;
}

// Deterministic white noise.
inline Samples noise(int32_t n, double amplitude, uint32_t seed = 12345) {
    Samples s(static_cast<size_t>(n));
    uint32_t r = seed;
    for (auto& v : s) {
        r = r * 1664525u + 1013904223u;
        v = clip16(amplitude * ((r >> 8) / 8388608.0 - 1.0));
    }
    return s;
}

// A quiet tone with loud noise bursts of `burstLength` samples every `spacing` samples,
// the first at `first`. Returns the burst starts through `starts`.
inline Samples toneWithBursts(int32_t n, int32_t first, int32_t spacing, int32_t burstLength,
                              std::vector<int32_t>* starts, double toneAmplitude = 3.0,
                              double burstAmplitude = 14000.0) {
    Samples s = harmonicTone(n, 220, toneAmplitude);
    Samples burst = noise(burstLength, burstAmplitude, 777);
    for (int32_t p = first; p + burstLength <= n; p += spacing) {
        if (starts) starts->push_back(p);
        for (int32_t i = 0; i < burstLength; ++i) s[p + i] = clip16(s[p + i] + burst[i]);
    }
    return s;
}

// Speech-like pulse train: decaying resonances at a pitch period that glides.
inline Samples pulseTrain(int32_t n, int32_t periodStart, int32_t periodEnd, double amplitude = 12000.0) {
    Samples s(static_cast<size_t>(n), 0);
    double pos = 0.0;
    while (pos < n) {
        const double frac = pos / n;
        const int32_t period = static_cast<int32_t>(periodStart + (periodEnd - periodStart) * frac);
        const int32_t at = static_cast<int32_t>(pos);
        for (int32_t i = 0; i < period && at + i < n; ++i)
            s[at + i] = clip16(s[at + i] + amplitude * std::exp(-i / 60.0) * std::sin(2.0 * M_PI * i / 37.0));
        pos += period;
    }
    return s;
}

// A drum-like loop: kicks and snares at fixed steps over a quiet bass tone.
inline Samples drumLoop(int32_t n, int32_t step = 11025) {
    Samples s = harmonicTone(n, 400, 600.0);
    Samples snare = noise(4000, 9000.0, 4242);
    for (int32_t p = 0, beat = 0; p < n; p += step, ++beat) {
        for (int32_t i = 0; i < 4000 && p + i < n; ++i) {
            const double env = std::exp(-i / 700.0);
            const double v = (beat % 2 == 0)
                                 ? 16000.0 * env * std::sin(2.0 * M_PI * i * (60.0 - i * 0.008) / 44100.0)
                                 : snare[i] * env;
            s[p + i] = clip16(s[p + i] + v);
        }
    }
    return s;
}

// The float view the period search reads, as the engine builds it.
struct FloatView {
    std::vector<float> data;
    FloatSamples view() const { return {data.data(), data.size()}; }
};
inline FloatView floats(const Samples& s, double epsilon = 1e-10, int32_t zeros = 15000) {
    FloatView f;
    f.data.resize(s.size() + static_cast<size_t>(zeros));
    fillFloatSamples(s.data(), static_cast<int32_t>(s.size()), epsilon, zeros, f.data.data());
    return f;
}

// Period of a signal region by the smallest mean squared difference over lags lo .. hi.
inline double measuredPeriod(const int16_t* x, int32_t window, int32_t lo, int32_t hi) {
    double best = 1e300;
    int32_t bestLag = lo;
    for (int32_t lag = lo; lag <= hi; ++lag) {
        double sum = 0.0;
        for (int32_t i = 0; i < window; ++i) {
            const double d = double(x[i]) - double(x[i + lag]);
            sum += d * d;
        }
        if (sum < best) {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

// Runs a whole synthesis into one buffer until the table is used up.
inline Samples synthesiseAll(const Samples& src, const std::vector<int16_t>& table, float f,
                             const std::vector<int32_t>& attacks = {}) {
    StretchCore core;
    core.setFactor(f);
    core.setSource(src.data(), static_cast<int32_t>(src.size()));
    core.setTable(table.data(), static_cast<int32_t>(table.size()));
    core.setAttacks(attacks.data(), static_cast<int32_t>(attacks.size()));
    const int32_t longest = largestEntry(table.data(), table.size());
    const int64_t capacity = static_cast<int64_t>(src.size() * f) + 8 * (longest + 80) + 4096;
    Samples out(static_cast<size_t>(capacity), 0);
    core.synthesisStart(out.data(), capacity);
    while (core.synthesisRun(out.data(), 4096, capacity) > 0) {
    }
    out.resize(static_cast<size_t>(core.writeIndex()));
    return out;
}

}  // namespace yx::stretch::test
