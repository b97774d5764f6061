// Windows-1252 <-> UTF-8, used only where text leaves the program: font rendering and
// operating-system file names.
#pragma once

#include <string>
#include <string_view>

namespace yx::kit {

// Every byte maps to one code point; the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same number, so the
// conversion is lossless and reversible.
std::string cp1252ToUtf8(std::string_view cp1252);
// Code points without a Windows-1252 byte, and malformed UTF-8 sequences, become '?'.
std::string utf8ToCp1252(std::string_view utf8);

}  // namespace yx::kit
