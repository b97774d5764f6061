// The ten-band equaliser control Yx_equalizer as its hosts call it: the ProgID, the dispatch
// ids of its calls and the ids of its events.
#pragma once

namespace yx::equalizer {

inline constexpr const char* kProgId = "YX_EQUALIZERLib.Yx_equalizer";
inline constexpr int kBands = 10;

enum Call : int {
    SetBand = 1,         // (band As Integer, value As Single)
    Band = 2,            // property get (band As Integer) As Single
    SetColors = 4,       // (ByRef back, ByRef fore, ByRef line1, ByRef line2 As Long)
    PrepareColors = 5,   // resets the look before SetColors
};
enum Event : int {
    SliderChanged = 1,
    GotFocus = 2,
};

}  // namespace yx::equalizer
