// The main loop, its tick and the shut-down.
#include <algorithm>

#include "app/core/command_words.h"
#include "app/playback/playback_services.h"
#include "app/song/services/paths.h"
#include "app/ui/start/start_context.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::ui {

using playback::PlayState;

namespace {

constexpr int64_t kIdlePauseMs = 4;
// While a song plays the tick waits for input until the display can show its next frame
// (the cursor and the meters move once a frame); on a display without a refresh period, or
// when the frame is due now, it waits one 60 Hz frame.
constexpr int64_t kPlayingWaitMs = 16;
// Once the screen has stood still this long with nothing playing, the loop waits for input
// (at most kRestingWaitMs) instead of ticking every 4 ms. The delay covers what the tick
// counts in passes after a user's action (the edit view's opening, the tooltip, the edge
// scroll's first step).
constexpr int64_t kSettleMs = 1000;
constexpr int64_t kRestingWaitMs = 100;
// The refused samples one box names at most: as many as the engine keeps waiting.
constexpr size_t kMostRefusedNamed = 8;

// The quit flag, after a session end has run the shut-down: a signal or the system's quit
// request ends the program without a question (nobody is there to answer it).
bool endRequested(StartContext& k) {
    if (!k.loop.EndeAngefordert && k.mainWindow->sessionEnds()) {
        sys::debugLog("main loop: the session ends; shutting down without a question");
        keepUnsavedSong(k);
        Schluss(k);
    }
    return k.loop.EndeAngefordert;
}

}  // namespace

void Loop(StartContext& k) {
    k.pages->ClearTasten();
    k.loop.WarningDeferred = false;
    k.mainWindow->ptr(Pointer::Hourglass);
    k.loop.LoopStart = k.clockSvc->now();
    const TickServices tick = tickServices(k);
    sys::debugLog("main loop: running");
    for (;;) {
        if (k.loop.SchleifenZaehler < 100) {
            ++k.loop.SchleifenZaehler;
            // The hourglass stays for the first 99 passes. A pointer set since (the erase
            // pointer of a click on the erase button) belongs to the mode the user chose and
            // stays: the arrow over an arranger in erase mode would hide the mode.
            if (k.loop.SchleifenZaehler == 100 && k.mainWindow->shownPointer() == Pointer::Hourglass)
                k.mainWindow->ptr(Pointer::Normal);
        }
        if (endRequested(k)) break;
        k.mainWindow->raiseTooltip();
        if (k.playbackState.NachrichtenPause < 1) {
            k.mainWindow->messageQueue();
            if (k.instanceSvc->bringToFrontAsked()) k.mainWindow->bringToFront();
        } else {
            --k.playbackState.NachrichtenPause;
            k.clockSvc->pauses(0);
        }
        if (endRequested(k)) break;
        SchleifenDurchlauf(tick);
        k.onLoopPass.notify(k);
    }
}

TickServices tickServices(StartContext& k) {
    return {*k.engine,  *k.playbackServices, *k.pages, *k.texts, *k.tableSet, *k.clockSvc,
            k.features, k.playbackState,     k.audio,  k.loop,  k.rest};
}

void SchleifenDurchlauf(StartContext& k) {
    SchleifenDurchlauf(tickServices(k));
}

