#include "app/core/pan_strips.h"

#include <algorithm>

#include "app/core/edition.h"

namespace yx::core {

std::string panStripName(std::string_view name, int32_t frames) {
    std::string out(name);
    if (frames != kDefaultPanFrames) out += "_" + std::to_string(frames);
    return out;
}

std::vector<int32_t> panFrameCounts() {
    std::vector<int32_t> out;
    for (EditionArt art : {EditionArt::Vimsa, EditionArt::Rilo4, EditionArt::Kolbo, EditionArt::Special, EditionArt::Rilo3})
        out.push_back(BuildEdition(art).PanBilder);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace yx::core
