// The pictures of the main window, drawn for each layout class from the master table: page
// backgrounds and look sheets, overlay sheets, slider knobs, the quick-slider track, meters,
// the info picture, the splash pair and the two cursors; and the program's icons. Each
// class is drawn natively from the rectangles the page readers compute for it, so every
// look lines up with the program pixel for pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ui/pictures/style.h"
#include "content/ui/raster/bmp8.h"
#include "content/ui/ui_table.h"

namespace yx::content::ui::pictures {

// One layout class as the program chooses it.
struct PictureClass {
    int32_t width = 0, height = 0;  // layout size
    int32_t factor = 0;             // Umrechnungsfaktor
    std::string folder;             // picture folder in the program folder ("grafiki")
    std::string letter;             // LayoutBuchstabe ("I")
    // 24; 16 where a 24-bit look sheet would pass the engine loader's 9000000 pixel bytes; 8
    // (one palette for the class) where a 16-bit one would too.
    int depth = 24;
};
std::vector<PictureClass> pictureClasses();

// A coordinate as the page readers scale it: (v x factor + 18) \ 40.
int32_t scaled(int32_t v, int32_t factor);

// An element's rectangle and look positions in a class, as the coordinate file gives them.
struct Placement {
    int32_t x = 0, y = 0, w = 0, h = 0;  // on the page (ZielX, ZielY, Breite, Hoehe)
    int32_t passiveX = 0, passiveY = 0, activeX = 0, activeY = 0, active2X = 0, active2Y = 0;
};
Placement placementOf(const Element& e, int32_t factor);

// Which of the two picture sets an element's looks come from (1: the overlay's picture).
int32_t pictureSetOf(const Element& e);
// Whether the look changes with the element's state (passive, active, second active).
bool stateLook(std::string_view look);

// The fill and the caption ink of a look in a state (0 passive, 1 active, 2 second active)
// under an accent colour.
struct LookColours {
    Rgb fill, ink;
};
LookColours lookColours(std::string_view look, int state, Rgb accent);
Rgb accentOf(const Page& p);

// A caption's size in pixels at a class, shrunk so it fits its element's width.
double captionSize(const Element& e, int32_t factor, double measuredAtOne);

// Where a fader's caption stands in a class: beside its travel where nothing else sits (above
// a horizontal fader, below a vertical one), else inside its rectangle clear of the groove
// (over a horizontal fader's upper part, at a vertical one's foot). A fader that continues a
// row or column of faders with the same caption leaves it to the first one. Sizes in pixels.
struct FaderCaption {
    double x = 0, y = 0, w = 0, h = 0;  // the caption's box
    double size = 0;                      // text size
    bool inside = false;                  // within the fader's own rectangle
};
std::optional<FaderCaption> faderCaptionOf(const Table& t, const Element& e, int32_t factor, double measuredAtOne);
// The output stage equaliser's band frequencies as the caption under each band reads ("1.1k").
std::string bandLabel(float hz);

// The slider knob pictures named on "seiten" and their size in a class: no larger than any
// track that uses them.
struct Knob {
    std::string name;
    int32_t w = 0, h = 0;
};
std::vector<Knob> knobsOf(const Table& t, int32_t factor);

// The fixed pictures' sizes in a class.
struct Size {
    int32_t w = 0, h = 0;
};
Size splashSize(int32_t factor);
Size quickTrackSize(int32_t factor);
Size infoPictureSize(int32_t factor);
int32_t quickSliderMargin(int32_t factor);  // QAbstand

// The cell geometry of the LED matrix as the matrix widget places it (LayoutX 0): the drawn
// size of an LED and each column's and row's offset from the matrix's origin.
struct MatrixCells {
    int32_t ledW = 0, ledH = 0;
    int32_t elementW = 0, elementH = 0;  // the LED element's own size in the class
    double stepX = 0, stepY = 0;  // Breite / 16, Hoehe / 16 of the matrix element
};
MatrixCells matrixCellsOf(const Table& t, int32_t factor);

struct PictureFile {
    std::string name;  // file name in its folder (no extension unless the program asks one)
    std::vector<uint8_t> bytes;
};
using PictureSink = std::function<void(PictureFile&&)>;

// Every picture of one class folder, one at a time into the sink, in a fixed order.
void renderClass(const Table& t, const PictureClass& k, const PictureSink& sink);
// The palette an 8-bit class's pictures share: chosen from the colours of every picture.
raster::Palette classPalette(const Table& t);
// The pictures of the program folder: "icon.ico" and "yx_ico".
void renderProgramFolder(const PictureSink& sink);

}  // namespace yx::content::ui::pictures
