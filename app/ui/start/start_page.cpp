// The rest of the first activation: the library start, the start page, the start mix, the
// start counter and the dialog library's file preview.
#include <atomic>
#include <cstring>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/text_slots.h"
#include "app/song/services/paths.h"
#include "app/song/sound_intake.h"
#include "app/ui/start/start_context.h"
#include "platform/kit/number_text.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::ui {
namespace {

// The dialog library calls its preview routine without a context: the one context that
// registered it (one main window per process).
std::atomic<StartContext*> previewContext{nullptr};

void previewTrampoline(const char* buffer) {
    if (StartContext* k = previewContext.load(std::memory_order_acquire)) DialogPreviewCallback(*k, buffer);
}

// The kept song's file in the data folder.
constexpr const char* kKeptSongName = "recovery.mix";
constexpr size_t kPreviewBuffer = 1000;

}  // namespace

bool UpdateRule(int64_t startsBefore) {
    return (startsBefore >= 2 && startsBefore <= 6) || (startsBefore + 1) % 4 == 0;
}

void StartZaehler(StartContext& k) {
    const auto a = kit::saturatingCast<int64_t>(kit::val(k.parameterStores.GetEinstellung("sts")));
    k.parameterStores.SetEinstellung("sts", std::to_string(a + 1));
    const std::optional<double> download = k.texts->slotNumber("P_DOWNLOAD");
    k.startup.UpdateAnbieten = UpdateRule(a) && !k.config.ed.Special() && !(download && *download == 12);
}

void StartBibliothek(StartContext& k, const std::string& modus) {
    WindowServices& w = *k.mainWindow;
    LibraryServices& lib = *k.librarySvc;
    // 1. The sample list's state, the arranger's zoom slider at its top.
    w.ptr(Pointer::Hourglass);
    lib.resetSampleList();
    k.pages->setSlider(core::elementNumber(core::Element::ListSlider), 32767);
    // 2. The page, the arranger's position, the empty song.
    StartSeiteZeigen(k);
    lib.HPositionBegrenzen();
    lib.SpurenLeeren();
    lib.SampleBereicheSetzen();
    // 3.-4. The library, then the start counter (the load brings the stored settings).
    lib.LoadZULs(modus);
    StartZaehler(k);
    // 5.-6. The list of the first group and every sample's width.
    lib.SampleListeAufbauen(0);
    lib.sorting(0);
    lib.widthsFromBars();
    // 7. The archives.
    const ArchivePaths paths = ArchivePathsOf(k.config);
    lib.ArchiveOeffnen(paths.removed, paths.localTime);
    // 8. The start mix.
    w.ptr(Pointer::Hourglass);
    StartMixLaden(k);
    w.ptr(Pointer::Hourglass);
    lib.SampleBereicheSetzen();
    w.ptr(Pointer::Normal);
    lib.resetArrangerPositions(1);
}

void StartSeiteZeigen(StartContext& k) {
    PageServices& pages = *k.pages;
    pages.tooltipColours();
    if (k.startup.startPageShown) return;
    k.startup.startPageShown = true;
    k.mainWindow->persistent(true);
    pages.SzeneAktivieren("Hauptbild", 0);
    pages.setSliderValue(core::elementNumber(core::Element::MasterVolume), k.audio.MasterVolume);
    pages.setSliderValue(core::elementNumber(core::Element::InputLevel), k.engine->AGetInput());
    pages.update();
    // The level bars at their window positions.
    const int32_t firstBar = k.config.ed.Vimsa() ? 1252 : 1084;
    const int32_t bars[] = {firstBar, 1049, 1104};
    for (size_t i = 0; i < 3; ++i) {
        const PageServices::ElementBox b = pages.elementBox(bars[i]);
        if (!b.found) continue;
        k.startup.VolBars[i] = k.librarySvc->GFX_VolBarInit(b.x + k.config.layout.LayoutX, b.y + k.config.layout.LayoutY,
                                                            b.breite, b.hoehe);
    }
    // Palette mode: the list, tooltip and cursor pictures realise the palette. Our screens are
    // never palette screens; a missing "dfarben" is absorbed.
    if (k.config.layout.FarbKlasse == 256 &&
        !k.svc->platformSvc().fileThere(k.config.layout.GrafikPfad + "dfarben."))
        sys::debugLog("start page: no palette pictures");
    const core::Layout& l = k.config.layout;
    if (!pages.loadSliderPicture(l.GrafikPfad + "yaxo22" + l.LayoutBuchstabe + "."))
        sys::debugLog("start page: the quick-slider picture did not load");
    k.mainWindow->ptr(Pointer::Hourglass);
    k.librarySvc->resetArrangerPositions(2);
}

