// Feeds arbitrary bytes to the number and text conversions: Val, the strict number parse,
// colour text and both encodings. Any byte string survives CP1252 -> UTF-8 -> CP1252.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kit/colour.h"
#include "platform/kit/encoding.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/kit/variant.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    check(std::isfinite(yx::kit::val(bytes)));
    double d = 0;
    if (yx::kit::parseNumber(bytes, d)) check(std::isfinite(d));
    yx::kit::Long colour = 0;
    (void)yx::kit::parseColour(bytes, colour);
    yx::kit::Long l = 0;
    (void)yx::kit::Variant(bytes).toLong(l);

    check(yx::kit::utf8ToCp1252(yx::kit::cp1252ToUtf8(bytes)) == bytes);
    check(yx::kit::utf8ToCp1252(bytes).size() <= bytes.size());
    check(yx::kit::lcase(yx::kit::ucase(bytes)) == yx::kit::lcase(bytes));
    check(yx::kit::equalText(yx::kit::ucase(bytes), bytes));
    return 0;
}
