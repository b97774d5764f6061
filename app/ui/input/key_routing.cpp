#include "app/ui/input/key_routing.h"
#include "app/core/command_words.h"
#include "app/core/text_slots.h"

#include "app/core/element_ids.h"
#include "app/core/message_box.h"

#include <algorithm>

namespace yx::ui::input {

using E = core::Element;
using core::elementNumber;

namespace {

using core::PageBit;
using core::pageBitNumber;
// Written to NachrichtenPause whenever Space starts or stops playback.
constexpr int32_t kSkipPasses = 8;
constexpr int32_t kTicksPerBar = 128;
// Bars PageDown moves the first visible bar forward.
constexpr int32_t kPageStep = 19;
// Space stops a playing song only after this many ring parts were fed; before that, Space is
// ignored.
constexpr int32_t kFedPartsBeforeStop = 4;
// The key code a letter sends with Ctrl held: 1 for A to 26 for Z.
constexpr int32_t ctrlKey(char letter) {
    return letter - 'A' + 1;
}

}  // namespace

// Characters never pass; of the virtual keys only Escape and F1 to F12 (codes 112 to 123) do.
bool KeyRouting::passesTextField(int32_t code, bool character) {
    if (character) return false;
    return code == kKeyEscape || (code >= kKeyF1 && code <= kKeyF12);
}

void KeyRouting::keyDown(int32_t& keyCode, int32_t shift) {
    commands::CommandContext& k = c_.commands.context();
    KeyPort& keys = c_.keys;
    if (keys.logOn()) keys.logLine("taste start");
    // The active features see the key first (the scratch tool plays by keys). Who took it is
    // read once: the taker may close its window on this very key (the scratch scene does on
    // Esc), and the quit keys below must still see it as that feature's key, not as a quit
    // request.
    const core::Feature* taker =
        c_.features.keyTaker(core::KeyEvent{keyCode, true, (shift & 1) != 0, (shift & 2) != 0});
    // The name is copied at once because the taker may be gone once it handles the key. Only Shift
    // (bit 1) and Ctrl (bit 2) were handed to it, not Alt.
    const std::string keyOwner = taker ? std::string(taker->name()) : std::string();
    // During shutdown every key is swallowed.
    if (c_.flags.shutDownBegun()) {
        c_.flags.pressDuringShutDown();
        keyCode = 0;
        return;
    }
    k.play.SofortAus(core::stop_word::QuickSliderOnly);
    const bool questionPending = k.sound.KonvertFrage();
    // While the conversion question stays pending or shutdown runs, the key ends here without
    // being zeroed.
    if (questionPending || c_.flags.shuttingDown()) return;
    if (k.view.sampiVisible()) k.view.SampiAus();
    // A key that dismisses the splash does nothing else.
    if (flag(c_.flags.SplashAktiv)) {
        *c_.flags.SplashAktiv = false;
        return;
    }
    if (k.looks.tooltipShown()) k.looks.HilfeTextVerstecken();
    c_.words.LetzteTasteZeit = k.window.nowMs();

    // The quit and rubber-band checks come before the start-up check, so Esc and Alt+F4 already
    // work during start-up.
    if (quit(keyCode, shift, keyOwner)) return;
    if (keys.rubberBandVisible()) return;

    const bool started = flag(c_.flags.StartFertig);
    // When space returns false (a song too young to stop), Space falls through to the switch's
    // default and does nothing.
    if (keyCode == kKeySpace && started && space(keyCode)) return;
    // A feature may keep F1 for itself (the help stays shut then).
    if (keyCode == kKeyF1 && !c_.features.keyClaimed(core::KeyEvent{keyCode, true, (shift & 1) != 0, (shift & 2) != 0})) {
        k.looks.Plotaktiv(elementNumber(E::HelpButton));
        k.looks.BlendFertig();
        k.play.AllStop(core::stop_word::Normal);
        k.window.showHelp();
        k.looks.Plotpassiv(elementNumber(E::HelpButton));
        if (pages::ElementEintrag* e = k.elements.at(elementNumber(E::HelpButton))) e->Wert = 0;
        return;
    }
    if (keyCode == kKeyI && (shift & 7) != 0) {
        k.play.AllStop(core::stop_word::Normal);
        keys.WaveImport(1);
        return;
    }
    if (!started) return;
    switch (keyCode) {
        case kKeyRight:
            // Right and Left act as presses of the bar step buttons and also reset the
            // auto-scroll.
            return button(elementNumber(E::BarForwardButton), true);
        case kKeyLeft:
            return button(elementNumber(E::BarBackButton), true);
        case kKeyHome:
            return button(elementNumber(E::RewindButton), false);
        case kKeyEnd:
            return button(elementNumber(E::EndButton), false);
        case kKeyUp:
            k.view.ListeHoch();
            keys.refresh();
            return;
        case kKeyDown:
            k.view.ListeRunter();
            keys.refresh();
            return;
        case kKeyClear:
            // Playing bar 20 makes bar 12 the first visible bar and 20 the cursor bar; any bar
            // below 8 leaves the view at bar 0.
            if (k.playback.playing()) {
                const int32_t bar = keys.playBar();
                k.view.setFirstBar(std::max(0, bar - 8));
                k.view.setCursorBar(bar);
                k.view.HPositionBegrenzen();
                k.view.AlleSpurenNeu();
                k.view.ZSpuren();
            }
            return;
        case kKeyPageDown: return pageDown();
        case kKeyPageUp: return pageUp();
        case kKeyBack:
        case kKeyDelete:
            // Delete and Backspace act only with no modifier held.
            if (shift == 0) deleteKey();
            return;
        default: return;
    }
}

bool KeyRouting::quit(int32_t keyCode, int32_t shift, const std::string& keyOwner) {
    commands::CommandContext& k = c_.commands.context();
    // Alt+F4 counts only with Alt alone (mask 4).
    const bool altF4 = keyCode == kKeyF4 && shift == 4;
    const bool esc = keyCode == kKeyEscape;
    bool& guard = c_.escGuard;
    // Alt+F4 ignores the guard. Esc with the guard set closes nothing and only clears the guard
    // below.
    if (altF4 || (esc && !guard)) {
        // The feature that took the key closes its own window (looked up again: the key may
        // have ended it); otherwise the first feature in input order whose window is up closes
        // it. The quit question over an open tool window was no answer to Esc.
        if (!keyOwner.empty()) {
            // The owner gets the close and quit still returns false. The quit question comes only
            // when no feature takes the close command.
            c_.features.commandTo(keyOwner, core::kCloseWindowCommand);
        } else if (!c_.features.routeCommand(core::kCloseWindowCommand)) {
            k.window.EndeMeldung(elementNumber(E::NoElement));
            return true;
        }
    }
    // With the guard set, the first Esc clears it and closes nothing; the next Esc closes.
    if (esc) guard = false;
    return false;
}

bool KeyRouting::space(int32_t& keyCode) {
    commands::CommandContext& k = c_.commands.context();
    const bool padPage = (k.looks.SeitenMaske() & pageBitNumber(PageBit::Pads)) != 0;
    // Previews, a pending restart mark and recording count as playing at once; a playing song
    // counts only after kFedPartsBeforeStop ring parts.
    const bool somethingPlays = c_.keys.previewPlays() || k.playback.NeustartMarke >= 1 || k.playback.Aufnahme ||
                                (k.playback.playing() && c_.keys.RingTeilZaehler() >= kFedPartsBeforeStop);
    if (somethingPlays) {
        // On the pad page the stop button is clicked but not redrawn.
        if (!padPage) k.looks.PlotaktivSchnell(elementNumber(E::StopButton));
        k.looks.BlendFertig();
        c_.commands.OKlick(elementNumber(E::StopButton));
        if (!padPage) k.looks.Plotpassiv(elementNumber(E::StopButton));
        keyCode = 0;
        if (c_.keys.logOn()) c_.keys.logLine("taste stop");
        k.playback.NachrichtenPause = kSkipPasses;
        return true;
    }
    if (k.playback.playing()) return false;  // too early to stop: ignored
    // With pad effects on the pad page, Space is taken but keyCode is left unchanged.
    if (k.edition.PadEffekte && padPage) return true;
    k.looks.Plotaktiv(elementNumber(E::PlayButton));
    c_.commands.OKlick(elementNumber(E::PlayButton));
    keyCode = 0;
    k.playback.NachrichtenPause = kSkipPasses;
    return true;
}

// Draws the button pressed, runs its click command and draws it released, the same order a mouse
// click takes.
void KeyRouting::button(int32_t onr, bool resetScroll) {
    commands::CommandContext& k = c_.commands.context();
    k.looks.Plotaktiv(onr);
    c_.commands.OKlick(onr);
    k.looks.Plotpassiv(onr);
    if (resetScroll) c_.keys.resetAutoScroll();
    c_.keys.refresh();
}

namespace {

// Redraws the bar number under the cursor normally when its column is visible.
void unmarkCursorBar(commands::SongViewPort& view) {
    // column counts from 0 at the first visible bar; TaktNummerZeichnen gets it counted from 1.
    const int32_t column = view.CursorTakt() - view.ErsterTakt();
    if (column >= 0 && column < view.SichtbareTakte()) view.TaktNummerZeichnen(column + 1, -1);
}

}  // namespace

void KeyRouting::pageDown() {
    commands::CommandContext& k = c_.commands.context();
    commands::SongViewPort& view = k.view;
    // Runs before the bars change, while the old cursor column is still on screen.
    unmarkCursorBar(view);
    const int32_t old = view.ErsterTakt();
    int32_t first = old + kPageStep;
    int32_t cursor = first;
    // last is the highest first bar that still fills the view.
    const int32_t last = std::max(0, view.MaxTakte() - view.SichtbareTakte());
    // With 100 bars, 20 visible and first bar 70, the new first bar 89 passes last 80, so first
    // becomes 80 and the cursor the final bar 99. From bar 10, both become 29.
    if (first > last) {
        first = last;
        cursor = view.MaxTakte() - 1;
    }
    cursor = std::min(cursor, view.MaxTakte() - 1);
    view.setFirstBar(first);
    // The view start is in ticks: bar 29 gives 3712.
    c_.keys.setViewStart(first * kTicksPerBar);
    view.setCursorBar(cursor);
    view.HPositionBegrenzen();
    // Tracks are redrawn only when the view moved; the play marker restarts either way.
    if (first != old) view.ZSpuren();
    k.play.RotPlayRestart();
    c_.keys.refresh();
}

void KeyRouting::pageUp() {
    commands::CommandContext& k = c_.commands.context();
    commands::SongViewPort& view = k.view;
    unmarkCursorBar(view);
    const int32_t old = view.ErsterTakt();
    // Steps back three bars less than a page: with 20 visible, first bar 30 gives 13 and first bar
    // 10 gives 0.
    const int32_t first = std::max(0, old - (view.SichtbareTakte() - 3));
    view.setFirstBar(first);
    c_.keys.setViewStart(first * kTicksPerBar);
    view.setCursorBar(first);
    view.HPositionBegrenzen();
    if (first != old) view.ZSpuren();
    k.play.RotPlayRestart();
    c_.keys.refresh();
}

void KeyRouting::deleteKey() {
    commands::CommandContext& k = c_.commands.context();
    const int32_t pages = k.looks.SeitenMaske();
    // A sample selection on the sound-groups page is handled without asking.
    if (k.view.samplesSelected() && (pages & pageBitNumber(PageBit::SoundGroups))) {
        k.sound.clearEditDelay();
        k.view.imloe();
        return;
    }
    // Elsewhere only the main and matrix pages delete, and only after the user answers Yes.
    if (!(pages & (pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::Matrix)))) return;
    k.sound.clearEditDelay();
    k.play.AllStop(core::stop_word::Normal);
    if (k.window.MeldungsBox(core::slotNumber(core::TextSlot::DeleteSelectedQuestion),
                             static_cast<int32_t>(core::kYesNoExclamation),
                             core::slotNumber(core::TextSlot::DeleteSelectedTitle)) !=
        core::answerNumber(core::Answer::Yes))
        return;
    // The undo copy is taken before deleting, so Ctrl+Z can bring the selection back.
    k.view.UndoSpeichern();
    k.view.AuswahlLoeschen();
    k.view.AlleSpurenNeu();
    k.view.ZSpuren();
}

