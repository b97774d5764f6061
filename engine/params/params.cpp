/*
 * Converts raw host parameter values into the engine's fixed-point values, each mapping ending in
 * trunc32. mapEffectPad first divides every pad entry by the normaliser entry to get a fraction,
 * usually 0..1. setEngineParam stores the raw value, then, for gain ids, publishes the derived
 * gain to the running render.
 */
#include "engine/params/params.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/engine.h"

namespace yx::engine {

int32_t trunc32(double v) {
    // NaN is the only value that is not equal to itself.
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Example: 32767 gives g = 1.33, cubed 2.3526, and times 65536 this truncates to 154182.
int32_t trackGainOf(int32_t value) {
    double g = double(value) / 32767.0 * 1.33;
    if (g > 1.0) g = g * g * g;
    return trunc32(g * 65536.0);
}

bool mapEffectPad(const std::function<int32_t(int)>& param, int32_t barFrames, EffectCoefficients& c,
                  EffectChainState* state) {
    const int32_t n = param(kParamNormaliser);
    if (n == 0) return false;
    // Each entry as a fraction of N; with N = 32767 the value 32767 gives 1.0.
    auto p = [&](int k) { return double(param(k)) / double(n); };
    static const double e1 = std::exp(1.0), e3 = std::exp(3.0);
    const int32_t half = barFrames / 2, b64 = barFrames / 64, b768 = barFrames / 768;

    // p = 0 gives (e^3 - e) / (e^3 - e) x 4096 = 4096, and p = 1 gives 0.
    c.OutputGain = std::clamp(trunc32((std::exp(3.0 - 2.0 * p(kPadSampleVolume)) - e1) / (e3 - e1) * 4096.0), 0, 4096);
    c.ClipLimit = 519984;

    const double box = 1.3 * p(kPadCutOff);
    // Clamp in double first: a large parameter must not overflow the conversion.
    c.BoxLength = trunc32(std::clamp(box * box * box * 113.79153390987707, 1.0, 350.0));
    // Length 1 gives 16384. Length 250, which p(CutOff) = 1 reaches as 1.3^3 x 113.79, gives 65 +
    // 124 = 189.
    c.BoxGain = 16384 / c.BoxLength + (c.BoxLength - 1) / 2;
    if (state) state->recomputeBoxSum(c.BoxLength);

    const double rr = (0.9 * p(kPadResonance) + 0.1) * 1.4;
    double r = 1.0 - rr * rr * rr / 2.744;
    // r reaches 1 only when rr is at most 0, which needs a resonance fraction below about -0.11.
    if (r >= 1.0) r = 0.9999999999;
    const double a = -r * 0.0499 - 0.95;
    // p = 0: rr = 0.14, r = 0.999 and a = -0.99985, so -4095.
    c.ResCoefB = trunc32(a * 4096.0);

    const double oo = 1.4 * p(kPadOverDrive);
    double o = 1.0 - oo * oo * oo / 2.744;
    if (o >= 1.0) o = 0.9999999999;
    c.ResCoefA = trunc32((1.0 - a - (0.11 - 0.1 * o)) * 4096.0);

    c.FilterDry = trunc32(p(kPadFilterVolume) * 8192.0);
    const double q = 1.6 * (1.0 - p(kPadOverDrive));
    // With every fraction 0, q^3 / 4.096 = 1, the divisor is 13, and 8192 / 13 truncates to 630.
    c.FilterWet = trunc32((8192.0 - c.FilterDry) /
                          (4.0 + 14.0 * p(kPadOverDrive) + 3.0 * (q * q * q / 4.096) + 6.0 * (1.0 - p(kPadResonance))));

    double d = (1.0 - p(kPadEchoTime)) * double(half);
    // Keeps the delay within b64 .. half - 2 frames. The floor is applied last, so it wins when
    // half - 2 is below b64.
    if (double(half - 2) <= d) d = half - 2;
    if (double(b64) > d) d = b64;
    c.EchoDelay = trunc32(d);

    c.EchoFeedback = trunc32((1.0 - p(kPadFeedBack)) * 999.0);
    c.EchoLevel = trunc32((1.0 - p(kPadEchoVolume)) * 714.0);

    double cc = ((1.0 - p(kPadRobotColor)) * 0.75 + 0.25) * double(b64);
    // Capped at b64 and floored at b768; with bar 75600, p = 1 gives 0.25 x 1181 = 295.
    if (double(b64) <= cc) cc = b64;
    if (double(b768) > cc) cc = b768;
    c.RobotDelay = trunc32(cc);

    c.RobotFeedback = trunc32((1.0 - p(kPadRobotVolume)) * 300.0) + 644;
    c.RobotLevel = trunc32((1.0 - p(kPadRobotVolume)) * 724.0) + 100;

    const double sm = (1.0 - (0.4 * p(kPadDistortion1) + 0.6)) * 1.4;
    c.ShaperMix = trunc32(sm * sm / 1.96 * 4096.0 * 0.72);
    const double da = (1.0 - (0.8 * p(kPadDistortion2) + 0.2)) * 1.2;
    c.DriveAmount = trunc32(da * da * da / 1.728 * 860.0);
    const double dg = (1.0 - p(kPadDistortion2)) * 1.4;
    c.DriveGain = trunc32(5192.0 - dg * dg / 1.96 * 2144.0);

    c.FilterOn = param(kPadFilterLed);
    c.EchoOn = param(kPadEchoLed);
    c.DistortionOn = param(kPadDistortionLed);
    c.VolumeOn = param(kPadVolLed);
    c.RobotOn = param(kPadRoboLed);
    return true;
}

int32_t setEngineParam(Engine& e, int32_t id, int32_t value) {
    if (id < 0 || id >= kParamCount) return e.status();
    e.setParam(id, value);
    // Ids from 100 up also lie in the matrix-note range. They set a gain only when id - 60 is
    // below the track count.
    if (id >= kFirstGainParam && id < kGainParamEnd && id - kFirstGainParam < e.trackCount()) {
        // The render reads the gain as it mixes.
        std::atomic_ref<int32_t>(e.track(id - kFirstGainParam).gain).store(trackGainOf(value), std::memory_order_relaxed);
    }
    return e.status();
}

int32_t getEngineResult(const Engine& e, int32_t id) { return e.result(id); }

}  // namespace yx::engine
