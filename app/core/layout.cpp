#include "app/core/layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/kit/numbers.h"

namespace yx::core {
namespace {

struct Class {
    int32_t width, height;        // layout size
    int32_t minWidth, minHeight;  // smallest screen that takes it
    const char* folder1;          // used in palette mode when it exists
    const char* folder2;
    const char* letter1;
    const char* letter2;
    int32_t factor;
    const char* scale;         // nullptr: unchanged
    int32_t font;                // normal fonts; large fonts add 1
    int32_t fontFactor;          // the factor the font column's sizes were made for
};

// The font table has no column of the 1600 class's own: it reads the 1280 class's.
constexpr std::array<Class, 6> kClasses{{
    {1600, 1200, 1561, 1161, "grafikl", "grafikk", "L", "K", 50, nullptr, 8, 40},
    {1280, 960, 1241, 941, "grafikj", "grafiki", "J", "I", 40, "100", 8, 40},
    {1152, 864, 1133, 841, "grafikh", "grafikg", "H", "G", 36, "90", 6, 36},
    {1024, 768, 1001, 741, "grafikf", "grafike", "F", "E", 32, "80", 4, 32},
    {800, 600, 751, 581, "grafikd", "grafikc", "D", "C", 25, "62", 2, 25},
    {640, 480, 0, 0, "grafikb", "grafika", "B", "A", 20, "50", 0, 20},
}};

// Screens from this size on are filled by scaling the layout.
constexpr int32_t kSmallestScaledWidth = 1024, kSmallestScaledHeight = 768;
// Below this much larger (0.5 %) the layout is shown as it is.
constexpr double kLeastScaleStep = 0.005;

}  // namespace

int32_t colourClassFromDepth(double colourTable) {
    if (colourTable <= 0) return 32000;
    return colourTable > 10000 ? 32000 : 256;
}

bool largeFontFrom(int32_t twipsPerPixel) {
    return twipsPerPixel <= 0 || twipsPerPixel < 14;
}

double fontScale(const Layout& l) {
    for (const Class& k : kClasses)
        if (k.width == l.LayoutBreite && l.Umrechnungsfaktor > 0)
            return static_cast<double>(l.Umrechnungsfaktor) / k.fontFactor;
    return 1.0;
}

double fillScale(const ScreenData& screenRef, const Layout& l) {
    const double w = screenRef.BildschirmBreite, h = screenRef.BildschirmHoehe;
    if (w < kSmallestScaledWidth || h < kSmallestScaledHeight || w >= 2 * h || l.LayoutBreite <= 0 || l.LayoutHoehe <= 0)
        return 1.0;
    const double s = std::min(w / l.LayoutBreite, h / l.LayoutHoehe);
    // A few pixels to spare are no reason to draw everything a little blurred.
    return s > 1.0 + kLeastScaleStep ? s : 1.0;
}

Layout ChooseLayout(const ScreenData& screenRef, std::string_view programPath, const FolderCheck& folderThere) {
    auto present = [&](const char* name) { return folderThere && folderThere(name); };
    const int32_t w = screenRef.BildschirmBreite, h = screenRef.BildschirmHoehe;

    // The largest class allowed: the largest class (1600), smaller when the screen is too
    // small for it or neither of its picture folders exists.
    int32_t permitted = kClasses.front().width;
    for (size_t i = 0; i + 1 < kClasses.size(); ++i) {
        const Class& k = kClasses[i];
        if (permitted != k.width) continue;
        if (w < k.width - 30 || h < k.height - 20) permitted = kClasses[i + 1].width;
        if (permitted == k.width && !present(k.folder1) && !present(k.folder2)) permitted = kClasses[i + 1].width;
    }

    Layout l;
    l.Nur800 = !present("grafika") && !present("grafikb");
    l.FarbKlasse = screenRef.FarbKlasse;
    l.GrosseSchrift = largeFontFrom(screenRef.TwipsPerPixelX);

    const Class* picked = &kClasses.back();
    for (const Class& k : kClasses) {
        // Without the smallest picture folders the 800 layout is the last one that can show.
        bool fits = k.width <= permitted && w >= k.minWidth && h >= k.minHeight;
        if (k.width == 800 && l.Nur800) fits = true;
        if (fits) {
            picked = &k;
            break;
        }
    }
    const Class& k = *picked;
    const bool palette = screenRef.FarbKlasse < 301;
    const bool firstFolder = (palette && present(k.folder1)) || !present(k.folder2);
    l.LayoutBreite = k.width;
    l.LayoutHoehe = k.height;
    l.Umrechnungsfaktor = k.factor;
    l.GrafikPfad = std::string(programPath) + (firstFolder ? k.folder1 : k.folder2) + "\\";
    l.LayoutBuchstabe = firstFolder ? k.letter1 : k.letter2;
    if (k.scale) l.MassstabWort = k.scale;
    l.SchriftIndex = k.font + (l.GrosseSchrift ? 1 : 0);

    const bool wideScreen = l.LayoutBreite * 1.9 > w || h > l.LayoutHoehe * 1.7 || (h <= 0 || static_cast<double>(w) / h < 2);
    l.LayoutX = (w > l.LayoutBreite + 14 && wideScreen) ? kit::roundedOrZero((w - l.LayoutBreite) / 2.0) : 0;
    l.LayoutY = (l.LayoutHoehe + 14 >= h) ? 0 : kit::roundedOrZero((h - l.LayoutHoehe) / 2.0);
    return l;
}

}  // namespace yx::core
