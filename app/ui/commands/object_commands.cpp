#include "app/ui/commands/object_commands.h"

#include "app/core/element_ids.h"
#include "app/core/message_box.h"

#include <algorithm>
#include <set>

#include "platform/sys/log.h"

namespace yx::ui::commands {

// ---- the table ----

void CommandTable::add(int32_t first, int32_t last, int32_t step, Command c) {
    rows_.push_back({first, last, std::max(step, 1), std::move(c)});
}

void CommandTable::addFirst(int32_t first, int32_t last, int32_t step, Command c) {
    rows_.insert(rows_.begin(), Row{first, last, std::max(step, 1), std::move(c)});
}

const Command* CommandTable::find(int32_t onr) const {
    for (const Row& r : rows_)
        if (onr >= r.first && onr <= r.last && (onr - r.first) % r.step == 0) return &r.command;
    return nullptr;
}

std::vector<int32_t> CommandTable::numbers() const {
    std::set<int32_t> all;
    for (const Row& r : rows_)
        for (int32_t n = r.first; n <= r.last; n += r.step) all.insert(n);
    return {all.begin(), all.end()};
}

// ---- the dispatcher ----

namespace {

using namespace core::page;
constexpr int32_t kDrumRow = 16;

// A spare word for numbers outside the table, so a stray number writes nowhere that matters.
int32_t gSpareWert = 0;

}  // namespace

ObjectCommands::ObjectCommands(CommandContext c) : c_(c) {
    registerSystemAndPages();
    registerTransport();
    registerTracks();
}

int32_t& ObjectCommands::wert(int32_t onr) {
    pages::ElementEintrag* e = c_.elements.at(onr);
    if (e) return e->Wert;
    gSpareWert = 0;
    return gSpareWert;
}

void ObjectCommands::passive(int32_t onr) {
    c_.looks.Plotpassiv(onr);
    wert(onr) = 0;
}

void ObjectCommands::valuesOff(std::initializer_list<int32_t> onrs) {
    for (int32_t n : onrs) wert(n) = 0;
}

void ObjectCommands::scratchOff() {
    if (c_.sound.scratchOn()) c_.play.WerkzeugBefehl("Scratch off");
}

void ObjectCommands::LoeschenAus() {
    if (!state.Radiermodus) return;
    c_.looks.Plotpassiv(36);
    wert(36) = 0;
    state.Radiermodus = false;
    c_.window.normalPointer();
}

void ObjectCommands::TriggerMaus(int32_t zeit) {
    if (!c_.playback.playing()) return;
    state.WarteCursorBis = std::max(state.WarteCursorBis, c_.window.nowMs() + zeit);
}

void ObjectCommands::OKlick(int32_t onr, const Press& p) {
    eraseBeforeCall_ = state.Radiermodus;
    if (onr != 0) {
        c_.window.normalPointer();
        LoeschenAus();
    }
    state.GehaltenesObjekt = 0;
    if (const Command* command = table_.find(onr)) (*command)(onr, p);
}

void ObjectCommands::registerSystemAndPages() {
    CommandTable& t = table_;
    t.add(8, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.looks.Plotaktiv2(8);
        wert(8) = 12;
        if (c_.view.sampiVisible())
            c_.view.SampiAus();
        else
            c_.looks.InfoBildZeigen();
    });
    t.add(10, [this](int32_t, const Press&) {
        c_.window.minimise();
        passive(10);
    });
    t.add(12, [this](int32_t, const Press&) { c_.window.EndeMeldung(12); });
    t.add(14, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.play.AllStop("Normal");
        c_.window.showHelp();
        passive(14);
    });
    t.add(16, [this](int32_t, const Press& p) {
        c_.window.hourglass();
        c_.looks.BlendFertig();
        if (c_.edition.Special())
            c_.window.WebSeiteOeffnen(c_.window.text("S_WWWYAXO"));
        else
            c_.window.DiskMenueZeigen(2, p.x + c_.layout.LayoutX, p.y + c_.layout.LayoutY);
        passive(16);
        c_.window.normalPointer();
    });
    t.add(18, [this](int32_t, const Press& p) {
        wert(18) = 0;
        c_.window.hourglass();
        LoeschenAus();
        c_.looks.BlendFertig();
        state.ExternerDialogOffen = true;
        c_.play.AllStop("Normal");
        c_.window.DiskMenueZeigen(1, p.x + c_.layout.LayoutX, p.y + c_.layout.LayoutY);
        passive(18);
        c_.window.ZeigeWindow();
    });
    t.add(20, [this](int32_t, const Press&) {
        wert(20) = 0;
        c_.looks.BlendFertig();
        open("Hauptbild");
        valuesOff({30, 1930, 28, 24});
        c_.view.mixloesch(1);
        passive(20);
    });
    t.add(22, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.play.WerkzeugBefehl("archiv off");
        open("Mixerbild");
    });
    t.add(24, [this](int32_t, const Press&) {
        c_.play.WerkzeugBefehl("rilo4 switch");
        if (c_.edition.Special() && (mask() & kEffect)) {
            c_.window.hourglass();
            c_.play.AllStop("Normal");
        }
        c_.looks.drawDepth(+1);
        if (on(24) && (mask() & kOutputStage)) close("Boostbild");
        c_.play.WerkzeugBefehl("archiv off");
        scratchOff();
        if (on(24)) c_.play.WerkzeugBefehl("rilo4 off");
        open("Effektbild");
        valuesOff({30, 1930, 28});
        if (on(24) && c_.sound.EffektSampleName().empty()) {
            if (mask() & kMixer) close("Mixerbild");
            if (mask() & kStretch) close("TimeStretchbild");
        }
        c_.looks.drawDepth(-1);
        c_.window.normalPointer();
    });
    t.add(26, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.play.WerkzeugBefehl("archiv off");
        if (on(26) && !(mask() & kMainPage)) c_.looks.SzeneAktivieren("Hauptbild", 2);
        open("Boostbild");
    });
    t.add(28, [this](int32_t, const Press&) {
        c_.play.WerkzeugBefehl("rilo4 switch");
        if (on(28) && (mask() & kOutputStage)) close("Boostbild");
        c_.play.WerkzeugBefehl("archiv off");
        if (on(28)) c_.play.WerkzeugBefehl("rilo4 off");
        scratchOff();
        open("Padbild");
        valuesOff({30, 1930, 24});
        if (on(28) && (mask() & kStretch)) close("TimeStretchbild");
    });
    Command matrixOrHyper = [this](int32_t onr, const Press&) {
        const bool hyper = (onr == 30 && c_.edition.Kind == core::EditionKind::Vimsa) ||
                           (onr == 1930 && c_.edition.Kind == core::EditionKind::Rilo4);
        if (hyper) {
            c_.window.hourglass();
            c_.play.WerkzeugBefehl("Hyper on");
            if (c_.edition.Kind != core::EditionKind::Rilo4) open("Matrixbild");
            c_.sound.handHyperSampleAgain();
            c_.looks.SMinus(kSoundGroups);
            c_.window.normalPointer();
            return;
        }
        if (on(onr) && (mask() & kOutputStage)) close("Boostbild");
        c_.play.WerkzeugBefehl("archiv off");
        scratchOff();
        if (on(onr)) c_.play.WerkzeugBefehl("rilo4 off");
        open("Matrixbild");
        valuesOff({28, 24});
        if (on(onr) && (mask() & kStretch)) close("TimeStretchbild");
    };
    t.add(30, matrixOrHyper);
    t.add(1930, matrixOrHyper);
    t.add(32, [this](int32_t, const Press&) {
        c_.sound.clearStretchBatch();
        c_.looks.BlendFertig();
        c_.play.WerkzeugBefehl("archiv off");
        if (on(32)) c_.play.AllStop("Normal");
        open("TimeStretchbild");
        if (on(32) && !(mask() & kMainPage)) c_.looks.SzeneAktivieren("Hauptbild", 2);
    });
    t.add(34, [this](int32_t, const Press&) {
        c_.play.WerkzeugBefehl("rilo4 switch");
        c_.play.WerkzeugBefehl("archiv off");
        scratchOff();
        c_.play.WerkzeugBefehl("rilo4 off");
        open("Animatorbild");
        valuesOff({30, 1930, 28, 24});
        if (on(34) && (mask() & kStretch)) close("TimeStretchbild");
    });
    Command back = [this](int32_t onr, const Press&) {
        wert(onr) = 0;
        c_.looks.BlendFertig();
        open("Hauptbild");
        valuesOff({30, 1930, 28, 24});
    };
    for (int32_t n : {383, 637, 682, 737}) t.add(n, back);
    t.add(916, [this](int32_t, const Press&) {
        wert(916) = 0;
        c_.play.WerkzeugBefehl("archiv off");
        c_.looks.BlendFertig();
        close("Mixerbild");
    });
    t.add(933, [this](int32_t, const Press&) {
        c_.sound.Effektstop("immer");
        c_.play.WerkzeugBefehl("archiv off");
        wert(933) = 0;
        c_.looks.BlendFertig();
        close("TimeStretchbild");
    });
    t.add(955, [this](int32_t, const Press&) {
        wert(955) = 0;
        c_.play.WerkzeugBefehl("archiv off");
        c_.looks.BlendFertig();
        close("Boostbild");
    });
    t.add(961, [this](int32_t, const Press&) { c_.window.EndeMeldung(961); });
    t.add(1239, [](int32_t, const Press&) {});

    // Sound groups: 71..83 on the main page (83 the explorer), 417..422 on the drum page.
    Command group = [this](int32_t onr, const Press&) {
        c_.play.WerkzeugBefehl("archiv off");
        state.ExplorerGruppe = onr == 83;
        c_.play.WerkzeugBefehl(onr == 83 ? "ex on" : "ex off");
        c_.view.SampleAuswahlLeeren();
        if (onr <= 83)
            state.GruppenKnopf = onr;
        else
            state.DrumGruppenKnopf = onr;
        c_.looks.AktiviereGruppe(onr, -1, "");
    };
    t.add(71, 83, 1, group);
    t.add(417, 422, 1, group);

    // Erase mode and delete.
    t.add(36, [this](int32_t, const Press&) {
        if (eraseBeforeCall_) {
            // The entry's LoeschenAus has ended it; it stays off.
            c_.looks.Plotpassiv(36);
            wert(36) = 0;
            state.Radiermodus = false;
            c_.window.normalPointer();
            return;
        }
        c_.view.UndoSpeichern();
        state.Radiermodus = true;
        c_.looks.Plotaktiv2(36);
        wert(36) = 1;
        c_.window.eraserPointer();
        if (!(mask() & kMainPage)) {
            passive(36);
            state.Radiermodus = false;
            c_.window.normalPointer();
        }
    });
    t.add(959, [this](int32_t, const Press&) {
        c_.looks.BlendFertig();
        c_.window.pauseMs(100);
        if (c_.view.samplesSelected() && (mask() & kSoundGroups)) {
            c_.sound.clearEditDelay();
            c_.view.imloe();
        } else if (mask() & (kMainPage | kMatrix)) {
            c_.sound.clearEditDelay();
            c_.play.AllStop("Normal");
            if (c_.window.MeldungsBox(66, 52, 67) == core::answerNumber(core::Answer::Yes)) {
                c_.view.UndoSpeichern();
                c_.view.AuswahlLoeschen();
                c_.view.AlleSpurenNeu();
                c_.view.ZSpuren();
            }
        }
        passive(959);
    });
}

