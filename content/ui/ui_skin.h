// The message box's skin "yxskn.skn": a flat dark theme without pictures (a dark panel,
// an accent-coloured title strip, rounded buttons), laid out for the box's standard size.
#pragma once

#include <string>

namespace yx::content {

std::string darkSkinText();

}  // namespace yx::content
