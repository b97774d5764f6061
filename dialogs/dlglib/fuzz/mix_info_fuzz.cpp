// ReadMixInfo's byte reader on any input: it must never read or write outside its ranges.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dialogs/dlglib/dlglib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::dlglib::MixInfoRecord r = yx::dlglib::readMixInfoBytes(std::span<const uint8_t>(data, size), "machine");
    // A first-generation record always has its tempo from the format word.
    if (r.readable() && r.formatWord != 2585 && r.formatWord != 2185 && r.formatWord != 4585 && r.tempo == 0)
        __builtin_trap();
    return 0;
}
