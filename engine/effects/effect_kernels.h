// The engine's sample-processing kernels: the effect chain of the sample player and the
// pads, the grain shifter of the sample player, and the pad mixer of the drum buffer.
// Plain functions over buffers; the caller passes the state (the engine holds one of each).
// All arithmetic is fixed-point with 32-bit products that wrap as the machine word does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace yx::engine {

// entry(x) = x XOR 0x3830 taken as a signed 16-bit value.
inline int32_t XorShaper(int32_t x) { return int16_t(uint16_t(uint16_t(x) ^ 0x3830u)); }

inline constexpr int32_t kGrainWindowLength = 47250;
inline constexpr int32_t kGrainPhaseEnd = kGrainWindowLength * 256;
// The Gaussian grain window (peak 8191), built once on first use.
const std::array<int32_t, kGrainWindowLength>& GrainWindow();

struct EffectCoefficients {
    int32_t FilterOn = 0, EchoOn = 0, DistortionOn = 0, VolumeOn = 0, RobotOn = 0;
    int32_t ShaperMix = 0;                 // /4096
    int32_t BoxLength = 1, BoxGain = 16384;  // samples, /16384
    int32_t ResCoefA = 0, ResCoefB = 0;    // /4096
    int32_t FilterDry = 0, FilterWet = 0;  // /8192
    int32_t RobotDelay = 1, RobotFeedback = 0, RobotLevel = 0;  // samples, /1024
    int32_t DriveAmount = 0, DriveGain = 0;                     // -, /8192
    int32_t EchoDelay = 1, EchoFeedback = 0, EchoLevel = 0;     // samples, /1024
    int32_t OutputGain = 1024;                                  // /1024
    int32_t ClipLimit = 519984;
};

inline constexpr int kBoxRingCells = 1515;
inline constexpr int32_t kSlewStart = 512;

struct EffectChainState {
    std::array<int32_t, kBoxRingCells> box{};
    int32_t boxWrite = 0;
    int32_t boxSum = 0;
    int32_t w1 = 0, w2 = 0, y1 = 0, y2 = 0;  // band-pass history
    int32_t drivePrev = 0;
    int32_t slewLast = 0;
    int32_t slewLimit = kSlewStart;
    std::vector<int32_t> robotLine;  // half a bar of cells each
    std::vector<int32_t> echoLine;

    explicit EffectChainState(size_t lineCells = 37800) : robotLine(lineCells, 0), echoLine(lineCells, 0) {}
    // Both lines and the box ring cleared, every history 0, slew limit 512.
    void reset();
    // Sum of the last `length` box cells before the write position (after a new BoxLength).
    void recomputeBoxSum(int32_t length);
};

// Processes (outEnd - out) samples from in to out. linePos is the position of the first
// sample on the robot and echo lines. In stretch mode the chain is a plain copy.
void EffectChain(const EffectCoefficients& c, EffectChainState& s, int16_t* out, int16_t* outEnd, int64_t linePos,
                 const int16_t* in, bool stretchMode);

// --- grain shifter ---

struct GrainParams {
    int32_t startStep = 1395;
    int32_t interval = 1395;
    int32_t phaseIncrement = 2200;
    int32_t outputRate = 16384;
};
// From the pitch factor f (16384 = unity); a factor below 1 counts as 1.
GrainParams computeGrainParams(int32_t pitch, bool stretchMode);

struct Grain {
    int32_t position = 0;
    int32_t phase = 0;
    bool active = false;
};

struct GrainShifter {
    static constexpr int kGrains = 5;
    int32_t startStep = 1395, interval = 1395, phaseIncrement = 2200;
    const int32_t* window = nullptr;
    int32_t windowLength = kGrainWindowLength;
    int32_t phaseEnd = kGrainPhaseEnd;
    const int16_t* source = nullptr;
    int16_t* output = nullptr;
    int32_t sourceLength = 0;
    int32_t count = 0;
    int32_t previous = 0, current = 0;
    int32_t outputRate = 16384;
    int32_t outputPhase = 0;
    int32_t countdown = 1;
    int32_t nextStart = 0;
    std::array<Grain, kGrains> grains{};
    int32_t due = 1;  // read index minus the last computed index, carried between runs

    void setParams(const GrainParams& p) {
        startStep = p.startStep;
        interval = p.interval;
        phaseIncrement = p.phaseIncrement;
        outputRate = p.outputRate;
    }
};

// Makes shifter.count samples into shifter.output. A source of length 0 gives silence.
void RunGrainShifter(GrainShifter& g);
// Sets the shifter up so that its first output is in steady state; true when the priming
// did not run out of grains.
bool PrimeGrainShifter(GrainShifter& g, const int16_t* source, int16_t* output, int32_t sourceLength, int32_t count);

// --- pad mixer ---

// Adds one mono pad sound into the stereo buffer (frames >= 128): placement below 121 left
// only, 121..135 both, 136 and above right only; with fade the tail fades out.
void MixPad(const int16_t* pad, int16_t* stereoOut, int32_t frames, bool fade, int32_t placement);

}  // namespace yx::engine
