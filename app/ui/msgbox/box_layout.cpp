/*
 * Pure arithmetic for the message box. Captions are chosen by the low three bits of the button
 * code, then counted and measured. From them come the box width, the left edges of the four faces,
 * the width of the title fill pieces and the result code of a press.
 */
#include "app/ui/msgbox/box_layout.h"

#include "platform/kit/numbers.h"

namespace yx::ui::msgbox {
namespace {

}  // namespace

// Example at 15 twips per pixel: 3200/15 = 213.33, minus 47 and 26 gives 140.33, which rounds to
// 140.
int32_t Knopfzeile(int twipsPerPixel) {
    return kit::roundedOrZero(kBoxHeightTwips / twipsPerPixel - 47 - 26);
}

std::array<std::string, 4> captionsFor(int buttons, const ButtonTexts& t) {
    // Only the low three bits count: 49 & 7 = 1 gives OK/Cancel and 260 & 7 = 4 gives Yes/No.
    // Codes 2, 5, 6 and 7 give four empty captions.
    switch (buttons & 7) {
        case 0: return {t.ok, "", "", ""};
        case 1: return {t.ok, t.cancel, "", ""};
        case 3: return {t.yes, t.no, t.cancel, ""};
        case 4: return {t.yes, t.no, "", ""};
        default: return {};
    }
}

// The first empty slot after the first ends the count, so {"a", "", "c", ""} counts 1.
int KnopfAnzahl(const std::array<std::string, 4>& c) {
    if (c[1].empty()) return 1;
    if (c[2].empty()) return 2;
    if (c[3].empty()) return 3;
    return 4;
}

int FindLaengster(const std::array<std::string, 4>& captions, int count) {
    int best = 1;
    for (int i = 2; i <= count && i <= 4; ++i)
        if (captions[static_cast<size_t>(i - 1)].size() > captions[static_cast<size_t>(best - 1)].size()) best = i;
    return best;
}

// Example at 15: usable = 466.67 - 40 = 426.67. Four buttons of 50 need 4*100-10 = 390, which
// fits, so the width is the truncated 466. Buttons of 80 need 510, so the width becomes 4*130+70 =
// 590.
int32_t boxWidthFor(int count, int32_t buttonWidth, int twipsPerPixel) {
    const double usable = kBoxWidthTwips / twipsPerPixel - 40;
    const int32_t needed = count * (buttonWidth + 50) - 10;
    if (usable < needed) return count * (buttonWidth + 50) + 70;
    return static_cast<int32_t>(kBoxWidthTwips / twipsPerPixel);
}

// Example with s=233 and w=100 for two faces: 233-105 = 128 and 233+5 = 238, ten pixels apart.
// Unused faces stay at kUnusedFaceLeft.
std::array<int32_t, 4> buttonLefts(int count, double s, int32_t w) {
    std::array<int32_t, 4> l = {kUnusedFaceLeft, kUnusedFaceLeft, kUnusedFaceLeft, kUnusedFaceLeft};
    const double half = w / 2.0;
    switch (count) {
        case 1: l[0] = kit::roundedOrZero(s - half); break;
        case 2:
            l[0] = kit::roundedOrZero(s - (w + 5));
            l[1] = kit::roundedOrZero(s + 5);
            break;
        case 3:
            l[0] = kit::roundedOrZero(s - (w + 10 + half));
            l[1] = kit::roundedOrZero(s - half);
            l[2] = kit::roundedOrZero(s + half + 10);
            break;
        case 4:
            l[0] = kit::roundedOrZero(s - (2 * w + 15));
            l[1] = kit::roundedOrZero(s - (w + 5));
            l[2] = kit::roundedOrZero(s + 5);
            l[3] = kit::roundedOrZero(s + w + 15);
            break;
        default: break;
    }
    return l;
}

int32_t titlePieceWidth(int32_t edge, int32_t left, int32_t right, int32_t title) {
    // Example: 0.5*(466-12-12-100) - 40 = 131.
    return kit::roundedOrZero(0.5 * (edge - left - right - title) - 40);
}

int resultFor(int buttons, int pressed) {
    switch (buttons & 7) {
        case 0:
        case 1: return pressed;
        case 3:
        // Yes maps to 6, No to 7 and Cancel to 2; any other press gives 0.
        case 4: return pressed == 1 ? 6 : pressed == 2 ? 7 : pressed == 3 ? 2 : 0;
        default: return 0;
    }
}

}  // namespace yx::ui::msgbox
