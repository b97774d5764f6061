// The layout class: which of the six page layouts the main window uses, chosen from the
// screen size, the system font size and the picture folders that exist, and where the
// layout sits in the window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace yx::core {

struct ScreenData {
    int32_t BildschirmBreite = 1280;   // pixels
    int32_t BildschirmHoehe = 1024;
    int32_t TwipsPerPixelX = 15;       // below 14 means large system fonts
    int32_t FarbKlasse = 32000;        // 256 = palette mode
};

// Answers whether a picture folder (a name such as "grafikj") exists in the program folder.
using FolderCheck = std::function<bool(std::string_view name)>;

struct Layout {
    int32_t LayoutBreite = 640, LayoutHoehe = 480;
    int32_t Umrechnungsfaktor = 20;
    std::string GrafikPfad;            // program folder + picture folder + "\"
    std::string LayoutBuchstabe = "B";
    std::string MassstabWort = "50";
    int32_t SchriftIndex = 0;          // column of the font table
    int32_t LayoutX = 0, LayoutY = 0;  // offset of the layout in the window
    int32_t FarbKlasse = 32000;
    bool GrosseSchrift = false;
    bool Nur800 = false;

    // The same values under the names the playback side uses.
    struct Offset { int32_t x, y; };
    struct Size { int32_t width, height; };
    Offset Seitenversatz() const { return {LayoutX, LayoutY}; }
    Size LayoutGroesse() const { return {LayoutBreite, LayoutHoehe}; }
};

// FarbKlasse from a colour count (planes x 2 ^ bits per pixel); a failed query (0) counts
// as many colours.
int32_t colourClassFromDepth(double colourTable);
// Large fonts: fewer than 14 twips per pixel (or an unknown value).
bool largeFontFrom(int32_t twipsPerPixel);

Layout ChooseLayout(const ScreenData& screenRef, std::string_view programPath, const FolderCheck& folderThere);

// How much larger the layout is shown so that it fills the screen with its proportions kept:
// the smaller of the screen's and the layout's width and height ratios, at least 1. A screen
// under 1024 x 768 and a desktop twice as wide as high (monitors side by side, where the
// layout keeps to the left one) are shown as they are (1).
double fillScale(const ScreenData& screenRef, const Layout& l);

// How much larger than its font column holds the layout draws its text: 1 where the class has
// a column of its own; the 1600 class reads the 1280 class's column and scales its sizes and
// offsets as its coordinates are scaled (50 / 40).
double fontScale(const Layout& l);

}  // namespace yx::core
