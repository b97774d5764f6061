#include "app/main/tool_binding.h"

#include <poll.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <utility>
#include <iterator>
#include <memory>
#include <string>

#include "app/core/animator_dispatch.h"
#include "app/core/command_words.h"
#include "app/core/editor_dispatch.h"
#include "app/core/element_ids.h"
#include "app/main/controls_binding.h"
#include "app/main/dialog_binding.h"
#include "app/main/media_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/song_tables.h"
#include "app/playback/song_player.h"
#include "dialogs/avidlg/avi_export_dlg_ctrl.h"
#include "outside/WebBrowser/web_view_dispatch.h"
#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/com/classes.h"
#include "platform/com/control.h"
#include "platform/com/host/gui_site.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"

#include "app/playback/ports_real.h"
#include "app/playback/previews.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/commands/release_commands.h"
#include "platform/sys/paths.h"
#include "platform/com/control.h"
#include "platform/kit/number_text.h"

#ifndef YX_ARCHIVE_ADDRESS
#define YX_ARCHIVE_ADDRESS ""
#endif

namespace yx::app {
namespace {

using FormPlug = core::Slot<playback::FormControl&()>;

// The feature forms' slots, in the order of kFeatureForms, each named by its form.
template <size_t... I>
std::array<FormPlug, sizeof...(I)> makeFormPlugs(std::index_sequence<I...>) {
    return {FormPlug(std::string("tool switch: the control of the form ") + playback::toolFormName(kFeatureForms[I]))...};
}

// The slot of a feature form; a form the switch makes its own control for has none.
size_t featureFormPlug(playback::ToolForm form) {
    const auto* at = std::ranges::find(kFeatureForms, form);
    if (at == std::end(kFeatureForms))
        kit::stopIncomplete(std::string("no feature's control goes on the form ") + playback::toolFormName(form));
    return static_cast<size_t>(at - std::begin(kFeatureForms));
}

using playback::Tool;
using playback::ToolForm;

// Waits for a started registration run, at most timeoutMs, on the child itself (no sleep).
kit::Status waitForRun(pid_t pid, int32_t timeoutMs) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return kit::Status::ok();  // already ended and reaped
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    ::close(fd);
    if (ready <= 0) return kit::Status::failed("registration tool did not end in time");
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return kit::Status::failed("registration tool failed");
    return kit::Status::ok();
}

class ProgramToolNeighbours : public playback::ToolNeighbours {
  public:
    ProgramToolNeighbours(ui::StartContext& k, PlaybackBinding& playback, SongTables& tables, PageBinding& pages,
                          HostedDialogControl& dialogs)
        : k_(k), playback_(playback), tables_(tables), pages_(pages), dialogs_(dialogs) {}

    core::EditionKind edition() override { return k_.config.ed.Kind; }
    std::string programFolder() override { return k_.config.ProgrammPfad; }
    std::string systemFolder() override {
        std::string s = k_.svc && !k_.svc->SystemOrdner.empty() ? k_.svc->SystemOrdner
                                                                : k_.config.WindowsOrdner + "SYSTEM\\";
        return sys::withTrailingBackslash(s);
    }
    gui::HWND mainWindow() override {
        const gui::HWND w = k_.mainWindow->handle();
        return gui::isWindow(w) ? w : 0;
    }
    gui::Point pageOffset() override { return {k_.config.layout.LayoutX, k_.config.layout.LayoutY}; }
    gui::Point layoutSize() override { return {k_.config.layout.LayoutBreite, k_.config.layout.LayoutHoehe}; }
    std::string sizeCode() override { return k_.config.layout.MassstabWort; }

