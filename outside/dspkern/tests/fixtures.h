// Signals and settings shared by the effect library's tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "outside/dspkern/dspkern.h"

namespace yx::dsp::testing {

// Named int32_t objects because the Enable calls take a pointer to the flag, not a value.
inline const int32_t kOn = 1, kOff = 0;

// Every stereo and mono effect off, every value at its neutral setting, tails dropped.
inline void neutralAll() {
    StereoEqualizer_Enable(&kOff);
    StereoCompressor_Enable(&kOff);
    StereoWide_Enable(&kOff);
    StereoPitch_Enable(&kOff);
    // 0.5 for band gains and 500 on the 0..1000 scales below are the values this reset treats as
    // neutral.
    for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, 0.5f), Equalizer_SetGain(b, 0.5f);
    StereoCompressor_SetDrive(0);
    StereoCompressor_SetSpeed(500);
    StereoCompressor_SetGain(500);
    StereoWide_SetSpread(0);
    StereoMaster_SetVolume(500);
    StereoPitch_SetPitch(500);
    // Iterating over the function pointers requires the six mono Enable calls to share one
    // signature.
    for (auto f : {Equalizer_Enable, Exciter_Enable, MultiTap_Enable, MasterVerb_Enable, Sweep_Enable, Chorus_Enable}) f(&kOff);
    Master_SetVolume(500);
    FX_Clear();
    FX_ClearStereo();
}

// Interleaved stereo sine; amplitude in dBFS.
inline std::vector<int16_t> stereoSine(double hz, double dbfs, int32_t frames) {
    std::vector<int16_t> v(static_cast<size_t>(frames) * 2);
    // Linear peak from dBFS, e.g. -6 dBFS gives 32767 · 10^(-0.3) ≈ 16422.
    const double a = 32767.0 * std::pow(10.0, dbfs / 20.0);
    for (int32_t i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = static_cast<int16_t>(std::lround(a * std::sin(2 * std::numbers::pi * hz * i / 44100.0)));
    return v;
}

// A fixed seed makes each call with the same arguments return identical noise, uniform in
// [-amplitude, amplitude]; the default 20000 stays inside int16 range.
inline std::vector<int16_t> noise(size_t n, uint32_t seed, int amplitude = 20000) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    std::vector<int16_t> v(n);
    for (auto& x : v) x = static_cast<int16_t>(d(rng));
    return v;
}

// RMS of channel c (stride = channel count) from `from` on, in dB relative to full scale.
inline double rmsDb(const std::vector<int16_t>& v, int stride, int c, size_t from) {
    double s = 0;
    size_t n = 0;
    // Starts at frame `from` of channel c, e.g. stride 2, c 1, from 10 reads indices 21, 23, 25,
    // ….
    for (size_t i = from * stride + c; i < v.size(); i += stride, ++n) s += double(v[i]) * v[i];
    // The tiny offset keeps log10 finite for pure silence, giving about -300 dB instead of minus
    // infinity.
    return 10 * std::log10(s / n / (32767.0 * 32767.0) + 1e-30);
}

inline std::vector<int16_t> renderStereo(const std::vector<int16_t>& in) {
    const int32_t n = static_cast<int32_t>(in.size());
    // A refused length yields an empty vector; otherwise the output is sized by the library's
    // reported length and then trimmed to what the render returned.
    if (!FX_SetStereoBufferLen(&n)) return {};
    std::vector<int16_t> out(static_cast<size_t>(FX_GetNewStereoBufferLen()));
    out.resize(static_cast<size_t>(FX_RenderStereo(in.data(), out.data())));
    return out;
}

inline std::vector<int16_t> renderMono(const std::vector<int16_t>& in) {
    const int32_t n = static_cast<int32_t>(in.size());
    // Same as renderStereo but through the mono length and render calls.
    if (!FX_SetBufferLen(&n)) return {};
    std::vector<int16_t> out(static_cast<size_t>(FX_GetNewBufferLen()));
    out.resize(static_cast<size_t>(FX_Render(in.data(), out.data())));
    return out;
}

// A small reverb constants file: candidate delays, Householder matrices of sizes 2..12
// and one room.
inline std::string constantsFile() {
    std::ostringstream s;
    // Sixteen delays, written as a count line followed by the values.
    const int candidates[] = {397, 457, 523, 601, 691, 797, 911, 1049, 1201, 1381, 1583, 1823, 2099, 2411, 2777, 3191};
    s << std::size(candidates) << "\n";
    for (int c : candidates) s << c << " ";
    s << "\n6\n";
    for (int k = 0; k < 6; ++k) {
        // Sizes 2, 4, …, 12; each matrix is I − (2/n)·ones, so for n = 2 the diagonal is 0 and the
        // off-diagonals are -1.
        const int n = 2 * k + 2;
        s << n << "\n";
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) s << ((r == c ? 1.0 : 0.0) - 2.0 / n) << " ";
            s << "\n";
        }
    }
    // One room named hall with two lines of five numbers each.
    s << "hall 2\n1 0 0 5 0.5\n-1 0 0 5 0.5\n";
    return s.str();
}

}  // namespace yx::dsp::testing
