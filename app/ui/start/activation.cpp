// The first activation (audio start) and the search for the sample library's drive.
#include "app/ui/start/start_context.h"

#include "app/core/element_ids.h"
#include "platform/kit/text.h"

namespace yx::ui {

using E = core::Element;
using core::elementNumber;

void FindDrive(StartContext& k) {
    auto& p = k.svc->platformSvc();
    for (;;) {
        // Any mapped drive counts: the install root (c:) and the configured library root.
        for (char l = 'c'; l <= 'z'; ++l) {
            const sys::DriveType typ = p.driveKind(l);
            if (typ == sys::DriveType::NoRootDir || typ == sys::DriveType::Unknown) continue;
            const std::string rootFolder = std::string(1, static_cast<char>(l - 'a' + 'A')) + ":\\";
            if (p.fileThere(rootFolder + "Yaxo\\zul\\" + k.config.ed.DatenWort)) {
                k.config.BibliothekWurzel = rootFolder;
                return;
            }
        }
        // Retry/Cancel with Cancel as the default, so an unattended run ends instead of looping.
        const int reply = k.mainWindow->systemMessage(
            k.texts->slotText(core::TextSlot::LibraryNotFound),
            k.texts->slotText(core::TextSlot::LibraryNotFoundTitle), core::kRetryCancelWarning);
        if (reply != core::answerNumber(core::Answer::Retry)) {
            k.startup.exitCode = 2;
            return;
        }
    }
}

// The removed path is filled only when the library root's Yaxo folder differs from YaxoOrdner,
// e.g. root "D:\" against "C:\Yaxo\" gives "D:\Yaxo\zul\" plus the data word; otherwise it is left
// at its default.
ArchivePaths ArchivePathsOf(const StartConfig& config) {
    ArchivePaths a;
    a.localTime = config.YaxoOrdner + "zul\\" + config.ed.DatenWort;
    if (!kit::equalText(config.BibliothekWurzel + "Yaxo\\", config.YaxoOrdner))
        a.removed = config.BibliothekWurzel + "Yaxo\\zul\\" + config.ed.DatenWort;
    return a;
}

void AudioInit(StartContext& k) {
    // AudioBereit is set only on the last line, so a run that stops at the buffer question leaves
    // it false and FActivate skips its library start.
    if (k.audio.AudioBereit) return;
    auto& e = *k.engine;
    if (k.config.ed.Kolbo()) e.ATyp(210);
    if (k.config.ed.Rilo4()) e.ATyp(220);
    e.ATyp(4);
    e.ADevice(0);
    k.audio.EngineStatus = e.AInit(k.mainWindow->handle());
    auto& lib = *k.librarySvc;
    k.audio.BlendPuffer = lib.GFX_AnimationSwapInit(400, 400);
    k.audio.AufnahmeTemp = e.AGetString(0);
    k.audio.SpielerTemp = e.AGetString(1);
    k.audio.DritteTemp = e.AGetString(2);
    k.audio.WerkdateiNeu = k.audio.WerkdateiAlt = k.audio.SpielerTemp;
    // Both work files start as the player temp path; when that path contains "zul32", the first
    // occurrence becomes "zul33" in WerkdateiNeu and "zul34" in WerkdateiAlt, e.g. "x\zul32\y"
    // gives "x\zul33\y" and "x\zul34\y".
    if (const size_t p = k.audio.SpielerTemp.find("zul32"); p != std::string::npos) {
        k.audio.WerkdateiNeu.replace(p, 5, "zul33");
        k.audio.WerkdateiAlt.replace(p, 5, "zul34");
    }
    e.ASelectMic();
    auto& s = *k.texts;
    // Any answer but No ends start-up here with exit code 0, before the callback, path and sample
    // setup below.
    if (k.audio.EngineStatus & 0x01) {
        if (s.ask(core::TextSlot::EngineBuffersFailed, core::kYesNoExclamation,
                  core::TextSlot::EngineBuffersFailedTitle) != core::Answer::No) {
            k.startup.exitCode = 0;
            return;
        }
    }
    // The pointer goes to normal only while the notice is open, then back to the hourglass for the
    // rest of the start.
    if (k.audio.EngineStatus & 0x20) {
        k.mainWindow->ptr(Pointer::Normal);
        s.ask(core::TextSlot::EngineNotice, core::kExclamationOk, core::TextSlot::EngineNoticeTitle);
        k.mainWindow->ptr(Pointer::Hourglass);
    }
    CallbackAnmelden(k);
    e.ASetPfad(k.config.DatenOrdner);
    e.AStop();
    e.ADSoff();
    k.playbackServices->PlaybackStop();
    e.AMitte(0, 128);
    e.RWaveParam(60, 26214);
    e.ASetFader(0, 0);
    // Entry 0 is the slot of single files played by name.
    lib.setLibraryState(0, 99);
    const PageServices::Font f = k.pages->font(3);
    k.audio.sampleTileDc = lib.GFX_SampleInit(k.pages->rowHeight(), 2560, f.x, f.y, f.wert6, f.name, f.size);
    if (k.config.ed.Kolbo()) lib.sampleTextColour(0x00FFFFFF);
    struct TexturePair {
        const char *textur, *textur2, *palette;
        int32_t n, a, period;
    };
    static constexpr TexturePair kPairs[] = {{"texture.bmp", "texture2.bmp", "rilo3.pal", 12, 25, 112},
                                             {"texturea.bmp", "", "rilo3a.pal", 6, 15, 112},
                                             {"textureb.bmp", "texturb2.bmp", "rilo3b.pal", 1, 15, 112}};
    const std::string& p = k.config.ProgrammPfad;
    // All three pairs are added in table order and their handles kept by index; an empty second
    // texture is passed as an empty string instead of a path.
    for (size_t i = 0; i < 3; ++i) {
        const TexturePair& t = kPairs[i];
        k.audio.textureSetHandles[i] = lib.GFX_SampleAddTexturePair(
            p + t.textur, *t.textur2 ? p + t.textur2 : std::string(), p + t.palette, t.n, t.a, t.period);
    }
    lib.textureSets({k.audio.textureSetHandles.begin(), k.audio.textureSetHandles.end()});
    k.audio.AudioBereit = true;
}

void AudioStart(StartContext& k) {
    k.mainWindow->ptr(Pointer::Hourglass);
    AudioInit(k);
    if (k.startup.exitCode) return;
    k.mainWindow->ptr(Pointer::Invisible);
    // The volume is clamped to 6000..32767; only a raise is written back to the engine, so 4000
    // becomes 6000 in both places while 40000 is stored as 32767 and the engine keeps its own
    // value.
    int32_t v = k.engine->ALautGet();
    if (v > 32767) v = 32767;
    if (v < 6000) {
        v = 6000;
        k.engine->ALautSet(6000);
    }
    k.audio.MasterVolume = v;
}

void FActivate(StartContext& k) {
    // The flag is cleared before any work, so a failed start is never retried by a later
    // activation.
    if (!k.startup.ErsteAktivierung) return;
    k.startup.ErsteAktivierung = false;
    k.mainWindow->ptr(Pointer::Hourglass);
    // The data path must be set before AudioStart, since AudioInit passes DatenOrdner to the
    // engine's ASetPfad.
    k.config.DatenOrdner = k.librarySvc->DatenPfadSetzen();
    AudioStart(k);
    if (k.startup.exitCode) return;
    k.mainWindow->persistent(true);
    if (k.audio.AudioBereit) {
        k.startup.SplashAktiv = false;
        k.mainWindow->ptr(Pointer::Hourglass);
        StartBibliothek(k, "aktiviere");
        k.mainWindow->ptr(Pointer::Hourglass);
        // The drum row armed, its record button lit.
        CommandServices& c = *k.commandSvc;
        c.OKlick(elementNumber(E::ArmLast));
        c.groupSelection(15);
        k.pages->setValue(elementNumber(E::MatrixLoopPlay), 0);
        k.pages->setValue(elementNumber(E::StretchLoop), 0);
        c.refreshPages();
        c.PlotaktivSchnell(elementNumber(E::ArmLast));
        k.pages->setValue(elementNumber(E::ArmLast), 1);
        ZeigeWindow(k);
        offerKeptSong(k);
    }
    // This runs whether or not audio came up, as long as no exit code was set.
    if (k.config.ed.Rilo4()) {
        const std::string icon = k.config.ProgrammPfad + "icon.ico";
        if (k.svc->platformSvc().fileThere(icon)) k.mainWindow->setIcon(icon);
        k.mainWindow->FensterStil("max");
    }
}

}  // namespace yx::ui
