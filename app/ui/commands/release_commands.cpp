/*
 * Handles the mouse-up after a press or a drag: a library sample dropped on a page button, on a
 * tool button or on an area of the shown page is routed to the drum track, the time-stretch or
 * effect sample, or the scratch tool. OUpKlick is the entry point. It hands a held object's
 * release to that object, then sends the release either to released (for a known element) or to
 * outside (for a release over no element). Most successful drops end through endStep, which
 * finishes the drag and shows the mix name. The same class also answers the sample list's
 * right-click and the entries of the file and web preset menus.
 */
#include "app/ui/commands/release_commands.h"
#include "app/core/command_words.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"

#include "app/core/element_ids.h"

#include <algorithm>

namespace yx::ui::commands {

using E = core::Element;
using core::elementNumber;

namespace {

using core::PageBit;
using core::pageBitNumber;
constexpr int32_t kGrooveGroup = 2;
constexpr int32_t kTicksPerBar = 128;
constexpr int64_t kTooltipQuietMs = 1000;

// Strips only spaces, not tabs, from both ends, for example "  ab " gives "ab", and a string of
// spaces only gives an empty result.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Raises only the ASCII letters a to z, and leaves every other byte as it is.
std::string upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

// PunktInRechteck: edges included.
bool PunktInRechteck(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
    // For example, with left 10 and width 20, x = 30 still counts as inside.
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

}  // namespace

// Same lookup as the rack's wert: an unknown element reads as 0, and writes to it are dropped into
// the member spare_.
int32_t& ReleaseCommands::wert(int32_t onr) {
    if (pages::ElementEintrag* e = c_.commands.context().elements.at(onr)) return e->Wert;
    spare_ = 0;
    return spare_;
}

// Group 2 of the sample ranges holds the grooves, and both ends of the range count as inside.
bool ReleaseCommands::isGroove(int32_t sample) {
    const song::SampleRange& grooves = c_.commands.context().song.SampleBereiche[kGrooveGroup];
    return sample >= grooves.Von && sample <= grooves.Bis;
}

// The two name parts are joined with one space. An invalid sample gives an empty name.
std::string ReleaseCommands::sampleName(int32_t sample) {
    const song::Bibliothek& bib = c_.commands.context().song.library;
    if (!bib.valid(sample)) return {};
    const size_t i = static_cast<size_t>(sample);
    return bib.Name[i] + " " + bib.Name2[i];
}

void ReleaseCommands::refuseGroove() {
    CommandContext& k = c_.commands.context();
    k.play.AllStop(core::stop_word::Normal);
    k.window.MeldungsBox(core::slotNumber(core::TextSlot::GrooveOnPadRefused),
                         static_cast<int32_t>(core::box::Ok),
                         core::slotNumber(core::TextSlot::DrumWarningTitle));
}

// The sample being dragged wins, and the preview sample is used only when no drag sample (0) is
// set.
int32_t ReleaseCommands::dragged() {
    const int32_t z = c_.release.ZiehSample();
    if (z != 0) return z;
    return c_.words.VorhoerSample;
}

// Returns true so a drop handler can end the drag and report the release as handled in one return.
bool ReleaseCommands::endStep() {
    c_.release.endDrag();
    c_.commands.context().looks.Textanzeige("Mix", upper(c_.release.MixName()));
    return true;
}

bool ReleaseCommands::OUpKlick(int32_t onr, const Press& p) {
    CommandContext& k = c_.commands.context();
    if (k.looks.tooltipShown()) k.looks.HilfeTextVerstecken();
    // Help texts stay quiet for one second after this release.
    c_.words.LetzteTasteZeit = k.window.nowMs() + kTooltipQuietMs;
    // A held object takes the release wherever the mouse is. Another element under the mouse is
    // drawn passive first, and the hold is cleared, so it applies to one release only.
    if (const int32_t held = c_.commands.state.GehaltenesObjekt; held != 0) {
        if (held != onr) k.looks.Plotpassiv(held);
        onr = held;
        c_.commands.state.GehaltenesObjekt = 0;
    }
    if (onr == elementNumber(E::NoElement)) return outside(p);
    return released(onr, p);
}

void ReleaseCommands::takeForStretch(int32_t sample, bool mainPageTest) {
    CommandContext& k = c_.commands.context();
    c_.release.setStretchSample(sample, sampleName(sample));
    c_.release.Wav2Bpm(sample);
    if (mask() & pageBitNumber(PageBit::TimeStretch)) {
        k.looks.Textanzeige("TimeStretchOrginal", "");
    } else {
        // Writes 1 directly, so the on() test below is true only when the button element exists.
        // For a missing element, wert resets the spare value to 0 first.
        wert(elementNumber(E::TimeStretchButton)) = 1;
        k.looks.SzeneAktivieren("TimeStretchbild", 0);
        if (mainPageTest && on(elementNumber(E::TimeStretchButton)) &&
            !(mask() & pageBitNumber(PageBit::Main)))
            k.looks.SzeneAktivieren("Hauptbild", 2);
    }
    k.looks.refresh();
    c_.rack.StretchPlay("neu");
}

void ReleaseCommands::takeForEffect(int32_t sample) {
    c_.rack.clearEffectWave();
    c_.release.setEffectSample(sample);
    // Spaces are trimmed here, and the main page's drop handlers then show this name on the effect
    // page.
    c_.words.EffektSampleName = trimmed(sampleName(sample));
}

// A library sample dropped on a main page's button chooses the page (a groove is refused).
bool ReleaseCommands::droppedOnPageButton(int32_t onr, std::string_view page, bool dragPicture) {
    CommandContext& k = c_.commands.context();
    k.play.SofortAus(core::stop_word::None);
    k.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
    rollOverOff();
    if (!dragPicture) return false;
    k.view.SampiAus();
    // The groove test runs after the drag picture is hidden, so a refused groove also ends the
    // drag.
    if (isGroove(dragged())) {
        refuseGroove();
        return endStep();
    }
    // Works as a radio group: only the target page's button is set.
    for (int32_t n : c_.commands.pageButtons()) wert(n) = n == onr ? 1 : 0;
    k.looks.SzeneAktivieren(page, 0);
    return endStep();
}

bool ReleaseCommands::released(int32_t onr, const Press&) {
    CommandContext& k = c_.commands.context();
    const bool dragPicture = k.view.sampiVisible();
    // Buttons that only choose a page come from the dispatcher's drop table and are handled before
    // the switch.
    if (const std::string* page = c_.commands.dropPage(onr)) return droppedOnPageButton(onr, *page, dragPicture);
    switch (onr) {
        case elementNumber(E::ScratchButton): {
            k.play.SofortAus(core::stop_word::None);
            rollOverOff();
            if (!dragPicture) return false;
            const int32_t sample = dragged();
            k.play.AllStop(core::stop_word::Normal);
            k.view.SampiAus();
            k.window.hourglass();
            c_.release.setToolSample(sample);
            k.engine.RWaveStop();
            k.engine.REffekt(core::engine_effect::KonvertMode, 4);
            c_.release.LadeEffekt(sample);
            k.engine.REffekt(core::engine_effect::KonvertMode, 0);
            k.engine.RWaveStop();
            if (k.sound.scratchOn()) {
                const std::string folder = c_.release.ProgrammPfad();
                c_.release.InitScratch(c_.release.SpielerTemp(), folder + "test.flo", folder + "temp.flo", 0, 500);
                c_.release.SetSample(sampleName(sample));
            } else {
                k.play.WerkzeugBefehl(core::tool_word::ScratchOn);
            }
            k.window.normalPointer();
            return endStep();
        }
        case elementNumber(E::TimeStretchButton): {
            // Batch mode is chosen before the drag picture test, so a plain click with samples
            // selected also turns it on.
            if (c_.release.SampiAktiv() && k.view.samplesSelected()) c_.rack.setStretchBatch(true);
            k.play.SofortAus(core::stop_word::None);
            if (!dragPicture) return false;
            const int32_t sample = dragged();
            k.view.SampiAus();
            k.play.AllStop(core::stop_word::Normal);
            if (isGroove(sample)) {
                refuseGroove();
                return endStep();
            }
            takeForStretch(sample, true);
            return endStep();
        }
        case elementNumber(E::MatrixButton): {
            k.play.SofortAus(core::stop_word::None);
            k.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
            rollOverOff();
            if (!dragPicture) return false;
            const int32_t sample = dragged();
            k.play.AllStop(core::stop_word::Normal);
            // A groove is placed on the drum track at the cursor's bar, 128 ticks per bar, for
            // example bar 3 starts at tick 384. Sample 0 is never placed.
            if (isGroove(sample) && sample > 0) {
                k.song.DrumSpurGeaendert = true;
                k.song.PlatzierungEinfuegen(k.edition.DrumSpur, k.view.CursorTakt() * kTicksPerBar, sample);
            }
            // The Rilo4 matrix button keeps its value, and only the other page buttons are
            // switched.
            for (int32_t n : c_.commands.pageButtons())
                if (n != elementNumber(E::MatrixButtonRilo4)) wert(n) = n == elementNumber(E::MatrixButton) ? 1 : 0;
            k.view.SampiAus();
            if (k.edition.Vimsa() || k.edition.Rilo4()) {
                k.window.hourglass();
                k.play.WerkzeugBefehl(core::tool_word::HyperOn);
                k.looks.SzeneAktivieren("Matrixbild", 0);
                c_.release.SetVimsaSample(sampleName(sample));
                // Clears the sound-groups bit from the page mask after the matrix scene is shown.
                k.looks.SMinus(pageBitNumber(PageBit::SoundGroups));
                k.window.normalPointer();
            } else {
                k.looks.SzeneAktivieren("Matrixbild", 0);
            }
            return endStep();
        }
        case elementNumber(E::PadsButton):
            return droppedOnPageButton(onr, "Padbild", dragPicture);
        case elementNumber(E::EffectButton): {
            rollOverOff();
            k.play.SofortAus(core::stop_word::None);
            // The robot's take is used once; the flag never outlives this release.
            const bool robot = RoboterAnfrage;
            RoboterAnfrage = false;
            // Without a drag picture, only a pending robot take still runs. The robot's take uses
            // the preview sample and clears the dragged sample.
            if (!dragPicture && !robot) return false;
            if (robot) c_.release.setDraggedSample(0);
            const int32_t sample = robot ? c_.words.VorhoerSample : dragged();
            k.view.SampiAus();
            if (isGroove(sample)) {
                refuseGroove();
                return endStep();
            }
            k.window.hourglass();
            for (int32_t n : c_.commands.pageButtons()) wert(n) = n == elementNumber(E::EffectButton) ? 1 : 0;
            k.looks.refresh();
            takeForEffect(sample);
            k.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
            if (mask() & pageBitNumber(PageBit::Effect)) {
                k.looks.Textanzeige("EffektSample", c_.words.EffektSampleName);
                k.window.hourglass();
                c_.release.markNewEffectSample();
                c_.rack.EffektPlay("neu");
            } else {
                // The effect sample is cleared while the pages change and set again right before
                // the new preview.
                c_.release.setEffectSample(0);
                if (on(elementNumber(E::EffectButton)) && (mask() & pageBitNumber(PageBit::OutputStage)))
                    k.looks.SzeneAktivieren("Boostbild", 2);
                k.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
                k.looks.SzeneAktivieren("Effektbild", 0);
                c_.release.setEffectSample(sample);
                c_.release.markNewEffectSample();
                c_.rack.EffektPlay("neu");
            }
            k.window.hourglass();
            k.looks.refresh();
            rollOverOff();
            k.window.normalPointer();
            return endStep();
        }
        case elementNumber(E::DeleteButton):
            c_.release.setDroppedOutside();
            return false;
        case elementNumber(E::InfoButton):
            // The info button gets value 3, drawn with the second active look.
            wert(elementNumber(E::InfoButton)) = 3;
            k.looks.Plotaktiv2(elementNumber(E::InfoButton));
            return false;
        default:
            if (onr >= elementNumber(E::PadFirst) && onr <= elementNumber(E::PadLast)) {
                // Pads are numbered from 1, for example PadFirst + 4 is pad 5, whose name goes to
                // text slot 4 of "PadNamen".
                const int32_t pad = onr - elementNumber(E::PadFirst) + 1;
                k.looks.showNamesInRed(false);
                k.looks.Textanzeige("PadNamen", k.song.PadTabelle[static_cast<size_t>(pad)].Name, pad - 1);
            }
            return false;
    }
}

bool ReleaseCommands::outside(const Press& p) {
    CommandContext& k = c_.commands.context();
    pages::ElementTabelle& el = k.elements;
    const pages::ElementEintrag* rowLine = el.at(elementNumber(E::TileTemplate));
    // The row height is the tile template's height, and it is 0 when no template element exists.
    const int32_t rowHeight = rowLine ? rowLine->Hoehe() : 0;  // a lookup: no tile template, no row
    const pages::ElementEintrag* drumRow = el.at(elementNumber(E::DrumRow));
    const pages::ElementEintrag* groups = el.at(elementNumber(E::SoundGroupFirst));
    const pages::ElementEintrag* lastGroup = el.at(elementNumber(E::SoundGroupSeventh));
    if (k.view.sampiVisible()) {
        const ReleasePort::Rect r = c_.release.sampiRect();
        const int32_t sample = dragged();
        // The stretch drop zone is the picture lying more than one and a half of its heights below
        // the drum row, and between the first sound group's right edge and the seventh group's
        // left edge. For example, with a height of 20 and a top of 100, the drum row must be above
        // 70. This branch does not return, so the effect and matrix tests still run.
        if ((mask() & pageBitNumber(PageBit::TimeStretch)) && drumRow && groups && lastGroup &&
            r.top - 1.5 * r.height > drumRow->ZielY() && r.left > groups->ZielX() + groups->Breite() &&
            r.left < lastGroup->ZielX()) {
            k.view.SampiAus();
            k.play.AllStop(core::stop_word::Normal);
            if (isGroove(sample))
                k.window.MeldungsBox(core::slotNumber(core::TextSlot::GrooveOnPadRefused),
                                     static_cast<int32_t>(core::box::Ok),
                                     core::slotNumber(core::TextSlot::DrumWarningTitle));
            else
                takeForStretch(sample, false);
        }
        // The effect drop zone is the press point lying more than one row height above the first
        // sound group.
        if ((mask() & pageBitNumber(PageBit::Effect)) && groups && p.y < groups->ZielY() - rowHeight) {
            k.window.hourglass();
            k.view.SampiAus();
            if (isGroove(sample)) {
                refuseGroove();
            } else {
                takeForEffect(sample);
                k.looks.Textanzeige("EffektSample", c_.words.EffektSampleName);
                c_.release.markNewEffectSample();
                c_.rack.EffektPlay("neu");
            }
            k.window.normalPointer();
            return true;
        }
        // The matrix drop zone is the picture's top lying more than half a row above the drum row.
        if ((mask() & pageBitNumber(PageBit::Matrix)) && drumRow &&
            r.top < drumRow->ZielY() - rowHeight / 2.0) {
            k.window.hourglass();
            k.view.SampiAus();
            if (isGroove(sample) && sample > 0) {
                k.song.DrumSpurGeaendert = true;
                k.song.PlatzierungEinfuegen(k.edition.DrumSpur, k.view.CursorTakt() * kTicksPerBar, sample);
                k.view.ZSpuren();
                k.sound.PlayMatrix();
            }
            k.window.normalPointer();
            return true;
        }
    }
    // Any release that no zone took leaves this function with false, after the matrix name is set
    // back to its normal look on the matrix page.
    if (mask() & pageBitNumber(PageBit::Matrix)) k.looks.matrixNameNormal();
    return false;
}

bool ReleaseCommands::KontextKlick(int32_t Button, int32_t, int32_t x, int32_t y) {
    CommandContext& k = c_.commands.context();
    const pages::ElementEintrag* list = k.elements.at(elementNumber(E::SampleList));
    // Only button 2, on the sound-groups page and inside the sample list's rectangle with its
    // edges included, opens the menu. Anything else leaves it to other handlers by returning
    // false.
    if (!(mask() & pageBitNumber(PageBit::SoundGroups)) || !list || Button != 2 ||
        !PunktInRechteck(x, y, list->ZielX(), list->ZielY(), list->Breite(), list->Hoehe()))
        return false;
    k.play.AllStop(core::stop_word::Normal);
    // The menu position is shifted by the layout origin.
    c_.release.SampleKontextMenue(x + k.layout.LayoutX, y + k.layout.LayoutY);
    k.window.normalPointer();
    c_.commands.LoeschenAus();
    return true;
}

void ReleaseCommands::presetstart(int16_t Nummer) {
    CommandContext& k = c_.commands.context();
    // Pad keys are released before any menu action runs.
    c_.rack.ClearTasten();
    auto webButtonOff = [&] {
        wert(elementNumber(E::WebButton)) = 0;
        k.looks.Plotpassiv(elementNumber(E::WebButton));
    };
    // Menu kind 2 is the web menu: entry 0 opens the archive in menu mode 0, so the archive button
    // later reopens it instead of closing it. Entry 1 opens a web page. Both entries turn the web
    // button off.
    if (c_.release.MenueArt() == 2) {
        if (Nummer == 0) {
            k.play.AllStop(core::stop_word::Normal);
            if (c_.rack.archiveOn()) k.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
            c_.rack.setArchiveMode(0);
            k.play.WerkzeugBefehl(core::tool_word::ArchiveOn);
            webButtonOff();
        } else if (Nummer == 1) {
            k.window.WebSeiteOeffnen(k.window.text("S_WWWYAXO"));
            webButtonOff();
        }
        return;
    }
    switch (Nummer) {
        case 0: c_.release.MixOeffnen(); return;
        case 1: c_.release.MixSpeichernUnter(); return;
        case 2: c_.release.WaveImport(1); return;
        case 3: c_.release.WaveExportStarten(); return;
        case 4: k.features.routeCommand(core::kVideoExportCommand); return;
        case 5: {
            std::string file;
            // A cancelled dialog clears the name before it is stored, and the background and all
            // tracks are then drawn again.
            if (!c_.release.StartLoadDialog(k.window.text("A_LOAD_PICTURE_TITLE"), k.window.text("A_FILTER_PICTURE"),
                                            file))
                file.clear();
            k.window.hourglass();
            c_.rack.SetEinstellung("Hintergrundbild", file);
            k.looks.SetzeHintergrund();
            k.view.AlleSpurenNeu();
            k.view.ZSpuren();
            k.window.normalPointer();
            return;
        }
        case 6:
            k.play.AllStop(core::stop_word::Normal);
            k.view.mixloesch(1);
            k.window.normalPointer();
            return;
        // Entry numbers outside 0 to 6 do nothing.
        default: return;
    }
}

}  // namespace yx::ui::commands
