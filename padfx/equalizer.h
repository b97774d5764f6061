// The ten-band equaliser: low shelf, eight peaking bands, high shelf, in series over a
// float block. The band table, coefficients and histories are module-level, so band gains
// outlive the object (a second initialisation keeps them).
#pragma once

#include <cstdint>

namespace yx::padfx {

struct EqBandCoefficients {
    float b0, b1, b2, a1, a2;
};

// How the cascade runs: in vector lanes with 32 vector registers (AVX-512), in vector lanes
// with 16 (AVX2), or scalar; every path gives the same bits.
enum class EqPath { Widest, Avx2, Scalar };

class cEqualizer {
public:
    static constexpr int kBandsInUse = 10;
    static constexpr int kBandSlots = 30;

    cEqualizer();  // clears the histories and computes bands 0..9 from the current gains

    // value in thousandths (500 = flat); band and gain are clamped as the export says.
    static void setBand(int32_t band, int32_t value);
    static float gain(int band);
    static EqBandCoefficients coefficients(int band);
    // Back to the load state: every gain flat, histories cleared.
    static void restoreLoadState();

    void reset();
    // Filters `first` (and `second` when given, with its own histories) in place.
    // Where the processor has AVX2 the bands run side by side in the lanes of vectors.
    void process(float* first, float* second, int32_t count);
    // For the tests: the path to take at most (the widest one the processor has by default).
    static void limitPath(EqPath path);
};

}  // namespace yx::padfx
