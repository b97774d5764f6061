// The layout rules of the program's message box, in pixels: the button row, the box
// width its buttons need, the title strip and the result codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace yx::ui::msgbox {

// The box's standard size in twips.
inline constexpr double kBoxWidthTwips = 7000;
inline constexpr double kBoxHeightTwips = 3200;
// Where unused button faces go (outside the box).
inline constexpr int32_t kUnusedFaceLeft = 5000;
inline constexpr int32_t kButtonHeight = 26;

// Knopfzeile: the top of the button row.
int32_t Knopfzeile(int twipsPerPixel);
// The captions of a button code (code AND 7), from the key texts of "M_OK", "M_CANCEL",
// "M_YES" and "M_NO"; none for the codes that show nothing.
struct ButtonTexts {
    std::string ok, cancel, yes, no;
};
std::array<std::string, 4> captionsFor(int buttons, const ButtonTexts& t);
// KnopfAnzahl: 1, 2 when the second caption is not empty, 3 when also the third, 4 when
// also the fourth.
int KnopfAnzahl(const std::array<std::string, 4>& captions);
// FindLaengster: the 1-based index of the caption with the most characters among the
// first count (the first wins a tie).
int FindLaengster(const std::array<std::string, 4>& captions, int count);
// The box width in pixels for count buttons of the widest caption's width.
int32_t boxWidthFor(int count, int32_t buttonWidth, int twipsPerPixel);
// The lefts of the four button faces for count buttons of width w on a box whose scale
// width is 2 s; unused faces at kUnusedFaceLeft.
std::array<int32_t, 4> buttonLefts(int count, double s, int32_t w);
// The width of each title-bar fill piece, which centres the title.
int32_t titlePieceWidth(int32_t edge, int32_t left, int32_t right, int32_t title);
// The result of pressing button `pressed` (1..4, 0 none) under a button code.
int resultFor(int buttons, int pressed);

}  // namespace yx::ui::msgbox
