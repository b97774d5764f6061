// A PCM wave image (8 or 16 bits, mono or stereo, any rate the device layer accepts) as
// mono float samples (-1..1) at a chosen rate: the channels averaged, the rate converted
// with the windowed-sinc resampler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace yx::snd {

// None when the bytes are not such a wave or hold no sample.
std::optional<std::vector<float>> decodeMono(std::span<const uint8_t> file, uint32_t rate);

}  // namespace yx::snd
