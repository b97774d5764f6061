// The engine's parameter table from the host's side: RWaveParam with the track gains,
// RGetParam, and the effect-pad mapping that turns entries 19..36 into the coefficients of
// the effect chain.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/effects/effect_kernels.h"

namespace yx::engine {

class Engine;

inline constexpr int kParamNormaliser = 19;
inline constexpr int kFirstGainParam = 60;
inline constexpr int kGainParamEnd = 129;
inline constexpr int kMatrixNoteParam = 100;  // 100..163: the notes of the step matrix
inline constexpr int kMatrixBarsParam = 164;
inline constexpr int kMatrixGateParam = 165;
// Where the grain parameters land in the result table.
inline constexpr int kResultGrainStep = 20, kResultGrainInterval = 21, kResultGrainPhase = 22;

// Effect-pad entries.
enum EffectPadParam : int {
    kPadCutOff = 20, kPadResonance, kPadOverDrive, kPadFilterVolume, kPadEchoTime, kPadFeedBack, kPadEchoVolume,
    kPadDistortion1, kPadDistortion2, kPadSampleVolume, kPadFilterLed, kPadEchoLed, kPadDistortionLed, kPadVolLed,
    kPadRoboLed, kPadRobotColor, kPadRobotVolume
};

// Truncation toward zero; NaN gives 0 and values beyond the 32-bit range saturate (host
// values are unchecked, a conversion must not be undefined).
int32_t trunc32(double v);

// 16.16 gain of a slider value: g = value / 32767 x 1.33, cubed when above 1.
int32_t trackGainOf(int32_t value);

// Runs the effect-pad mapping with N = param(19); false (coefficients untouched) when N is
// 0. barFrames is one bar in mono samples. When a chain state is given its box sum is
// recomputed for the new box length.
bool mapEffectPad(const std::function<int32_t(int)>& param, int32_t barFrames, EffectCoefficients& c,
                  EffectChainState* state);

// RWaveParam: ids outside 0..298 are ignored; 60 <= id < 60 + track count (and < 129) also
// sets that track's gain. Returns the engine status word.
int32_t setEngineParam(Engine& e, int32_t id, int32_t value);
// RGetParam: entry id of the result table, 0 outside 0..59.
int32_t getEngineResult(const Engine& e, int32_t id);

}  // namespace yx::engine
