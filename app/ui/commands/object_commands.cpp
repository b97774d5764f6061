/*
 * Maps element numbers to commands and runs the one found when an element is pressed. CommandTable
 * holds rows of number ranges with a step and searches them in order, so the first matching row
 * wins; plug and plugFirst add rows that the returned Connection removes again, and page buttons
 * are plugged the same way with a drop page. ObjectCommands fills the table at construction with
 * the system, page, transport and track commands. OKlick is its entry: it ends erase mode, clears
 * the held object and runs the found command. The commands share the state fields and the element
 * values reached through wert.
 */
#include "app/ui/commands/object_commands.h"
#include "app/core/command_words.h"
#include "app/core/text_slots.h"

#include "app/core/element_ids.h"
#include "app/core/message_box.h"

#include <algorithm>
#include <set>

#include "platform/sys/log.h"

namespace yx::ui::commands {

using E = core::Element;
using core::elementNumber;

// ---- the table ----

void CommandTable::add(int32_t first, int32_t last, int32_t step, Command c) {
    // The step is raised to at least 1 so that find's modulo never divides by zero and numbers'
    // loop always advances; a row added here is found after all earlier rows.
    rows_.push_back({first, last, std::max(step, 1), std::move(c)});
}

void CommandTable::addFirst(int32_t first, int32_t last, int32_t step, Command c) {
    // Putting the row at the front makes it shadow any later row that covers the same numbers,
    // since find returns the first match.
    rows_.insert(rows_.begin(), Row{first, last, std::max(step, 1), std::move(c)});
}

core::Connection CommandTable::plug(int32_t first, int32_t last, int32_t step, Command c) {
    // The row is identified by its own number from the counter, not by its position, because
    // inserts at the front shift positions.
    const uint64_t number = ++lastPlugged_;
    rows_.push_back({first, last, std::max(step, 1), std::move(c), number});
    return unplugRow(number);
}

core::Connection CommandTable::plugFirst(int32_t first, int32_t last, int32_t step, Command c) {
    const uint64_t number = ++lastPlugged_;
    rows_.insert(rows_.begin(), Row{first, last, std::max(step, 1), std::move(c), number});
    return unplugRow(number);
}

core::Connection CommandTable::unplugRow(uint64_t number) {
    // The Connection holds only a weak pointer made from self_, so disconnecting after the table
    // is gone locks nothing and does nothing.
    return core::Connection([weak = std::weak_ptr<CommandTable*>(self_), number] {
        if (auto table = weak.lock())
            std::erase_if((*table)->rows_, [number](const Row& r) { return r.plugged == number; });
    });
}

// Page buttons are plugged like rows: a fresh number, removed by that number through a weak
// pointer to the table.
core::Connection CommandTable::plugPageButton(int32_t button, std::string dropPage) {
    const uint64_t number = ++lastPlugged_;
    pageButtons_.push_back({button, std::move(dropPage), number});
    return core::Connection([weak = std::weak_ptr<CommandTable*>(self_), number] {
        if (auto table = weak.lock())
            std::erase_if((*table)->pageButtons_, [number](const PageButton& b) { return b.plugged == number; });
    });
}

const Command* CommandTable::find(int32_t onr) const {
    // A row matches when onr lies in its range on one of its steps: a row 210..240 with step 2
    // takes 214 (offset 4) but not 215.
    for (const Row& r : rows_)
        if (onr >= r.first && onr <= r.last && (onr - r.first) % r.step == 0) return &r.command;
    return nullptr;
}

std::vector<int32_t> CommandTable::numbers() const {
    // A set is used so that a number covered by several rows appears once and the result comes out
    // in ascending order.
    std::set<int32_t> all;
    for (const Row& r : rows_)
        for (int32_t n = r.first; n <= r.last; n += r.step) all.insert(n);
    return {all.begin(), all.end()};
}

// ---- the dispatcher ----

namespace {

using core::PageBit;
using core::pageBitNumber;
// The record row the drum track uses, one past the sixteen track rows 0..15.
constexpr int32_t kDrumRow = 16;
// AufnahmeKnopf holds the armed record button's element less this: the first row's button is 1,
// so 0 means none.
constexpr int32_t kArmButtonOffset = elementNumber(E::ArmFirst) - 1;

// A spare word for numbers outside the table, so a stray number writes nowhere that matters.
int32_t gSpareValue = 0;

}  // namespace

// The rows are registered in this order; where ranges overlapped, the earlier registration would
// win in find.
ObjectCommands::ObjectCommands(CommandContext c) : c_(c) {
    registerSystemAndPages();
    registerTransport();
    registerTracks();
}

// Returns a reference, so callers both read and write element values through it.
int32_t& ObjectCommands::wert(int32_t onr) {
    pages::ElementEintrag* e = c_.elements.at(onr);
    if (e) return e->Wert;  // a lookup: an element the page description lacks writes a spare
    // The spare is reset on every miss, so reading a missing element gives 0 even after an earlier
    // write to the spare.
    gSpareValue = 0;
    return gSpareValue;
}

// Draws the element passive and zeroes its value, keeping the look and the value in step.
void ObjectCommands::passive(int32_t onr) {
    c_.looks.Plotpassiv(onr);
    wert(onr) = 0;
}

// The four fixed page buttons come first, followed by the plugged ones in the order they were
// plugged.
std::vector<int32_t> ObjectCommands::pageButtons() const {
    std::vector<int32_t> buttons = {elementNumber(E::PadsButton), elementNumber(E::MatrixButton),
                                    elementNumber(E::MatrixButtonRilo4), elementNumber(E::EffectButton)};
    for (const CommandTable::PageButton& b : table_.pageButtons()) buttons.push_back(b.button);
    return buttons;
}

const std::string* ObjectCommands::dropPage(int32_t button) const {
    for (const CommandTable::PageButton& b : table_.pageButtons())
        if (b.button == button) return &b.dropPage;
    return nullptr;  // not a plugged page button
}

// Zeroes the pressed back button, calls open with Hauptbild and clears the values of the four page
// buttons.
void ObjectCommands::backToMainPage(int32_t onr) {
    wert(onr) = 0;
    c_.looks.BlendFertig();
    open("Hauptbild");
    valuesOff({elementNumber(E::MatrixButton), elementNumber(E::MatrixButtonRilo4), elementNumber(E::PadsButton),
               elementNumber(E::EffectButton)});
}

void ObjectCommands::valuesOff(std::initializer_list<int32_t> onrs) {
    for (int32_t n : onrs) wert(n) = 0;
}

// The menu hangs below its button rather than at the pointer, so it covers none of the
// top bar's buttons: a click on one of them closes the menu and reaches that button.
void ObjectCommands::showMenuBelow(int32_t art, int32_t button) {
    const pages::ElementEintrag* e = c_.elements.at(button);
    // A lookup: a button the page description lacks puts the menu at the layout's corner.
    const int32_t left = e ? e->ZielX() : 0, bottom = e ? e->ZielY() + e->Hoehe() : 0;
    // The layout offset is added to the button's bottom-left corner: a button at ZielX 40, ZielY
    // 10 and Hoehe 20 with layout (5, 5) puts the menu at (45, 35).
    c_.window.DiskMenueZeigen(art, left + c_.layout.LayoutX, bottom + c_.layout.LayoutY);
}

void ObjectCommands::scratchOff() {
    if (c_.sound.scratchOn()) c_.play.WerkzeugBefehl(core::tool_word::ScratchOff);
}

// Acts only while erase mode is on: the erase button goes passive, its value is zeroed, the mode
// is cleared and the normal pointer returns.
void ObjectCommands::LoeschenAus() {
    if (!state.Radiermodus) return;
    c_.looks.Plotpassiv(elementNumber(E::EraseButton));
    wert(elementNumber(E::EraseButton)) = 0;
    state.Radiermodus = false;
    c_.window.normalPointer();
}

// While playing, WarteCursorBis only moves later, never earlier: with now 1000, zeit 7000 and an
// earlier value of 9000, it stays 9000.
void ObjectCommands::TriggerMaus(int32_t zeit) {
    if (!c_.playback.playing()) return;
    state.WarteCursorBis = std::max(state.WarteCursorBis, c_.window.nowMs() + zeit);
}

void ObjectCommands::OKlick(int32_t onr, const Press& p) {
    // Records whether erase mode was on before LoeschenAus ends it, so the erase button's command
    // can tell a press that turns the mode off from one that turns it on.
    eraseBeforeCall_ = state.Radiermodus;
    // A press on no element keeps both the pointer and the erase mode.
    if (onr != elementNumber(E::NoElement)) {
        c_.window.normalPointer();
        LoeschenAus();
    }
    // The held object is cleared before every command; the bar-step, rewind, stop and end commands
    // set it again.
    state.GehaltenesObjekt = 0;
    // A number with no row does nothing.
    if (const Command* command = table_.find(onr)) (*command)(onr, p);
}

void ObjectCommands::registerSystemAndPages() {
    CommandTable& t = table_;
    t.add(E::InfoButton, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.looks.Plotaktiv2(elementNumber(E::InfoButton));
        wert(elementNumber(E::InfoButton)) = 12;
        // While the sample drag picture is visible, the press only hides it; otherwise the info
        // picture is shown.
        if (c_.view.sampiVisible())
            c_.view.SampiAus();
        else
            c_.looks.InfoBildZeigen();
    });
    t.add(E::MinimiseButton, [this](int32_t, const Press&) {
        c_.window.minimise();
        passive(elementNumber(E::MinimiseButton));
    });
    t.add(E::QuitButton,
          [this](int32_t, const Press&) { c_.window.EndeMeldung(elementNumber(E::QuitButton)); });
    t.add(E::HelpButton, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.play.AllStop(core::stop_word::Normal);
        c_.window.showHelp();
        passive(elementNumber(E::HelpButton));
    });
    t.add(E::WebButton, [this](int32_t, const Press&) {
        c_.window.hourglass();
        c_.looks.BlendFertig();
        // The Special edition opens the web page named by the S_WWWYAXO text; every other edition
        // shows menu 2 below the button.
        if (c_.edition.Special())
            c_.window.WebSeiteOeffnen(c_.window.text("S_WWWYAXO"));
        else
            showMenuBelow(2, elementNumber(E::WebButton));
        passive(elementNumber(E::WebButton));
        c_.window.normalPointer();
    });
    // Erase mode ends and playback stops, and ExternerDialogOffen is set before menu 1 is shown
    // below the button.
    t.add(E::DiskButton, [this](int32_t, const Press&) {
        wert(elementNumber(E::DiskButton)) = 0;
        c_.window.hourglass();
        LoeschenAus();
        c_.looks.BlendFertig();
        state.ExternerDialogOffen = true;
        c_.play.AllStop(core::stop_word::Normal);
        showMenuBelow(1, elementNumber(E::DiskButton));
        passive(elementNumber(E::DiskButton));
        c_.window.ZeigeWindow();
    });
    t.add(E::NewMixButton, [this](int32_t, const Press&) {
        wert(elementNumber(E::NewMixButton)) = 0;
        c_.looks.BlendFertig();
        open("Hauptbild");
        valuesOff({elementNumber(E::MatrixButton), elementNumber(E::MatrixButtonRilo4),
                   elementNumber(E::PadsButton), elementNumber(E::EffectButton)});
        c_.view.mixloesch(1);
        passive(elementNumber(E::NewMixButton));
    });
    t.add(E::MixerButton, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        open("Mixerbild");
    });
    t.add(E::EffectButton, [this](int32_t, const Press&) {
        c_.play.WerkzeugBefehl(core::tool_word::Rilo4Switch);
        // In the Special edition with the effect page shown, playback is stopped under the
        // hourglass.
        if (c_.edition.Special() && (mask() & pageBitNumber(PageBit::Effect))) {
            c_.window.hourglass();
            c_.play.AllStop(core::stop_word::Normal);
        }
        // drawDepth(+1) here and drawDepth(-1) near the end bracket all the page changes between
        // them, so both calls must stay paired.
        c_.looks.drawDepth(+1);
        if (on(elementNumber(E::EffectButton)) && (mask() & pageBitNumber(PageBit::OutputStage)))
            close("Boostbild");
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        scratchOff();
        if (on(elementNumber(E::EffectButton))) c_.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
        open("Effektbild");
        valuesOff({elementNumber(E::MatrixButton), elementNumber(E::MatrixButtonRilo4),
                   elementNumber(E::PadsButton)});
        // With the effect button on and no effect sample name, the mixer and time-stretch pages
        // close if they are shown.
        if (on(elementNumber(E::EffectButton)) && c_.sound.EffektSampleName().empty()) {
            if (mask() & pageBitNumber(PageBit::Mixer)) close("Mixerbild");
            if (mask() & pageBitNumber(PageBit::TimeStretch)) close("TimeStretchbild");
        }
        c_.looks.drawDepth(-1);
        c_.window.normalPointer();
    });
    t.add(E::OutputStageButton, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        if (on(elementNumber(E::OutputStageButton)) && !(mask() & pageBitNumber(PageBit::Main)))
            c_.looks.SzeneAktivieren("Hauptbild", 2);
        open("Boostbild");
    });
    t.add(E::PadsButton, [this](int32_t, const Press&) {
        c_.play.WerkzeugBefehl(core::tool_word::Rilo4Switch);
        if (on(elementNumber(E::PadsButton)) && (mask() & pageBitNumber(PageBit::OutputStage)))
            close("Boostbild");
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        if (on(elementNumber(E::PadsButton))) c_.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
        scratchOff();
        open("Padbild");
        valuesOff({elementNumber(E::MatrixButton), elementNumber(E::MatrixButtonRilo4),
                   elementNumber(E::EffectButton)});
        if (on(elementNumber(E::PadsButton)) && (mask() & pageBitNumber(PageBit::TimeStretch)))
            close("TimeStretchbild");
    });
    Command matrixOrHyper = [this](int32_t onr, const Press&) {
        // The Hyper is chosen only for the matrix button in the Vimsa edition or the Rilo4 matrix
        // button in the Rilo4 edition; every other pairing opens the matrix page.
        const bool hyper =
            (onr == elementNumber(E::MatrixButton) && c_.edition.Kind == core::EditionKind::Vimsa) ||
            (onr == elementNumber(E::MatrixButtonRilo4) && c_.edition.Kind == core::EditionKind::Rilo4);
        if (hyper) {
            c_.window.hourglass();
            // A second click closes the Hyper, as every tool button closes its tool.
            if (c_.sound.hyperOn()) {
                c_.play.WerkzeugBefehl(core::tool_word::HyperOff);
                c_.window.normalPointer();
                return;
            }
            c_.play.WerkzeugBefehl(core::tool_word::HyperOn);
            // In the Rilo4 edition the Hyper opens without the matrix page.
            if (c_.edition.Kind != core::EditionKind::Rilo4) open("Matrixbild");
            c_.sound.handHyperSampleAgain();
            c_.looks.SMinus(pageBitNumber(PageBit::SoundGroups));
            c_.window.normalPointer();
            return;
        }
        // The plain matrix path mirrors the pads and effect buttons: the output stage closes, the
        // tools go off, the matrix page opens and the other page buttons are cleared.
        if (on(onr) && (mask() & pageBitNumber(PageBit::OutputStage))) close("Boostbild");
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        scratchOff();
        if (on(onr)) c_.play.WerkzeugBefehl(core::tool_word::Rilo4Off);
        open("Matrixbild");
        valuesOff({elementNumber(E::PadsButton), elementNumber(E::EffectButton)});
        if (on(onr) && (mask() & pageBitNumber(PageBit::TimeStretch))) close("TimeStretchbild");
    };
    t.add(E::MatrixButton, matrixOrHyper);
    t.add(E::MatrixButtonRilo4, matrixOrHyper);
    t.add(E::TimeStretchButton, [this](int32_t, const Press&) {
        c_.sound.clearStretchBatch();
        c_.looks.BlendFertig();
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        if (on(elementNumber(E::TimeStretchButton))) c_.play.AllStop(core::stop_word::Normal);
        open("TimeStretchbild");
        if (on(elementNumber(E::TimeStretchButton)) && !(mask() & pageBitNumber(PageBit::Main)))
            c_.looks.SzeneAktivieren("Hauptbild", 2);
    });
    // The three back buttons share one command, which receives the pressed number.
    for (int32_t n : {elementNumber(E::PadsBack), elementNumber(E::MatrixBack), elementNumber(E::EffectBack)})
        t.add(n, [this](int32_t onr, const Press&) { backToMainPage(onr); });
    t.add(E::MixerClose, [this](int32_t, const Press&) {
        wert(elementNumber(E::MixerClose)) = 0;
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        c_.looks.BlendFertig();
        close("Mixerbild");
    });
    t.add(E::StretchClose, [this](int32_t, const Press&) {
        c_.sound.Effektstop(core::effect_stop_word::Always);
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        wert(elementNumber(E::StretchClose)) = 0;
        c_.looks.BlendFertig();
        close("TimeStretchbild");
    });
    t.add(E::OutputStageClose, [this](int32_t, const Press&) {
        wert(elementNumber(E::OutputStageClose)) = 0;
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        c_.looks.BlendFertig();
        close("Boostbild");
    });
    t.add(E::QuitButton2,
          [this](int32_t, const Press&) { c_.window.EndeMeldung(elementNumber(E::QuitButton2)); });
    // The logo has a row, so a press on it finds a command that does nothing.
    t.add(E::LogoButton, [](int32_t, const Press&) {});

    // Sound groups: 71..83 on the main page (83 the explorer), 417..422 on the drum page.
    Command group = [this](int32_t onr, const Press&) {
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        // ExplorerGruppe is true only for SoundGroupLast, and the explorer tool is switched on or
        // off to match.
        state.ExplorerGruppe = onr == elementNumber(E::SoundGroupLast);
        c_.play.WerkzeugBefehl(onr == elementNumber(E::SoundGroupLast) ? core::tool_word::ExplorerOn
                                                                          : core::tool_word::ExplorerOff);
        c_.view.SampleAuswahlLeeren();
        // Numbers up to SoundGroupLast are main-page groups and the rest are drum-page groups;
        // each kind is remembered in its own field.
        if (onr <= elementNumber(E::SoundGroupLast))
            state.GruppenKnopf = onr;
        else
            state.DrumGruppenKnopf = onr;
        c_.looks.AktiviereGruppe(onr, -1, "");
    };
    t.add(E::SoundGroupFirst, E::SoundGroupLast, 1, group);
    t.add(E::DrumGroupFirst, E::DrumGroupLast, 1, group);

    // Erase mode and delete.
    t.add(E::EraseButton, [this](int32_t, const Press&) {
        // Without this branch, a press on the lit erase button would turn the mode straight back
        // on after OKlick ended it.
        if (eraseBeforeCall_) {
            // The entry's LoeschenAus has ended it; it stays off.
            c_.looks.Plotpassiv(elementNumber(E::EraseButton));
            wert(elementNumber(E::EraseButton)) = 0;
            state.Radiermodus = false;
            c_.window.normalPointer();
            return;
        }
        // The undo point is saved before erasing starts, so the whole erase session can be undone.
        c_.view.UndoSpeichern();
        state.Radiermodus = true;
        c_.looks.Plotaktiv2(elementNumber(E::EraseButton));
        wert(elementNumber(E::EraseButton)) = 1;
        c_.window.eraserPointer();
        // Erase mode holds only with the main page shown; elsewhere it is switched off again at
        // once.
        if (!(mask() & pageBitNumber(PageBit::Main))) {
            passive(elementNumber(E::EraseButton));
            state.Radiermodus = false;
            c_.window.normalPointer();
        }
    });
    t.add(E::DeleteButton, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.window.pauseMs(100);
        // Selected samples with the sound groups shown are deleted from the list without a
        // question. Otherwise, on the main or matrix page, deletion happens only on a Yes answer,
        // after an undo point is saved, and the tracks are redrawn.
        if (c_.view.samplesSelected() && (mask() & pageBitNumber(PageBit::SoundGroups))) {
            c_.sound.clearEditDelay();
            c_.view.imloe();
        } else if (mask() & (pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Matrix))) {
            c_.sound.clearEditDelay();
            c_.play.AllStop(core::stop_word::Normal);
            if (c_.window.MeldungsBox(core::slotNumber(core::TextSlot::DeleteSelectedQuestion),
                                      static_cast<int32_t>(core::kYesNoExclamation),
                                      core::slotNumber(core::TextSlot::DeleteSelectedTitle)) ==
                core::answerNumber(core::Answer::Yes)) {
                c_.view.UndoSpeichern();
                c_.view.AuswahlLoeschen();
                c_.view.AlleSpurenNeu();
                c_.view.ZSpuren();
            }
        }
        // The button goes passive in every branch, including when nothing was deleted.
        passive(elementNumber(E::DeleteButton));
    });
}

