// Hand-made mix bytes for tests and the fuzz seeds: a little-endian builder and writers of
// the older formats, which the product no longer writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yx::song::testing {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(int v);
    Bytes& i16(int v);
    Bytes& i32(int64_t v);
    Bytes& raw(std::string_view s);
    Bytes& mixText(std::string_view s);
};

struct OldOptions {
    uint32_t id = 2585;
    int16_t panCode[3] = {0, 1, 2};
    int32_t grooveNr = 7200;
};

// A previous-generation mix: pan codes, 10 pads, 17 track blocks, 10-cell grooves. Track 0
// holds sample 5 at 0 and the absent kit sample 2500; file track 16 holds one groove.
std::vector<uint8_t> buildOldMix(const OldOptions& o);

// A first-generation file with its title in the mix string form (id2 2568) or the plain one.
std::vector<uint8_t> buildFirstGeneration(uint16_t id, uint16_t id2, const std::string& title);

}  // namespace yx::song::testing
