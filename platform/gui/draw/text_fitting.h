// Fitting a text into a box of a given width: the one shortening rule of every name the
// program draws (element captions, picture names, sample tiles).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace yx::gdi {

// Shortens text with "..." until measure(text) fits breite; 4 characters or fewer are never
// cut. A text of several words (broken at " ", "_", "-" or ".") loses its last word at a
// time, so a name is never clipped mid-word; a single word loses its last character. A
// trailing "..." is put back after each cut.
std::string fitText(std::string text, int32_t breite, const std::function<int32_t(std::string_view)>& measure);

}  // namespace yx::gdi