    playback::PixelRect elementRect(int32_t onr) override {
        const ui::pages::ElementEintrag* e = pages_.pages().element(onr);
        return e ? playback::PixelRect{e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe()} : playback::PixelRect{};
    }
    int16_t elementState(int32_t onr) override { return static_cast<int16_t>(k_.pages->elementValue(onr)); }
    void setElementState(int32_t onr, int16_t state) override { k_.pages->setElementNow(onr, state); }
    void drawPassive(int32_t onr) override { k_.pages->Plotpassiv(onr); }
    bool pageShown(int32_t bit) override { return k_.pages->SeiteAktiv(bit); }
    void SPlus(int32_t bit) override { pages_.scene().SPlus(bit); }
    void SMinus(int32_t bit) override { pages_.scene().SMinus(bit); }
    void SzeneAktivieren(std::string_view name, int32_t mode) override {
        k_.pages->SzeneAktivieren(std::string(name), mode);
    }
    void ClearTasten() override { k_.pages->ClearTasten(); }
    void pointerBusy(bool busy) override {
        k_.mainWindow->ptr(busy ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    void sleepMs(int32_t ms) override { k_.clockSvc->pauses(ms); }
    std::string languageText(std::string_view key) override {
        return k_.texts->text(std::string(key));
    }
    bool fileExists(const std::string& path) override { return !path.empty() && sys::fileExists(path); }
    // Store A: the visualiser's pictures ("bild1".."bild8").
    std::string GetEinstellung(std::string_view name) override { return k_.parameterStores.GetEinstellung(name); }
    // The song's visualiser record and the output stage's animator ring, which the
    // visualiser draws from.
    std::string AnimatorDatei() override { return player().state().AnimatorDatei; }
    std::pair<intptr_t, int32_t> animatorBuffer() override {
        playback::EndstufePort& stage = playback_.playing().outputStage();
        return {stage.GetAnimatorBuffer(), stage.GetAnimatorBufferLen()};
    }
    std::string workFile() override { return k_.audio.SpielerTemp; }
    int32_t EffektSampleNr() override { return rack().sample().EffektSampleNr; }
    void LadeEffekt(int32_t sample) override { rack().rack().LadeEffekt(sample); }
    void EffektStudioInit() override { rack().rack().EffektStudioInit(); }
    void BoostEQSetzen() override { rack().booster().BoostEQSetzen(); }
    // The web view takes https addresses only and refuses (and logs) anything else.
    std::string archiveAddress() override { return YX_ARCHIVE_ADDRESS; }

    void AllStop(std::string_view mode) override { playback_.AllStop(mode); }
    void ADSoff() override { k_.engine->ADSoff(); }
    void RWaveStop() override { k_.engine->RWaveStop(); }
    void REffekt(std::string_view word, intptr_t value) override { k_.engine->REffekt(word, value); }

    kit::Status createObject(std::string_view progId, com::Ref<com::Object>& out) override {
        return com::createObject(progId, out);
    }
    int32_t fileVersion(const std::string& library) override {
        const auto v = com::libraryFileVersion(library);
        return v ? com::versionNumber(*v) : 0;
    }
    kit::Status runRegistration(const std::string& library, bool unregister, int32_t timeoutMs) override {
        // The registration tool of the system folder; the stage lays ours out beside the program.
        std::string tool = systemFolder() + "regsvr32.exe";
        if (!sys::resolveProgram(tool)) tool = programFolder() + "regsvr32.exe";
        const sys::SpawnResult r = com::runRegistrationTool(tool, library, unregister, true, false);
        if (!r.started) return kit::Status::failed("registration tool not started");
        return waitForRun(r.pid, timeoutMs);
    }
    kit::Status callUnregisterEntry(const std::string& library) override {
        return com::callRegisterEntry(library, true);
    }

    void toolShown(Tool t, bool shown) override {
        if (shown)
            k_.tools.activate(t);
        else
            k_.tools.deactivate(t);
    }
    void toolCreated(Tool t) override { k_.tools[t].markObjectCreated(); }

    // The views' controls: the effect studio the player already holds and the controls
    // features put on their forms themselves (kFeatureForms; their windows move onto the
    // forms), the others created on their forms.
    com::Ref<com::Object> control(ToolForm f) override {
        releaseControl(f);
        playback::HostForm& form = tools->form(f);
        if (f == ToolForm::Fx)
            if (com::ControlHost* studio = playback_.playing().effectStudio().host())
                return com::Ref<com::Object>(studio->object());
        if (std::ranges::find(kFeatureForms, f) != std::end(kFeatureForms))
            return formPlugs[featureFormPlug(f)]().takeOnto(form.hWnd());
        const char* progId = f == ToolForm::Ex       ? ctl::explorer::kProgId
                             : f == ToolForm::Archiv ? ctl::web_view::kProgId
                             : f == ToolForm::Eq     ? equalizer::kProgId
                             : f == ToolForm::Editor ? core::editor::kProgId
                                                     : nullptr;
        if (progId == nullptr || form.hWnd() == 0) return {};
        if (!site_) site_ = std::make_unique<com::GuiControlSite>();
        auto host = std::make_unique<com::ControlHost>(*site_, form.hWnd());
        // The equaliser's bands moved: the rack of the effect and pad pages, or the booster.
        if (f == ToolForm::Eq)
            host->on(equalizer::SliderChanged, [this](std::span<com::Value>) {
                if (pageShown(core::pageBitNumber(core::PageBit::Effect)) ||
                    pageShown(core::pageBitNumber(core::PageBit::Pads)))
                    rack().rack().EffektEinstellen(-1);
                else if (pageShown(core::pageBitNumber(core::PageBit::OutputStage)))
                    rack().booster().BoostEinstellen("EQ");
                sleepMs(10);
            });
        // A double click on a file in the explorer plays it at once.
        if (f == ToolForm::Ex)
            host->on(ctl::explorer::ItemDblClick, [this](std::span<com::Value> args) {
                std::string file;
                if (!args.empty() && args[0].variant().toText(file).isOk()) PlayWaveSample(file);
            });
        // The editor's own moves of its view (the wheel's zoom, a fit, a load, an edit): its
        // scroll and zoom sliders follow.
        if (f == ToolForm::Editor) {
            host->on(core::editor::OnScrollPosChanged, [this](std::span<com::Value> args) {
                if (!args.empty()) rack().waveEditor().OnScrollPosChanged(args[0].variant().doubleOr(0));
            });
            host->on(core::editor::OnZoomChanged, [this](std::span<com::Value> args) {
                if (!args.empty()) rack().waveEditor().OnZoomChanged(args[0].variant().doubleOr(0));
            });
        }
        // The browser waits outside the visible area until its first page has loaded.
        if (f == ToolForm::Archiv)
            host->on(ctl::web_view::NavigateComplete2,
                     [this](std::span<com::Value>) { tools->archive().NavigateComplete2(); });
        const int32_t left = f == ToolForm::Archiv ? playback::ArchiveForm::kBrowserStartLeft / playback::kTwipsPerPixel : 0;
        if (kit::Status st = host->create(progId, {left, 0, form.widthPixels(), form.heightPixels()});
            st.isFailed()) {
            sys::debugLog(std::string("tools: ") + progId +
                          " could not be created: " + std::string(st.reason()));
            return {};
        }
        com::Ref<com::Object> obj(host->object());
        // The explorer browses the user's own folders (the home folder, as the import dialog
        // starts there), the web view shows the program folder's pages.
        if (f == ToolForm::Ex) {
            const std::string home = sys::homeFolder();
            playback::ToolSwitch::put(obj, ctl::explorer::DataRoot, home.empty() ? k_.config.DatenOrdner : home);
        }
        if (f == ToolForm::Archiv)
            playback::ToolSwitch::put(obj, ctl::web_view::Folder, k_.config.ProgrammPfad);
        hosts_[static_cast<size_t>(f)] = std::move(host);
        return obj;
    }
    void releaseControl(ToolForm f) override {
        hosts_[static_cast<size_t>(f)].reset();
    }
    // Takes every created control off its form (before the forms go).
    void closeControls() {
        for (auto& h : hosts_) h.reset();
        site_.reset();
    }

    // ---- the tool hosts ----
    void HypEffekte(const std::string& a, const std::string& b, const std::string& c) override {
        hyper->HypEffekte(a, b, c);
    }
    void presetDialog(bool save) override {
        if (save)
            hyper->HypSaveDialog();
        else
            hyper->HypLadeDialog();
    }
    void hyperSound(const std::string& name, bool preview) override {
        if (preview)
            hyper->previewSound(name);
        else
            hyper->chooseSound(name);
    }
    void saveToolTake(Tool t, const std::string& file, bool fxsave) override { voices->saveTake(t, file, fxsave); }
    void songLevelFromFader() override { voices->songLevelFromFader(); }
    void AktiviereScratch() override { voices->AktiviereScratch(); }
    std::string workFileCopy() override { return k_.audio.WerkdateiNeu; }
    void deleteFile(const std::string& file) override { (void)sys::deleteFile(file); }
    playback::EffectStudioPort& effectStudio() override { return playback_.playing().effectStudio(); }
    // The tools run once the engine has started: their parts are there.
    playback::SongPlayer& player() { return playback_.playing().songPlayer(); }
    RackBinding& rack() { return playback_.playing().rack(); }
    bool hyperPlayerRunning() override { return player().state().HyperPlayerLaeuft; }
    bool effectPlayerRunning() override { return player().state().EffektPlayerLaeuft; }
    bool effectPreviewRunning() override { return player().state().EffektVorhoeren; }
    void setPlayersRunning(bool on) override {
        player().setHyperPlayerRunning(on);
        tools->state().HyperPlayerLaeuft = tools->state().EffektPlayerLaeuft = on;
    }
    song::SongContext& song() { return tables_.context(); }
    int32_t libraryMax() override { return song().library.max(); }
    std::string sampleKey(int32_t n) override { return song().library.valid(n) ? song().library.Datei[n] : ""; }
    std::string sampleName(int32_t n) override { return song().library.valid(n) ? song().library.Name[n] : ""; }
    std::string sampleName2(int32_t n) override {
        return song().library.valid(n) ? song().library.Name2[n] : "";
    }
    std::string hyperPresetFolder() override { return k_.config.InstallWurzel + "HYPER\\"; }
    void TimeEffektSave(std::string_view mode) override {
        playback_.playing().sampleTakes().TimeEffektSave(mode);
    }
    int32_t songTempo() override { return song().Header.Tempo; }
    int32_t baseTempo() override { return song().ed().BasisTempo; }
    bool songPlaying() override { return k_.playbackState.Spielt == playback::PlayState::Playing; }
    void setSongLevel(int32_t level) override { player().setSongLevel(level); }

    // The controls of kFeatureForms, plugged in by the features that hold them (no slot for a
    // form whose control the switch creates), in the order of kFeatureForms.
    std::array<FormPlug, std::size(kFeatureForms)> formPlugs =
        makeFormPlugs(std::make_index_sequence<std::size(kFeatureForms)>{});
    playback::ToolSwitch* tools = nullptr;
    playback::HyperHost* hyper = nullptr;
    playback::VoiceHosts* voices = nullptr;

    // ---- the key table and the mix ----
    // The program's one key table is "r2inf" (slot numbers by key); a key it lacks reads empty.
    std::string keyTableValue(std::string_view table, std::string_view key) override {
        if (!kit::equalText(table, "r2inf")) return {};
        const std::optional<double> n = k_.texts->slotNumber(std::string(key));
        return n ? kit::cstr(*n) : std::string();
    }
    std::string mixFileName() override { return sys::fileNameOf(song().currentMixFile); }

    // ---- the neighbouring procedures ----
    // The robot voice's take opens on the effect page: the release of the effect-page button
    // through the release commands, which take the filed take. (The input routing plugs in
    // after the playback side; no tool can file a take before it.)
    void OUpKlick(int32_t onr) override {
        ui::commands::ReleaseCommands& r = playback_.releaseCommands();
        // The release opens the preview sample: the row the take was just filed as.
        r.words().VorhoerSample = static_cast<int16_t>(playback_.playing().sampleTakes().VorhoerSample);
        r.RoboterAnfrage = true;
        r.OUpKlick(onr, {});
    }
    void PlayWaveSample(const std::string& file) override {
        playback_.playing().previews().PlayWaveSample(file);
    }
    void clearPreviewSample() override { playback_.selectPreviewSample(0); }
    void repaintMain() override { k_.pages->update(); }
    // ALautSet(Hauptlautstaerke): the master volume the start chose or the master slider set.
    void restoreMainVolume() override { k_.engine->ALautSet(playback_.playing().mixerControls().Hauptlautstaerke); }
    // The Hyper's preset dialogs on the dialog control of Yx_OS.
    std::string openFileDialog(const std::string& title, const std::string& filter, const std::string& folder) override {
        dialogs_.SetWindowTitle(title);
        dialogs_.SetDefFilter(filter);
        dialogs_.SetInitialDirectory(folder);
        com::ControlHost* host = dialogs_.host();
        if (host == nullptr) return {};  // no dialog control: HostedDialogControl logged why
        // The name a save proposed earlier is no file to open: the user picks one of the folder's.
        std::vector<com::Value> noName{com::Value(std::string())};
        if (host->invoke(dialogs::disp::SetDefPathAndFile, noName).isFailed()) return {};
        return dialogs_.StartLoadDialog() ? dialogs_.GetSelectedFileName() : std::string();
    }
    std::string saveFileDialog(const std::string& title, const std::string& filter, const std::string& proposed) override {
        dialogs_.SetWindowTitle(title);
        dialogs_.SetDefFilter(filter);
        // The dialog control keeps the folder an earlier dialog started in (the mixes', say),
        // and that folder goes before the proposed name's own.
        dialogs_.SetInitialDirectory(sys::folderOf(proposed));
        com::ControlHost* host = dialogs_.host();
        if (host == nullptr) return {};  // no dialog control: HostedDialogControl logged why
        std::vector<com::Value> path{com::Value(proposed)};
        if (host->invoke(dialogs::disp::SetDefPathAndFile, path).isFailed()) return {};
        std::vector<com::Value> kind{com::Value(std::string("Yaxo"))};
        com::Value ok;
        if (host->invoke(dialogs::disp::StartSimpleSaveDialog, kind, &ok).isFailed() ||
            ok.variant().longOr(0) == 0)
            return {};
        return dialogs_.GetSelectedFileName();
    }

  private:
    ui::StartContext& k_;
    PlaybackBinding& playback_;
    SongTables& tables_;
    PageBinding& pages_;
    HostedDialogControl& dialogs_;
    std::unique_ptr<com::GuiControlSite> site_;
    std::array<std::unique_ptr<com::ControlHost>, playback::kToolFormCount> hosts_;
};

class ProgramToolHost : public ToolHost {
  public:
    ProgramToolHost(ui::StartContext& k, PlaybackBinding& playback, SongTables& tables, PageBinding& pages,
                    HostedDialogControl& dialogs)
        : k_(k), neighbours_(k, playback, tables, pages, dialogs), switch_(neighbours_), hyper_(switch_, neighbours_),
          voices_(switch_, neighbours_) {
        neighbours_.tools = &switch_;
        neighbours_.hyper = &hyper_;
        neighbours_.voices = &voices_;
        for (auto& plug : neighbours_.formPlugs) k_.requiredPlugs.require(plug);
    }
    ~ProgramToolHost() override { neighbours_.closeControls(); }

    playback::ToolSwitch& tools() override { return switch_; }
    // The visualiser's flag of the playback state follows the switch.
    void WerkzeugBefehl(std::string_view befehl) override {
        switch_.WerkzeugBefehl(befehl);
        k_.playbackState.AnimatorAn = switch_.state().visualiserShown;
    }
    playback::HyperHost& hyper() override { return hyper_; }
    playback::VoiceHosts& voices() override { return voices_; }
    void MainLoop(Tool t) override {
        if (t == Tool::Hyper)
            hyper_.HyperMainLoop();
        else
            switch_.mainLoop(t);
    }
    void attachStudio() override { hyper_.attachStudio(); }
    core::Connection plugFormControl(ToolForm form, std::function<playback::FormControl&()> control) override {
        return neighbours_.formPlugs[featureFormPlug(form)].connect(std::move(control));
    }

  private:
    ui::StartContext& k_;
    ProgramToolNeighbours neighbours_;
    playback::ToolSwitch switch_;
    playback::HyperHost hyper_;
    playback::VoiceHosts voices_;
};

}  // namespace

std::unique_ptr<ToolHost> toolHost(ui::StartContext& k, PlaybackBinding& playback, SongTables& tables,
                                   PageBinding& pages, HostedDialogControl& dialogs) {
    return std::make_unique<ProgramToolHost>(k, playback, tables, pages, dialogs);
}

}  // namespace yx::app
