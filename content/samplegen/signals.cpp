/*
 * Makes deterministic 16-bit test signals: each generator fills a vector from a closed formula or
 * from a seeded xorshift generator. clip rounds and saturates every value to the int16 range. mix
 * and interleave combine signals, padding the shorter input with zeros.
 */
#include "content/samplegen/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace yx::samplegen {
namespace {

// Rounds first, then clamps, so 40000.6 becomes 32767 and -2.4 becomes -2.
int16_t clip(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

// xorshift32: small, fast and the same everywhere.
struct Rng {
    uint32_t s;
    // Under xorshift a zero state stays zero forever, so seed 0 is replaced by a fixed nonzero
    // state.
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Maps the full 32-bit range onto [-1, 1]: 0 gives -1 and 4294967295 gives +1.
    double uniform() { return double(next()) / 4294967295.0 * 2.0 - 1.0; }
};

}  // namespace

Samples sine(size_t frames, double hz, double amplitude, double rate, double phase) {
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) out[i] = clip(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate + phase));
    return out;
}

Samples square(size_t frames, double hz, double amplitude, double rate) {
    Samples out(frames);
    // The phase fraction (i·hz/rate mod 1) picks +amplitude for the first half of each period; at
    // 100 Hz and a rate of 44100 the sign flips every 220.5 frames.
    for (size_t i = 0; i < frames; ++i) out[i] = clip(std::fmod(double(i) * hz / rate, 1.0) < 0.5 ? amplitude : -amplitude);
    return out;
}

Samples saw(size_t frames, double hz, double amplitude, double rate) {
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) out[i] = clip(amplitude * (2.0 * std::fmod(double(i) * hz / rate, 1.0) - 1.0));
    return out;
}

Samples clicks(size_t frames, std::initializer_list<size_t> at, int16_t value) {
    Samples out(frames, 0);
    for (size_t i : at) {
        if (i < frames) out[i] = value;
    }
    return out;
}

Samples impulses(size_t frames, size_t every, int16_t value) {
    Samples out(frames, 0);
    // every = 0 writes nothing, so the result is silence rather than an endless loop.
    for (size_t i = 0; every > 0 && i < frames; i += every) out[i] = value;
    return out;
}

Samples noise(size_t frames, double amplitude, uint32_t seed) {
    Rng rng(seed);
    Samples out(frames);
    for (auto& v : out) v = clip(amplitude * rng.uniform());
    return out;
}

Samples silence(size_t frames) { return Samples(frames, 0); }

Samples constant(size_t frames, int16_t value) { return Samples(frames, value); }

Samples ramp(size_t frames, int16_t from, int16_t to) {
    Samples out(frames);
    for (size_t i = 0; i < frames; ++i) {
        // t runs from 0 to 1, so the last frame equals `to`: 5 frames from 0 to 100 give 0, 25,
        // 50, 75, 100. A one-frame ramp is just `from`.
        const double t = frames > 1 ? double(i) / double(frames - 1) : 0.0;
        out[i] = clip(from + (to - from) * t);
    }
    return out;
}

Samples musicLike(size_t frames, uint32_t seed) {
    Rng rng(seed);
    Samples out(frames);
    const double rate = 44100.0;
    // 44100 × 60 / 140 / 2 = 9450 frames per eighth note.
    const size_t beat = size_t(rate * 60.0 / 140.0 / 2.0);  // eighth notes at 140 BPM
    const double notes[] = {110.0, 130.81, 146.83, 164.81, 196.0, 220.0};
    double hz = notes[0];
    for (size_t i = 0; i < frames; ++i) {
        if (i % beat == 0) hz = notes[rng.next() % 6];
        const double t = double(i) / rate;
        // The decay restarts with each note; after 0.12 s (5292 frames) the envelope is e^-1,
        // about 0.37.
        const double env = std::exp(-double(i % beat) / (rate * 0.12));
        double v = 0;
        for (int h = 1; h <= 4; ++h) v += std::sin(2 * std::numbers::pi * hz * h * 1.003 * t) / h;
        v = 9000.0 * env * v + 1200.0 * rng.uniform() * env;
        out[i] = clip(v);
    }
    return out;
}

Samples mix(const Samples& a, const Samples& b) {
    Samples out(std::max(a.size(), b.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        // The sum is taken in int and then saturated, so 30000 + 10000 gives 32767 instead of
        // wrapping.
        out[i] = clip(x + y);
    }
    return out;
}

Samples interleave(const Samples& left, const Samples& right) {
    const size_t n = std::max(left.size(), right.size());
    Samples out(2 * n);
    for (size_t i = 0; i < n; ++i) {
        // Left values land on even indices and right values on odd ones; the shorter side is
        // padded with zeros.
        out[2 * i] = i < left.size() ? left[i] : 0;
        out[2 * i + 1] = i < right.size() ? right[i] : 0;
    }
    return out;
}

}  // namespace yx::samplegen