// Lights play, and loop when asked, records the loop choice, hides the drag picture and starts
// playback.
void ObjectCommands::startSong(bool loop) {
    wert(elementNumber(E::PlayButton)) = 1;
    c_.looks.Plotaktiv2(elementNumber(E::PlayButton));
    if (loop) {
        wert(elementNumber(E::LoopButton)) = 1;
        c_.looks.Plotaktiv2(elementNumber(E::LoopButton));
    }
    c_.looks.BlendFertig();
    state.LoopSpielen = loop;
    c_.window.hourglass();
    c_.view.SampiAus();
    // SpielStart is true only for the duration of the PlayInit call.
    c_.playback.SpielStart = true;
    c_.play.PlayInit(core::play_word::Normal);
    c_.playback.SpielStart = false;
}

void ObjectCommands::registerTransport() {
    CommandTable& t = table_;
    t.add(E::LoopButton, [this](int32_t, const Press&) {
        // When not playing, the press starts a looped song. When playing with the loop button on,
        // the song stops and restarts looped; otherwise both buttons go off and playback stops.
        if (!c_.playback.playing()) return startSong(true);
        if (on(elementNumber(E::LoopButton))) {
            c_.play.AllStop(core::stop_word::Normal);
            startSong(true);
            return;
        }
        valuesOff({elementNumber(E::PlayButton), elementNumber(E::LoopButton)});
        c_.looks.PlotpassivSchnell(elementNumber(E::PlayButton));
        c_.looks.PlotpassivSchnell(elementNumber(E::LoopButton));
        c_.play.AllStop(core::stop_word::Normal);
    });
    t.add(E::RewindButton, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = elementNumber(E::RewindButton);
        c_.looks.BlendFertig();
        c_.play.TaktAufNull();
        // A positive NeustartMarke is raised to 1000 before AllStop. If it is still positive and
        // playback still reports playing afterwards, it is set to 1 and the play and loop lights
        // are relit quickly.
        if (c_.playback.NeustartMarke > 0 && c_.playback.playing()) c_.playback.NeustartMarke = 1000;
        c_.play.AllStop(core::stop_word::Normal);
        if (c_.playback.NeustartMarke > 0 && c_.playback.playing()) {
            c_.playback.NeustartMarke = 1;
            c_.looks.Plotaktiv2Schnell(elementNumber(E::PlayButton));
            if (state.LoopSpielen) c_.looks.Plotaktiv2Schnell(elementNumber(E::LoopButton));
        }
    });
    t.add(E::BarBackButton, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = elementNumber(E::BarBackButton);
        c_.looks.BlendFertig();
        c_.view.TaktZurueck();
    });
    t.add(E::StopButton, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = elementNumber(E::StopButton);
        c_.looks.BlendFertig();
        c_.play.AllStop(core::stop_word::Normal);
        c_.engine.ADSoff();
        // Features are told of the stop press after the engine's ADSoff.
        c_.features.broadcast(core::kStopButtonCommand);
    });
    t.add(E::PlayButton, [this](int32_t, const Press&) {
        if (c_.playback.playing()) {
            wert(elementNumber(E::PlayButton)) = 0;
            c_.looks.PlotpassivSchnell(elementNumber(E::PlayButton));
            c_.play.AllStop(core::stop_word::Normal);
            return;
        }
        startSong(false);
    });
    t.add(E::BarForwardButton, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = elementNumber(E::BarForwardButton);
        c_.looks.BlendFertig();
        c_.view.TaktVor();
    });
    t.add(E::EndButton, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = elementNumber(E::EndButton);
        c_.looks.BlendFertig();
        // The first bar and the cursor both go to the song's end bar before the restart and the
        // position clamp.
        const int32_t end = c_.view.MixEndeBerechnen();
        c_.view.setFirstBar(end);
        c_.view.setCursorBar(end);
        c_.play.RotPlayRestart();
        c_.view.HPositionBegrenzen();
        c_.view.ZSpuren();
    });
    t.add(E::RecordButton, [this](int32_t, const Press&) { record(); });
    t.add(E::BarForwardButton2, [this](int32_t, const Press&) {
        c_.view.TaktVor();
    });
    t.add(E::BarBackButton2, [this](int32_t, const Press&) {
        c_.view.TaktZurueck();
    });
    t.add(E::ListUpButton, [this](int32_t, const Press&) { c_.view.ListeHoch(); });
    t.add(E::ListDownButton, [this](int32_t, const Press&) { c_.view.ListeRunter(); });
    t.add(E::BarRuler, [this](int32_t, const Press& p) { barRuler(p); });
}

