// A one-scene skin for the scene tests, written into a module folder: the application ini,
// the skin description of each resolution class, its scene file, the text table and the
// pictures of each class (drawn at the class's scaled geometry).
//
// Scene "hyper", 400 x 200 skin pixels. Pictures: "back" (the grey background, its own
// file) and, in one strip of 40 x 20 blocks, "off" (blue), "on" (red), "roll" (green),
// "actroll" (yellow), "label" (white, carrying the text key "T_LABEL") and "tile" (a
// 10 x 20 magenta block). Elements, all "last" unless said:
//   background  first, 0,0 400x200
//   toggle      onoff at 10,10 (quick tip "T_TOGGLE", wait 500)
//   radio1..3   onoff, group "g", at 60/110/160,10; radio1 starts active; radio2's tip is
//               the unknown key "NoKey"
//   push        "push" at 210,10, commands "pushbutton" of itself
//   roll        "offrollover" at 10,50 with its rollover picture, command "meldung"
//   onroll      "onrollover" at 60,50, starts active, with its active rollover picture
//   label       the text picture at 110,50, 40x20
//   strip       at 10,90, 25x20, shows "tile"
//   closer      starts active, commands "close", at 360,10 30x20
//   mover       at 300,150, 90x40, command "movewindow"
//   text1, text2 ("Yx_TextFeld"), list1, list2 ("Yx_Samplelist") in SPECIAL
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "modules/skin/skin_store.h"
#include "platform/gui/draw/image_io.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::scenes::testing {

inline constexpr gdi::ColorRef kBack = gdi::rgb(128, 128, 128);
inline constexpr gdi::ColorRef kOff = gdi::rgb(0, 0, 255);
inline constexpr gdi::ColorRef kOn = gdi::rgb(255, 0, 0);
inline constexpr gdi::ColorRef kRoll = gdi::rgb(0, 255, 0);
inline constexpr gdi::ColorRef kActRoll = gdi::rgb(255, 255, 0);
inline constexpr gdi::ColorRef kLabel = gdi::rgb(255, 255, 255);
inline constexpr gdi::ColorRef kTile = gdi::rgb(255, 0, 255);

inline void writeSkinFile(std::string_view windowsPath, std::string_view bytes) {
    std::string folder = sys::folderOf(windowsPath);
    if (!folder.empty()) sys::createFolderTree(folder);
    ASSERT_TRUE(sys::writeFileAtomic(windowsPath, bytes.data(), bytes.size())) << windowsPath;
}

// The skin length v at a resolution class's unit.
inline int32_t scaled(int32_t v, int32_t skinUnit) { return (v * skinUnit + 18) / 40; }