void KeyRouting::keyPress(int32_t keyAscii) {
    commands::CommandContext& k = c_.commands.context();
    KeyPort& keys = c_.keys;
    // The Ctrl shortcuts need finished start-up and no visible rubber band.
    if (!flag(c_.flags.StartFertig) || keys.rubberBandVisible()) return;
    auto redrawTracks = [&k] {
        k.view.AlleSpurenNeu();
        k.view.ZSpuren();
    };
    switch (keyAscii) {
        case ctrlKey('N'):
            k.play.AllStop(core::stop_word::Normal);
            // Playback is stopped before mixloesch(1) runs.
            k.view.mixloesch(1);
            k.window.normalPointer();
            return;
        case ctrlKey('D'):
            c_.commands.OKlick(elementNumber(E::EraseButton));
            return;
        case ctrlKey('S'):
            k.play.AllStop(core::stop_word::Normal);
            keys.MixSpeichernUnter();
            k.window.normalPointer();
            return;
        case ctrlKey('E'):
            k.play.AllStop(core::stop_word::Normal);
            keys.WaveExportStarten();
            return;
        case ctrlKey('O'):
            k.play.AllStop(core::stop_word::Normal);
            keys.MixOeffnen();
            k.window.normalPointer();
            return;
        // A cut and a paste change the song as a delete does: the undo copy first, so Ctrl+Z
        // takes back only this step.
        case ctrlKey('X'):
            // hourglass and normalPointer bracket each edit that may take time.
            k.window.hourglass();
            k.view.UndoSpeichern();
            keys.AuswahlAusschneiden();
            redrawTracks();
            k.window.normalPointer();
            return;
        case ctrlKey('Z'):
            k.window.hourglass();
            // Loads the copy taken by the last UndoSpeichern; no new copy is taken first.
            keys.UndoLaden();
            redrawTracks();
            k.window.normalPointer();
            return;
        case ctrlKey('A'):
            k.window.hourglass();
            // A feature whose view has a selection of its own takes the key while it shows.
            if (!c_.features.typedKeyTaken(keyAscii)) {
                keys.AllesMarkieren();
                redrawTracks();
            }
            k.window.normalPointer();
            return;
        case ctrlKey('B'):
            k.window.hourglass();
            keys.AuswahlAufheben();
            redrawTracks();
            k.window.normalPointer();
            return;
        case ctrlKey('C'):
            k.window.hourglass();
            // Copying leaves the song unchanged, so the tracks are not redrawn.
            keys.AuswahlKopieren();
            k.window.normalPointer();
            return;
        case ctrlKey('V'):
            k.window.hourglass();
            k.view.UndoSpeichern();
            // Pasted at the first copied track, starting at the cursor bar's first tick: bar 5
            // gives tick 640.
            keys.AuswahlEinfuegen(keys.ErsteKopierteSpur(), k.view.CursorTakt() * kTicksPerBar);
            redrawTracks();
            k.window.normalPointer();
            return;
        default: return;
    }
}

}  // namespace yx::ui::input
