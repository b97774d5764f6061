/*
 * Maps the rack's element numbers to handlers in the shared command table, so that a button press
 * runs the matching lambda, and holds the transpose value formula those handlers use. Most
 * handlers redraw their button through the context's looks, read or write its value through wert,
 * and then call the RackPort. The constructor registers everything at once, so the table and the
 * port must exist before it runs. The effect-play, loop and keep buttons also update the public
 * loop flags and the shared held-object state, which the release handling reads on mouse-up.
 */
#include "app/ui/commands/rack_commands.h"
#include "app/core/command_words.h"
#include "app/core/text_slots.h"

#include "app/core/element_ids.h"
#include "app/core/message_box.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/saturating_cast.h"

namespace yx::ui::commands {

using E = core::Element;
using core::elementNumber;

namespace {

using core::PageBit;
using core::pageBitNumber;
constexpr int32_t kPresetPauseMs = 200;
constexpr int32_t kTransposeTop = 32767;

}  // namespace

// Pair index k becomes a slider value, for example k = 0 gives 0, k = 1 gives 1365 (from 1365.33)
// plus 80, which is 1445, and k = 12 gives 16384 plus 80, which is 16464.
int32_t transposeValue(int32_t k) {
    // nearbyint rounds in the current rounding mode, which by default sends halves to the even
    // neighbour.
    const int32_t v = kit::saturatingCast<int32_t>(std::nearbyint(k / 3.0 * 4096.0));
    // Held to the slider's top: the +12 step's 32848 read back as a 16-bit slider value
    // wraps to -32688, which the studio plays 35 semitones down.
    return std::min(v > 10 ? v + 80 : v, kTransposeTop);
}

RackCommands::RackCommands(ObjectCommands& commands, RackPort& rack)
    : commands_(commands), c_(commands.context()), rack_(rack) {
    // The three register calls only add table entries, so their order does not change which
    // handler an element gets unless two of them add the same number.
    registerEffects();
    registerStretch();
    registerTools();
}

// Returns a reference to the element's stored value, so callers can read and assign through one
// call. An unknown element number gets the member spare_, reset to 0 each time, so reads give 0
// and writes are dropped.
int32_t& RackCommands::wert(int32_t onr) {
    if (pages::ElementEintrag* e = c_.elements.at(onr)) return e->Wert;
    spare_ = 0;
    return spare_;
}

// Draws the button as passive and clears its value, so the next on() test reads it as off.
void RackCommands::passive(int32_t onr) {
    c_.looks.Plotpassiv(onr);
    wert(onr) = 0;
}

// Leaves a preset button lit for 200 ms before it turns passive again, so the button behaves as a
// momentary press.
void RackCommands::momentaryPause(int32_t onr) {
    c_.window.pauseMs(kPresetPauseMs);
    passive(onr);
}

// ---- effect racks and output stage ----

void RackCommands::registerEffects() {
    // The handlers capture this, so the table must not call them after this object is destroyed.
    CommandTable& t = commands_.table();
    for (int32_t n : {elementNumber(E::OutputEqSwitch), elementNumber(E::OutputCompressorSwitch),
                      elementNumber(E::OutputStereoSwitch)})
        t.add(n, [this](int32_t onr, const Press&) {
            // on() is true only for a value of exactly 1, and the drawing follows that value.
            if (on(onr))
                c_.looks.Plotaktiv2(onr);
            else
                c_.looks.Plotpassiv(onr);
            // The output stage takes the element number as a decimal string, for example element
            // 512 is sent as "512".
            rack_.BoostEinstellen(std::to_string(onr));
        });
    // The output presets are momentary: the setting is applied first, then the button shows for
    // the pause and turns off.
    t.add(E::OutputEqPresetFirst, E::OutputOwnPresetLast, 1, [this](int32_t onr, const Press&) {
        c_.looks.BlendFertig();
        rack_.BoostEinstellen(std::to_string(onr));
        momentaryPause(onr);
    });
    Command effectSwitch = [this](int32_t onr, const Press&) {
        rack_.EffektEinstellen(onr);
        // The drum pads are rendered again only while the pad page's bit is set in the page mask.
        if (mask() & pageBitNumber(PageBit::Pads)) rack_.DrumNeuberechnung2();
    };
    for (int32_t n :
         {elementNumber(E::EqSwitch), elementNumber(E::DriveSwitch), elementNumber(E::EchoSwitch),
          elementNumber(E::ReverbSwitch), elementNumber(E::ChorusSwitch), elementNumber(E::SweepSwitch),
          elementNumber(E::RackEqSwitch), elementNumber(E::RackDriveSwitch),
          elementNumber(E::RackReverbSwitch), elementNumber(E::RackChorusSwitch),
          elementNumber(E::RackSweepSwitch), elementNumber(E::RackEchoSwitch)})
        t.add(n, effectSwitch);
    Command preset = [this](int32_t onr, const Press&) {
        c_.looks.BlendFertig();
        rack_.EffektEinstellen(onr);
        momentaryPause(onr);
        if (mask() & pageBitNumber(PageBit::Pads)) rack_.DrumNeuberechnung2();
    };
    // Both preset ranges share one handler, so the effect presets and the rack presets behave the
    // same way.
    t.add(E::EffectPresetFirst, E::EffectPresetLast, 1, preset);
    t.add(E::RackPresetFirst, E::RackPresetLast, 1, preset);
    for (auto [firstType, lastType] :
         {std::pair{E::EchoTypeFirst, E::EchoTypeLast}, std::pair{E::ReverbTypeFirst, E::ReverbTypeLast},
          std::pair{E::RackEchoTypeFirst, E::RackEchoTypeLast},
          std::pair{E::RackReverbTypeFirst, E::RackReverbTypeLast}}) {
        // Each group's bounds are captured by value, so every lambda lights a radio button only
        // within its own group.
        const int32_t first = elementNumber(firstType), last = elementNumber(lastType);
        t.add(first, last, 1, [this, first, last](int32_t onr, const Press&) {
            c_.looks.RadioGruppeSetzen(onr, first, last);
            rack_.EffektEinstellen(onr);
        });
    }
    t.add(E::TransposeFirst, E::TransposeLast, 1, [this](int32_t onr, const Press&) {
        // Buttons come in pairs, for example onr = TransposeFirst + 5 gives k = 2, a =
        // TransposeFirst + 4 and b = TransposeFirst + 5.
        const int32_t k = (onr - elementNumber(E::TransposeFirst)) / 2;
        const int32_t a = elementNumber(E::TransposeFirst) + 2 * k, b = a + 1;
        c_.looks.BlendFertig();
        for (int32_t n : {a, b}) {
            c_.looks.PlotaktivSchnell(n);
            wert(n) = 1;
        }
        // Only buttons that are still set are redrawn, and the fast drawing calls are followed by
        // one BlendFertig.
        for (int32_t n = elementNumber(E::TransposeFirst); n <= elementNumber(E::TransposeLast); ++n) {
            if (n == a || n == b || wert(n) == 0) continue;
            c_.looks.PlotpassivSchnell(n);
            wert(n) = 0;
        }
        c_.looks.BlendFertig();
        const int32_t v = transposeValue(k);
        // The value goes to three places: the EffectTranspose element, the stored setting, and the
        // effect rack through EffektEinstellen.
        wert(elementNumber(E::EffectTranspose)) = v;
        rack_.SetEinstellung("K_EFFECTTRANSPOSE", std::to_string(v));
        rack_.EffektEinstellen(elementNumber(E::EffectTranspose));
    });
    t.add(E::EffectPlay, [this](int32_t, const Press&) {
        c_.window.hourglass();
        // If a press happens while a song plays, the song is stopped first and the press is
        // written back as 1 so the test below still reads the button as on.
        if (on(elementNumber(E::EffectPlay)) && c_.playback.playing()) {
            c_.play.AllStop(core::stop_word::Normal);
            wert(elementNumber(E::EffectPlay)) = 1;
        }
        // Starting or stopping a preview always ends any running effect loop, both on the button
        // and in the engine.
        wert(elementNumber(E::EffectLoop)) = 0;
        c_.looks.PlotpassivSchnell(elementNumber(E::EffectLoop));
        c_.engine.AStop();
        if (on(elementNumber(E::EffectPlay))) {
            c_.looks.BlendFertig();
            c_.play.AllStop(core::stop_word::Normal);
            rack_.EffektPlay("alt");
        } else {
            // Turning off stops the effect sound, and stops everything else only when no song is
            // playing.
            c_.sound.Effektstop(core::effect_stop_word::Always);
            if (!c_.playback.playing()) c_.play.AllStop(core::stop_word::Normal);
            loops.EffektLoop = 0;
        }
        // The play button is momentary: it ends passive with value 0 in both branches.
        wert(elementNumber(E::EffectPlay)) = 0;
        c_.looks.PlotpassivSchnell(elementNumber(E::EffectPlay));
        c_.window.normalPointer();
    });
    t.add(E::EffectLoop, [this](int32_t, const Press&) {
        c_.window.hourglass();
        if (on(elementNumber(E::EffectLoop)) && c_.playback.playing()) {
            c_.play.AllStop(core::stop_word::Normal);
            wert(elementNumber(E::EffectLoop)) = 1;
        }
        c_.engine.AStop();
        if (on(elementNumber(E::EffectLoop))) {
            // A flag of -1 marks a running loop, and the value 2 lights the button with the second
            // active look. Because on() tests for exactly 1, a value of 2 reads as off.
            loops.EffektLoop = -1;
            c_.looks.BlendFertig();
            rack_.EffektPlay("alt");
            wert(elementNumber(E::EffectLoop)) = 2;
            c_.looks.BlendFertig();
            c_.looks.Plotaktiv2(elementNumber(E::EffectLoop));
        } else {
            c_.play.AllStop(core::stop_word::Normal);
            wert(elementNumber(E::EffectLoop)) = 0;
            loops.EffektLoop = 0;
        }
        c_.window.normalPointer();
    });
    t.add(E::EffectKeep, [this](int32_t, const Press&) {
        // Marks this button as the held object, so the next mouse-up is handled as a release over
        // this button wherever it happens.
        commands_.state.GehaltenesObjekt = elementNumber(E::EffectKeep);
        c_.window.hourglass();
        c_.play.AllStop(core::stop_word::Normal);
        c_.view.SampleAuswahlLeeren();
        c_.looks.BlendFertig();
        c_.sound.TimeEffektSave("effekt");
        // The effect wave memory is cleared after the save, so the next preview loads its sample
        // again.
        rack_.clearEffectWave();
        passive(elementNumber(E::EffectKeep));
        c_.window.normalPointer();
    });
    t.add(E::DrumMute, [this](int32_t, const Press&) {
        // The engine receives the button's current value as the mute state.
        c_.engine.REffekt(core::engine_effect::DrumMute, wert(elementNumber(E::DrumMute)));
    });
}

// ---- time-stretch page ----

void RackCommands::registerStretch() {
    CommandTable& t = commands_.table();
    // Both tempo buttons open the same stretch dialog, clear the two tempo texts and set the two
    // sliders to the port's source and target BPM before the preview starts.
    Command tempo = [this](int32_t, const Press&) {
        c_.play.AllStop(core::stop_word::Normal);
        c_.looks.BlendFertig();
        rack_.showStretchDialog();
        rack_.ClearTasten();
        c_.looks.Textanzeige("TimeStretchOrginal", "");
        c_.looks.Textanzeige("TimeStretchZiel", "");
        c_.looks.positionSlider(elementNumber(E::StretchSourceSlider), rack_.SourceBPM());
        c_.looks.positionSlider(elementNumber(E::StretchTargetSlider), rack_.ZielBPM());
        rack_.StretchPlay("alt");
    };
    t.add(E::StretchSourceTempo, tempo);
    t.add(E::StretchTargetTempo, tempo);
    t.add(E::StretchLoop, [this](int32_t, const Press&) {
        if (on(elementNumber(E::StretchLoop))) {
            loops.StretchLoop = -1;
            c_.looks.BlendFertig();
            rack_.StretchPlay("alt");
            return;
        }
        c_.sound.Effektstop(core::effect_stop_word::Always);
        // Turning the loop off stops the effect sound and sets the engine's loop mode back to 0.
        c_.engine.REffekt(core::engine_effect::LoopMode, 0);
        loops.StretchLoop = 0;
    });
    t.add(E::StretchMetronome, [this](int32_t, const Press&) {
        c_.window.hourglass();
        if (on(elementNumber(E::StretchMetronome)))
            rack_.StretchPlay("metro");
        else
            c_.engine.REffekt(core::engine_effect::MetroStop, 0);
        c_.window.normalPointer();
    });
    t.add(E::StretchKeep, [this](int32_t, const Press&) {
        c_.window.hourglass();
        c_.play.AllStop(core::stop_word::Normal);
        // The selection is queued before it is emptied, because SampleAuswahlLeeren removes what
        // queueSelectedForConversion reads.
        rack_.queueSelectedForConversion();
        c_.view.SampleAuswahlLeeren();
        c_.looks.BlendFertig();
        // In batch mode the queued samples are converted. Otherwise only the current stretch is
        // saved and the stretch page is shown again.
        if (rack_.stretchBatch()) {
            rack_.startBatchConversion();
            wert(elementNumber(E::StretchKeep)) = 0;
        } else {
            c_.sound.TimeEffektSave("time");
            wert(elementNumber(E::StretchKeep)) = 0;
            c_.looks.SzeneAktivieren("TimeStretchbild", 2);
        }
        c_.window.normalPointer();
    });
}

// ---- tools and styles ----

// A tool button's own value is no guide: the mouse has already set it to 1 when the command
// runs, so "on" is the tool being shown.
void RackCommands::tool(std::string_view onWord, std::string_view offWord, bool shown) {
    c_.window.hourglass();
    if (shown) {
        c_.play.WerkzeugBefehl(offWord);
    } else {
        // The main page is brought up only when its bit is not already set in the page mask.
        if (!(mask() & pageBitNumber(PageBit::Main))) c_.looks.SzeneAktivieren("Hauptbild", 2);
        c_.play.WerkzeugBefehl(onWord);
    }
    c_.window.normalPointer();
}

void RackCommands::style(int32_t onr) {
    // Style buttons are numbered from 1, for example StyleFirst + 2 gives style 3.
    const int32_t chosen = onr - elementNumber(E::StyleFirst) + 1;
    const int32_t current = rack_.StilNummer();
    // Choosing the current style only lights its button again, with no stop and no reload.
    if (chosen == current) {
        wert(onr) = 1;
        c_.looks.Plotaktiv(onr);
        return;
    }
    c_.window.hourglass();
    c_.play.AllStop(core::stop_word::Normal);
    passive(onr);
    c_.looks.BlendFertig();
    c_.looks.RadioGruppeSetzen(onr, elementNumber(E::StyleFirst), elementNumber(E::StyleLast));
    // If the mix has unsaved changes, the user is asked first. Any answer other than Yes puts the
    // radio group back on the old style's button and leaves the style as it was.
    if (c_.song.MixGeaendert) {
        wert(onr) = 1;
        c_.looks.Plotaktiv(onr);
        c_.looks.BlendFertig();
        if (c_.window.MeldungsBox(core::slotNumber(core::TextSlot::SongChangedQuestion),
                                  static_cast<int32_t>(core::kYesNoQuestion),
                                  core::slotNumber(core::TextSlot::ProgramTitle)) !=
            core::answerNumber(core::Answer::Yes)) {
            const int32_t old = core::styleButtonOf(current);
            passive(old);
            c_.looks.RadioGruppeSetzen(old, elementNumber(E::StyleFirst), elementNumber(E::StyleLast));
            wert(old) = 1;
            c_.looks.Plotaktiv(old);
            c_.window.normalPointer();
            return;
        }
    }
    rack_.setStyleNumber(chosen);
    rack_.SetMixParameter("Style", std::to_string(chosen));
    rack_.SetSpeed();
    song::Bibliothek& bib = c_.song.library;
    // Each library entry's width is recomputed from its bar count and the new bar width, for
    // example 4 bars at a bar width of 96 give 384. The loop runs only up to the smaller of the
    // two limits and skips entries beyond either vector's size.
    const int32_t last = std::min(bib.max(), c_.edition.SampleTabelleMax);
    for (int32_t n = 0; n <= last; ++n) {
        const size_t i = static_cast<size_t>(n);
        if (i < bib.Breite.size() && i < bib.Takte.size()) bib.Breite[i] = bib.Takte[i] * c_.song.TaktBreite;
    }
    if (mask() & pageBitNumber(PageBit::TimeStretch)) c_.looks.SzeneAktivieren("TimeStretchbild", 2);
    c_.view.SButtCurrent();
    wert(onr) = 1;
    c_.looks.Plotaktiv(onr);
    // Each style can name its own mix file in a setting called "MixStyle" plus its number. The
    // file is loaded only when that setting is not empty.
    const std::string file = rack_.GetEinstellung("MixStyle" + std::to_string(chosen));
    if (!file.empty()) rack_.MixLaden(file);
    c_.window.normalPointer();
    // The mix counts as unchanged once the new style is in place.
    c_.song.MixGeaendert = false;
}

void RackCommands::registerTools() {
    CommandTable& t = commands_.table();
    t.add(E::ScratchButton, [this](int32_t, const Press&) {
        tool(core::tool_word::ScratchOn, core::tool_word::ScratchOff, c_.sound.scratchOn());
    });
    t.add(E::VocoderButton, [this](int32_t, const Press&) {
        tool(core::tool_word::VocoderOn, core::tool_word::VocoderOff, rack_.vocoderOn());
    });
    t.add(E::RobotButton, [this](int32_t, const Press&) {
        tool(core::tool_word::RobotOn, core::tool_word::RobotOff, rack_.robotOn());
    });
    t.add(E::WebArchiveButton, [this](int32_t, const Press&) {
        // A window opened by this button is closed by it, so the button toggles. A window opened
        // from the web menu is closed and reopened in button mode (-1).
        if (rack_.archiveOn() && rack_.archiveByButton()) {
            c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
            return;
        }
        if (rack_.archiveOn()) c_.play.WerkzeugBefehl(core::tool_word::ArchiveOff);
        rack_.setArchiveMode(-1);
        c_.play.WerkzeugBefehl(core::tool_word::ArchiveOn);
    });
    t.add(E::StyleFirst, E::StyleLast, 1, [this](int32_t onr, const Press&) { style(onr); });
}

}  // namespace yx::ui::commands
