// Small arranger pages for the widget object's program tests: a 64 x 48 page over generated
// pictures with the master volume slider (40), the play button (61) and the two output
// level bars (44, 45), written into a stage copy's program folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "platform/gui/draw/image_io.h"

namespace yx::app::testing {

inline constexpr gdi::ColorRef kPageGrey = gdi::rgb(90, 90, 90), kKnobYellow = gdi::rgb(250, 200, 0);
inline constexpr gdi::ColorRef kBarLit = gdi::rgb(0, 250, 0), kBarUnlit = gdi::rgb(0, 60, 0);

inline void savePicture(const std::filesystem::path& file, const gdi::SurfacePtr& s) {
    const std::vector<uint8_t> b = gdi::writeBmp24(*s);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The slider is an 8 x 32 track at (40, 8) with an 8 x 8 knob at 16384; the bars are 4 x 32
// at (24, 8) and (30, 8).
inline void writeWidgetPages(const std::filesystem::path& program) {
    namespace fs = std::filesystem;
    using ui::pages::testing::crlf;
    std::ofstream(program / "pkonst", std::ios::binary)
        << crlf({"B_PLAY", "61", "S_MASTER", "40", "V_LEFT", "44", "V_RIGHT", "45"});
    std::ofstream(program / "seiten", std::ios::binary)
        << crlf({"(test pages)", ":Hauptbild", "wmain", "wlooks", ":Hauptbild", "B_PLAY", "OnOffButton", "S_MASTER",
                 "Regler", "16384", "wknob", "V_LEFT", "Special", "V_RIGHT", "Special"});
    struct Coord {
        const char* name;
        int x, y, b, h;
    };
    std::vector<std::string> lines;
    for (const Coord& c : {Coord{"B_PLAY", 0, 0, 8, 8}, Coord{"S_MASTER", 40, 8, 8, 32}, Coord{"V_LEFT", 24, 8, 4, 32},
                           Coord{"V_RIGHT", 30, 8, 4, 32}}) {
        lines.push_back(c.name);
        for (int v : {c.x, c.y, c.x, c.y, c.x, c.y + 48, c.x, c.y + 96, c.b, c.h}) lines.push_back(std::to_string(v));
    }
    for (int32_t width : {640, 800, 1024, 1152, 1280})
        std::ofstream(program / ui::pages::coordinateFileName(width), std::ios::binary) << crlf(lines);
    const fs::path g = program / "grafikj";
    fs::create_directories(g);
    using ui::draw::testing::flatPicture;
    savePicture(g / "wmainJ", flatPicture(64, 48, kPageGrey));
    savePicture(g / "wlooksJ", ui::draw::testing::stackedSheet(64, 48, kPageGrey, gdi::rgb(0, 200, 0), gdi::rgb(200, 0, 0)));
    savePicture(g / "wknobJ", flatPicture(8, 8, kKnobYellow));
    savePicture(g / "yaxo40J", flatPicture(4, 32, kBarLit));
    savePicture(g / "yaxo41J", flatPicture(4, 32, kBarUnlit));
}

}  // namespace yx::app::testing
