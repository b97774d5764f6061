// Our own reverb constants file ("pattern.dat"): candidate delay lengths, random
// orthogonal mixing matrices and six-wall rooms. The text is the same on every run.
#pragma once

#include <string>

namespace yx::content {

std::string makePatternText();

}  // namespace yx::content
