// "langinfo" as it may come: any bytes. The reader must end without a fault, keep the flag
// table within its dimensions and the caps, and keep only valid language ids; the hit test
// must stay inside the table for any point.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "language/langinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace yx::language;
    const LangInfoResult r = readLangInfo(std::string_view(reinterpret_cast<const char*>(data), size));
    const LangInfo& i = r.info;
    if (i.cells.size() != static_cast<size_t>(i.tableColumns) * static_cast<size_t>(i.tableRows)) std::abort();
    if (i.tableColumns > kMaxGridSide || i.tableRows > kMaxGridSide) std::abort();
    if (i.formWidth < 0 || i.formWidth > kMaxWindowSide || i.formHeight < 0 || i.formHeight > kMaxWindowSide)
        std::abort();
    for (const FlagCell& c : i.cells)
        if (c.usable() && !isLanguageId(c.id)) std::abort();
    const int32_t probes[][2] = {{0, 0}, {i.startX / 2, i.startY / 2}, {INT32_MAX, INT32_MIN}, {-1, 12345}};
    for (const auto& p : probes) {
        const int hit = hitCell(i, p[0], p[1]);
        if (hit >= static_cast<int>(i.cells.size()) || hit < -1) std::abort();
    }
    return 0;
}
