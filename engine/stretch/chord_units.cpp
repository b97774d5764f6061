// Longer repeat units for chords. The notes of a chord share no short common period: the best
// lag below 1799 samples leaves one note or another a tenth of a cycle out of phase, and a
// stretch that repeats or skips that lag again and again moves the note's pitch by that tenth
// at every seam (12 cents at twice the length). A lag of a few thousand samples usually brings
// every note back nearly in phase; it is found on a coarse copy of the signal (every fourth
// sample, averaged) and confirmed on the samples themselves.
#include "engine/stretch/chord_units.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace yx::stretch {
namespace {

constexpr int32_t kWindow = 1024;     // samples compared at each lag
constexpr int32_t kCoarse = 4;        // the coarse copy keeps one value per four samples
constexpr int32_t kCoarseWindow = kWindow / kCoarse;
constexpr int32_t kSegment = kWindow + kLongestUnit + 2 * kCoarse + 2;
constexpr int32_t kCoarseSegment = kSegment / kCoarse;
constexpr double kCleanRepeat = 2e-3;  // at or below: the period itself repeats cleanly
constexpr double kTonal = 0.3;         // above: no steady tone to keep in phase (noise, attacks)
constexpr double kGoodUnit = 0.1;      // a longer unit must match at least this well
constexpr double kBetterBy = 3.0;      // ... and this many times better than the period
constexpr int kCandidates = 3;

// The sum of a[i] b[i] over n values (a multiple of 8), in eight lanes the compiler vectorises.
float dot(const float* a, const float* b, int32_t n) {
    std::array<float, 8> lane{};
    for (int32_t i = 0; i < n; i += 8)
        for (int k = 0; k < 8; ++k) lane[size_t(k)] += a[i + k] * b[i + k];
    return ((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7]));
}

// The squared difference between the window and its copy `lag` later, relative to their energy
// (0 = the same, 1 = unrelated, 2 = opposite). energy[i] sums the squares of values[0 .. i-1].
double mismatch(const float* values, const double* energy, int32_t window, int32_t lag) {
    const double e0 = energy[window], e1 = energy[lag + window] - energy[lag];
    const double total = e0 + e1;
    if (!(total > 0.0)) return 2.0;
    return std::max(0.0, total - 2.0 * double(dot(values, values + lag, window))) / total;
}

}  // namespace

struct ChordUnits::Scratch {
    std::array<float, kSegment> fine{};
    std::array<double, kSegment + 1> fineEnergy{};
    std::array<float, kCoarseSegment> coarse{};
    std::array<double, kCoarseSegment + 1> coarseEnergy{};
};

ChordUnits::ChordUnits() : scratch_(std::make_unique<Scratch>()) {}
ChordUnits::~ChordUnits() = default;

int32_t ChordUnits::unitAt(FloatSamples x, int64_t start, int32_t period, int64_t origin) {
    const int64_t position = origin + start;
    if (period <= 0 || position < nextCheck_) return period;
    const Found f = find(x, start, period);
    if (f.length > 0) {
        wait_ = kFirstWait;
        return f.length;
    }
    if (f.clean) {
        nextCheck_ = position + kCleanWait;
    } else {
        nextCheck_ = position + wait_;
        wait_ = std::min(2 * wait_, kLongestWait);
    }
    return period;
}

ChordUnits::Found ChordUnits::find(FloatSamples x, int64_t start, int32_t period) {
    if (period >= kLongestUnit || start < 0) return {};
    Scratch& s = *scratch_;
    // The stretch from the window start on, with zeros past the float array.
    const int64_t have = std::clamp<int64_t>(static_cast<int64_t>(x.count) - start, 0, kSegment);
    // How well the period itself repeats; most periods repeat cleanly or not at all, and
    // that is told from the two windows alone.
    const int64_t ownReach = int64_t(period) + kWindow;
    if (have >= ownReach) {
        const float* w = x.x + start;
        const double e0 = dot(w, w, kWindow), e1 = dot(w + period, w + period, kWindow);
        const double total = e0 + e1;
        const double own = total > 0.0 ? std::max(0.0, total - 2.0 * double(dot(w, w + period, kWindow))) / total : 2.0;
        if (own <= kCleanRepeat) return {0, true};
        if (own > kTonal) return {};
    }
    if (have > 0) std::memcpy(s.fine.data(), x.x + start, size_t(have) * sizeof(float));
    std::fill(s.fine.begin() + have, s.fine.end(), 0.0f);
    s.fineEnergy[0] = 0.0;
    for (int32_t i = 0; i < kSegment; ++i) s.fineEnergy[size_t(i) + 1] = s.fineEnergy[size_t(i)] + double(s.fine[size_t(i)]) * s.fine[size_t(i)];

    const double own = mismatch(s.fine.data(), s.fineEnergy.data(), kWindow, period);
    if (own <= kCleanRepeat) return {0, true};
    if (own > kTonal) return {};

    for (int32_t m = 0; m < kCoarseSegment; ++m) {
        const float* f = s.fine.data() + m * kCoarse;
        s.coarse[size_t(m)] = 0.25f * ((f[0] + f[1]) + (f[2] + f[3]));
    }
    s.coarseEnergy[0] = 0.0;
    for (int32_t m = 0; m < kCoarseSegment; ++m)
        s.coarseEnergy[size_t(m) + 1] = s.coarseEnergy[size_t(m)] + double(s.coarse[size_t(m)]) * s.coarse[size_t(m)];

    // The deepest local minima of the coarse mismatch above the period.
    const int32_t first = period / kCoarse + 1, last = kLongestUnit / kCoarse;
    std::array<std::pair<double, int32_t>, kCandidates> best;
    best.fill({3.0, 0});
    double before = mismatch(s.coarse.data(), s.coarseEnergy.data(), kCoarseWindow, first - 1);
    double here = mismatch(s.coarse.data(), s.coarseEnergy.data(), kCoarseWindow, first);
    for (int32_t lag = first; lag < last; ++lag) {
        const double after = mismatch(s.coarse.data(), s.coarseEnergy.data(), kCoarseWindow, lag + 1);
        if (here <= before && here <= after && here < best.back().first) {
            best.back() = {here, lag};
            std::sort(best.begin(), best.end());
        }
        before = here;
        here = after;
    }
    // Each candidate confirmed on the samples, one coarse step either side.
    Found found;
    double bestFine = std::min(own / kBetterBy, kGoodUnit);
    for (const auto& [value, lag] : best) {
        if (lag == 0) continue;
        const int32_t from = std::max(lag * kCoarse - kCoarse - 1, period + 1);
        const int32_t to = std::min(lag * kCoarse + kCoarse + 1, kLongestUnit);
        for (int32_t j = from; j <= to; ++j) {
            const double q = mismatch(s.fine.data(), s.fineEnergy.data(), kWindow, j);
            if (q < bestFine) {
                bestFine = q;
                found.length = j;
            }
        }
    }
    return found;
}

}  // namespace yx::stretch
