// Sample-rate conversion with a windowed-sinc kernel (Blackman window, 48 taps, 512
// phases), any ratio; below 1 the cut-off follows the lower Nyquist frequency.
#pragma once

#include <cstddef>
#include <vector>

namespace yx::dsp {

// floor(in.size() * toRate / fromRate) samples; empty for an empty input or a rate <= 0.
std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate);
// The same over n samples at in.
std::vector<float> resample(const float* in, size_t n, double fromRate, double toRate);

}  // namespace yx::dsp
