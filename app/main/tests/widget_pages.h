// Small arranger pages for the widget object's program tests: a 64 x 48 page over generated
// pictures with the master volume slider (40), the play button (61) and the two output
// level bars (44, 45), written into a stage copy's program folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main/tests/page_stage.h"
#include "app/ui/draw/testing/sheet_pictures.h"
#include "app/ui/pages/tests/page_fakes.h"

namespace yx::app::testing {

inline constexpr gdi::ColorRef kPageGrey = gdi::rgb(90, 90, 90), kKnobYellow = gdi::rgb(250, 200, 0);
inline constexpr gdi::ColorRef kBarLit = gdi::rgb(0, 250, 0), kBarUnlit = gdi::rgb(0, 60, 0);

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
    writeCoordinates(program, {PageCoord{"B_PLAY", 0, 0, 8, 8}, PageCoord{"S_MASTER", 40, 8, 8, 32},
                               PageCoord{"V_LEFT", 24, 8, 4, 32}, PageCoord{"V_RIGHT", 30, 8, 4, 32}});
    removeStagedPictures(program);
    const fs::path g = program / "grafikj";
    fs::create_directories(g);
    using ui::draw::testing::flatPicture;
    writePicture(g / "wmainJ", flatPicture(64, 48, kPageGrey));
    writePicture(g / "wlooksJ", ui::draw::testing::stackedSheet(64, 48, kPageGrey, gdi::rgb(0, 200, 0), gdi::rgb(200, 0, 0)));
    writePicture(g / "wknobJ", flatPicture(8, 8, kKnobYellow));
    writePicture(g / "yaxo40J", flatPicture(4, 32, kBarLit));
    writePicture(g / "yaxo41J", flatPicture(4, 32, kBarUnlit));
}

}  // namespace yx::app::testing
