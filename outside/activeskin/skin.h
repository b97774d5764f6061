// The skin of the skinned form: named parts, each with a rectangle, fill colours, a corner
// radius, a font and optionally a picture drawn with nine-slice margins, and the colours of
// skinned popup menus.
//
// The skin file ("*.skn") is text of our own, one statement per line ("#" starts a comment
// line, blanks separate words, colours are RRGGBB in hex):
//
//   yxskn 1
//   part <name>
//     rect <left> <top> <width> <height>
//     fill <colour> [<bottom colour>]     a vertical blend when two are given
//     hover <colour>                      buttons: fill under the pointer
//     pressed <colour>                    buttons: fill while held
//     border <colour>
//     radius <pixels>
//     font <points> <normal|bold> <face ...>
//     color <colour>                      font colour
//     picture <relative path> <left> <top> <right> <bottom>
//   end
//   menu
//     fill / text / highlight / highlighttext / border <colour>, font <points> <weight> <face>
//   end
//
// A picture may name a file in the skin's folder or a subfolder of it, never "..", an
// absolute path or a drive; a refused or unreadable picture leaves its part flat-coloured.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/surface.h"

namespace yx::activeskin {

struct NineSlice {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SkinPart {
    std::string name;
    int32_t left = 0, top = 0, width = 0, height = 0;
    gdi::ColorRef fill = gdi::rgb(48, 48, 48);
    gdi::ColorRef fillBottom = gdi::rgb(48, 48, 48);
    std::optional<gdi::ColorRef> hover, pressed, border;
    int32_t radius = 0;
    std::string fontFace = "Arial";
    double fontPoints = 9;
    bool bold = false;
    gdi::ColorRef fontColor = gdi::rgb(255, 255, 255);
    std::string picture;  // Windows path, already confined to the skin's folder
    NineSlice slice;
    gdi::SurfacePtr pictureSurface;  // loaded by loadPictures
    std::string text;
};

struct MenuLook {
    gdi::ColorRef fill = gdi::rgb(32, 34, 40);
    gdi::ColorRef text = gdi::rgb(230, 230, 230);
    gdi::ColorRef highlight = gdi::rgb(0, 120, 200);
    gdi::ColorRef highlightText = gdi::rgb(255, 255, 255);
    gdi::ColorRef border = gdi::rgb(80, 80, 90);
    std::string fontFace = "Arial";
    double fontPoints = 9;
    bool bold = false;
};

struct Skin {
    std::vector<SkinPart> parts;  // in file order, which is the drawing order
    MenuLook menu;
    SkinPart* part(std::string_view name);
    const SkinPart* part(std::string_view name) const;
};

// The parts the message box lays out; a skin without one of them does not load.
inline constexpr std::array<std::string_view, 11> kBoxParts = {
    "Client", "button.eins", "button.zwei", "button.drei", "button.vier", "title",
    "part1",  "part2",       "top-left",    "top-right",   "top-edge"};

struct SkinResult {
    std::optional<Skin> skin;
    std::string error;  // why the skin did not load
    std::vector<std::string> refusedPictures;
};

// Reads a skin's text; skinFolder (a Windows folder ending in "\") is where pictures are
// looked for. Pictures are named, not loaded.
SkinResult parseSkin(std::string_view bytes, std::string_view skinFolder);
// Reads a skin file and loads its pictures.
SkinResult loadSkinFile(std::string_view windowsPath);
// Loads every part's picture from beneath the skin's folder (never through a link shipped with
// the skin); an unreadable one leaves the part flat-coloured.
void loadPictures(Skin& skin, std::string_view skinFolder);

// Draws one part at its rectangle (fill, picture, border, text centred on one line).
struct PartState {
    bool hover = false, pressed = false;
};
void paintPart(gdi::HDC dc, const SkinPart& p, PartState state = {});
// A rounded rectangle filled with a vertical blend from top to bottom.
void fillRounded(gdi::HDC dc, const gdi::Rect& r, int32_t radius, gdi::ColorRef top, gdi::ColorRef bottom);

}  // namespace yx::activeskin