// Walks the arm buttons two apart from ArmFirst through ArmDrums, skipping keep and unlit ones;
// with draw set each one is also drawn passive, otherwise only its value is zeroed.
void ObjectCommands::armLightsOff(int32_t keep, bool draw) {
    for (int32_t onr = elementNumber(E::ArmFirst); onr <= elementNumber(E::ArmDrums); onr += 2) {
        if (onr == keep || wert(onr) == 0) continue;
        if (draw)
            passive(onr);
        else
            wert(onr) = 0;
    }
}

void ObjectCommands::record() {
    // A press that leaves the record button off only stops playback.
    if (!on(elementNumber(E::RecordButton))) {
        c_.play.AllStop(core::stop_word::Normal);
        return;
    }
    c_.play.AllStop(core::stop_word::Normal);
    // On the matrix page, recording goes to the drum row: every other arm value is cleared without
    // drawing and the drum arm is set.
    if ((mask() & pageBitNumber(PageBit::Matrix)) && state.AufnahmeZeile != kDrumRow) {
        // The lit arm may stand on any row the armed track scrolled to.
        armLightsOff(elementNumber(E::ArmDrums), false);
        wert(elementNumber(E::ArmDrums)) = 1;
        state.AufnahmeZeile = kDrumRow;
        // The armed button is stored less the offset, so ArmFirst gives 1 and 0 stays free for
        // none.
        state.AufnahmeKnopf = elementNumber(E::ArmDrums) - kArmButtonOffset;
        c_.playback.armedTrack = playback::PlaybackState::kArmedDrumRow;
    }
    c_.sound.LadeMetro();
    c_.looks.Plotaktiv2(elementNumber(E::PlayButton));
    c_.looks.BlendFertig();
    state.LoopSpielen = false;
    c_.window.hourglass();
    c_.view.SampiAus();
    // The cursor bar's x: with LayoutX 0, arrangerLeft 100, cursor bar 5, first bar 3 and bar
    // width 32, it is -(0 + 100 + 2 * 32) = -164.
    const int32_t barX = -c_.layout.LayoutX - c_.view.arrangerLeft() -
                         (c_.view.CursorTakt() - c_.view.ErsterTakt()) * c_.view.TaktBreite();
    // The armed track's row now (the rows may have scrolled since it was armed).
    const int32_t trackRow = c_.playback.armedTrack - c_.view.ErsteSpur();
    // The drum row records through DrumRec without the input test that track recordings go
    // through.
    if (state.AufnahmeZeile == kDrumRow) {
        c_.looks.setRecModus(true, state.AufnahmeZeile);
        c_.play.PlayInit(core::play_word::RecMode);
        c_.sound.DrumRec(0);
        c_.sound.RecZeichne(barX, state.AufnahmeZeile);
        return;
    }
    c_.sound.TimeEffektSave("record");
    const std::string target = c_.sound.recordTarget();
    if (c_.window.fileExists("c:\\noduplex.zul")) c_.engine.ARecDuplex();
    // Any nonzero result records, and a result of 1 also shows a warning the first time only. A
    // result of 0 shows the no-input box, stops the recording and leaves rec mode off.
    const int32_t r = c_.engine.ARecTest(target);
    if (r == 1 && !state.RecWarnungGezeigt) {
        state.RecWarnungGezeigt = true;
        c_.window.MeldungsBox(core::slotNumber(core::TextSlot::RecordingInputWarning),
                              static_cast<int32_t>(core::kExclamationOk),
                              core::slotNumber(core::TextSlot::RecordingInputWarningTitle));
    }
    if (r != 0) {
        c_.playback.Aufnahme = true;
        const std::string temp = c_.sound.AufnahmeTemp();
        // A leftover temporary record file is deleted before the take starts.
        if (!temp.empty() && c_.window.fileExists(temp)) c_.window.deleteFile(temp);
        c_.looks.setRecModus(true, state.AufnahmeZeile);
        c_.play.PlayInit(core::play_word::RecMode);
        state.AufnahmeStartTakt = c_.view.CursorTakt();
        c_.sound.DrumRec(0);
        // The record marker is drawn only when the armed track is on one of the sixteen visible
        // rows.
        if (trackRow >= 0 && trackRow < kDrumRow) c_.sound.RecZeichne(barX, trackRow);
        return;
    }
    c_.window.MeldungsBox(core::slotNumber(core::TextSlot::NoRecordingInput),
                          static_cast<int32_t>(core::kExclamationOk),
                          core::slotNumber(core::TextSlot::NoRecordingInputTitle));
    c_.engine.ARecStop();
    c_.playback.Aufnahme = false;
    c_.looks.setRecModus(false, state.AufnahmeZeile);
}

