// The start procedure and the first two loading steps of the main window.
#include <cstdio>
#include <optional>

#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/song/services/export_leftovers.h"
#include "app/ui/start/start_context.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::ui {
namespace {

enum : int { kVkLButton = 0x01, kVkReturn = 0x0D, kVkShift = 0x10, kVkEscape = 0x1B, kVkSpace = 0x20 };
// How often the splash looks for a key or a press while it waits for the logo's end.
constexpr int64_t kSplashPollMs = 10;
// How long the start waits at most for the display to put the splash on the screen before it
// loads on: a window the display never shows (on no desktop) holds the start no longer.
constexpr int64_t kSplashOnScreenBoundMs = 3000;

// The end sequence of the start procedure.
int EndSequence(StartContext& k) {
    k.mainWindow->unloaded();
    k.clockSvc->pauses(40);
    if (k.startup.loggingOn) k.svc->LogSchreiben("Programmende Normal");
    k.instanceSvc->release();
    return 0;
}

int Abort(StartContext& k) {
    k.mainWindow->unloaded();
    k.instanceSvc->release();
    return *k.startup.exitCode;
}

// The song keeper's view of the program: the start's flags, the context's clock, the data
// folder, the tables' song and the library's writer of the kept song.
class ContextRecoverySource final : public RecoverySource {
  public:
    explicit ContextRecoverySource(StartContext& k) : k_(k) {}
    bool ready() override { return k_.startup.StartFertig && k_.startup.keptSongAnswered; }
    int64_t nowMs() override { return k_.clockSvc->now(); }
    std::string keptPath() override { return keptSongPath(k_.config); }
    bool songChanged() override { return k_.tableSet->mixChanged(); }
    std::vector<uint8_t> songBytes() override { return k_.tableSet->mixBytes(); }
    std::string songFile() override { return k_.tableSet->mixFile(); }
    bool writeSongNow(const std::string& path) override { return k_.librarySvc->keepSong(path); }

  private:
    StartContext& k_;
};

}  // namespace

StartContext::StartContext()
    : clockSvc(std::make_unique<ClockServices>()),
      instanceSvc(std::make_unique<InstanceServices>()),
      svc(std::make_unique<song::Services>()),
      recoverySource(std::make_unique<ContextRecoverySource>(*this)),
      recovery(std::make_unique<SongRecovery>(features, *recoverySource)) {
    // Any change of the settings store marks the library state for saving at shut-down.
    parameterStores.Einstellungen.setWatchers.subscribe([this] { tableSet->markLibraryChanged(); });
}

StartContext::~StartContext() { unregisterCallbacks(*this); }

std::vector<std::string> StartContext::missingServices() const {
    std::vector<std::string> missing;
    const auto need = [&missing](const auto& seat) {
        if (!seat.seated()) missing.push_back(seat.name());
    };
    need(engine);
    need(mainWindow);
    need(pages);
    need(commandSvc);
    need(texts);
    need(librarySvc);
    need(installation);
    need(soundSvc);
    need(tableSet);
    need(playbackServices);
    for (const std::string& slot : requiredPlugs.unplugged()) missing.push_back(slot + " (unplugged)");
    return missing;
}

bool SkipSplash(const std::string& kommandozeile) {
    return !kommandozeile.empty() && (kommandozeile.back() == 'd' || kommandozeile.back() == 'D');
}

void StoreDefaults(StartContext& k) {
    auto& s = k.parameterStores;
    s.SetEinstellung("FXU", "1");
    s.SetEinstellung("DRUMU", "1");
    s.SetMixParameter("BOOU", "1");
    for (int i = 0; i <= 9; ++i) {
        const std::string n = std::to_string(i);
        s.SetEinstellung("FXU1_" + n, "50");
        s.SetEinstellung("FXU2_" + n, "50");
        s.SetEinstellung("DRUMU1_" + n, "50");
        s.SetEinstellung("DRUMU2_" + n, "50");
        s.SetMixParameter("BOOU1_" + n, "50");
        s.SetMixParameter("BOOU2_" + n, "50");
    }
}

