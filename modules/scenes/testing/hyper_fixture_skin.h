// A Hyper scene for the step-matrix tests, written over the fixture skin of
// fixture_skin.h (same module folder, application and classes), 640 x 400 skin pixels:
//   Hyperfeld   the grid, "matrix" at 40,40 340x270: empty grid blue ("gridoff"), lit
//               cells red ("gridon"), the playing cell green ("gridhi"); the grid itself at
//               50,50 320x250 (cells of 20 x 10 at the 1280 class)
//   takt1..16   step lamps at 400 + 12 (k - 1), 10, radio group "takt"
//   led1..4     view lamps at 400 + 12 (k - 1), 30, radio group "RadioLed"
//   loop, cut, play, rec   buttons at 400/412/424/436, 50
//   active1..4  "onoff" at 400 + 12 (k - 1), 70, persistent "Preset", SetActiveMatrix k
//   view1..4    "onoff" at 400 + 12 (k - 1), 90, persistent "Preset", radio group "views",
//               SetViewMatrix k
// Lamps and buttons are blue when passive and red when active.
#pragma once
#include "modules/scenes/testing/fixture_skin.h"

namespace yx::scenes::testing {

inline constexpr gdi::ColorRef kGridOff = kOff, kGridOn = kOn, kGridHigh = kRoll;

inline std::string hyperScene() {
    auto pos = [](int l, int t, int w, int h) {
        return "<POSITION LEFT=\"" + std::to_string(l) + "\" TOP=\"" + std::to_string(t) + "\" WIDTH=\"" +
               std::to_string(w) + "\" HEIGHT=\"" + std::to_string(h) + "\"/>";
    };
    auto pic = [](const char* name, int left, int w, int h) {
        return std::string("<") + name + "><SOURCEPOSITION LEFT=\"" + std::to_string(left) + "\" TOP=\"0\" WIDTH=\"" +
               std::to_string(w) + "\" HEIGHT=\"" + std::to_string(h) + "\" PATH=\"hyperatlas.bmp\"/></" + name + ">";
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCENE><BITMAP>";
    s += "<back><SOURCEPOSITION LEFT=\"0\" TOP=\"0\" WIDTH=\"400\" HEIGHT=\"200\" PATH=\"back.bmp\"/></back>";
    s += pic("gridoff", 0, 340, 270) + pic("gridon", 340, 340, 270) + pic("gridhi", 680, 340, 270);
    s += pic("off", 1020, 10, 10) + pic("on", 1030, 10, 10);
    s += "</BITMAP><BUTTON>";
    s += "<background ORDER=\"first\"><SOURCE PASSIVE=\"back\"/>" + pos(0, 0, 400, 200) + "</background>";
    s += "<Hyperfeld SUBTYP=\"matrix\"><SOURCE PASSIVE=\"gridoff\" ACTIVE=\"gridon\" PASSIVEROLLOVER=\"gridhi\"/>" +
         pos(40, 40, 340, 270) +
         "<SPECIAL matrixleft=\"50\" matrixtop=\"50\" matrixwidth=\"320\" matrixheight=\"250\"/></Hyperfeld>";
    auto lamp = [&](const std::string& name, int x, int y, const std::string& extra, const std::string& inner) {
        s += "<" + name + " SUBTYP=\"onoff\"" + extra + "><SOURCE PASSIVE=\"off\" ACTIVE=\"on\"/>" + pos(x, y, 10, 10) +
             inner + "</" + name + ">";
    };
    for (int k = 1; k <= 16; ++k) lamp("takt" + std::to_string(k), 400 + 12 * (k - 1), 10, " RADIOGROUP=\"takt\"", "");
    for (int k = 1; k <= 4; ++k) lamp("led" + std::to_string(k), 400 + 12 * (k - 1), 30, " RADIOGROUP=\"RadioLed\"", "");
    int x = 400;
    for (const char* b : {"loop", "cut", "play", "rec"}) {
        lamp(b, x, 50, "", "");
        x += 12;
    }
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        lamp("active" + n, 400 + 12 * (k - 1), 70, " PERSISTENT=\"Preset\"",
             "<FUNCTION FUNCTIONNAME=\"SetActiveMatrix\" FUNCTIONVALUE=\"" + n + "\"/>");
        lamp("view" + n, 400 + 12 * (k - 1), 90, " PERSISTENT=\"Preset\" RADIOGROUP=\"views\"",
             "<FUNCTION FUNCTIONNAME=\"SetViewMatrix\" FUNCTIONVALUE=\"" + n + "\"/>");
    }
    s += "</BUTTON></SCENE>\n";
    return s;
}

// The Hyper scene and its pictures at the 1280 class, over the fixture skin.
inline void writeHyperFixtureSkin(const std::string& moduleFolder) {
    writeFixtureSkin(moduleFolder);
    const std::string app =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN><APPLICATION TITLE=\"Fixture\" TEXTPATH=\"texts.txt\"/>"
        "<SCENES><hyper PATH=\"skin\\hyper.xml\" INIFILE=\"hyper.ini\"><WINDOW LEFT=\"0\" TOP=\"0\" "
        "WIDTH=\"640\" HEIGHT=\"400\"/></hyper></SCENES></SKIN>\n";
    for (const char* c : {"800", "1024", "1280"}) writeSkinFile(moduleFolder + "\\skin\\" + c + ".xml", app);
    writeSkinFile(moduleFolder + "\\skin\\hyper.xml", hyperScene());
    auto atlas = gdi::makeSurface(1040, 270, 24, true);
    for (int32_t y = 0; y < atlas->height; ++y)
        for (int32_t x = 0; x < atlas->width; ++x)
            atlas->setColor(x, y, x < 340 ? kGridOff : x < 680 ? kGridOn : x < 1020 ? kGridHigh : x < 1030 ? kOff : kOn);
    auto bmp = gdi::writeBmp24(*atlas);
    writeSkinFile(moduleFolder + "\\gfx\\grafiki\\hyperatlas.bmp",
                  std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
}

}  // namespace yx::scenes::testing