void ObjectCommands::startSong(bool loop) {
    wert(61) = 1;
    c_.looks.Plotaktiv2(61);
    if (loop) {
        wert(53) = 1;
        c_.looks.Plotaktiv2(53);
    }
    c_.looks.BlendFertig();
    state.LoopSpielen = loop;
    c_.window.hourglass();
    c_.view.SampiAus();
    c_.playback.SpielStart = true;
    c_.play.PlayInit("Normal");
    c_.playback.SpielStart = false;
}

void ObjectCommands::registerTransport() {
    CommandTable& t = table_;
    t.add(53, [this](int32_t, const Press&) {
        if (!c_.playback.playing()) return startSong(true);
        if (on(53)) {
            c_.play.AllStop("Normal");
            startSong(true);
            return;
        }
        valuesOff({61, 53});
        c_.looks.PlotpassivSchnell(61);
        c_.looks.PlotpassivSchnell(53);
        c_.play.AllStop("Normal");
    });
    t.add(55, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = 55;
        c_.looks.BlendFertig();
        c_.play.TaktAufNull();
        if (c_.playback.NeustartMarke > 0 && c_.playback.playing()) c_.playback.NeustartMarke = 1000;
        c_.play.AllStop("Normal");
        if (c_.playback.NeustartMarke > 0 && c_.playback.playing()) {
            c_.playback.NeustartMarke = 1;
            c_.looks.Plotaktiv2Schnell(61);
            if (state.LoopSpielen) c_.looks.Plotaktiv2Schnell(53);
        }
    });
    t.add(57, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = 57;
        c_.looks.BlendFertig();
        state.TaktWiederholung = true;
        c_.view.TaktZurueck();
    });
    t.add(59, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = 59;
        c_.looks.BlendFertig();
        c_.play.AllStop("Normal");
        c_.engine.ADSoff();
        c_.sound.stopVisualiserRecording();
    });
    t.add(61, [this](int32_t, const Press&) {
        if (c_.playback.playing()) {
            wert(61) = 0;
            c_.looks.PlotpassivSchnell(61);
            c_.play.AllStop("Normal");
            return;
        }
        startSong(false);
    });
    t.add(63, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = 63;
        c_.looks.BlendFertig();
        state.TaktWiederholung = true;
        c_.view.TaktVor();
    });
    t.add(65, [this](int32_t, const Press&) {
        state.GehaltenesObjekt = 65;
        c_.looks.BlendFertig();
        const int32_t end = c_.view.MixEndeBerechnen();
        c_.view.setErsterTakt(end);
        c_.view.setCursorTakt(end);
        c_.play.RotPlayRestart();
        c_.view.HPositionBegrenzen();
        c_.view.ZSpuren();
    });
    t.add(67, [this](int32_t, const Press&) { record(); });
    t.add(1194, [this](int32_t, const Press&) {
        state.TaktWiederholung = true;
        c_.view.TaktVor();
    });
    t.add(1195, [this](int32_t, const Press&) {
        state.TaktWiederholung = true;
        c_.view.TaktZurueck();
    });
    t.add(1196, [this](int32_t, const Press&) { c_.view.ListeHoch(); });
    t.add(1197, [this](int32_t, const Press&) { c_.view.ListeRunter(); });
    t.add(4, [this](int32_t, const Press& p) { barRuler(p); });
}