namespace {

// True when nothing the user sees or hears can move without new input: nothing plays,
// records or exports, no tool ticks, and the window pump has done nothing (no input,
// message, timer or frame) for kSettleMs.
bool atRest(const TickServices& s) {
    const uint64_t activity = s.clock.activity();
    const int64_t now = s.clock.now();
    if (activity != s.rest.activitySeen || s.rest.stillSince < 0) {
        s.rest.activitySeen = activity;
        s.rest.stillSince = now;
        return false;
    }
    const auto& z = s.state;
    if (z.Spielt != PlayState::Stopped || z.Aufnahme || z.NachrichtenPause > 0 || s.features.wantsSteadyTicks()) {
        s.rest.stillSince = now;
        return false;
    }
    return now - s.rest.stillSince >= kSettleMs;
}

// The rest's wait ends in time for the next cross-fade step and the blink's next look.
int64_t restingWaitMs(const TickServices& s) {
    int64_t wait = kRestingWaitMs;
    for (const int64_t due : {s.pages.blendStepDueInMs(), s.playback.timerDueInMs()})
        if (due >= 0) wait = std::min(wait, due);
    return wait;
}

int64_t playingWaitMs(const TickServices& s) {
    const int64_t frame = s.pages.frameDueInMs();
    return frame > 0 ? frame : kPlayingWaitMs;
}

// The samples the engine refused to read (each a link leading out of its folder; it played
// nothing) are named in one box, after the song that met them has stopped.
void tellRefusedSamples(const TickServices& s) {
    std::string names;
    for (size_t i = 0; i < kMostRefusedNamed; ++i) {
        const std::string name = s.engine.AGetRefused();
        if (name.empty()) break;
        names += "[" + name + "]\r\n";
    }
    if (names.empty()) return;
    s.texts.MeldungsBox(names + s.texts.slotText(core::TextSlot::SampleRefused), static_cast<int>(core::kExclamationOk),
                        s.texts.slotText(core::TextSlot::SampleRefusedTitle));
}

}  // namespace

void SchleifenDurchlauf(const TickServices& s) {
    if (!s.audio.AudioBereit) return;
    auto& w = s.playback;
    auto& z = s.state;
    if (s.tables.drumTrackChanged()) w.ReadDrumSpur();
    w.TastenAbfrage();
    // Idle, the tick sleeps 4 ms. While a song plays it waits for input until the display's
    // next frame: the render and the output's halves run more than a second ahead, a key or a
    // press ends the wait at once (the pad keys), and the frame shows the cursor's step. An
    // export is not paced by the output: each pass writes the next part, so it passes without
    // a pause. At rest the tick waits for input, a message, a window timer or a due frame.
    if (!w.exporting()) {
        if (z.Spielt == PlayState::Playing)
            s.clock.waitForInput(playingWaitMs(s));
        else if (atRest(s))
            s.clock.waitForInput(restingWaitMs(s));
        else
            s.clock.pauses(kIdlePauseMs);
    }
    w.PlayBufferUpdate();
    s.engine.DPlayUpdate();
    w.TimerUpdate();
    if (!s.audio.AudioBereit) return;
    if (z.Spielt == PlayState::Playing) w.PlayUpdate(0);
    if (z.Aufnahme) {
        s.audio.LetzterRecStatus = s.engine.ARecTimer();
        if (s.audio.LetzterRecStatus & 0x10) {
            w.AllStop(core::stop_word::Normal);
            s.texts.ask(core::TextSlot::RecordingEnded, core::kExclamationOk, core::TextSlot::RecordingEndedTitle);
            z.RecMeldung = true;
        }
    }
    if (s.loop.Herunterfahren) return;
    // Not while a song plays or is exported: the box would hold the pass that feeds it.
    if (!z.playing() && !w.exporting()) tellRefusedSamples(s);
    s.pages.Blender();
    s.features.tick();
}

void keepUnsavedSong(StartContext& k) {
    if (!k.startup.StartFertig || !k.tableSet->mixChanged()) return;
    const std::string path = keptSongPath(k.config);
    if (path.empty()) return;
    k.playbackServices->AllStop(core::stop_word::Normal);
    (void)sys::createFolderTree(k.config.DatenOrdner);
    if (k.recovery->keepNow())
        sys::debugLog("shut-down: the unsaved song is kept in " + path);
    else
        sys::debugLog("shut-down: the unsaved song could not be kept in " + path);
}

void ProgrammEnde(StartContext& k) {
    if (k.startup.loggingOn) k.svc->LogSchreiben("Programmende Exit");
    k.loop.EndeAngefordert = true;
}

