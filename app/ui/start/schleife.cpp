// The main loop, its tick and the shut-down.
#include "app/playback/playback_services.h"
#include "app/song/services/paths.h"
#include "app/ui/start/kontext.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::ui {

using playback::Tool;

// Runs until EndeAngefordert is set; each pass either pumps window messages or counts down a
// message pause, then ticks playback.
void Schleife(StartKontext& k) {
    k.seiten->ClearTasten();
    k.WarnungAufgeschoben = false;
    k.mainWindow->zeiger(Zeiger::Sanduhr);
    k.SchleifenStart = k.clockSvc->now();
    for (;;) {
        // The counter stops at 100, so the Normal pointer is set exactly once, on the pass that
        // reaches 100.
        if (k.SchleifenZaehler < 100) {
            ++k.SchleifenZaehler;
            // The hourglass stays for the first 99 passes.
            if (k.SchleifenZaehler == 100) k.mainWindow->zeiger(Zeiger::Normal);
        }
        if (k.EndeAngefordert) break;
        k.mainWindow->tooltipNachOben();
        // A positive NachrichtenPause skips the pump for that many passes: with 3, the next three
        // passes yield with a 0 ms pause and the fourth pumps again.
        if (k.playbackState.NachrichtenPause < 1) {
            k.mainWindow->nachrichten();
            if (k.instanz->nachVorneGebeten()) k.mainWindow->nachVorne();
        } else {
            --k.playbackState.NachrichtenPause;
            k.clockSvc->pauses(0);
        }
        // Checked again after the pump, so an end requested while messages ran stops the loop
        // before another tick.
        if (k.EndeAngefordert) break;
        SchleifenDurchlauf(k);
    }
}

void SchleifenDurchlauf(StartKontext& k) {
    if (!k.AudioBereit) return;
    auto& w = *k.wiedergabeDienste;
    auto& z = k.playbackState;
    if (k.tabellen->DrumSpurGeaendert()) w.ReadDrumSpur();
    w.TastenAbfrage();
    if (z.Spielt != -1) k.clockSvc->pauses(4);
    w.PlayBufferUpdate();
    k.engine->DPlayUpdate();
    w.TimerUpdate();
    // Checked again after the updates, so a tick in which AudioBereit was cleared meanwhile goes
    // no further.
    if (!k.AudioBereit) return;
    if (z.Spielt != 0) w.PlayUpdate(0);
    if (z.Aufnahme != 0) {
        k.LetzterRecStatus = k.engine->ARecTimer();
        // Bit 0x10 of the record timer status stops all playback and shows text slots 14 and 15,
        // then notes 14 in RecMeldung.
        if (k.LetzterRecStatus & 0x10) {
            w.AllStop("Normal");
            k.seiten->MeldungsBox(k.seiten->textSlot(14), 48, k.seiten->textSlot(15));
            z.RecMeldung = 14;
        }
    }
    // Once Herunterfahren is set, no blending or tool loop runs.
    if (k.Herunterfahren) return;
    k.seiten->Blender();
    for (Tool t : {Tool::Hyper, Tool::Robot, Tool::Scratch, Tool::Vocoder})
        if (z.active(t) != 0) w.MainLoop(t);
}

// Only sets the flag; the loop leaves at its next check.
void ProgrammEnde(StartKontext& k) {
    if (k.LogAn) k.svc->LogSchreiben("Programmende Exit");
    k.EndeAngefordert = true;
}

void Schluss(StartKontext& k) {
    k.mainWindow->zeiger(Zeiger::Sanduhr);
    // A repeated call only shows the hourglass; the flag is set before the stop calls, so reaching
    // Schluss again from them returns here.
    if (k.EndeAngefordert) return;
    k.SchlussZustand = 1;
    k.EndeAngefordert = true;

    auto& w = *k.wiedergabeDienste;
    auto& e = *k.engine;
    w.AllStop("Normal");
    w.PlaybackStop();
    e.AStop();
    e.ADSoff();
    if (k.playbackState.AnimatorAn != 0) w.WerkzeugBefehl("animator off");
    // The engine, library and tool teardown runs only when audio came up.
    if (k.AudioBereit) {
        w.AllStop("Normal");
        e.ADSoff();
        k.bibliothek->GFX_SampleClose();
        k.bibliothek->GFX_VolBarClose();
        k.bibliothek->ArchiveSchliessen();
        if (k.tabellen->BibliothekGeaendert() != 0) k.bibliothek->BibliothekSpeichern(k.WindowsOrdner + k.ed.IndexDatei);
        e.AExit();
        // Tools are quit before the temp files are deleted and AEnd runs, and released after it;
        // zeroing each slot makes the release happen once.
        for (Tool t : {Tool::Scratch, Tool::Vocoder, Tool::Hyper, Tool::Robot})
            if (k.playbackState.obj(t) != 0) w.QuitTool(t);
        KillTemps(k);
        // The engine stops its thread cooperatively; nothing is killed here.
        e.AEnd();
        for (Tool t : {Tool::Scratch, Tool::Hyper, Tool::Robot, Tool::Vocoder}) {
            if (k.playbackState.obj(t) != 0) {
                w.ReleaseTool(t);
                k.playbackState.obj(t) = 0;
            }
        }
        k.mainWindow->entladen();
        k.AudioBereit = false;
    }
    if (k.ed.Vimsa) w.DeAktiviereHyper();
    k.Herunterfahren = true;
    ProgrammEnde(k);
}