void ObjectCommands::record() {
    if (!on(67)) {
        c_.play.AllStop("Normal");
        return;
    }
    c_.play.AllStop("Normal");
    if ((mask() & kMatrix) && state.AufnahmeZeile != kDrumRow) {
        if (state.AufnahmeKnopf > 0) wert(state.AufnahmeKnopf + 141) = 0;
        wert(174) = 1;
        state.AufnahmeZeile = kDrumRow;
        state.AufnahmeKnopf = 174 - 141;
    }
    c_.sound.LadeMetro();
    c_.looks.Plotaktiv2(61);
    c_.looks.BlendFertig();
    state.LoopSpielen = false;
    c_.window.hourglass();
    c_.view.SampiAus();
    const int32_t barX = -c_.layout.LayoutX - c_.view.arrangerLeft() -
                         (c_.view.CursorTakt() - c_.view.ErsterTakt()) * c_.view.TaktBreite();
    if (state.AufnahmeZeile == kDrumRow) {
        c_.looks.setRecModus(true);
        c_.play.PlayInit("RecMode");
        c_.sound.DrumRec(0);
        c_.sound.RecZeichne(barX, state.AufnahmeZeile);
        return;
    }
    c_.sound.TimeEffektSave("record");
    const std::string target = c_.sound.recordTarget();
    if (c_.window.fileExists("c:\\noduplex.zul")) c_.engine.ARecDuplex();
    const int32_t r = c_.engine.ARecTest(target);
    if (r == 1 && !state.RecWarnungGezeigt) {
        state.RecWarnungGezeigt = true;
        c_.window.MeldungsBox(255, 48, 256);
    }
    if (r != 0) {
        c_.playback.Aufnahme = true;
        const std::string temp = c_.sound.AufnahmeTemp();
        if (!temp.empty() && c_.window.fileExists(temp)) c_.window.deleteFile(temp);
        c_.looks.setRecModus(true);
        c_.play.PlayInit("RecMode");
        state.AufnahmeStartTakt = c_.view.CursorTakt();
        c_.sound.DrumRec(0);
        c_.sound.RecZeichne(barX, state.AufnahmeZeile);
        return;
    }
    c_.window.MeldungsBox(12, 48, 13);
    c_.engine.ARecStop();
    c_.playback.Aufnahme = false;
    c_.looks.setRecModus(false);
}

