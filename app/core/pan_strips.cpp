/*
 * Names pan strips by frame count and lists the distinct frame counts of five editions.
 */
#include "app/core/pan_strips.h"

#include <algorithm>

#include "app/core/edition.h"

namespace yx::core {

std::string panStripName(std::string_view name, int32_t frames) {
    std::string out(name);
    // The default count keeps the bare name; any other count, such as 12, gives name_12.
    if (frames != kDefaultPanFrames) {
        out += '_';
        out += std::to_string(frames);
    }
    return out;
}

std::vector<int32_t> panFrameCounts() {
    std::vector<int32_t> out;
    for (EditionKind kind : {EditionKind::Vimsa, EditionKind::Rilo4, EditionKind::Kolbo, EditionKind::Special, EditionKind::Rilo3})
        out.push_back(BuildEdition(kind).PanBilder);
    // Sorted first because unique only drops adjacent duplicates.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace yx::core
