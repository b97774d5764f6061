// The program's four user-interface click sounds ("AUDIO\Mouse01.zul" .. "AUDIO\Mouse04.zul" in
// the program folder): a tick, a soft tock and two blips, mono 44100 Hz, 20-60 ms each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yx::uisounds {

inline constexpr int kClickCount = 4;

// Click 1..4 as 16-bit samples at the level they should play; empty for any other number.
std::vector<int16_t> renderClick(int number);

// Click 1..4 as a .zul image (the engine's writer); empty for any other number.
std::vector<uint8_t> clickZul(int number);

// "Mouse01.zul" .. "Mouse04.zul".
std::string clickFileName(int number);

}  // namespace yx::uisounds