// Cells start at the ruler's ZielX plus SchriftX(1), each TaktBreite wide, and their last two
// pixels are dead. With ZielX 200, SchriftX 4 and width 32, cell 0 takes x 204..233 and cell 1
// takes 236..265; a press in no cell does nothing.
void ObjectCommands::barRuler(const Press& p) {
    const pages::ElementEintrag* ruler = c_.elements.at(elementNumber(E::BarRuler));
    if (!ruler) return;
    const int32_t width = c_.view.TaktBreite();
    const int32_t visible = c_.view.SichtbareTakte();
    for (int32_t k = 0; k < visible; ++k) {
        const int32_t left = ruler->ZielX() + width * k + c_.looks.SchriftX(1);
        if (p.x < left || p.x >= left + width - 2) continue;
        // The cell of the previous ruler click is drawn normal again, but only while it is still
        // in view.
        if (state.RulerCell >= 0 && state.RulerCell < visible) c_.view.TaktNummerZeichnen(state.RulerCell + 1, -1);
        // The cursor bar's cell, which a play, a stop or a key may have moved since the last
        // ruler click, goes back to normal too: one cell of the ruler shows the cursor.
        const int32_t cursorCell = c_.view.CursorTakt() - c_.view.ErsterTakt();
        if (cursorCell >= 0 && cursorCell < visible && cursorCell != k) c_.view.TaktNummerZeichnen(cursorCell + 1, -1);
        // The cursor goes to the clicked bar, its cell is drawn in mode 0 and the cell is
        // remembered for the next click.
        c_.view.setCursorBar(c_.view.ErsterTakt() + k);
        c_.view.TaktNummerZeichnen(k + 1, 0);
        c_.view.TaktNeu();
        state.RulerCell = k;
        return;
    }
}