void StartMixLaden(StartContext& k) {
    LibraryServices& lib = *k.librarySvc;
    const std::string& dataFolder = k.config.DatenOrdner;
    lib.rememberFolders(dataFolder.substr(0, 3), dataFolder);
    std::string item = lib.lastMixItem();
    // A run that ended with unsaved changes kept its song: the start opens the mix that song
    // belongs to, which the user had open, whether or not the offer of the kept song is taken.
    if (const std::string kept = keptSongPath(k.config); !kept.empty() && k.svc->platformSvc().fileThere(kept))
        if (const std::string from = keptSongMix(kept); !from.empty()) item = from;
    if (!item.empty() && !k.svc->platformSvc().fileThere(item)) item.clear();
    const std::string lastMix =
        item.size() > 3
            ? item
            : k.config.InstallWurzel + k.texts->textSlot(core::slotNumber(core::TextSlot::StartPageMixName));
    lib.currentMix(lastMix, song::PfadVon(lastMix));
    lib.MixLaden("start");
    k.startup.StartFertig = true;
}

std::string keptSongPath(const StartConfig& config) {
    return config.DatenOrdner.empty() ? std::string() : sys::withTrailingBackslash(config.DatenOrdner) + kKeptSongName;
}

void offerKeptSong(StartContext& k) {
    const std::string path = keptSongPath(k.config);
    auto& files = k.svc->platformSvc();
    if (path.empty() || !files.fileThere(path)) {
        k.startup.keptSongAnswered = true;
        return;
    }
    using core::TextSlot;
    const bool open =
        k.texts->ask(TextSlot::KeptSongQuestion, core::kYesNoQuestion, TextSlot::KeptSongTitle) == core::Answer::Yes;
    // A session that ends while the question is open closes it unanswered: the song stays
    // kept for the next start.
    if (k.mainWindow->sessionEnds()) return;
    // A kept song that does not load has said so in the loader's message; it is no use on a
    // later start.
    if (open && !k.librarySvc->openKeptSong(path)) sys::debugLog("start: the kept song " + path + " did not load");
    if (!files.remove(path)) sys::debugLog("start: the kept song " + path + " could not be deleted");
    const std::string record = keptSongRecordOf(path);
    if (files.fileThere(record) && !files.remove(record)) sys::debugLog("start: " + record + " could not be deleted");
    k.startup.keptSongAnswered = true;
}

void CallbackAnmelden(StartContext& k) {
    previewContext.store(&k, std::memory_order_release);
    k.librarySvc->VB_CallBack(&previewTrampoline);
}

void unregisterCallbacks(StartContext& k) {
    StartContext* expected = &k;
    previewContext.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

void DialogPreviewCallback(StartContext& k, const char* buffer) {
    if (!buffer) return;
    // At most the buffer's 1000 bytes, up to the first zero; the buffer stays as it is.
    const std::string pfad(buffer, strnlen(buffer, kPreviewBuffer));
    if (pfad.empty() || !k.svc->platformSvc().fileThere(pfad)) return;
    EngineServices& e = *k.engine;
    LibraryServices& lib = *k.librarySvc;
    e.AStop();
    // The engine plays the library's wave form: any other sound file is heard through a copy
    // in that form in the private temp folder, under a name of its own per listen (the engine
    // may keep what it read of a file by its name); the last listen's copy goes.
    const std::optional<std::string> copy = sys::createTempFile("listen", ".wav");
    const std::optional<std::string> heard = copy ? song::listenableFile(pfad, *copy) : std::nullopt;
    if (copy && heard != copy) sys::deleteFile(*copy);
    if (!heard) {
        sys::debugLog("import preview: " + pfad + " gives no sound");
        return;
    }
    if (!k.audio.importListenCopy.empty()) sys::deleteFile(k.audio.importListenCopy);
    k.audio.importListenCopy = heard == copy ? *copy : std::string();
    e.REffekt(core::engine_effect::SetPlayTime, 0);
    e.AMitte(0, 128);
    e.RWaveParam(60, 26214);
    lib.setLibraryState(0, 99);
    // The engine takes the lower-cased name; the path service finds it in any case.
    e.APlay(lib.libraryStateAddress(0), kit::lcase(*heard), 256);
    e.ASetFader(0, 0);
    e.AStart(176223600);
    e.RWaveParam(50, 1);
}

}  // namespace yx::ui
