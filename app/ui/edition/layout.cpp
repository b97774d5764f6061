/*
 * Picks the screen layout class from the screen size, colour depth, font size and the picture
 * folders on disk. A first pass lowers the largest allowed class while the screen is too small or
 * that class's folders are absent. A second pass then takes the first table row that fits. The
 * rest derives the picture path, letter, font index and centring offset from that row. The folder
 * check is a callback; an empty one counts every folder as absent.
 */
#include "app/ui/edition/layout.h"

#include <array>
#include <cmath>

namespace yx::ui {
namespace {

struct Klasse {
    int32_t breite, hoehe;        // layout size
    int32_t minBreite, minHoehe;  // smallest screen that takes it
    const char* ordner1;          // used in palette mode when it exists
    const char* ordner2;
    const char* buchstabe1;
    const char* buchstabe2;
    int32_t faktor;
    const char* massstab;         // nullptr: unchanged
    int32_t schrift;              // normal fonts; large fonts add 1
};

// Rows run from largest to smallest. Both loops below depend on this order, and the last row, with
// a minimum of 0 by 0, is the fallback that always fits.
constexpr std::array<Klasse, 6> kKlassen{{
    {1600, 1200, 1561, 1161, "grafikl", "grafikk", "L", "K", 50, nullptr, 8},
    {1280, 960, 1241, 941, "grafikj", "grafiki", "J", "I", 40, "100", 8},
    {1152, 864, 1133, 841, "grafikh", "grafikg", "H", "G", 36, "90", 6},
    {1024, 768, 1001, 741, "grafikf", "grafike", "F", "E", 32, "80", 4},
    {800, 600, 751, 581, "grafikd", "grafikc", "D", "C", 25, "62", 2},
    {640, 480, 0, 0, "grafikb", "grafika", "B", "A", 20, "50", 0},
}};

int32_t roundLong(double x) {
    return static_cast<int32_t>(std::nearbyint(x));
}

}  // namespace

int32_t FarbKlasseAus(double farben) {
    // Only a count from 1 to 10000 gives the palette class 256; zero, negative and larger counts
    // give 32000.
    if (farben <= 0) return 32000;
    return farben > 10000 ? 32000 : 256;
}

bool GrosseSchriftAus(int32_t twipsProPixel) {
    // Values below 14, zero and negatives included, mean large fonts: 15 twips per pixel (96 dpi)
    // is normal and 12 (120 dpi) is large.
    return twipsProPixel <= 0 || twipsProPixel < 14;
}

Layout LayoutWaehlen(const BildschirmDaten& screenRef, std::string_view programmPfad, const OrdnerPruefung& folderThere) {
    // With no checker every folder counts as absent, so permitted falls to 640 and Nur800 is set.
    // The second loop then picks the 800 row with folder grafikd, because its second folder is
    // absent.
    auto da = [&](const char* name) { return folderThere && folderThere(name); };
    const int32_t w = screenRef.BildschirmBreite, h = screenRef.BildschirmHoehe;

    // The largest class allowed: 1280 (1600 is never chosen), smaller when the screen is
    // too small for it or neither of its picture folders exists.
    int32_t permitted = 1280;
    // Only the rows 1280 to 800 are tested, each only while permitted still equals its width, so a
    // failure steps down one row and that row is tested next. The 640 row is never checked.
    for (size_t i = 1; i + 1 < kKlassen.size(); ++i) {
        const Klasse& k = kKlassen[i];
        if (permitted != k.breite) continue;
        // A 1200 by 900 screen fails 1280 (1200 < 1250) and moves to 1152, which it passes (1200
        // >= 1122, 900 >= 844).
        if (w < k.breite - 30 || h < k.hoehe - 20) permitted = kKlassen[i + 1].breite;
        if (permitted == k.breite && !da(k.ordner1) && !da(k.ordner2)) permitted = kKlassen[i + 1].breite;
    }

    Layout l;
    l.Nur800 = !da("grafika") && !da("grafikb");
    l.FarbKlasse = screenRef.FarbKlasse;
    l.GrosseSchrift = GrosseSchriftAus(screenRef.TwipsProPixelX);

    const Klasse* picked = &kKlassen.back();
    for (const Klasse& k : kKlassen) {
        // Without the smallest picture folders the 800 layout is the last one that can show.
        bool passt = k.breite <= permitted && w >= k.minBreite && h >= k.minHoehe;
        if (k.breite == 800 && l.Nur800) passt = true;
        if (passt) {
            picked = &k;
            break;
        }
    }
    const Klasse& k = *picked;
    const bool palette = screenRef.FarbKlasse < 301;
    // Palette screens prefer the first folder when it exists; other screens take the second unless
    // it is absent.
    const bool ersterOrdner = (palette && da(k.ordner1)) || !da(k.ordner2);
    l.LayoutBreite = k.breite;
    l.LayoutHoehe = k.hoehe;
    l.Umrechnungsfaktor = k.faktor;
    // programmPfad is joined to the folder name with no separator added.
    l.GrafikPfad = std::string(programmPfad) + (ersterOrdner ? k.ordner1 : k.ordner2) + "\\";
    l.LayoutBuchstabe = ersterOrdner ? k.buchstabe1 : k.buchstabe2;
    if (k.massstab) l.MassstabWort = k.massstab;
    l.SchriftIndex = k.schrift + (l.GrosseSchrift ? 1 : 0);

    // breiterSchirm is false only for a screen at least 1.9 layout widths wide, no taller than 1.7
    // layout heights and at least twice as wide as high. Such a screen keeps the layout at the
    // left edge.
    const bool breiterSchirm = l.LayoutBreite * 1.9 > w || h > l.LayoutHoehe * 1.7 || (h <= 0 || static_cast<double>(w) / h < 2);
    // For 1920 by 1080 with the 1280 by 960 layout, X is 320 and Y is 60, since 974 < 1080.
    // nearbyint rounds halves to even, so 320.5 would give 320.
    l.LayoutX = (w > l.LayoutBreite + 14 && breiterSchirm) ? roundLong((w - l.LayoutBreite) / 2.0) : 0;
    l.LayoutY = (l.LayoutHoehe + 14 >= h) ? 0 : roundLong((h - l.LayoutHoehe) / 2.0);
    return l;
}

}  // namespace yx::ui
