// .zul files: whole files through the engine's encoder, and hand-built code streams for
// the decoders' odd cases (long definitions, undefined entries, single deltas, cut data).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/samplegen/signals.h"

namespace yx::samplegen {

std::vector<uint8_t> makeZul(const Samples& monoAt44100, std::string_view info);

// Builds a .zul image code by code. The header's N and S are given, not derived.
class ZulStreamBuilder {
public:
    ZulStreamBuilder(std::string_view info, uint32_t sampleCount, int16_t first);
    ZulStreamBuilder& play(uint8_t code);                                        // code < 244
    ZulStreamBuilder& define(uint8_t entry, std::initializer_list<uint8_t> deltaIndices);  // 1..11 indices
    ZulStreamBuilder& single(uint8_t deltaIndex);                                // code 255
    ZulStreamBuilder& raw(std::initializer_list<uint8_t> bytes);
    // Cuts the finished image to `bytes` bytes of codes (the header stays whole).
    ZulStreamBuilder& truncateCodes(size_t bytes);
    std::vector<uint8_t> build() const;
    size_t headerBytes() const { return header_.size(); }

private:
    std::vector<uint8_t> header_;
    std::vector<uint8_t> codes_;
    size_t cut_ = SIZE_MAX;
};

}  // namespace yx::samplegen