void ObjectCommands::barRuler(const Press& p) {
    const pages::ElementEintrag* ruler = c_.elements.at(4);
    if (!ruler) return;
    const int32_t width = c_.view.TaktBreite();
    const int32_t visible = c_.view.SichtbareTakte();
    for (int32_t k = 0; k < visible; ++k) {
        const int32_t left = ruler->ZielX() + width * k + c_.looks.SchriftX(1);
        if (p.x < left || p.x >= left + width - 2) continue;
        if (state.RulerCell >= 0 && state.RulerCell < visible) c_.view.TaktNummerZeichnen(state.RulerCell + 1, -1);
        c_.view.setCursorTakt(c_.view.ErsterTakt() + k);
        c_.view.TaktNummerZeichnen(k + 1, 0);
        c_.view.TaktNeu();
        state.RulerCell = k;
        return;
    }
}

namespace {

// The value at index i of a track column, or nothing outside it.
int16_t* trackValue(std::vector<int16_t>& column, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= column.size()) return nullptr;
    return &column[static_cast<size_t>(i)];
}

}  // namespace

void ObjectCommands::soloOrMute(int32_t onr, bool solo, bool fromMixer) {
    std::vector<int16_t>& column = solo ? c_.song.Header.Solo : c_.song.Header.Mute;
    const int32_t v = wert(onr);
    const int32_t scroll = c_.sound.mixerScroll();
    if (!fromMixer) {
        const int32_t first = solo ? 210 : 244;
        const int32_t track = (onr - first) / 2 + c_.view.ErsteSpur();
        if (int16_t* t = trackValue(column, track)) *t = static_cast<int16_t>(v);
        // The mixer's copy, only when its column exists (a track left of the mixer's scroll
        // would otherwise land on the volume sliders before the first solo element).
        const int32_t col = track - scroll;
        const int32_t lastCol = c_.edition.Kind == core::EditionKind::Rilo4 ? 23 : 31;
        if (col < 0 || col > lastCol) return;
        const int32_t mirror = (solo ? 846 : 879) + col;
        wert(mirror) = v;
        if (mask() & kMixer) {
            if (v != 0)
                c_.looks.Plotaktiv(mirror);
            else
                c_.looks.Plotpassiv(mirror);
        }
        return;
    }
    const int32_t track = onr - (solo ? 846 : 879) + scroll;
    if (int16_t* t = trackValue(column, track)) *t = static_cast<int16_t>(v);
    const int32_t row = track - c_.view.ErsteSpur();
    if (row < 0 || row > 15) return;
    const int32_t mirror = (solo ? 210 : 244) + 2 * row;
    wert(mirror) = v;
    if (mask() & kMainPage) {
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
    const int32_t copy = fromMixer ? onr - (isLeft ? 81 : 80) : onr + (isLeft ? 81 : 80);
    wert(copy) = wert(onr);
    if (mask() & (fromMixer ? kMainPage : kMixer)) {
        if (wert(copy) != 0)
            c_.looks.Plotaktiv(copy);
        else
            c_.looks.Plotpassiv(copy);
    }
    c_.song.MixGeaendert = true;
    const bool left = wert(leftFirst + k) != 0, right = wert(rightFirst + k) != 0;
    const int16_t pan = left == right ? 128 : (left ? 0 : 255);
    if (int16_t* t = trackValue(c_.song.Header.Pan, k)) *t = pan;
    if (!fromMixer) TriggerMaus(7000);
    c_.engine.AMitte(k, pan);
}

void ObjectCommands::registerTracks() {
    CommandTable& t = table_;
    Command arm = [this](int32_t onr, const Press&) {
        if (c_.looks.recModus()) c_.play.AllStop("Normal");
        state.AufnahmeZeile = onr == 174 ? kDrumRow : (onr - 142) / 2;
        if (onr == state.AufnahmeKnopf + 141) return;
        if (state.AufnahmeKnopf > 0) passive(state.AufnahmeKnopf + 141);
        state.AufnahmeKnopf = onr - 141;
    };
    t.add(142, 172, 2, arm);
    t.add(174, arm);
    t.add(210, 240, 2, [this](int32_t onr, const Press&) { soloOrMute(onr, true, false); });
    t.add(242, [this](int32_t, const Press&) {
        if (int16_t* v = trackValue(c_.song.Header.Solo, c_.edition.LetzteSpur)) *v = static_cast<int16_t>(wert(242));
    });
    t.add(244, 274, 2, [this](int32_t onr, const Press&) { soloOrMute(onr, false, false); });
    t.add(846, 877, 1, [this](int32_t onr, const Press&) { soloOrMute(onr, true, true); });
    t.add(879, 910, 1, [this](int32_t onr, const Press&) { soloOrMute(onr, false, true); });
    t.add(970, 985, 1, [this](int32_t onr, const Press&) { speaker(onr, false); });
    t.add(987, 1002, 1, [this](int32_t onr, const Press&) { speaker(onr, false); });
    t.add(1051, 1082, 1, [this](int32_t onr, const Press&) { speaker(onr, true); });
}

}  // namespace yx::ui::commands
