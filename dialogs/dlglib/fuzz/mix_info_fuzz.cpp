// ReadMixInfo's byte reader on any input: it must never read or write outside its ranges,
// and a second-generation placement block walked as two chains gives what one chain gives.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dialogs/dlglib/dlglib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::dlglib::MixInfoRecord r = yx::dlglib::readMixInfoBytes(std::span<const uint8_t>(data, size), "machine");
    // A first-generation record always has its tempo from the format word. The generation
    // is told by the first 16 bits; a second-generation record's format word is 32 bits.
    const uint32_t word = size >= 2 ? data[0] | uint32_t(data[1]) << 8 : 0;
    if (r.readable() && word != 2585 && word != 2185 && word != 4585 && r.tempo == 0) __builtin_trap();
    const yx::dlglib::MixInfoRecord one = yx::dlglib::ReadMixInfoNew({data, size}, yx::dlglib::PlacementWalk::OneChain);
    const yx::dlglib::MixInfoRecord two = yx::dlglib::ReadMixInfoNew({data, size}, yx::dlglib::PlacementWalk::TwoChains);
    if (one.readable() != two.readable() || one.normalInstruments != two.normalInstruments ||
        one.importedInstruments != two.importedInstruments || one.thirdKindInstruments != two.thirdKindInstruments ||
        one.kitCounts != two.kitCounts)
        __builtin_trap();
    return 0;
}
