// The first activation (audio start) and the search for the sample library's drive.
#include "app/ui/start/start_context.h"
#include "platform/kit/text.h"

namespace yx::ui {

void FindDrive(StartContext& k) {
    auto& p = k.svc->platformSvc();
    for (;;) {
        // Any mapped drive counts: the install root (c:) and the configured library root.
        for (char l = 'c'; l <= 'z'; ++l) {
            const sys::DriveType typ = p.driveKind(l);
            if (typ == sys::DriveType::NoRootDir || typ == sys::DriveType::Unknown) continue;
            const std::string rootFolder = std::string(1, static_cast<char>(l - 'a' + 'A')) + ":\\";
            if (p.fileThere(rootFolder + "Yaxo\\zul\\" + k.ed.DatenWort)) {
                k.BibliothekWurzel = rootFolder;
                return;
            }
        }
        // Retry/Cancel with Cancel as the default, so an unattended run ends instead of looping.
        const int reply = k.mainWindow->systemMessage(k.seiten->slotText(core::TextSlot::LibraryNotFound),
                                                      k.seiten->slotText(core::TextSlot::LibraryNotFoundTitle),
                                                      core::kRetryCancelWarning);
        if (reply != core::answerNumber(core::Answer::Retry)) {
            k.exitCode = 2;
            return;
        }
    }
}

ArchivePaths ArchivePathsOf(const StartContext& k) {
    ArchivePaths a;
    a.localTime = k.YaxoOrdner + "zul\\" + k.ed.DatenWort;
    if (!kit::equalText(k.BibliothekWurzel + "Yaxo\\", k.YaxoOrdner))
        a.removed = k.BibliothekWurzel + "Yaxo\\zul\\" + k.ed.DatenWort;
    return a;
}

void AudioInit(StartContext& k) {
    if (k.AudioBereit) return;
    auto& e = *k.engine;
    if (k.ed.Kolbo()) e.ATyp(210);
    if (k.ed.Rilo4()) e.ATyp(220);
    e.ATyp(4);
    e.ADevice(0);
    k.EngineStatus = e.AInit(k.mainWindow->handle());
    k.AufnahmeTemp = e.AGetString(0);
    k.SpielerTemp = e.AGetString(1);
    k.DritteTemp = e.AGetString(2);
    k.WerkdateiNeu = k.WerkdateiAlt = k.SpielerTemp;
    if (const size_t p = k.SpielerTemp.find("zul32"); p != std::string::npos) {
        k.WerkdateiNeu.replace(p, 5, "zul33");
        k.WerkdateiAlt.replace(p, 5, "zul34");
    }
    e.ASelectMic();
    auto& s = *k.seiten;
    if (k.EngineStatus & 0x01) {
        if (s.ask(core::TextSlot::EngineBuffersFailed, core::kYesNoExclamation, core::TextSlot::EngineBuffersFailedTitle) !=
            core::Answer::No) {
            k.exitCode = 0;
            return;
        }
    }
    if (k.EngineStatus & 0x20) {
        k.mainWindow->ptr(Pointer::Normal);
        s.ask(core::TextSlot::EngineNotice, core::kExclamationOk, core::TextSlot::EngineNoticeTitle);
        k.mainWindow->ptr(Pointer::Hourglass);
    }
    k.librarySvc->afterAudioInit();
    e.ASetPfad(k.DatenOrdner);
    e.AStop();
    e.ADSoff();
    k.playbackServices->PlaybackStop();
    e.AMitte(0, 128);
    e.RWaveParam(60, 26214);
    e.ASetFader(0, 0);
    k.AudioBereit = true;
}

void AudioStart(StartContext& k) {
    k.mainWindow->ptr(Pointer::Hourglass);
    AudioInit(k);
    if (k.exitCode) return;
    k.mainWindow->ptr(Pointer::Invisible);
    int32_t v = k.engine->ALautGet();
    if (v > 32767) v = 32767;
    if (v < 6000) {
        v = 6000;
        k.engine->ALautSet(6000);
    }
    k.MasterVolume = v;
}

void FActivate(StartContext& k) {
    if (!k.ErsteAktivierung) return;
    k.ErsteAktivierung = false;
    k.mainWindow->ptr(Pointer::Hourglass);
    k.DatenOrdner = k.librarySvc->DatenPfadSetzen();
    AudioStart(k);
    if (k.exitCode) return;
    k.mainWindow->persistent(true);
    if (k.AudioBereit) {
        k.SplashAktiv = false;
        k.mainWindow->ptr(Pointer::Hourglass);
        k.librarySvc->StartBibliothek("aktiviere");
        k.mainWindow->ptr(Pointer::Hourglass);
        k.librarySvc->startDone();
        ZeigeWindow(k);
    }
}

}  // namespace yx::ui
