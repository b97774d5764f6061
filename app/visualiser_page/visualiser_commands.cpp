/*
 * Plugs the visualiser page's element handlers into the dispatcher's table in the constructor and
 * keeps every returned connection in rows_, so the handlers live as long as the object. Key groups
 * and the stereo key send one character each to the visualiser front. The take, full screen,
 * picture open and scene buttons go to the host through hostCommand. The picture buttons hand on
 * the file stored in the page's settings. As a registered feature it answers two command words,
 * and VisualiserSliders turns slider positions into thousandths for the fade and pace.
 */
#include "app/visualiser_page/visualiser_commands.h"

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "platform/kit/numbers.h"
#include "platform/sys/log.h"

namespace yx::visualiser_page {

using E = core::Element;
using core::elementNumber;
using ui::commands::Command;
using ui::commands::Press;

namespace {

// Editions whose picture buttons send a number code instead of a letter key.
bool vimsaOrKolbo(const core::Edition& ed) { return ed.Vimsa() || ed.Kolbo(); }

// A slider's value in thousandths of its range.
int32_t permille(int32_t value) { return kit::roundedOrZero(value * 1000.0 / playback::kSliderMax); }

}  // namespace

VisualiserCommands::VisualiserCommands(core::FeatureRegistry& features, ui::commands::ObjectCommands& commands,
                                       VisualiserHostCalls& host, VisualiserFrontPort& front,
                                       VisualiserPagePort& page, bool& escGuard)
    : features_(features),
      commands_(commands),
      c_(commands.context()),
      host_(host),
      front_(front),
      page_(page),
      escGuard_(escGuard) {
    // Registers as a feature so command() hears the words; the destructor removes it again.
    features_.add(*this);
    ui::commands::CommandTable& t = commands.table();
    // The page button gets two rows: its place among the main pages under kPageWord, and the
    // handler that opens the page.
    rows_.push_back(t.plugPageButton(E::VisualiserButton, std::string(kPageWord)));
    rows_.push_back(t.plug(E::VisualiserButton, [this](int32_t, const Press&) { pageButton(); }));
    rows_.push_back(t.plug(E::VisualiserBack, [this](int32_t onr, const Press&) { commands_.backToMainPage(onr); }));
    // A run of elements first..last with one key character each; valueTwo sets the pressed
    // element's value to 2.
    struct Group {
        int32_t first, last;
        const char* keys;
        bool valueTwo;
    };
    // Each range matches its key string's length: 685..691 is 7 elements for 7 keys, and 702..711
    // is 10 for 10. Element 687 sends index 2, 'E'.
    for (const Group& g : {Group{685, 691, "QWERASD", false}, Group{694, 700, "XCVBNM-", false},
                           Group{702, 711, "1234567890", true}})
        rows_.push_back(t.plug(g.first, g.last, 1, [this, g](int32_t onr, const Press&) {
            c_.looks.RadioGruppeSetzen(onr, g.first, g.last);
            if (g.valueTwo) commands_.wert(onr) = 2;
            // The cast keeps a character above 127 from turning into a negative key.
            sendKey(static_cast<unsigned char>(g.keys[onr - g.first]));
        }));
    rows_.push_back(t.plug(E::StereoKey, [this](int32_t, const Press&) { sendKey('F'); }));
    for (int32_t n : {elementNumber(E::VisualiserRecord), elementNumber(E::VisualiserDeleteTake),
                      elementNumber(E::VisualiserAuto), elementNumber(E::VisualiserFullScreen)})
        rows_.push_back(t.plug(n, [this](int32_t onr, const Press&) {
            // The four switches first run BlendFertig, then go to the host.
            c_.looks.BlendFertig();
            hostCommand(onr);
        }));
    Command command = [this](int32_t onr, const Press&) { hostCommand(onr); };
    rows_.push_back(t.plug(E::PictureOpenFirst, E::PictureOpenLast, 1, command));
    rows_.push_back(t.plug(E::SceneFirst, E::SceneCommandLast, 1, command));
    // Picture buttons and picture name buttons both map to pictures 1..5. An onr at or above
    // PictureFirst counts from PictureFirst, a lower one from PictureNameFirst. Vimsa and Kolbo
    // send 111 + i plus the edition's offset (i = 1 with offset 0 gives 112), and other editions
    // send "UIGHJ"[i - 1], so i = 3 gives 'G'.
    Command firstFive = [this](int32_t onr, const Press&) {
        const int32_t i = (onr >= elementNumber(E::PictureFirst) ? onr - elementNumber(E::PictureFirst)
                                                                : onr - elementNumber(E::PictureNameFirst)) +
                                  1;
        const int32_t key = vimsaOrKolbo(c_.edition) ? 111 + i + c_.edition.AnimatorTastenVersatz
                                                     : static_cast<unsigned char>("UIGHJ"[i - 1]);
        picture(i, key);
    };
    rows_.push_back(t.plug(E::PictureNameFirst, E::PictureNameLast, 1, firstFive));
    rows_.push_back(t.plug(E::PictureFirst, E::PictureLast, 1, firstFive));
    rows_.push_back(t.plug(E::ScenePictureFirst, E::SceneLast, 1, [this](int32_t onr, const Press&) {
        const int32_t j = (onr - elementNumber(E::ScenePictureFirst)) % 3;  // 0..2 for pictures 6..8
        // The key goes on from picture 5's code: with offset 0, picture 5 sends 116 and pictures
        // 6..8 send 117..119.
        picture(6 + j, 117 + j + c_.edition.AnimatorTastenVersatz);
    }));
}

// The page opens (or closes, when the button goes off): the tools the page does without go
// off, the other main pages' buttons too, and the time-stretch page closes.
VisualiserCommands::~VisualiserCommands() { features_.remove(*this); }

// Answers true for the two words it handles and false for any other, so the word can reach other
// features.
bool VisualiserCommands::command(std::string_view word) {
    if (word == core::kStopButtonCommand) {
        host_.clearRecording();
        return true;
    }
    if (word == core::kVideoExportCommand) {
        host_.AnimatorBefehl(kAviExport);
        return true;
    }
    return false;
}

// Switches the tools off, the Rilo4 switch and archive words first, then scratch, then Rilo4 off,
// before activating the page's scene.
void VisualiserCommands::pageButton() {
    c_.play.WerkzeugBefehl(core::tool_word::Rilo4Switch);
    c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
    commands_.scratchOff();
    c_.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
    c_.looks.SzeneAktivieren(kPageWord, 0);
    const int32_t own = elementNumber(E::VisualiserButton);
    // Every other main page's button goes to 0, so only this page's button can read as pressed.
    for (int32_t n : commands_.pageButtons())
        if (n != own) commands_.wert(n) = 0;
    // Only when this button is now on and the time-stretch page's bit is in the page mask does the
    // time-stretch scene get activated with 2.
    if (commands_.wert(own) == 1 && (c_.looks.SeitenMaske() & core::pageBitNumber(core::PageBit::TimeStretch)))
        c_.looks.SzeneAktivieren("TimeStretchbild", 2);
}

// Every host-bound button passes through here, so the Esc guard is armed only for full screen.
void VisualiserCommands::hostCommand(int32_t onr) {
    host_.AnimatorBefehl(onr);
    // Full screen arms the keys' Esc guard: the next Esc ends full screen and nothing else.
    if (onr == elementNumber(E::VisualiserFullScreen)) escGuard_ = true;
}

// The host's poll sets the buttons itself: no echo to the visualiser.
void VisualiserCommands::sendKey(int32_t key) {
    if (!host_.pollRuns()) front_.SetKey(std::string(1, static_cast<char>(key)));
}

void VisualiserCommands::picture(int32_t i, int32_t key) {
    // The setting's name is "bild" plus the number, so picture 6 reads "bild6".
    const std::string file = page_.GetEinstellung("bild" + std::to_string(i));
    // The setting is the user's: only a file that exists is handed on.
    if (file.empty() || !c_.window.fileExists(file)) {
        sys::debugLog("visualiser picture " + std::to_string(i) + ": no such file, nothing sent");
        return;
    }
    // Checked after the file check, so a missing file is logged even while a poll runs. During a
    // poll, nothing is sent to the visualiser.
    if (host_.pollRuns()) return;
    // The picture is loaded under its key before the key itself is sent.
    front_.LoadPictureFile(file, key);
    front_.SetKey(std::string(1, static_cast<char>(key)));
}

// Each slider handler captures the ports by reference. The fade asks program.animationOn() on
// every move, the pace sends each move, and both send the value in thousandths.
VisualiserSliders::VisualiserSliders(const Plug& plug, VisualiserFrontPort& front, VisualiserProgramPort& program)
    : fade_(plug(elementNumber(E::VisualiserFade),
                 [&front, &program](int32_t v) {
                     if (program.animationOn()) front.SetFade(permille(v));
                 })),
      pace_(plug(elementNumber(E::VisualiserPace), [&front](int32_t v) { front.SetPace(permille(v)); })) {}

}  // namespace yx::visualiser_page