namespace {

// The value at index i of a track column, or nothing outside it.
int16_t* trackValue(std::vector<int16_t>& column, int32_t i) {
    // Out-of-range indices give null, so callers skip the write rather than touch memory outside
    // the column.
    if (i < 0 || static_cast<size_t>(i) >= column.size()) return nullptr;
    return &column[static_cast<size_t>(i)];
}

}  // namespace

void ObjectCommands::soloOrMute(int32_t onr, bool solo, bool fromMixer) {
    std::vector<int16_t>& column = solo ? c_.song.Header.Solo : c_.song.Header.Mute;
    const int32_t v = wert(onr);
    const int32_t scroll = c_.sound.mixerScroll();
    if (!fromMixer) {
        // Main-page solo elements start at 210 and mute elements at 244, two numbers per row; solo
        // 216 with ErsteSpur 10 is row 3, track 13.
        const int32_t first = solo ? 210 : 244;
        const int32_t track = (onr - first) / 2 + c_.view.ErsteSpur();
        if (int16_t* t = trackValue(column, track)) *t = static_cast<int16_t>(v);
        // The mixer's copy, only when its column exists (a track left of the mixer's scroll
        // would otherwise land on the volume sliders before the first solo element).
        const int32_t col = track - scroll;
        // The mixer has 24 columns in the Rilo4 edition and 32 otherwise.
        const int32_t lastCol = c_.edition.Kind == core::EditionKind::Rilo4 ? 23 : 31;
        if (col < 0 || col > lastCol) return;
        // Mixer copies are one number per column from 846 (solo) or 879 (mute): track 13 with
        // scroll 8 is column 5, element 851.
        const int32_t mirror = (solo ? 846 : 879) + col;
        wert(mirror) = v;
        if (mask() & pageBitNumber(PageBit::Mixer)) {
            if (v != 0)
                c_.looks.Plotaktiv(mirror);
            else
                c_.looks.Plotpassiv(mirror);
        }
        return;
    }
    // From the mixer the track is the column plus the scroll, and the main-page copy is written
    // only for rows 0..15, at first + 2 * row.
    const int32_t track = onr - (solo ? 846 : 879) + scroll;
    if (int16_t* t = trackValue(column, track)) *t = static_cast<int16_t>(v);
    const int32_t row = track - c_.view.ErsteSpur();
    if (row < 0 || row > 15) return;
    const int32_t mirror = (solo ? 210 : 244) + 2 * row;
    wert(mirror) = v;
    if (mask() & pageBitNumber(PageBit::Main)) {
        if (v != 0)
            c_.looks.Plotaktiv(mirror);
        else
            c_.looks.Plotpassiv(mirror);
    }
}

