// The class names of the skinning controls, as their library registers them.
#pragma once

#include <string_view>

namespace yx::activeskin {

inline constexpr std::string_view kSkinFormProgId = "ActiveSkin.SkinForm";
inline constexpr std::string_view kSkinButtonProgId = "ActiveSkin.SkinButton";
inline constexpr std::string_view kSkinLabelProgId = "ActiveSkin.SkinLabel";

}  // namespace yx::activeskin
