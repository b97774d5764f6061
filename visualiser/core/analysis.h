// The sound side of a frame: the slice of the played sound read from the host's ring, the
// loudness of both channels with the beat, the shaped wave the oscilloscope draws, and a
// 1024-point spectrum.
//
// The ring is the output stage's animator ring: 16-bit stereo frames written by another
// thread without a lock, and the 32-bit play position in bytes just before the first data
// byte. Frames are read as whole 32-bit words (relaxed), the position with acquire order.
// A ring too small for one slice and one transform, of a size that is not whole frames, or
// misaligned counts as no ring: the waves and the transform input are cleared.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace yx::vis {

inline constexpr int kFftLength = 1024;
inline constexpr int kFftOrder = 10;
inline constexpr int kShapingGroups = 4096;
inline constexpr int kShapingCurves = 8;
inline constexpr int kLevelHistory = 1000;
// The level of silence: a mean |sample| below 1 counts as 1, so ln gives 0.
inline constexpr int32_t kSilenceLevel = -11000;
// The search for a rising zero crossing gives up after this many frames.
inline constexpr int kTriggerSearch = 513;

// The shaping table, [group][curve] with groups 0..4095 (2048 = silence) and curves 0..7.
class ShapingTable {
  public:
    void build();
    int16_t at(int group, int curve) const { return values_[size_t(group) * kShapingCurves + size_t(curve)]; }
    // The positive half's value for k = 0..2047 and a curve, from its two formulas.
    static int32_t positive(int k, int curve);

  private:
    std::vector<int16_t> values_;
};

// Bit-reversal of a 10-bit index.
int bitReversed(int index);

// Tables of the transform: bit reversal, one twiddle per butterfly, the Gaussian window in
// bit-reversed order.
struct FftTables {
    std::vector<int16_t> bitReverse;  // [kFftLength]
    std::vector<double> cosines, sines;  // [span + m] for span 1..512, m < span
    std::vector<int16_t> window;     // [kFftLength], bit-reversed order
    void build();
};

// In-place radix-2 decimation-in-time transform of kFftLength points already in
// bit-reversed order.
void transform(std::complex<double>* data, const FftTables& tables);

struct SoundAnalysis {
    int width = 0, height = 0;
    int samplesPerColumn = 1;
    bool shapingOn = true;

    std::vector<int16_t> leftWave, rightWave, leftShaped, rightShaped;
    ShapingTable shaping;
    FftTables fft;
    std::vector<std::complex<double>> fftBuffer;  // kFftLength + 4
    std::vector<int16_t> spectrum;                // kFftLength, first half used

    double frameRate = 25.0;
    std::vector<int32_t> leftLevels, rightLevels;  // kLevelHistory each
    int levelIndex = 0;
    int historyLength = 1;
    int32_t averageLevel = 0;
    bool beat = false;
    int64_t lastFrameMs = -1;

    // Allocates every array for a frame of width x height and builds the tables; clears
    // the levels (frame rate 25, history 1, average 0, no beat).
    void setUp(int frameWidth, int frameHeight);
    void release();
    bool ready() const { return width > 0 && !leftWave.empty(); }

    // Sound input: a null ring clears both waves and the transform input.
    void readSlice(const uint8_t* ringData, int64_t ringBytes);
    // Frame rate from the time since the previous frame (a step under 1 ms counts as 1).
    void measureFrameRate(int64_t nowMs);
    void measureLevels();
    void shapeWaves();
    void computeSpectrum();
    // All of the above after the input, in order.
    void analyse();

    int32_t latestLeftLevel() const { return leftLevels[size_t(levelIndex)]; }
    int32_t latestRightLevel() const { return rightLevels[size_t(levelIndex)]; }

    // The level of a wave: (ln(mean |s|) - 5) x 2200, integer part.
    static int32_t levelOf(const int16_t* wave, int count);
    // Whether a ring of this many bytes at this address can serve a frame of `width`.
    static bool usableRing(const uint8_t* ringData, int64_t ringBytes, int width);

  private:
    void clearInput();
};

}  // namespace yx::vis
