// The main loop, its tick and the shut-down.
#include "app/playback/playback_services.h"
#include "app/song/services/paths.h"
#include "app/ui/start/start_context.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::ui {

using playback::PlayState;

void Loop(StartContext& k) {
    k.seiten->ClearTasten();
    k.WarningDeferred = false;
    k.mainWindow->ptr(Pointer::Hourglass);
    k.LoopStart = k.clockSvc->now();
    for (;;) {
        if (k.SchleifenZaehler < 100) {
            ++k.SchleifenZaehler;
            // The hourglass stays for the first 99 passes.
            if (k.SchleifenZaehler == 100) k.mainWindow->ptr(Pointer::Normal);
        }
        if (k.EndeAngefordert) break;
        k.mainWindow->raiseTooltip();
        if (k.playbackState.NachrichtenPause < 1) {
            k.mainWindow->messageQueue();
            if (k.instanceSvc->bringToFrontAsked()) k.mainWindow->bringToFront();
        } else {
            --k.playbackState.NachrichtenPause;
            k.clockSvc->pauses(0);
        }
        if (k.EndeAngefordert) break;
        SchleifenDurchlauf(k);
    }
}

void SchleifenDurchlauf(StartContext& k) {
    if (!k.AudioBereit) return;
    auto& w = *k.playbackServices;
    auto& z = k.playbackState;
    if (k.tableSet->drumTrackChanged()) w.ReadDrumSpur();
    w.TastenAbfrage();
    if (z.Spielt != PlayState::Playing) k.clockSvc->pauses(4);
    w.PlayBufferUpdate();
    k.engine->DPlayUpdate();
    w.TimerUpdate();
    if (!k.AudioBereit) return;
    if (z.Spielt == PlayState::Playing) w.PlayUpdate(0);
    if (z.Aufnahme) {
        k.LetzterRecStatus = k.engine->ARecTimer();
        if (k.LetzterRecStatus & 0x10) {
            w.AllStop("Normal");
            k.seiten->ask(core::TextSlot::RecordingEnded, core::kExclamationOk, core::TextSlot::RecordingEndedTitle);
            z.RecMeldung = core::slotNumber(core::TextSlot::RecordingEnded);
        }
    }
    if (k.Herunterfahren) return;
    k.seiten->Blender();
    k.features.tick();
}

void ProgrammEnde(StartContext& k) {
    if (k.LogAn) k.svc->LogSchreiben("Programmende Exit");
    k.EndeAngefordert = true;
}

void Schluss(StartContext& k) {
    k.mainWindow->ptr(Pointer::Hourglass);
    if (k.EndeAngefordert) return;
    k.SchlussZustand = 1;
    k.EndeAngefordert = true;

    auto& w = *k.playbackServices;
    auto& e = *k.engine;
    w.AllStop("Normal");
    w.PlaybackStop();
    e.AStop();
    e.ADSoff();
    if (k.playbackState.AnimatorAn) w.WerkzeugBefehl("animator off");
    if (k.AudioBereit) {
        w.AllStop("Normal");
        e.ADSoff();
        k.librarySvc->GFX_SampleClose();
        k.librarySvc->GFX_VolBarClose();
        k.librarySvc->ArchiveSchliessen();
        if (k.tableSet->libraryChanged()) k.librarySvc->BibliothekSpeichern(k.WindowsOrdner + k.ed.IndexDatei);
        e.AExit();
        k.features.shutDown();
        KillTemps(k);
        // The engine stops its thread cooperatively; nothing is killed here.
        e.AEnd();
        k.features.release();
        k.mainWindow->unloaded();
        k.AudioBereit = false;
    }
    if (k.ed.Vimsa()) w.DeAktiviereHyper();
    k.Herunterfahren = true;
    ProgrammEnde(k);
}

namespace {

// Pad paths come from mix files: only files inside the temporary folders are deleted.
bool inTempFolders(const StartContext& k, const std::string& pfad) {
    auto absolute = sys::absoluteWindowsPath(pfad);
    if (!absolute) return false;
    std::vector<std::string> ordner = {k.TempOrdner};
    for (const std::string* engineName : {&k.AufnahmeTemp, &k.SpielerTemp, &k.DritteTemp})
        if (!engineName->empty()) ordner.push_back(song::PfadVon(*engineName));
    for (const std::string& o : ordner) {
        if (o.empty()) continue;
        auto base = sys::absoluteWindowsPath(sys::withTrailingBackslash(o));
        if (!base) continue;
        const std::string b = sys::withTrailingBackslash(*base);
        if (absolute->size() > b.size() && kit::equalText(absolute->substr(0, b.size()), b)) return true;
    }
    return false;
}

}  // namespace

void KillTemps(StartContext& k) {
    auto& d = *k.svc;
    auto& p = d.platformSvc();
    for (const std::string& n : k.TempNames) d.DateiLoeschen(n);
    d.DateiLoeschen(k.ProgrammPfad + "temp.flo");
    if (!k.AufnahmeTemp.empty() && p.fileThere(k.AufnahmeTemp)) d.DateiLoeschen(k.AufnahmeTemp);
    for (const std::string* n : {&k.SpielerTemp, &k.WerkdateiNeu, &k.WerkdateiAlt, &k.DritteTemp})
        if (!n->empty() && p.fileThere(*n)) p.remove(*n);
    for (int pad = 1; pad <= 16; ++pad) {
        const std::string pfad = k.tableSet->padTempPath(pad);
        if (pfad.empty() || !p.fileThere(pfad)) continue;
        if (inTempFolders(k, pfad)) {
            p.remove(pfad);
        } else if (p.warnung) {
            p.warnung("KillTemps: pad file outside the temporary folders left alone: " + pfad);
        }
    }
    if (!k.TempOrdner.empty() && p.fileThere(k.TempOrdner + "R3JUNDO.TMP")) p.remove(k.TempOrdner + "R3JUNDO.TMP");
}

void EndeMeldung(StartContext& k, int button) {
    if (k.FrageLaeuft) return;
    k.FrageLaeuft = true;
    k.playbackServices->AllStop("Normal");
    auto& s = *k.seiten;
    using core::Answer;
    using core::TextSlot;
    bool quit = s.ask(TextSlot::QuitQuestion, core::kYesNoQuestion, TextSlot::ProgramTitle) == Answer::Yes;
    if (quit && k.tableSet->mixChanged())
        quit = s.ask(TextSlot::SongChangedQuestion, core::kYesNoQuestion, TextSlot::ProgramTitle) == Answer::Yes;
    if (!quit) {
        if (button > 0) {
            s.Plotpassiv(button);
            s.setValue(button, 0);
        }
    } else {
        Schluss(k);
    }
    k.FrageLaeuft = false;
}

bool KeyDown(StartContext& k, const core::KeyEvent& e) {
    return k.features.routeKey(e);
}

bool MouseDown(StartContext& k, const core::MouseEvent& e) {
    return k.features.routeMouse(e);
}

void UnloadHandler(StartContext& k) {
    if (!k.EndeAngefordert) Schluss(k);
    k.EndeAngefordert = true;
}

}  // namespace yx::ui