namespace {

// Pad paths come from mix files: only files inside the temporary folders are deleted.
bool inTempOrdnern(const StartKontext& k, const std::string& pfad) {
    // A path that cannot be made absolute counts as outside.
    auto absolut = sys::absoluteWindowsPath(pfad);
    if (!absolut) return false;
    std::vector<std::string> ordner = {k.TempOrdner};
    for (const std::string* engineName : {&k.AufnahmeTemp, &k.SpielerTemp, &k.DritteTemp})
        if (!engineName->empty()) ordner.push_back(song::PfadVon(*engineName));
    for (const std::string& o : ordner) {
        if (o.empty()) continue;
        auto base = sys::absoluteWindowsPath(sys::withTrailingBackslash(o));
        if (!base) continue;
        const std::string b = sys::withTrailingBackslash(*base);
        if (absolut->size() > b.size() && kit::equalText(absolut->substr(0, b.size()), b)) return true;
    }
    return false;
}

}  // namespace

void KillTemps(StartKontext& k) {
    auto& d = *k.svc;
    auto& p = d.platformSvc();
    // These names go through DateiLoeschen without an existence check; the files after them are
    // removed only when present.
    for (const std::string& n : k.TempNamen) d.DateiLoeschen(n);
    d.DateiLoeschen(k.ProgrammPfad + "temp.flo");
    if (!k.AufnahmeTemp.empty() && p.fileThere(k.AufnahmeTemp)) d.DateiLoeschen(k.AufnahmeTemp);
    for (const std::string* n : {&k.SpielerTemp, &k.WerkdateiNeu, &k.WerkdateiAlt, &k.DritteTemp})
        if (!n->empty() && p.fileThere(*n)) p.remove(*n);
    for (int pad = 1; pad <= 16; ++pad) {
        const std::string pfad = k.tabellen->padTempPfad(pad);
        if (pfad.empty() || !p.fileThere(pfad)) continue;
        // A pad file outside the temporary folders is kept, and it is reported only when a warning
        // handler is set.
        if (inTempOrdnern(k, pfad)) {
            p.remove(pfad);
        } else if (p.warnung) {
            p.warnung("KillTemps: pad file outside the temporary folders left alone: " + pfad);
        }
    }
    if (!k.TempOrdner.empty() && p.fileThere(k.TempOrdner + "R3JUNDO.TMP")) p.remove(k.TempOrdner + "R3JUNDO.TMP");
}

void EndeMeldung(StartKontext& k, int knopf) {
    // FrageLaeuft stops a second question from opening while one is being asked.
    if (k.FrageLaeuft) return;
    k.FrageLaeuft = true;
    k.wiedergabeDienste->AllStop("Normal");
    auto& s = *k.seiten;
    // Ending needs Yes (6); with an unsaved mix, a second Yes to the question in slot 1 is needed
    // too.
    bool beenden = s.MeldungsBox(s.textSlot(61), 4, s.textSlot(2)) == 6;
    if (beenden && k.tabellen->MixGeaendert() != 0) beenden = s.MeldungsBox(s.textSlot(1), 4, s.textSlot(2)) == 6;
    if (!beenden) {
        // On refusal, a positive button element is drawn passive and its value is set back to 0.
        if (knopf > 0) {
            s.Plotpassiv(knopf);
            s.setWert(knopf, 0);
        }
    } else {
        Schluss(k);
    }
    k.FrageLaeuft = false;
}

void EntladenHandler(StartKontext& k) {
    if (!k.EndeAngefordert) Schluss(k);
    k.EndeAngefordert = true;
}

}  // namespace yx::ui
