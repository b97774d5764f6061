// The names of the pan-knob strips "yaxo30" and "yaxo31" in a picture folder. The folder's
// plain strips hold the default edition's frame count; one program folder serves every
// edition, so an edition with another count reads strips of its own, named with the count
// ("yaxo31" -> "yaxo31_121"). The layout letter follows either name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yx::core {

inline constexpr int32_t kDefaultPanFrames = 61;

std::string panStripName(std::string_view name, int32_t frames);

// The editions' frame counts (Edition::PanBilder), each once, ascending.
std::vector<int32_t> panFrameCounts();

}  // namespace yx::core
