#include "app/ui/commands/rack_commands.h"

#include "app/core/element_ids.h"
#include "app/core/message_box.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/saturating_cast.h"
#include "platform/sys/log.h"

namespace yx::ui::commands {
namespace {

using namespace core::page;
constexpr int32_t kPresetPauseMs = 200;

bool vimsaOrKolbo(const core::Edition& ed) { return ed.Vimsa() || ed.Kolbo(); }

}  // namespace

int32_t transposeValue(int32_t k) {
    const int32_t v = kit::saturatingCast<int32_t>(std::nearbyint(k / 3.0 * 4096.0));
    return v > 10 ? v + 80 : v;
}

RackCommands::RackCommands(ObjectCommands& commands, RackPort& rack)
    : commands_(commands), c_(commands.context()), rack_(rack) {
    // The pad effect switches are tested before every other row.
    commands_.table().addFirst(429, 444, 1, [this](int32_t onr, const Press&) {
        const int32_t n = onr - 429;
        rack_.SetMixParameter("FX_" + std::to_string(n), std::to_string(wert(onr)));
        c_.song.PadTabelle[static_cast<size_t>(n + 1)].Gerendert = 0;
    });
    registerEffects();
    registerDrums();
    registerStretch();
    registerVisualiser();
    registerTools();
}

int32_t& RackCommands::wert(int32_t onr) {
    if (pages::ElementEintrag* e = c_.elements.at(onr)) return e->Wert;
    spare_ = 0;
    return spare_;
}

void RackCommands::passive(int32_t onr) {
    c_.looks.Plotpassiv(onr);
    wert(onr) = 0;
}

void RackCommands::momentaryPause(int32_t onr) {
    c_.window.pauseMs(kPresetPauseMs);
    passive(onr);
}

// ---- effect racks and output stage ----

void RackCommands::registerEffects() {
    CommandTable& t = commands_.table();
    for (int32_t n : {47, 49, 51})
        t.add(n, [this](int32_t onr, const Press&) {
            if (on(onr))
                c_.looks.Plotaktiv2(onr);
            else
                c_.looks.Plotpassiv(onr);
            rack_.BoostEinstellen(std::to_string(onr));
        });
    t.add(937, 941, 1, [this](int32_t onr, const Press&) {
        c_.looks.BlendFertig();
        rack_.BoostEinstellen(std::to_string(onr));
        momentaryPause(onr);
    });
    Command effectSwitch = [this](int32_t onr, const Press&) {
        rack_.EffektEinstellen(onr);
        if (mask() & kPadPage) rack_.DrumNeuberechnung2();
    };
    for (int32_t n : {289, 295, 313, 331, 345, 355, 1294, 1302, 1338, 1344, 1352, 1761}) t.add(n, effectSwitch);
    Command preset = [this](int32_t onr, const Press&) {
        c_.looks.BlendFertig();
        rack_.EffektEinstellen(onr);
        momentaryPause(onr);
        if (mask() & kPadPage) rack_.DrumNeuberechnung2();
    };
    t.add(279, 283, 1, preset);
    t.add(1284, 1292, 1, preset);
    for (auto [first, last] : {std::pair{297, 301}, std::pair{315, 319}, std::pair{1770, 1774}, std::pair{1781, 1785}})
        t.add(first, last, 1, [this, first, last](int32_t onr, const Press&) {
            c_.looks.RadioGruppeSetzen(onr, first, last);
            rack_.EffektEinstellen(onr);
        });
    t.add(1500, 1549, 1, [this](int32_t onr, const Press&) {
        const int32_t k = (onr - 1500) / 2;
        const int32_t a = 1500 + 2 * k, b = a + 1;
        c_.looks.BlendFertig();
        for (int32_t n : {a, b}) {
            c_.looks.PlotaktivSchnell(n);
            wert(n) = 1;
        }
        for (int32_t n = 1500; n <= 1549; ++n) {
            if (n == a || n == b || wert(n) == 0) continue;
            c_.looks.PlotpassivSchnell(n);
            wert(n) = 0;
        }
        c_.looks.BlendFertig();
        const int32_t v = transposeValue(k);
        wert(347) = v;
        rack_.SetEinstellung("K_EFFECTTRANSPOSE", std::to_string(v));
        rack_.EffektEinstellen(347);
    });
    t.add(377, [this](int32_t, const Press&) {
        c_.window.hourglass();
        if (on(377) && c_.playback.playing()) {
            c_.play.AllStop("Normal");
            wert(377) = 1;
        }
        wert(379) = 0;
        c_.looks.PlotpassivSchnell(379);
        c_.engine.AStop();
        if (on(377)) {
            c_.looks.BlendFertig();
            c_.play.AllStop("Normal");
            rack_.EffektPlay("alt");
        } else {
            c_.sound.Effektstop("immer");
            if (!c_.playback.playing()) c_.play.AllStop("Normal");
            loops.EffektLoop = 0;
        }
        wert(377) = 0;
        c_.looks.PlotpassivSchnell(377);
        c_.window.normalPointer();
    });
    t.add(379, [this](int32_t, const Press&) {
        c_.window.hourglass();
        if (on(379) && c_.playback.playing()) {
            c_.play.AllStop("Normal");
            wert(379) = 1;
        }
        c_.engine.AStop();
        if (on(379)) {
            loops.EffektLoop = -1;
            c_.looks.BlendFertig();
            rack_.EffektPlay("alt");
            wert(379) = 2;
            c_.looks.BlendFertig();
            c_.looks.Plotaktiv2(379);
        } else {
            c_.play.AllStop("Normal");
            wert(379) = 0;
            loops.EffektLoop = 0;
        }
        c_.window.normalPointer();
    });
    t.add(381, [this](int32_t, const Press&) {
        commands_.state.GehaltenesObjekt = 381;
        c_.window.hourglass();
        c_.play.AllStop("Normal");
        c_.view.SampleAuswahlLeeren();
        c_.looks.BlendFertig();
        c_.sound.TimeEffektSave("effekt");
        rack_.clearEffectWave();
        passive(381);
        c_.window.normalPointer();
    });
    t.add(276, [this](int32_t, const Press&) { c_.engine.REffekt("DrumMute", wert(276)); });
    t.add(359, 375, 1, [this](int32_t onr, const Press&) { rack_.EditorBefehl(onr); });
}

// ---- drum pads and groove matrix ----

void RackCommands::registerDrums() {
    CommandTable& t = commands_.table();
    t.add(385, 400, 1, [this](int32_t onr, const Press&) {
        const int32_t p = onr - 384;
        song::Pad& pad = c_.song.PadTabelle[static_cast<size_t>(p)];
        commands_.state.GehaltenesObjekt = onr;
        c_.looks.setNamenRot(true);
        c_.looks.Textanzeige("PadNamen", pad.Name, p - 1);
        c_.looks.setNamenRot(false);
        if (pad.Geaendert != 0 || pad.Gerendert == 0) {
            c_.window.hourglass();
            rack_.CalcDrum(p);
            c_.window.normalPointer();
        }
        if (!pad.RenderPath.empty() && pad.Gerendert != 0) {
            c_.sound.DrumRec(p);
            c_.engine.DPlayFile(pad.RenderPath, 0, p + 9);
        }
        rack_.setLastPad(p);
    });
    t.add(573, 588, 1, [this](int32_t onr, const Press&) {
        const int32_t p = onr - 572;
        song::Pad& pad = c_.song.PadTabelle[static_cast<size_t>(p)];
        const int16_t reverse = on(onr) ? -1 : 0;
        pad.Reverse = reverse;
        pad.Gerendert = 0;
        c_.engine.RDrum("Reverse", reverse, p - 1);
    });
    t.add(1016, 1035, 1, [this](int32_t onr, const Press&) {
        const int32_t p = (onr - 1016) / 2 + 1;
        const bool left = wert(2 * p + 1014) != 0, right = wert(2 * p + 1015) != 0;
        const int32_t speaker = left && right ? 0 : left ? 1 : right ? 2 : 3;
        c_.engine.RDrum("LautSprecher", speaker, p - 1);
    });
    t.add(1041, [this](int32_t, const Press&) {
        c_.song.Drums.FilterLed = on(1041) ? -1 : 0;
        c_.engine.RDrum("DFilterLed", c_.song.Drums.FilterLed, 0);
        rack_.DrumNeuberechnung();
    });
    t.add(1042, [this](int32_t, const Press&) {
        c_.song.Drums.EchoLed = on(1042) ? -1 : 0;
        c_.engine.RDrum("DEchoLed", c_.song.Drums.EchoLed, 0);
        rack_.DrumNeuberechnung();
    });
    t.add(1043, [this](int32_t, const Press&) {
        c_.song.Drums.DistortionLed = on(1043) ? 1 : 0;
        c_.engine.RDrum("DDistortionLed", c_.song.Drums.DistortionLed, 0);
        rack_.DrumNeuberechnung();
    });
    t.add(1362, [this](int32_t, const Press&) {
        c_.song.Drums.Loop = static_cast<uint8_t>(wert(1362));
        c_.engine.RDrum("DSwing", wert(1362), 0);
    });
    t.add(675, [this](int32_t, const Press&) {
        c_.engine.RDrum("Loop", wert(675), 0);
        if (on(675)) {
            loops.MatrixLoop = -1;
            if (!rack_.drumMachineRuns()) rack_.DrumPlay("normal");
            return;
        }
        rack_.DrumStop();
        if (!c_.playback.playing()) c_.play.AllStop("Normal");
        loops.MatrixLoop = 0;
    });
    t.add(677, [this](int32_t, const Press&) {
        c_.window.hourglass();
        if (!on(677)) {
            c_.engine.RDrum("MetroStop", 0, 0);
        } else {
            c_.sound.LadeMetro();
            if (on(675) && !rack_.drumMachineRuns())
                rack_.DrumPlay("normal");
            else if (rack_.drumMachineRuns())
                c_.engine.RDrum("MetroStart", 0, 0);
        }
        c_.window.normalPointer();
    });
    t.add(1087, [this](int32_t, const Press&) {
        const int32_t bar = c_.view.CursorTakt();
        rack_.clearMatrixBar(bar);
        rack_.SetTaktLeds(bar);
        c_.sound.GetTaktLeds(bar, 0);
    });
}

// ---- time-stretch page ----

void RackCommands::registerStretch() {
    CommandTable& t = commands_.table();
    Command tempo = [this](int32_t, const Press&) {
        c_.play.AllStop("Normal");
        c_.looks.BlendFertig();
        rack_.showStretchDialog();
        rack_.ClearTasten();
        c_.looks.Textanzeige("TimeStretchOrginal", "");
        c_.looks.Textanzeige("TimeStretchZiel", "");
        c_.looks.positionSlider(923, rack_.SourceBPM());
        c_.looks.positionSlider(925, rack_.ZielBPM());
        rack_.StretchPlay("alt");
    };
    t.add(919, tempo);
    t.add(921, tempo);
    t.add(927, [this](int32_t, const Press&) {
        if (on(927)) {
            loops.StretchLoop = -1;
            c_.looks.BlendFertig();
            rack_.StretchPlay("alt");
            return;
        }
        c_.sound.Effektstop("immer");
        c_.engine.REffekt("LoopMode", 0);
        loops.StretchLoop = 0;
    });
    t.add(929, [this](int32_t, const Press&) {
        c_.window.hourglass();
        if (on(929))
            rack_.StretchPlay("metro");
        else
            c_.engine.REffekt("MetroStop", 0);
        c_.window.normalPointer();
    });
    t.add(931, [this](int32_t, const Press&) {
        c_.window.hourglass();
        c_.play.AllStop("Normal");
        rack_.queueSelectedForConversion();
        c_.view.SampleAuswahlLeeren();
        c_.looks.BlendFertig();
        if (rack_.stretchBatch()) {
            rack_.startBatchConversion();
            wert(931) = 0;
        } else {
            c_.sound.TimeEffektSave("time");
            wert(931) = 0;
            c_.looks.SzeneAktivieren("TimeStretchbild", 2);
        }
        c_.window.normalPointer();
    });
}

// ---- visualiser page ----

void RackCommands::sendKey(int32_t key) {
    if (!rack_.visualiserPollRuns()) rack_.SetKey(key);
}

void RackCommands::picture(int32_t i, int32_t key) {
    const std::string file = rack_.GetEinstellung("bild" + std::to_string(i));
    // The setting is the user's: only a file that exists is handed on.
    if (file.empty() || !c_.window.fileExists(file)) {
        sys::debugLog("visualiser picture " + std::to_string(i) + ": no such file, nothing sent");
        return;
    }
    if (rack_.visualiserPollRuns()) return;
    rack_.LoadPictureFile(file, key);
    rack_.SetKey(key);
}

void RackCommands::registerVisualiser() {
    CommandTable& t = commands_.table();
    struct Group {
        int32_t first, last;
        const char* keys;
        bool valueTwo;
    };
    for (const Group& g : {Group{685, 691, "QWERASD", false}, Group{694, 700, "XCVBNM-", false},
                           Group{702, 711, "1234567890", true}})
        t.add(g.first, g.last, 1, [this, g](int32_t onr, const Press&) {
            c_.looks.RadioGruppeSetzen(onr, g.first, g.last);
            if (g.valueTwo) wert(onr) = 2;
            sendKey(static_cast<unsigned char>(g.keys[onr - g.first]));
        });
    t.add(692, [this](int32_t, const Press&) { sendKey('F'); });
    for (int32_t n : {713, 715, 717, 719})
        t.add(n, [this](int32_t onr, const Press&) {
            c_.looks.BlendFertig();
            rack_.AnimatorBefehl(onr);
        });
    Command command = [this](int32_t onr, const Press&) { rack_.AnimatorBefehl(onr); };
    t.add(725, 729, 1, command);
    t.add(1309, 1311, 1, command);
    Command firstFive = [this](int32_t onr, const Press&) {
        const int32_t i = (onr >= 741 ? onr - 741 : onr - 731) + 1;
        const int32_t key = vimsaOrKolbo(c_.edition) ? 111 + i + c_.edition.AnimatorTastenVersatz
                                                     : static_cast<unsigned char>("UIGHJ"[i - 1]);
        picture(i, key);
    };
    t.add(731, 735, 1, firstFive);
    t.add(741, 745, 1, firstFive);
    t.add(1315, 1320, 1, [this](int32_t onr, const Press&) {
        const int32_t j = (onr - 1315) % 3;  // 0..2 for pictures 6..8
        picture(6 + j, 117 + j + c_.edition.AnimatorTastenVersatz);
    });
}

// ---- tools and styles ----

// A tool button's own value is no guide: the mouse has already set it to 1 when the command
// runs, so "on" is the tool being shown.
void RackCommands::tool(const char* name, bool shown) {
    c_.window.hourglass();
    if (shown) {
        c_.play.WerkzeugBefehl(std::string(name) + " off");
    } else {
        if (!(mask() & kMainPage)) c_.looks.SzeneAktivieren("Hauptbild", 2);
        c_.play.WerkzeugBefehl(std::string(name) + " on");
    }
    c_.window.normalPointer();
}

void RackCommands::style(int32_t onr) {
    const int32_t chosen = onr - 1869;
    const int32_t current = rack_.StilNummer();
    if (chosen == current) {
        wert(onr) = 1;
        c_.looks.Plotaktiv(onr);
        return;
    }
    c_.window.hourglass();
    c_.play.AllStop("Normal");
    passive(onr);
    c_.looks.BlendFertig();
    c_.looks.RadioGruppeSetzen(onr, 1870, 1874);
    if (c_.song.MixGeaendert) {
        wert(onr) = 1;
        c_.looks.Plotaktiv(onr);
        c_.looks.BlendFertig();
        if (c_.window.MeldungsBox(1, 4, 2) != core::answerNumber(core::Answer::Yes)) {
            const int32_t old = 1869 + current;
            passive(old);
            c_.looks.RadioGruppeSetzen(old, 1870, 1874);
            wert(old) = 1;
            c_.looks.Plotaktiv(old);
            c_.window.normalPointer();
            return;
        }
    }
    rack_.setStilNummer(chosen);
    rack_.SetMixParameter("Style", std::to_string(chosen));
    rack_.SetSpeed();
    song::Bibliothek& bib = c_.song.Bib;
    const int32_t last = std::min(bib.max(), c_.edition.SampleTabelleMax);
    for (int32_t n = 0; n <= last; ++n) {
        const size_t i = static_cast<size_t>(n);
        if (i < bib.Breite.size() && i < bib.Takte.size()) bib.Breite[i] = bib.Takte[i] * c_.song.TaktBreite;
    }
    if (mask() & kStretch) c_.looks.SzeneAktivieren("TimeStretchbild", 2);
    c_.view.SButtCurrent();
    wert(onr) = 1;
    c_.looks.Plotaktiv(onr);
    const std::string file = rack_.GetEinstellung("MixStyle" + std::to_string(chosen));
    if (!file.empty()) rack_.MixLaden(file);
    c_.window.normalPointer();
    c_.song.MixGeaendert = false;
}

void RackCommands::registerTools() {
    CommandTable& t = commands_.table();
    t.add(1280, [this](int32_t, const Press&) { tool("Scratch", c_.sound.scratchOn()); });
    t.add(1804, [this](int32_t, const Press&) { tool("Vocoder", rack_.vocoderOn()); });
    t.add(1806, [this](int32_t, const Press&) { tool("Robot", rack_.robotOn()); });
    t.add(1800, [this](int32_t, const Press&) {
        if (rack_.archiveOn() && rack_.archiveByButton()) {
            c_.play.WerkzeugBefehl("archiv off");
            return;
        }
        if (rack_.archiveOn()) c_.play.WerkzeugBefehl("archiv off");
        rack_.setArchiveMode(-1);
        c_.play.WerkzeugBefehl("archiv on");
    });
    t.add(1870, 1874, 1, [this](int32_t onr, const Press&) { style(onr); });
}

}  // namespace yx::ui::commands