void ObjectCommands::speaker(int32_t onr, bool fromMixer) {
    const int32_t leftFirst = fromMixer ? 1051 : 970;
    const int32_t rightFirst = fromMixer ? 1067 : 987;
    const bool isLeft = onr < rightFirst;
    const int32_t k = onr - (isLeft ? leftFirst : rightFirst);
    // Main-page and mixer speaker elements are 81 apart on the left and 80 on the right: main left
    // 972 pairs with mixer 1053, and both are k 2.
    const int32_t copy = fromMixer ? onr - (isLeft ? 81 : 80) : onr + (isLeft ? 81 : 80);
    wert(copy) = wert(onr);
    if (mask() & (fromMixer ? pageBitNumber(PageBit::Main) : pageBitNumber(PageBit::Mixer))) {
        if (wert(copy) != 0)
            c_.looks.Plotaktiv(copy);
        else
            c_.looks.Plotpassiv(copy);
    }
    c_.song.MixGeaendert = true;
    const bool left = wert(leftFirst + k) != 0, right = wert(rightFirst + k) != 0;
    // Both sides on or both off gives the middle 128; only left gives 0 and only right gives 255.
    const int16_t pan = left == right ? 128 : (left ? 0 : 255);
    if (int16_t* t = trackValue(c_.song.Header.Pan, k)) *t = pan;
    // Only presses on the main page delay the wait cursor, by 7000 ms.
    if (!fromMixer) TriggerMaus(7000);
    c_.engine.AMitte(k, pan);
}

