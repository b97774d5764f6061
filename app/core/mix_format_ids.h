// The version ids a mix file starts with, one per edition and generation of the format. They are
// a field of the stored files: the values are fixed. The editions write their own id and read
// their own, the older ones of their line and the third Rilo's in the fourth.
#pragma once

#include <cstdint>

namespace yx::core::mix_format {

inline constexpr uint16_t VimsaYaxo2 = 2185;  // "Murla/Vimsa Yaxo2"
inline constexpr uint16_t RiloYaxo1 = 2566;
inline constexpr uint16_t VimsaYaxo1 = 2567;  // the first of the first generation's ids 2567..2570
inline constexpr uint16_t KolboYaxo1 = 2568;  // its texts are mixForm strings
inline constexpr uint16_t FirstGenerationLast = 2570;
inline constexpr uint16_t SpecialYaxo1First = 2580;  // "Yaxo SE 1": three ids 2580..2582
inline constexpr uint16_t SpecialYaxo1Second = 2581;
inline constexpr uint16_t SpecialYaxo1Third = 2582;
inline constexpr uint16_t RiloYaxo2 = 2585;
inline constexpr uint16_t KolboYaxo2 = 4585;
inline constexpr uint16_t RiloYaxo3 = 9585;
inline constexpr uint16_t VimsaYaxo = 9586;
inline constexpr uint16_t KolboYaxo = 9587;  // "Kolbo Style/Pelmo Yaxo"
inline constexpr uint16_t SpecialYaxo2 = 10586;
inline constexpr uint16_t RiloYaxo4 = 11585;

}  // namespace yx::core::mix_format