inline std::string fixtureScene() {
    auto pos = [](int l, int t, int w, int h) {
        return "<POSITION LEFT=\"" + std::to_string(l) + "\" TOP=\"" + std::to_string(t) + "\" WIDTH=\"" +
               std::to_string(w) + "\" HEIGHT=\"" + std::to_string(h) + "\"/>";
    };
    auto pic = [](const char* name, int k, const char* extra = "") {
        return std::string("<") + name + "><SOURCEPOSITION LEFT=\"" + std::to_string(40 * k) +
               "\" TOP=\"0\" WIDTH=\"40\" HEIGHT=\"20\" PATH=\"atlas.bmp\"/>" + extra + "</" + name + ">";
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCENE><BITMAP>";
    s += "<back><SOURCEPOSITION LEFT=\"0\" TOP=\"0\" WIDTH=\"400\" HEIGHT=\"200\" PATH=\"back.bmp\"/></back>";
    s += pic("off", 0) + pic("on", 1) + pic("roll", 2) + pic("actroll", 3);
    s += pic("label", 4, "<TEXT FONT=\"Arial\" SIZE=\"10\" COLOR=\"000000\" TEXT=\"T_LABEL\"/>");
    s += "<tile><SOURCEPOSITION LEFT=\"240\" TOP=\"0\" WIDTH=\"10\" HEIGHT=\"20\" PATH=\"atlas.bmp\"/></tile>";
    s += "</BITMAP><BUTTON>";
    s += "<background ORDER=\"first\"><SOURCE PASSIVE=\"back\"/>" + pos(0, 0, 400, 200) + "</background>";
    s += "<toggle SUBTYP=\"onoff\" QUICKTIP=\"T_TOGGLE\" QUICKTIPWAIT=\"500\"><SOURCE PASSIVE=\"off\" ACTIVE=\"on\"/>" +
         pos(10, 10, 40, 20) + "</toggle>";
    for (int r = 1; r <= 3; ++r) {
        std::string n = "radio" + std::to_string(r);
        s += "<" + n + " SUBTYP=\"onoff\" RADIOGROUP=\"g\"" + (r == 1 ? " STATE=\"active\"" : "") +
             (r == 2 ? " QUICKTIP=\"NoKey\" QUICKTIPWAIT=\"100\"" : "") + "><SOURCE PASSIVE=\"off\" ACTIVE=\"on\"/>" +
             pos(10 + 50 * r, 10, 40, 20) + "</" + n + ">";
    }
    s += "<push SUBTYP=\"push\"><SOURCE PASSIVE=\"off\" ACTIVE=\"on\"/>" + pos(210, 10, 40, 20) +
         "<FUNCTION FUNCTIONNAME=\"pushbutton\" FUNCTIONVALUE=\"push\"/></push>";
    s += "<roll SUBTYP=\"offrollover\" QUICKTIP=\"\"><SOURCE PASSIVE=\"off\" PASSIVEROLLOVER=\"roll\"/>" +
         pos(10, 50, 40, 20) + "<FUNCTION FUNCTIONNAME=\"mixname\" FUNCTIONVALUE=\"rolled\"/></roll>";
    s += "<onroll SUBTYP=\"onrollover\" STATE=\"active\"><SOURCE PASSIVE=\"off\" ACTIVE=\"on\" "
         "ACTIVEROLLOVER=\"actroll\"/>" + pos(60, 50, 40, 20) + "</onroll>";
    s += "<label><SOURCE PASSIVE=\"label\"/>" + pos(110, 50, 40, 20) + "</label>";
    s += "<strip><SOURCE PASSIVE=\"tile\"/>" + pos(10, 90, 25, 20) + "</strip>";
    s += "<closer STATE=\"active\"><SOURCE PASSIVE=\"off\" ACTIVE=\"on\"/>" + pos(360, 10, 30, 20) +
         "<FUNCTION FUNCTIONNAME=\"close\"/></closer>";
    s += "<mover><SOURCE PASSIVE=\"off\"/>" + pos(300, 150, 90, 40) +
         "<FUNCTION FUNCTIONNAME=\"movewindow\"/></mover>";
    s += "</BUTTON><SPECIAL>";
    for (const char* n : {"text1", "text2"}) s += std::string("<") + n + " SUBTYP=\"Yx_TextFeld\"/>";
    for (const char* n : {"list1", "list2"}) s += std::string("<") + n + " SUBTYP=\"Yx_Samplelist\"/>";
    s += "</SPECIAL></SCENE>\n";
    return s;
}

// The pictures of one resolution class, drawn at its scaled geometry.
inline void writeFixturePictures(const std::string& pictureFolder, int32_t skinUnit) {
    auto back = gdi::makeSurface(scaled(400, skinUnit), scaled(200, skinUnit), 24, true);
    for (int32_t y = 0; y < back->height; ++y)
        for (int32_t x = 0; x < back->width; ++x) back->setColor(x, y, kBack);
    auto bmp = gdi::writeBmp24(*back);
    writeSkinFile(pictureFolder + "back.bmp", std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
    const gdi::ColorRef colours[] = {kOff, kOn, kRoll, kActRoll, kLabel, kTile};
    auto atlas = gdi::makeSurface(scaled(280, skinUnit), scaled(20, skinUnit), 24, true);
    for (int32_t y = 0; y < atlas->height; ++y)
        for (int32_t x = 0; x < atlas->width; ++x) {
            int32_t k = 0;
            while (k < 5 && x >= scaled(40 * (k + 1), skinUnit)) ++k;
            atlas->setColor(x, y, colours[k]);
        }
    // The tile's block after the five pictures, 10 skin pixels wide.
    for (int32_t y = 0; y < atlas->height; ++y)
        for (int32_t x = scaled(240, skinUnit); x < atlas->width; ++x) atlas->setColor(x, y, kTile);
    bmp = gdi::writeBmp24(*atlas);
    writeSkinFile(pictureFolder + "atlas.bmp", std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
}

// The whole skin below `moduleFolder`: "Yaxo.ini" (mode `mode`), "skin\<class>.xml" for the
// 800 and 1280 classes, "skin\hyper.xml", "texts.txt" and the pictures of both classes.
inline void writeFixtureSkin(const std::string& moduleFolder, const std::string& mode = "hyper") {
    writeSkinFile(moduleFolder + "\\Yaxo.ini", "\"" + mode + "\",\"gfx\",\"skin\",\"\"\r\n");
    const std::string app =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SKIN><APPLICATION TITLE=\"Fixture\" TEXTPATH=\"texts.txt\" "
        "QUICKTIPFONT=\"Arial\" QUICKTIPFONTSIZE=\"8\" QUICKTIPBACKCOLOR=\"&amp;H80FFFF\" QUICKTIPFORECOLOR=\"0\"/>"
        "<SCENES><" + mode + " PATH=\"skin\\hyper.xml\" INIFILE=\"hyper.ini\"><WINDOW LEFT=\"0\" TOP=\"0\" "
        "WIDTH=\"400\" HEIGHT=\"200\"/></" + mode + "></SCENES></SKIN>\n";
    writeSkinFile(moduleFolder + "\\skin\\800.xml", app);
    writeSkinFile(moduleFolder + "\\skin\\1280.xml", app);
    writeSkinFile(moduleFolder + "\\skin\\1024.xml", app);
    writeSkinFile(moduleFolder + "\\skin\\hyper.xml", fixtureScene());
    writeSkinFile(moduleFolder + "\\texts.txt", "T_TOGGLE\r\nToggle me\r\nT_LABEL\r\nLabel\r\n");
    writeFixturePictures(moduleFolder + "\\gfx\\grafikc\\", 25);
    writeFixturePictures(moduleFolder + "\\gfx\\grafike\\", 32);
    writeFixturePictures(moduleFolder + "\\gfx\\grafiki\\", 40);
}

}  // namespace yx::scenes::testing