void ObjectCommands::registerTracks() {
    CommandTable& t = table_;
    Command arm = [this](int32_t onr, const Press&) {
        // Arming during rec mode stops playback first.
        if (c_.looks.recModus()) c_.play.AllStop(core::stop_word::Normal);
        const bool drums = onr == elementNumber(E::ArmDrums);
        // Arm buttons are two apart, so the row is half the offset from ArmFirst; the drum arm
        // takes row 16.
        state.AufnahmeZeile = drums ? kDrumRow : (onr - elementNumber(E::ArmFirst)) / 2;
        // The arm is the track's the row shows now: the lit button follows it when the rows
        // scroll (the mixer's strips), and its take lands on it.
        const int32_t track =
            drums ? playback::PlaybackState::kArmedDrumRow : state.AufnahmeZeile + c_.view.ErsteSpur();
        // A press on the same button for the same track only sets armedTrack again and leaves the
        // lights alone; otherwise every other arm light goes off and this button is remembered.
        const bool again = onr == state.AufnahmeKnopf + kArmButtonOffset && track == c_.playback.armedTrack;
        c_.playback.armedTrack = track;
        if (again) return;
        armLightsOff(onr, true);
        state.AufnahmeKnopf = onr - kArmButtonOffset;
    };
    t.add(E::ArmFirst, E::ArmLast, 2, arm);
    t.add(E::ArmDrums, arm);
    t.add(E::SoloFirst, E::SoloLast, 2, [this](int32_t onr, const Press&) { soloOrMute(onr, true, false); });
    // The last track's solo is written straight into the column at LetzteSpur, with no mirror
    // element.
    t.add(E::SoloLastTrack, [this](int32_t, const Press&) {
        if (int16_t* v = trackValue(c_.song.Header.Solo, c_.edition.LetzteSpur))
            *v = static_cast<int16_t>(wert(elementNumber(E::SoloLastTrack)));
    });
    t.add(E::MuteFirst, E::MuteLast, 2, [this](int32_t onr, const Press&) { soloOrMute(onr, false, false); });
    t.add(E::MixerSoloFirst, E::MixerSoloLast, 1,
          [this](int32_t onr, const Press&) { soloOrMute(onr, true, true); });
    t.add(E::MixerMuteFirst, E::MixerMuteLast, 1,
          [this](int32_t onr, const Press&) { soloOrMute(onr, false, true); });
    t.add(E::LeftSpeakerFirst, E::LeftSpeakerLast, 1,
          [this](int32_t onr, const Press&) { speaker(onr, false); });
    t.add(E::RightSpeakerFirst, E::RightSpeakerLast, 1,
          [this](int32_t onr, const Press&) { speaker(onr, false); });
    // One range covers both mixer speaker rows; speaker tells left from right by the first right
    // number.
    t.add(E::MixerLeftFirst, E::MixerRightLast, 1, [this](int32_t onr, const Press&) { speaker(onr, true); });
}

}  // namespace yx::ui::commands