void PictureDefaults(StartContext& k) {
    if (k.config.ed.Special()) {
        static const char* const kStyles[] = {"mix\\Dance.mix", "mix\\HipHop.mix", "mix\\Techno.mix",
                                             "mix\\House.mix", "mix\\Drum'N'Bass.mix"};
        for (int i = 0; i < 5; ++i)
            k.parameterStores.NeueEinstellung("MixStyle" + std::to_string(i + 1),
                                              k.config.InstallWurzel + kStyles[i]);
        k.parameterStores.NeuerMixParameter("Style", "1");
        return;
    }
    std::vector<const char*> pictures;
    switch (k.config.ed.Kind) {
        case EditionKind::Kolbo:
            pictures = {"graffiti", "star", "bass", "funkmaster", "Yaxo", "turntables", "kolbo", "homie"};
            break;
        case EditionKind::Rilo4:
            pictures = {"icon", "graf", "robo", "pumpmaster", "Yaxo", "planet", "rilo4", "twis"};
            break;
        case EditionKind::Vimsa:
            pictures = {"vimsa", "hai", "matrix", "palme", "Yaxo", "sonne", "trance", "wheel"};
            break;
        default:
            pictures = {"gold", "dancefloor", "orbit", "sunflower", "Yaxo"};
            break;
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        k.parameterStores.SetEinstellung("Bild" + std::to_string(i + 1),
                                         k.config.ProgrammPfad + "animator\\" + pictures[i] + ".bmp");
}

std::vector<std::string> WorkFolderNames(const Edition& ed) {
    std::vector<std::string> o = {"EFFECSAV", "TIMESAV", "RECSAV", "MIXWAVES"};
    if (!ed.Special()) {
        o.push_back("WEBWAVES");
        o.push_back("ANIMATOR");
    }
    if (ed.Vimsa() || ed.Rilo4()) o.push_back("HYPER");
    if (ed.Kolbo()) o.push_back("SCRATCH");
    if (ed.Rilo4()) {
        o.push_back("VOCODERSAV");
        o.push_back("VOICESAV");
    }
    return o;
}

void SetPaths(StartContext& k) {
    // The program lies two folders below the install root ("<root>Yaxo\Yaxo\"); the path
    // service resolves the two levels up, whatever the folders are called. The drive letter
    // keeps the spelling of the program path.
    const std::string p = sys::withTrailingBackslash(k.config.ProgrammPfad);
    std::optional<std::string> root = sys::absoluteWindowsPath(p + "..\\..\\");
    if (root) {
        k.config.InstallWurzel = sys::withTrailingBackslash(*root);
        if (p.size() >= 2 && p[1] == ':' && kit::lowerChar(p[0]) == kit::lowerChar(k.config.InstallWurzel[0]))
            k.config.InstallWurzel[0] = p[0];
    } else {
        k.config.InstallWurzel = p;
        sys::debugLog("start: the path service cannot resolve the program folder " + p + "; the install root stays there");
    }
    k.config.YaxoOrdner = k.config.InstallWurzel + "Yaxo\\";
    k.config.MixOrdner = k.config.InstallWurzel + "mix";
}

void WindowsPfad(StartContext& k) {
    std::string w = sys::windowsFolder();
    k.config.WindowsOrdner =
        w.empty() ? std::string("c:\\windows\\") : kit::ucase(sys::withTrailingBackslash(w));
}

void ZeigeWindow(StartContext& k) {
    k.mainWindow->reveal();
}

bool SplashAbfrage(StartContext& k) {
    WindowServices& f = *k.mainWindow;
    if (f.keyAsync(kVkLButton) != 0 || f.keyAsync(kVkReturn) != 0 || f.keyAsync(kVkSpace) != 0) {
        k.soundSvc->stopAll();
        f.ptr(Pointer::Hourglass);
        k.startup.SplashAktiv = false;
    }
    if (f.keyAsync(kVkEscape) == 0) return false;
    k.startup.SplashAktiv = false;
    k.soundSvc->stopAll();
    f.ptr(Pointer::Normal);
    const core::Answer reply =
        k.texts->ask(core::TextSlot::QuitQuestion, core::kYesNoSecondDefault, core::TextSlot::ProgramTitle);
    if (reply == core::Answer::Yes) {
        f.ptr(Pointer::Hourglass);
        f.persistent(false);
        f.blackVisible();
        return true;
    }
    f.ptr(Pointer::Invisible);
    return false;
}

void FLoad1(StartContext& k) {
    if (k.config.ProgrammPfad.empty()) k.config.ProgrammPfad = sys::programFolder();
    k.config.ProgrammPfad = sys::withTrailingBackslash(k.config.ProgrammPfad);
    if (!k.config.ProgrammPfad.empty()) k.config.ProgrammPfad[0] = kit::upperChar(k.config.ProgrammPfad[0]);
    k.texts->setTextSlot(core::slotNumber(core::TextSlot::ProgramTitle), "Yaxo");
    SetPaths(k);

    auto& p = k.svc->platformSvc();
    if (p.fileThere(k.config.ProgrammPfad + "r2inf"))
        k.texts->readR2Inf(k.config.ProgrammPfad + "r2inf", false);
    k.texts->readTexts(k.config.ProgrammPfad + k.config.ed.TextDatei, 1);

    // One instance per root: a later start asks the first to come forward and ends.
    const InstanceLock lock =
        k.config.InstanceName.empty() ? InstanceLock::Fehler : k.instanceSvc->lockGuard(k.config.InstanceName);
    if (lock == InstanceLock::RunningAlready) {
        k.instanceSvc->askBringToFront(k.config.InstanceName);
        k.startup.exitCode = 0;
        return;
    }
    // What exports of an earlier run on this root left when it crashed. Only once this start
    // holds the root: then no export that still runs owns any of it.
    if (lock == InstanceLock::FirstOne) (void)song::removeExportLeftovers(song::fileTimeNow());

    k.config.screenRef = k.mainWindow->screenData();
    const core::FolderCheck folderThere = [&](std::string_view name) {
        return p.folderThere(k.config.ProgrammPfad + std::string(name));
    };
    k.config.layout = ChooseLayout(k.config.screenRef, k.config.ProgrammPfad, folderThere);
    // A screen larger than the layout shows it enlarged to fill it, its proportions kept:
    // the layout then sits on a screen of its own size in one dimension.
    if (const double scale = core::fillScale(k.config.screenRef, k.config.layout); scale > 1.0) {
        k.config.screenRef = k.mainWindow->scaleScreen(scale);
        k.config.layout = ChooseLayout(k.config.screenRef, k.config.ProgrammPfad, folderThere);
    }
    PictureDefaults(k);
    k.pages->loadDownloadWindow();
    k.config.WorkFolder.clear();
    for (const std::string& name : WorkFolderNames(k.config.ed)) {
        k.config.WorkFolder.push_back(k.config.InstallWurzel + name + "\\");
        p.makeFolder(k.config.WorkFolder.back());
    }
}

void FLoad2(StartContext& k) {
    k.mainWindow->persistent(false);
    k.pages->GFX_SetActiveWindow(k.mainWindow->handle());
    k.mainWindow->persistent(false);
    Laden(k);
}

void Laden(StartContext& k) {
    static const int16_t kTempNumbers[6] = {1, 2, 3, 5, 4, 6};
    for (size_t i = 0; i < 6; ++i) k.config.TempNames[i] = k.svc->TempDateiName(kTempNumbers[i]);
    static const char* const kSteps[16] = {
        "   1/16 (1/4)", "   2/16        ", "   3/16 (2/8)", "   4/16        ", "   5/16 (2/4)", "   6/16        ",
        "   7/16 (4/8)", "   8/16        ", "   9/16 (3/4)", " 10/16        ", " 11/16 (6/8)", " 12/16        ",
        " 13/16 (4/4)", " 14/16        ", " 15/16 (8/8)", " 16/16        "};
    for (size_t i = 0; i < 16; ++i) k.startup.StepNames[i] = kSteps[i];

    auto& p = k.svc->platformSvc();
    k.config.TempOrdner = sys::withTrailingBackslash(p.tempFolderOf());
    k.tableSet->setTempFolder(k.config.TempOrdner);
    removeUndoCopy(k.config, p);
    k.pages->elementStarts(k.config.ed.Rilo3());

    k.svc->ZusatzDllsPruefen();
    k.tableSet->mixStart(k.config.ed.BasisTempo, k.config.ed.LetzteSpur);
    k.playbackState.ScratchLevel1 = 1000;
    k.playbackState.ScratchLevel2 = 1000;
    k.playbackState.ScratchPosition = 6300;
    k.startup.ErsteAktivierung = true;

    k.pages->CursorLaden();
    k.mainWindow->ptr(Pointer::Hourglass);
    k.pages->readPageFiles();
    if (k.config.ed.Special()) k.pages->loadSpecialPictures();
    if (p.fileThere(k.config.ProgrammPfad + "r2inf"))
        k.texts->readR2Inf(k.config.ProgrammPfad + "r2inf", true);
    k.texts->readTexts(k.config.ProgrammPfad + k.config.ed.TextDatei, 2);

    FindDrive(k);
    if (k.startup.exitCode) return;

    if (p.fileThere(k.config.ProgrammPfad + sys::kDebugLogMarker)) {
        k.startup.loggingOn = true;
        sys::setDebugLog(true);
        k.svc->LogSchreiben("Programmstart");
    }
    if (!k.config.ed.Rilo3() && p.fileThere(k.config.ProgrammPfad + "yxdebug")) k.pages->debugWindow();

    k.pages->readCoordinates();
    k.pages->layoutConstants();
    for (int32_t trk = 0; trk <= k.config.ed.LetzteSpur; ++trk) k.engine->AMitte(trk, 128);
    k.mainWindow->titel(k.texts->slotText(core::TextSlot::ProgramTitle));
    k.mainWindow->tooltipOutside();
    k.pages->appendHelpText(core::elementNumber(core::Element::HelpVersion), k.config.ed.VersionSuffix);
}

int Main(StartContext& k) {
    // Every service is the composition's; a program put together without one does not start.
    if (const std::vector<std::string> missing = k.missingServices(); !missing.empty()) {
        std::string names;
        for (const std::string& n : missing) names += (names.empty() ? "" : ", ") + n;
        sys::debugLog("start: services missing: " + names);
        std::fprintf(stderr, "r_yaxo3d: the program is incomplete (services missing: %s)\n", names.c_str());
        return 1;
    }
    WindowServices& f = *k.mainWindow;
    // 1-3: edition, tables, store defaults. The tables are made once the first frame is on
    // the screen (below): nothing before the second loading step reads them.
    k.config.ed = ChooseEdition(k.config.ApplicationTitle);
    k.playbackState.stretch = {k.config.ed.BasisTempo, k.config.ed.BasisTempo};
    StoreDefaults(k);

    // 4: presses made before the start do not count.
    k.startup.SplashAktiv = true;
    for (int vk : {kVkLButton, kVkReturn, kVkSpace, kVkEscape}) f.keyAsync(vk);
    WindowsPfad(k);
    k.svc->SystemPfadHolen();

    // 5: the Rilo4 edition registers its module libraries itself.
    if (k.config.ed.Rilo4())
        for (const char* moduleHandle : {"Yaxo_m01", "Yaxo_m02", "Yaxo_m03"}) k.installation->DllRegisterServer(moduleHandle);

    // 6-7: the main window, with the installation passes around it.
    k.clockSvc->pauses(1);
    f.laden();
    // The registration tool is waited for, so the window loads again at once (no pause for
    // a registration still running).
    k.installation->KomponentenInstallieren("register");
    if (!f.laden()) {
        k.installation->KomponentenInstallieren("unregister");
        k.installation->KomponentenInstallieren("register");
        if (!f.laden()) {
            // Nothing can be shown without the window: say why and stop here.
            const char* reason = "r_yaxo3d: the main window cannot be opened";
            std::fprintf(stderr, "%s\n", reason);
            sys::debugLog(reason);
            k.instanceSvc->release();
            return 1;
        }
    }
    if (k.config.QuitAfterMs > 0) f.closeAfter(k.config.QuitAfterMs);

    // 8: paths, texts, single instance, layout.
    FLoad1(k);
    if (k.startup.exitCode) return Abort(k);

    // 9-13: with or without the splash.
    if (SplashAbfrage(k)) return EndSequence(k);
    if (SkipSplash(k.config.Kommandozeile) || f.keyAsync(kVkShift) < 0) {
        f.persistent(true);
        f.blackVisible();
        k.tableSet->create(k.config.ed);
        FLoad2(k);
        if (k.startup.exitCode) return Abort(k);
        if (SplashAbfrage(k)) return EndSequence(k);
    } else {
        // The desktop cannot be darkened here: the window is darkened and drawn instead.
        f.maximised();
        if (SplashAbfrage(k)) return EndSequence(k);
        const std::string& g = k.config.layout.GrafikPfad;
        const std::string mask = g + "yaxo35" + k.config.layout.LayoutBuchstabe;
        const std::string bild = g + "yaxo34" + k.config.layout.LayoutBuchstabe;
        f.drawSplash(mask, bild);
        if (k.startup.SplashAktiv) k.soundSvc->startPlay(k.config.ProgrammPfad + "logo.wav");
        f.persistent(true);
        if (SplashAbfrage(k)) return EndSequence(k);
        f.blackVisible();
        // The mask (AND) and the picture (OR) centred in the window.
        k.pages->splashPictures(mask, bild);
        ZeigeWindow(k);
        f.persistent(false);
        // On the screen before the page description loads behind it: the display puts the
        // window up a while after it is shown (longer on a loaded machine), and a frame
        // presented before that is lost until the loading is done.
        f.messageQueue();
        bool onScreen = f.untilShown(kSplashOnScreenBoundMs);
        int64_t splashShown = k.clockSvc->now();
        if (SplashAbfrage(k)) return EndSequence(k);
        k.tableSet->create(k.config.ed);
        FLoad2(k);
        if (k.startup.exitCode) return Abort(k);
        if (SplashAbfrage(k)) return EndSequence(k);
        // It stays as long as the logo sounds, unless a press, Return or Space ends it.
        const int64_t logo = k.soundSvc->lengthMs(k.config.ProgrammPfad + "logo.wav");
        while (k.startup.SplashAktiv && k.clockSvc->now() < splashShown + logo && !f.sessionEnds()) {
            f.messageQueue();
            // A display slower than the bound puts the splash up later: its time counts from then.
            if (!onScreen && (onScreen = f.untilShown(0))) splashShown = k.clockSvc->now();
            k.clockSvc->pauses(kSplashPollMs);
            if (SplashAbfrage(k)) return EndSequence(k);
        }
        ZeigeWindow(k);
    }
    FActivate(k);
    if (k.startup.exitCode) return Abort(k);
    Loop(k);
    return EndSequence(k);
}

}  // namespace yx::ui
