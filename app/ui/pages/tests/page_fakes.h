// Fakes for the page tables' ports and a small page description: three pages, a dozen
// elements and two fonts, written as the files of a program folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/core/layout.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/pages/testing/recording_page_ports.h"

namespace yx::ui::pages::testing {

struct ShownMessage {
    std::string prompt;
    int buttons = 0;
    std::string titel;
    bool operator==(const ShownMessage&) const = default;
};

class RecordingMessageBox : public MessageBoxPort {
  public:
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
        shown.push_back({prompt, buttons, titel});
        return 1;
    }
    std::string programTitle() const override { return "Program"; }
    std::vector<ShownMessage> shown;
};

// Counts loads per path; paths in `failing` give device context 0.
class CountingPictures : public PictureLoaderPort {
  public:
    LoadedPicture ALoad(const std::string& path) override {
        ++loads[path];
        ++total;
        if (failing.count(path)) return {};
        return LoadedPicture{100 + total, 16, 16, 0, 0};
    }
    void AClose(int32_t hdc) override { closed.push_back(hdc); }
    std::map<std::string, int> loads;
    std::map<std::string, bool> failing;
    std::vector<int32_t> closed;
    int total = 0;
};

class RecordingTooltip : public RecordingTooltipFontSeam {
  public:
    void setTooltipFont(const std::string& face, std::optional<int16_t> size) override {
        calls.push_back(face + "/" + (size ? std::to_string(*size) : std::string("-")));
    }
    std::vector<std::string> calls;
};

// A page context over the three fakes.
struct PagesSetup {
    RecordingMessageBox box;
    CountingPictures pictures;
    RecordingTooltip tooltip;
    PageContext pages{box, pictures, tooltip};
};

// Lines joined with CR LF, the last one ended too.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The layout class of a width (the fields the page tables read).
inline core::Layout layoutOf(int32_t breite) {
    struct Row {
        int32_t breite, factor, column;
        const char* folder;
        const char* letter;
    };
    static const Row kRows[] = {{640, 20, 0, "grafikb", "B"},   {800, 25, 2, "grafikd", "D"},
                                {1024, 32, 4, "grafikf", "F"},  {1152, 36, 6, "grafikh", "H"},
                                {1280, 40, 8, "grafikj", "J"},  {1600, 50, 8, "grafikl", "L"}};
    core::Layout l;
    for (const Row& r : kRows)
        if (r.breite == breite) {
            l.LayoutBreite = r.breite;
            l.Umrechnungsfaktor = r.factor;
            l.SchriftIndex = r.column;
            l.GrafikPfad = std::string("C:\\Yaxo\\Yaxo\\") + r.folder + "\\";
            l.LayoutBuchstabe = r.letter;
        }
    return l;
}

// The fixture's own elements, numbers the program names nothing by: a quick slider and a
// recording group. Its other elements have the program's numbers (the play button, the
// arranger's rows and boxes, the first sound group ...).
inline constexpr int32_t kFixtureQuickSlider = 105, kFixtureRecordGroup = 420;

// An element's number as a page file writes it.
inline std::string numberText(core::Element e) {
    return std::to_string(core::elementNumber(e));
}

// The fixture's page description.
inline std::string fixturePkonst() {
    using E = core::Element;
    return crlf({"X_FRAME",  numberText(E::SampleList),       "A_ROWS",   numberText(E::TileTemplate),
                 "B_HELP",   numberText(E::HelpVersion),      "B_PLAY",   numberText(E::PlayButton),
                 "B_MIXER",  numberText(E::MixerButton),      "R_SOUND1", numberText(E::SoundGroupFirst),
                 "A_LOOKS",  numberText(E::ArrangerEmptyRow), "A_RULER",  numberText(E::TrackArea),
                 "S_VOLUME", numberText(E::ArrangerSlider),   "Q_PITCH",  std::to_string(kFixtureQuickSlider),
                 "R_DRUM1",  numberText(E::DrumGroupFirst),   "R_REC1",   std::to_string(kFixtureRecordGroup),
                 "L_MIXLED", numberText(E::MixerArea),        "R_WAVE1",  numberText(E::WaveStyleFirst)});
}

inline std::string fixturePages() {
    return crlf({"(three pages)", ":Hauptbild", "yaxo01", "yaxo02", ":Mixer", "yaxo10", "yaxo11", ":Soundgruppen",
                 "yaxo20", "yaxo21",
                 // elements
                 ":Hauptbild", "X_FRAME", "Special", "A_ROWS", "Help", "B_HELP", "Help", "B_PLAY", "OnOffButton",
                 "A_LOOKS", "Animation", "A_RULER", "Animation", "S_VOLUME (master)", "Regler", "16383.5", "knob",
                 "Q_PITCH", "QRegler", "100", "qknob", "R_SOUND1", "RadioButton", "Soundgruppe", "Loops", "R_WAVE1",
                 "radiobutton", "Stilgruppe", ":Mixer",
                 "B_MIXER", "Button", "S_VOLUME", "Platzhalter", "L_MIXLED", "RollOverButton", ":Soundgruppen",
                 "R_DRUM1", "RadioButton", "Drumgruppe", "Kicks", "R_REC1", "RadioButton", "Aufnahmegruppe"});
}

// Two fonts of ten columns each: face, bold word, size, x, y, sixth value.
inline std::string fixtureFonts() {
    std::vector<std::string> lines{"(font table)"};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 10; ++c) {
            lines.push_back("Face" + std::to_string(f) + "_" + std::to_string(c));
            lines.push_back(c % 2 ? "BOLD" : "normal");
            lines.push_back(std::to_string(8 + c));
            lines.push_back(std::to_string(c));
            lines.push_back(std::to_string(-c));
            lines.push_back(std::to_string(f));
        }
    return crlf(lines);
}

// Coordinates as written for the 1280 class: element n gets 10 x n + k in field k.
inline std::string fixtureCoordinates() {
    std::vector<std::string> lines;
    for (const char* name : {"X_FRAME", "A_LOOKS", "A_RULER", "B_PLAY", "S_VOLUME", "L_MIXLED"}) {
        lines.push_back(std::string(name) + " (element)");
        for (int k = 0; k < 10; ++k) lines.push_back(std::to_string(40 * (k + 1)));
    }
    // The rows of the arranger: 400 wide, 200 high at 1280.
    lines.push_back("A_ROWS");
    for (int v : {80, 120, 0, 0, 0, 0, 0, 0, 400, 200}) lines.push_back(std::to_string(v));
    return crlf(lines);
}

}  // namespace yx::ui::pages::testing
