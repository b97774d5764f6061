#include "padfx/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "padfx/arith.h"

namespace yx::padfx {

namespace {

constexpr double kRate = 44100.0;
constexpr float kFlat = 0.5f;

struct BandTable {
    float freq[cEqualizer::kBandSlots];
    float width[cEqualizer::kBandSlots];
    float gain[cEqualizer::kBandSlots];
    EqBandCoefficients c[cEqualizer::kBandSlots];
    // Histories indexed by 2 * band + channel.
    float x1[2 * cEqualizer::kBandSlots], x2[2 * cEqualizer::kBandSlots];
    float y1[2 * cEqualizer::kBandSlots], y2[2 * cEqualizer::kBandSlots];
};

BandTable makeTable() {
    static constexpr float kFreq[cEqualizer::kBandsInUse] = {60, 80, 160, 320, 640, 1100, 2200, 4500, 9000, 12000};
    BandTable t{};
    for (int i = 0; i < cEqualizer::kBandSlots; ++i) {
        t.freq[i] = i < cEqualizer::kBandsInUse ? kFreq[i] : 0.0f;
        t.width[i] = 0.25f;
        t.gain[i] = kFlat;
        t.c[i] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
    return t;
}

BandTable gTable = makeTable();

void clearHistories(int index) {
    gTable.x1[index] = gTable.x2[index] = gTable.y1[index] = gTable.y2[index] = 0.0f;
}

void computeBand(int band) {
    const double k = static_cast<float>(std::tan(std::numbers::pi * gTable.freq[band] / kRate));
    const double k2 = static_cast<float>(k * k);
    const double g = gTable.gain[band];
    const bool lowShelf = band == 0;
    const bool highShelf = band == cEqualizer::kBandsInUse - 1;
    const double gainDb = (lowShelf || highShelf) ? 24.0 * g - 12.0 : 36.0 * g - 18.0;
    const double v = toFloat(std::pow(10.0, std::fabs(gainDb) / 20.0));
    const double w = gTable.width[band];
    const double r2 = std::numbers::sqrt2;
    const double r2v = std::sqrt(2.0 * v);
    double b0, b1, b2, a1, a2;
    if (lowShelf) {
        if (gainDb >= 0) {
            const double d = 1 + r2 * k + k2;
            b0 = (1 + r2v * k + v * k2) / d;
            b1 = 2 * (v * k2 - 1) / d;
            b2 = (1 - r2v * k + v * k2) / d;
            a1 = 2 * (k2 - 1) / d;
            a2 = (1 - r2 * k + k2) / d;
        } else {
            const double d = 1 + r2v * k + v * k2;
            b0 = (1 + r2 * k + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - r2 * k + k2) / d;
            a1 = 2 * (v * k2 - 1) / d;
            a2 = (1 - r2v * k + v * k2) / d;
        }
    } else if (highShelf) {
        if (gainDb >= 0) {
            const double d = 1 + r2 * k + k2;
            b0 = (v + r2v * k + k2) / d;
            b1 = 2 * (k2 - v) / d;
            b2 = (v - r2v * k + k2) / d;
            a1 = 2 * (k2 - 1) / d;
            a2 = (1 - r2 * k + k2) / d;
        } else {
            const double d = v + r2v * k + k2;
            b0 = (1 + r2 * k + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - r2 * k + k2) / d;
            const double r2iv = std::sqrt(2.0 / v);
            const double e = 1 + r2iv * k + k2 / v;
            a1 = 2 * (k2 / v - 1) / e;
            a2 = (1 - r2iv * k + k2 / v) / e;
        }
    } else {
        if (gainDb >= 0) {
            const double d = 1 + k * w + k2;
            b0 = (1 + v * k * w + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - v * k * w + k2) / d;
            a1 = b1;
            a2 = (1 - k * w + k2) / d;
        } else {
            const double d = 1 + v * k * w + k2;
            b0 = (1 + k * w + k2) / d;
            b1 = 2 * (k2 - 1) / d;
            b2 = (1 - k * w + k2) / d;
            a1 = b1;
            a2 = (1 - v * k * w + k2) / d;
        }
    }
    gTable.c[band] = {toFloat(b0), toFloat(b1), toFloat(b2), toFloat(a1), toFloat(a2)};
}

// Every band that is not flat, in series, in double precision, the bands side by side on
// successive samples (below), so their recurrences overlap in the processor instead of each
// band waiting for its own previous output. Outputs and histories are floats.
void filterBands(int channel, float* s, int32_t count) {
    struct Stage {
        double b0, b1, b2, a1, a2;
        float x1, x2, y1, y2;
    };
    Stage st[cEqualizer::kBandsInUse];
    int bands[cEqualizer::kBandsInUse];
    int n = 0;
    for (int band = 0; band < cEqualizer::kBandsInUse; ++band) {
        if (gTable.gain[band] == kFlat) continue;
        const EqBandCoefficients& c = gTable.c[band];
        const int i = 2 * band + channel;
        st[n] = {c.b0, c.b1, c.b2, c.a1, c.a2, gTable.x1[i], gTable.x2[i], gTable.y1[i], gTable.y2[i]};
        bands[n++] = band;
    }
    if (n == 0) return;
    const auto step = [](Stage& f, float x) {
        // The feedback of the last output goes in last, so that it waits for one add only.
        const double acc = (f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a2 * f.y2) - f.a1 * f.y1;
        const float y = toFloat(acc);
        f.x2 = f.x1;
        f.x1 = x;
        f.y2 = f.y1;
        f.y1 = y;
        return y;
    };
    // Skewed: at step t band j filters sample t - j, taking what band j - 1 gave one step
    // before (from the highest band down, so each takes it before it is replaced). The bands
    // of one step do not wait for each other; each band sees its samples in order, so every
    // output is the plain cascade's.
    float carried[cEqualizer::kBandsInUse + 1];
    const auto skewedStep = [&](int32_t t, int lowest, int highest) {
        for (int j = highest; j >= lowest; --j) {
            const float y = step(st[j], j == 0 ? s[t] : carried[j]);
            if (j == n - 1) {
                s[t - j] = y;
            } else {
                carried[j + 1] = y;
            }
        }
    };
    // Step t runs the bands j with 0 <= t - j < count: the first n - 1 steps fill the
    // cascade, the last n - 1 empty it.
    const int32_t steps = count + n - 1;
    const int32_t filled = std::min<int32_t>(n - 1, steps);
    for (int32_t t = 0; t < filled; ++t) skewedStep(t, int(std::max<int32_t>(0, t - count + 1)), int(t));
    for (int32_t t = n - 1; t < count; ++t) skewedStep(t, 0, n - 1);
    for (int32_t t = std::max<int32_t>(count, n - 1); t < steps; ++t) skewedStep(t, int(t - count + 1), n - 1);
    for (int j = 0; j < n; ++j) {
        const int i = 2 * bands[j] + channel;
        gTable.x1[i] = st[j].x1;
        gTable.x2[i] = st[j].x2;
        gTable.y1[i] = st[j].y1;
        gTable.y2[i] = st[j].y2;
    }
}

}  // namespace

cEqualizer::cEqualizer() {
    reset();
    for (int band = 0; band < kBandsInUse; ++band) computeBand(band);
}

void cEqualizer::setBand(int32_t band, int32_t value) {
    band = clampInt(band, 0, kBandSlots - 1);
    float g = static_cast<float>(value * 0.001);
    if (g < 0.0f) g = 0.0f;
    if (gTable.gain[band] == kFlat && g != kFlat) {
        clearHistories(2 * band);
        clearHistories(2 * band + 1);
    }
    gTable.gain[band] = g;
    computeBand(band);
}

float cEqualizer::gain(int band) { return gTable.gain[clampInt(band, 0, kBandSlots - 1)]; }

EqBandCoefficients cEqualizer::coefficients(int band) { return gTable.c[clampInt(band, 0, kBandSlots - 1)]; }

void cEqualizer::restoreLoadState() { gTable = makeTable(); }

void cEqualizer::reset() {
    std::memset(gTable.x1, 0, sizeof gTable.x1);
    std::memset(gTable.x2, 0, sizeof gTable.x2);
    std::memset(gTable.y1, 0, sizeof gTable.y1);
    std::memset(gTable.y2, 0, sizeof gTable.y2);
}

void cEqualizer::process(float* first, float* second, int32_t count) {
    filterBands(0, first, count);
    if (second) filterBands(1, second, count);
}

}  // namespace yx::padfx