void Schluss(StartContext& k) {
    k.mainWindow->ptr(Pointer::Hourglass);
    if (k.loop.EndeAngefordert) return;
    k.loop.SchlussZustand = ShutDownState::Begun;
    k.loop.EndeAngefordert = true;

    auto& w = *k.playbackServices;
    auto& e = *k.engine;
    w.AllStop(core::stop_word::Normal);
    w.PlaybackStop();
    e.AStop();
    e.ADSoff();
    k.features.closeViews();
    if (k.audio.AudioBereit) {
        w.AllStop(core::stop_word::Normal);
        e.ADSoff();
        k.librarySvc->GFX_SampleClose();
        k.librarySvc->GFX_VolBarClose();
        k.librarySvc->ArchiveSchliessen();
        if (k.tableSet->libraryChanged())
            k.librarySvc->BibliothekSpeichern(k.config.WindowsOrdner + k.config.ed.IndexDatei);
        e.AExit();
        k.features.shutDown();
        KillTemps(k.config, k.audio, *k.svc, *k.tableSet);
        // The engine stops its thread cooperatively; nothing is killed here.
        e.AEnd();
        k.features.release();
        k.mainWindow->unloaded();
        k.audio.AudioBereit = false;
    }
    if (k.config.ed.Vimsa()) w.DeAktiviereHyper();
    k.loop.Herunterfahren = true;
    ProgrammEnde(k);
}

namespace {

// Pad paths come from mix files: only files inside the temporary folders are deleted.
bool inTempFolders(const StartConfig& config, const AudioState& audio, const std::string& pfad) {
    auto absolute = sys::absoluteWindowsPath(pfad);
    if (!absolute) return false;
    std::vector<std::string> ordner = {config.TempOrdner};
    for (const std::string* engineName : {&audio.AufnahmeTemp, &audio.SpielerTemp, &audio.DritteTemp})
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

void KillTemps(const StartConfig& config, const AudioState& audio, song::Services& d, TableServices& tables) {
    auto& p = d.platformSvc();
    for (const std::string& n : config.TempNames) d.DateiLoeschen(n);
    d.DateiLoeschen(config.ProgrammPfad + "temp.flo");
    if (!audio.AufnahmeTemp.empty() && p.fileThere(audio.AufnahmeTemp)) d.DateiLoeschen(audio.AufnahmeTemp);
    for (const std::string* n :
         {&audio.SpielerTemp, &audio.WerkdateiNeu, &audio.WerkdateiAlt, &audio.DritteTemp, &audio.clickPreviewTemp,
          &audio.spokenPreviewTemp, &audio.importListenCopy})
        if (!n->empty() && p.fileThere(*n)) p.remove(*n);
    for (int pad = 1; pad <= 16; ++pad) {
        const std::string pfad = tables.padTempPath(pad);
        if (pfad.empty() || !p.fileThere(pfad)) continue;
        if (inTempFolders(config, audio, pfad)) {
            p.remove(pfad);
        } else if (p.warning) {
            p.warning("KillTemps: pad file outside the temporary folders left alone: " + pfad);
        }
    }
    removeUndoCopy(config, p);
}

void removeUndoCopy(const StartConfig& config, song::ServicePlatform& p) {
    const std::string undo = config.TempOrdner + std::string(kUndoFileName);
    if (!config.TempOrdner.empty() && p.fileThere(undo) && !p.remove(undo))
        sys::debugLog("the undo copy " + undo + " could not be deleted");
}

void EndeMeldung(StartContext& k, int button) {
    if (k.loop.FrageLaeuft) return;
    k.loop.FrageLaeuft = true;
    k.playbackServices->AllStop(core::stop_word::Normal);
    auto& s = *k.texts;
    auto& pages = *k.pages;
    using core::Answer;
    using core::TextSlot;
    bool quit = s.ask(TextSlot::QuitQuestion, core::kYesNoQuestion, TextSlot::ProgramTitle) == Answer::Yes;
    if (quit && k.tableSet->mixChanged())
        quit =
            s.ask(TextSlot::SongChangedQuestion, core::kYesNoQuestion, TextSlot::ProgramTitle) == Answer::Yes;
    if (!quit) {
        if (button > 0) {
            pages.Plotpassiv(button);
            pages.setValue(button, 0);
        }
    } else {
        Schluss(k);
    }
    k.loop.FrageLaeuft = false;
}

bool MouseDown(StartContext& k, const core::MouseEvent& e) {
    return k.features.routeMouse(e);
}

void UnloadHandler(StartContext& k) {
    if (!k.loop.EndeAngefordert) Schluss(k);
    k.loop.EndeAngefordert = true;
}

}  // namespace yx::ui
