/*
 * makeZul hands whole files to the engine's encoder. ZulStreamBuilder writes the bytes directly
 * instead: the constructor fixes the header, the chainable calls append codes, and build joins the
 * two. Header and codes are held apart so that truncateCodes can limit only the code part, and
 * build can be called at any point in the chain.
 */
#include "content/samplegen/zul_writer.h"

#include <algorithm>

#include "engine/codec/zul_codec.h"

namespace yx::samplegen {

std::vector<uint8_t> makeZul(const Samples& monoAt44100, std::string_view info) {
    return engine::zulEncodeFile(monoAt44100, info);
}

ZulStreamBuilder::ZulStreamBuilder(std::string_view info, uint32_t sampleCount, int16_t first) {
    // The magic is followed by the info length, counted with its terminating NUL byte.
    header_ = {'t', 'Z', 'u', 'L', uint8_t(info.size() + 1)};
    for (char ch : info) header_.push_back(uint8_t(ch));
    header_.push_back(0);
    // The rate byte is always the 44100 Hz code, whatever the info or sample count.
    header_.push_back(engine::kZulRateCode44100);
    for (int i = 0; i < 4; ++i) header_.push_back(uint8_t(sampleCount >> (8 * i)));
    // The first sample goes through uint16_t so that negatives are written in two's complement,
    // low byte first; -2 gives 0xFE 0xFF.
    header_.push_back(uint8_t(uint16_t(first)));
    header_.push_back(uint8_t(uint16_t(first) >> 8));
}

ZulStreamBuilder& ZulStreamBuilder::play(uint8_t code) {
    codes_.push_back(code);
    return *this;
}

ZulStreamBuilder& ZulStreamBuilder::define(uint8_t entry, std::initializer_list<uint8_t> deltaIndices) {
    // The definition code carries its length: 1 to 11 indices give codes 244 to 254, after the
    // play codes below 244 and before the single code 255.
    codes_.push_back(uint8_t(243 + deltaIndices.size()));
    codes_.push_back(entry);
    codes_.insert(codes_.end(), deltaIndices);
    return *this;
}

ZulStreamBuilder& ZulStreamBuilder::single(uint8_t deltaIndex) {
    codes_.push_back(255);
    codes_.push_back(deltaIndex);
    return *this;
}

ZulStreamBuilder& ZulStreamBuilder::raw(std::initializer_list<uint8_t> bytes) {
    codes_.insert(codes_.end(), bytes);
    return *this;
}

ZulStreamBuilder& ZulStreamBuilder::truncateCodes(size_t bytes) {
    // Only records the limit; it applies at build. The default SIZE_MAX keeps every code.
    cut_ = bytes;
    return *this;
}

std::vector<uint8_t> ZulStreamBuilder::build() const {
    std::vector<uint8_t> out = header_;
    // std::min lets the limit exceed the number of codes without reading past them.
    out.insert(out.end(), codes_.begin(), codes_.begin() + std::min(cut_, codes_.size()));
    return out;
}

}  // namespace yx::samplegen
