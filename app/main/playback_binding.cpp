#include "app/core/unconnected.h"
#include "app/main/playback_binding.h"
#include "app/playback/progress_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/main/controls_binding.h"
#include "app/main/media_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/song_tables.h"
#include "app/playback/drum_recording.h"
#include "app/playback/drums.h"
#include "app/playback/previews.h"
#include "app/playback/tick_update.h"
#include "app/ui/input/key_mapper.h"
#include "platform/gui/gui.h"
#include "app/playback/song_player.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/log.h"

#include "app/main/arranger_binding.h"
#include "app/core/animator_dispatch.h"
#include "app/playback/ports_real.h"
#include "app/playback/pad_effects_real.h"
#include "app/song/file_dialogs.h"
#include "app/song/services/song_services.h"
#include "app/song/ui/sample_takes.h"
#include "app/song/ui/song_export.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "engine/zul32d5.h"

namespace yx::app {
namespace {

using core::reportFirstUse;

// Neighbours missing from this build: silent, inactive.
class WithoutVisualiser : public playback::VisualiserPort {
  public:
    bool active() override { return false; }
    void SetSongInfo(const std::string&) override { reportFirstUse("visualiser", "SetSongInfo"); }
    void SetPlayTime(int32_t) override {}
};

class WithoutEffectStudio : public playback::EffectStudioPort {
  public:
    void PlaybackStop() override { reportFirstUse("effect studio", "PlaybackStop"); }
    void SetTaktSamples(int32_t) override { reportFirstUse("effect studio", "SetTaktSamples"); }
};

// The song side: the song model where it has the routine, the arranger view as a fixed
// view at bar 0 until the arranger is bound.
class SongPage : public playback::SongPort {
  public:
    SongPage(song::SongContext& ctx, const std::unique_ptr<playback::SongPlayer>& ab,
             const std::function<void()>& sampleListNew)
        : ctx_(ctx), ab_(ab), sampleListNew_(sampleListNew) {}

    // The export's stop runs the playback half inside its own steps.
    void bindSongSide(song::ui::SongExport* exporter, song::ui::SampleTakes* takes) {
        export_ = exporter;
        takes_ = takes;
    }
    void StopUndExport(std::string_view mode) override {
        if (export_) export_->StopUndExport(mode);
        else if (ab_) ab_->stopAndExportCore();
        if (stopped) stopped();
    }
    int32_t SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                              int16_t gruppe) override {
        return takes_ ? takes_->SampleImportieren(path, name, name2, 0, gruppe) : 0;
    }
    // Every stop notes its time here (the housekeeping step restores the engine's pointer).
    std::function<void()> stopped;
    int32_t DateiLaenge(const std::string& path) override { return song::DateiLaenge(path); }
    int32_t PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) override {
        return ctx_.PlatzierungEinfuegen(track, tick, sample);
    }
    void NewSampleListe() override {
        if (sampleListNew_) sampleListNew_();
        else reportFirstUse("song", "SampleListeNeu");
    }
    // The arranger view.
    void bindArranger(ArrangerBinding* arranger) { arranger_ = arranger; }
    int32_t leftBar() override { return arranger_ ? arranger_->leftBar() : 0; }
    int32_t sichtbareTakte() override { return arranger_ ? arranger_->sichtbareTakte() : 22; }
    int32_t trackOffset() override { return arranger_ ? arranger_->trackOffset() : 0; }
    void setLeftBar(int32_t takt) override {
        if (arranger_) arranger_->setLeftBar(takt);
    }
    void arrangerNew() override {
        if (arranger_) arranger_->arrangerNew();
    }
    void redBarShown(int32_t alt, int32_t neu) override {
        if (arranger_) arranger_->redBarShown(alt, neu);
    }

  private:
    song::SongContext& ctx_;
    const std::unique_ptr<playback::SongPlayer>& ab_;
    const std::function<void()>& sampleListNew_;
    song::ui::SongExport* export_ = nullptr;
    song::ui::SampleTakes* takes_ = nullptr;
    ArrangerBinding* arranger_ = nullptr;
};

// The main window: the page engine's elements, page mask, text fields and widget object,
// and message boxes, pointer, sleeps and the program log through the start seams.
class Surface : public playback::SurfacePort {
  public:
    explicit Surface(ui::StartContext& k) : k_(k) {}

    int16_t elementZustand(int32_t onr) override { return static_cast<int16_t>(k_.seiten->elementValue(onr)); }
    void elementSetzen(int32_t onr, int16_t zustand) override { k_.seiten->setElementNow(onr, zustand); }
    bool pageActive(core::PageBit page) override { return k_.seiten->SeiteAktiv(static_cast<int>(page)); }
    void Textanzeige(std::string_view fieldText, std::string_view text) override {
        k_.seiten->Textanzeige(std::string(fieldText), std::string(text), 0);
    }
    void ZeigeVU(core::VuPicture picture, double wert) override {
        if (ui::widgets::Grafik_FX* w = k_.seiten->widgetObject()) w->ZeigeVU(static_cast<int32_t>(picture), wert);
    }
    core::Answer MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) override {
        return k_.texts->ask(prompt, kind, title);
    }
    void hourglass(bool an) override { k_.mainWindow->ptr(an ? ui::Pointer::Hourglass : ui::Pointer::Normal); }
    void pauses(int32_t ms) override { k_.clockSvc->pauses(ms); }
    void log(std::string_view rowIndex) override {
        if (k_.startup.LogAn) k_.svc->LogSchreiben(rowIndex);
    }

  private:
    ui::StartContext& k_;
};

// The neighbouring routines whose subsystems have not landed: logged no-ops.
class UnboundRoutines : public playback::DrumPort,
                        public playback::EffectRackPort,
                        public playback::VisualiserRecordingPort,
                        public playback::ToolHostPort,
                        public playback::WidgetPort {
  public:
    UnboundRoutines(const playback::ToolSet& tools, ui::StartContext& k) : tools_(tools), k_(k) {}
    bool scratchActive() override { return tools_.active(playback::Tool::Scratch); }
    void DrumStop() override { reportFirstUse("playback", "DrumStop"); }
    void DrumPreload() override { reportFirstUse("playback", "DrumPreload"); }
    void DrumPlay() override { reportFirstUse("playback", "DrumPlay"); }
    void DrumRec() override { reportFirstUse("playback", "DrumRec"); }
    void Effektstop() override {
        if (rack)
            rack->rack().Effektstop("");
        else
            reportFirstUse("playback", "Effektstop");
    }
    void fxOff() override { tools->WerkzeugBefehl("fx off"); }
    void AnimatorAufnahmeStart() override {
        if (visualiserHost) visualiserHost->AnimatorAufnahmeStart();
        else reportFirstUse("playback", "AnimatorAufnahmeStart");
    }
    void AnimatorAufnahmeStop() override {
        if (visualiserHost) visualiserHost->AnimatorAufnahmeStop();
        else reportFirstUse("playback", "AnimatorAufnahmeStop");
    }
    playback::VisualiserHost* visualiserHost = nullptr;  // the visualiser page's host (set by the binding)
    void StopVocoderPlay() override { playback::ToolSwitch::call(tools->tools().module(playback::Tool::Vocoder), "StopVocoderPlay"); }
    void PlayAnzeige(bool aktiv) override { tools->voices().PlayAnzeige(aktiv); }
    void ScratchMainLoop() override { tools->tools().mainLoop(playback::Tool::Scratch); }
    // The quick slider and the sample edit view belong to the widget object. No quick slider
    // is open until the mouse routing opens one (its handle is then QuickRegler - 1).
    void ReglerClose() override {
        if (ui::widgets::Grafik_FX* w = k_.seiten->widgetObject()) w->ReglerClose(-1);
    }
    void SEClose() override {
        if (ui::widgets::Grafik_FX* w = k_.seiten->widgetObject()) w->SEClose();
    }

    ToolHost* tools = nullptr;  // the tool switch (set by the binding)
    RackBinding* rack = nullptr;  // the effect rack (set with the player)

  private:
    const playback::ToolSet& tools_;
    ui::StartContext& k_;
};

// The pad effect chain when the program is built without it: pads play their dry conversions.
class WithoutPadEffects : public playback::PadEffectsPort {
  public:
    int32_t DPFX_init(const std::string&) override {
        reportFirstUse("pad effects", "DPFX_init");
        return -1;
    }
    void DPFX_EQ_SetBand(int32_t, int32_t) override {}
    void set(playback::PadEffect, int32_t) override {}
    int32_t DPFX_render(int16_t*, int32_t) override { return -1; }
};

// The drum pages' widgets: the LED matrix is the main window's widget object's; without one
// the 16 LED columns are held here, so an edited bar reads back what was shown. The rest is
// a logged no-op until the sliders and texts are bound.
class HeldDrumWidgets : public playback::DrumWidgetPort {
  public:
    explicit HeldDrumWidgets(ui::StartContext& k) : k_(k) {}
    std::array<int16_t, 16> MatrixGetLeds() override {
        if (ui::widgets::Grafik_FX* w = widgets()) w->MatrixGetLeds(leds_);
        return leds_;
    }
    void MatrixSetLeds(const std::array<int16_t, 16>& columns) override {
        leds_ = columns;
        if (ui::widgets::Grafik_FX* w = widgets()) w->MatrixSetLeds(columns);
    }
    void MatrixDrawRotToGruen(int32_t column) override {
        if (ui::widgets::Grafik_FX* w = widgets()) w->MatrixDrawRotToGrün(column);
    }
    void setSlider(int32_t, int32_t) override { reportFirstUse("widgets", "ReglerSetWert"); }
    void setKnob(int32_t, int32_t, int32_t) override { reportFirstUse("widgets", "ReglerSetWert"); }
    void setPanKnob(int32_t, double) override { reportFirstUse("widgets", "Yxpc"); }
    void showText(std::string_view field, int32_t, std::string_view) override {
        reportFirstUse("elements", "Textanzeige " + std::string(field));
    }
    bool elementHolds(int32_t, int32_t, int32_t) override { return false; }

  private:
    ui::widgets::Grafik_FX* widgets() const { return k_.seiten ? k_.seiten->widgetObject() : nullptr; }

    ui::StartContext& k_;
    std::array<int16_t, 16> leds_{};
};

// The main window's keyboard, pointer and clock through the windows layer; the pad keys
// through the key mapper of the keyboard (main and keypad digits); element rectangles from
// the page tables. Looks and the recording bar's picture are logged no-ops until the page
// drawing binds them.

class WindowDesk : public playback::DeskPort {
  public:
    explicit WindowDesk(ui::StartContext& k) : k_(k) {}
    bool padKeyDown(std::string_view name) override { return keys_.TasteGedrueckt(name); }
    int16_t keyState(int vk) override { return gui::getAsyncKeyState(vk); }
    bool minimised() override {
        const int32_t w = k_.mainWindow->handle();
        return w && gui::isWindow(w) && gui::isMinimized(w);
    }
    void minimise() override {
        if (const int32_t w = k_.mainWindow->handle(); w && gui::isWindow(w)) gui::showWindow(w, gui::SW_MINIMIZE);
    }
    // The pointer in the main window's client pixels, where the page and the arranger lie.
    playback::WindowPoint mousePosition() override {
        gui::Point p = gui::cursorPos();
        if (const int32_t w = mainWindow()) p = gui::screenToClient(w, p);
        return {p.x, p.y};
    }
    void setMousePosition(playback::WindowPoint p) override {
        gui::Point s{p.x, p.y};
        if (const int32_t w = mainWindow()) s = gui::clientToScreen(w, s);
        gui::setCursorPos(s.x, s.y);
    }
    bool leftButtonDown() override { return gui::isKeyDown(gui::VK_LBUTTON); }
    int64_t nowMs() override { return k_.clockSvc->now(); }
    // An element's rectangle in page pixels (relative to the layout), from the page tables.
    playback::ElementRect elementRect(int32_t onr) override {
        const ui::PageServices::ElementBox b = k_.seiten ? k_.seiten->elementBox(onr) : ui::PageServices::ElementBox{};
        if (!b.found) return {};
        return {b.x, b.y, b.breite, b.hoehe};
    }
    playback::ArrangerGeometry arranger() override { return arrangerGeometry ? arrangerGeometry() : playback::ArrangerGeometry{}; }
    void drawLook(int32_t onr, bool active) override {
        if (!active) k_.seiten->Plotpassiv(onr);
        else if (core::isGroupButton(onr) && drawGroupLit) drawGroupLit(onr);
        else reportFirstUse("elements", "drawn active look");
    }
    void matrixHighlight(int32_t, bool) override { reportFirstUse("widgets", "MatrixDrawGruenToRot"); }
    void recordingBarPiece(int32_t, int32_t, int32_t, int32_t, int32_t) override {
        reportFirstUse("arranger", "recording bar");
    }
    void invalidate(const playback::ElementRect&) override {}
    std::string numberedText(int32_t slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    void message(const std::string& prompt, int32_t buttons, const std::string& title) override {
        if (k_.texts) k_.texts->MeldungsBox(prompt, buttons, title);
    }

    // The arranger view's rows once it has them.
    std::function<playback::ArrangerGeometry()> arrangerGeometry;
    std::function<void(int32_t onr)> drawGroupLit;  // the blinking group button lit

  private:
    int32_t mainWindow() const {
        const int32_t w = k_.mainWindow ? k_.mainWindow->handle() : 0;
        return w && gui::isWindow(w) ? w : 0;
    }

    ui::StartContext& k_;
    ui::input::KeyMapper keys_;
};

std::unique_ptr<playback::PadEffectsPort> realPadEffects() {
    return std::make_unique<playback::BeatfxPadEffects>();
}

constexpr int kStopButton = 59;  // the transport's stop button

// The export over the player, the output stage, the dialog library, the visualiser front
// and the program's texts and services. The MP3 window stays a recorded no-op until the
// media forms bind it (an MP3 export then reports failure).
class ProgramExport : public song::ui::ExportPort {
  public:
    ProgramExport(ui::StartContext& k, const std::unique_ptr<playback::SongPlayer>& ab, playback::EndstufePort& stage,
                  song::DialogLibrary*& dialogs, playback::ProgressWindow*& progress, playback::VisualiserPort* front)
        : k_(k), ab_(ab), stage_(stage), dialogs_(dialogs), progress_(progress), front_(front) {}

    // The program's progress window (VBVerlauf), shown while the export runs.
    void progressStart(const std::string& title) override {
        if (progress_) progress_->Starten(title);
    }
    bool progressVisible() override { return progress_ && progress_->visible(); }
    void progressSet(double fraction) override {
        if (progress_) progress_->SetProzent(fraction);
    }
    void progressHide() override {
        if (progress_) progress_->Beenden();
    }

    void setCurrentFolder(const std::string& folder) override { sys::setCurrentFolder(folder); }
    void SetWaveExportSize(int32_t mb) override {
        if (dialogs_) dialogs_->SetWaveExportSize(mb);
    }
    std::string exportDialog() override {
        if (!dialogs_) {
            reportFirstUse("export", "DoWaveExportDlg");
            return {};
        }
        dialogs_->DoWaveExportDlg(0);
        std::string r = dialogs_->DLG_GetResult();
        if (const size_t nul = r.find('\0'); nul != std::string::npos) r.resize(nul);
        return r;
    }
    std::string ExportNameUndRate(const std::string& name, int32_t& rate) override {
        if (!k_.svc) {
            rate = 0;
            return name;
        }
        std::string base = k_.svc->ExportNameUndRate(name);
        rate = k_.svc->Mp3Rate;
        return base;
    }
    int32_t AGetFree(int32_t drive) override {
        return ::AGetFree(drive);
    }
    std::string text(int slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override {
        if (!k_.texts) return core::Answer::Ok;
        return static_cast<core::Answer>(k_.texts->MeldungsBox(prompt, static_cast<int>(kind), text(titleSlot)));
    }
    void hourglass(bool on) override { k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Invisible); }
    void log(const std::string& line) override { sys::debugLog(line); }

    bool ExportFileStart(const std::string& file, bool header) override {
        return stage_.ExportFileStart(file, header) == 1;
    }
    int32_t GetExportError() override { return stage_.GetExportError(); }
    intptr_t GetAnimatorBuffer() override { return stage_.GetAnimatorBuffer(); }
    int32_t GetAnimatorBufferLen() override { return stage_.GetAnimatorBufferLen(); }

    void beginExport(int32_t len) override {
        if (ab_) ab_->beginExport(len);
    }
    void endExport() override {
        if (ab_) ab_->endExport();
    }
    bool exportRunning() override { return ab_ && ab_->state().ExportAktiv; }
    bool songEndReached() override { return ab_ && ab_->state().SongEndeErreicht; }
    void TaktAufNull() override {
        if (ab_) ab_->TaktAufNull();
    }
    void updateWindow() override { k_.mainWindow->messageQueue(); }
    void loopOff() override {
        if (ab_) ab_->setLoopSwitch(false);
    }
    void PlayInit(std::string_view mode) override {
        if (ab_) ab_->PlayInit(mode);
    }
    void AllStop(std::string_view mode) override {
        if (ab_) ab_->AllStop(mode);
    }
    int32_t stopCore() override { return ab_ ? ab_->stopAndExportCore() : 0; }
    bool playing() override { return k_.playbackState.Spielt != playback::PlayState::Stopped; }
    int32_t restartMark() override { return ab_ ? ab_->state().NeustartZaehler : 0; }
    bool padPageShown() override { return k_.seiten->SeiteAktiv(static_cast<int>(core::PageBit::Pads)); }
    bool visualiserPageShown() override { return k_.seiten->SeiteAktiv(static_cast<int>(core::PageBit::Visualiser)); }
    void stopButton(int16_t state) override {
        k_.seiten->setElementNow(kStopButton, state);
    }
    void showMixName(const std::string& t) override { k_.seiten->Textanzeige("Mix", t, 0); }
    // The MP3 window (the encode form with its progress window).
    bool MP3Encode(const std::string& wav, const std::string& mp3File, int32_t rate) override {
        if (!mp3) return (core::reportFirstUse("export", "MP3Encode"), false);
        mp3->encode.StartFile(wav, mp3File, rate, true);
        return !mp3->MP3Abbruch;
    }
    playback::Mp3Forms* mp3 = nullptr;

    // The AVI finish: the visualiser front builds the video from the exported sound while the
    // progress window shows its status.
    void SetSongInfo(const std::string& info) override {
        if (front_) front_->SetSongInfo(info);
    }
    void SetSoundPointer(intptr_t address, int32_t length) override {
        if (auto* control = dynamic_cast<playback::VisualiserFrontControl*>(front_))
            control->SetSoundPointer(address, length);
    }
    void WerkzeugBefehl(const std::string& command) override {
        if (k_.playbackServices) k_.playbackServices->WerkzeugBefehl(command);
    }
    void StartWavExport(const std::string& avi, int32_t w, int32_t h, int32_t fps, bool sound,
                        const std::string& wav) override {
        callVisualiserFront(front_, "StartWavExport",
                            {com::Value(avi), com::Value(w), com::Value(h), com::Value(fps),
                             com::Value(static_cast<int32_t>(sound ? 1 : 0)), com::Value(wav)});
    }
    int32_t GetExportStatus() override { return callVisualiserFront(front_, "GetExportStatus", {}).value_or(-1); }
    int32_t GetExportResult() override { return callVisualiserFront(front_, "GetExportResult", {}).value_or(-1); }
    void CancelExport() override { callVisualiserFront(front_, "CancelExport", {}); }
    std::string AnimatorOrdner() override { return k_.config.YaxoOrdner + "ANIMATOR\\"; }
    // One pass over what waits, then the pause. Never "until nothing is left": with the
    // visualiser drawing and a timer due again after every slow pass, that would not end.
    void pumpSleep(int32_t ms) override {
        gui::pumpOnce();
        sys::sleepMs(ms);
    }

  private:
    ui::StartContext& k_;
    const std::unique_ptr<playback::SongPlayer>& ab_;
    playback::EndstufePort& stage_;
    song::DialogLibrary*& dialogs_;
    playback::ProgressWindow*& progress_;
    playback::VisualiserPort* front_;

  public:
    // ---- not connected yet ----
    void clearPassCounters() override { core::reportFirstUse("export", "clearPassCounters"); }
    void clearSampleDrag() override { core::reportFirstUse("export", "clearSampleDrag"); }
    void finishCrossFade() override {
        core::reportFirstUse("export", "finishCrossFade");}
    void invalidatePlayCursor() override {
        core::reportFirstUse("export", "invalidatePlayCursor");}
    void setRestartMark(int32_t v) override { core::reportFirstUse("export", "NeustartMarke"); }
};

// Imports and takes over the dialog library, the engine and the program's texts. The MP3
// window, the effect studio's render and the tool results stay recorded no-ops until their
// hosts bind them.
class ProgramTakes : public song::ui::TakePort {
  public:
    ProgramTakes(ui::StartContext& k, playback::EnginePort& engine, song::DialogLibrary*& dialogs,
                 const std::function<void()>& sampleListNew)
        : k_(k), engine_(engine), dialogs_(dialogs), sampleListNew_(sampleListNew) {}

    std::string text(int slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    void Effektstop(std::string_view mode) override {
        if (k_.playbackServices) k_.playbackServices->Effektstop(mode);
    }
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override {
        if (!k_.texts) return core::Answer::Ok;
        return static_cast<core::Answer>(k_.texts->MeldungsBox(prompt, static_cast<int>(kind), text(titleSlot)));
    }
    void hourglass(bool on) override { k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Invisible); }
    void log(const std::string& line) override { sys::debugLog(line); }
    void setCurrentFolder(const std::string& folder) override { sys::setCurrentFolder(folder); }
    std::string currentFolder() override { return sys::currentFolder(); }
    std::string importDialog() override {
        if (!dialogs_) {
            reportFirstUse("import", "DoWaveImportDlg");
            return {};
        }
        dialogs_->DoWaveImportDlg(0, 0);
        std::string r = dialogs_->DLG_GetResult();
        if (const size_t nul = r.find('\0'); nul != std::string::npos) r.resize(nul);
        return r;
    }
    void stopPlayback() override {
        engine_.AStop();
        engine_.ADSoff();
        if (k_.playbackServices) k_.playbackServices->PlaybackStop();
    }
    void rebuildList(int32_t, bool) override {
        if (sampleListNew_) sampleListNew_();
    }
    bool pageActive(int32_t bit) override { return k_.seiten->SeiteAktiv(bit); }
    int32_t elementValue(int32_t onr) override { return k_.seiten->elementValue(onr); }
    void Textanzeige(std::string_view field, const std::string& t) override {
        k_.seiten->Textanzeige(std::string(field), t, 0);
    }
    intptr_t REffekt(std::string_view word, intptr_t value) override { return engine_.REffekt(word, value); }
    int32_t BWaveDauer(sys::FileHandle handle, int32_t offset) override {
        return ::BWaveDauer(static_cast<int32_t>(handle), offset, 0);
    }
    std::string InstallWurzel() override { return k_.config.InstallWurzel; }
    // The MP3 decoding window (the decode form with its progress window).
    bool MP3Decode(const std::string& mp3File, const std::string& wav) override {
        if (!mp3) return (core::reportFirstUse("takes", "MP3Decode"), false);
        mp3->decode.StartFile(mp3File, wav, true);
        return !mp3->MP3Abbruch;
    }
    playback::Mp3Forms* mp3 = nullptr;
    // The tool work file's new copy (the Hyper's recording) and a tool's last saved take.
    std::string WerkdateiNeu() override { return k_.audio.WerkdateiNeu; }
    std::string WerkzeugErgebnis() override {
        auto* binding = dynamic_cast<PlaybackBinding*>(k_.playbackServices);
        return binding ? binding->tools().voices().lastTake : std::string();
    }

  private:
    ui::StartContext& k_;
    playback::EnginePort& engine_;
    song::DialogLibrary*& dialogs_;
    const std::function<void()>& sampleListNew_;

  public:
    // ---- not connected yet ----
    void AktiviereGruppe(int32_t onr, int32_t wie, std::string_view modus) override {
        core::reportFirstUse("takes", "AktiviereGruppe");
    }
    int32_t EffektSampleNr() override { core::reportFirstUse("takes", "EffektSampleNr"); return 0; }
    song::ui::RenderResult RenderFile(const std::string& source, const std::string& file, bool header, int32_t emptyBars) override {
        core::reportFirstUse("takes", "RenderFile");
        return song::ui::RenderResult::Failed;
    }
    std::string SpielerTemp() override { core::reportFirstUse("takes", "SpielerTemp"); return {}; }
    void StretchPlay(std::string_view mode) override { core::reportFirstUse("takes", "StretchPlay"); }
    void SzeneAktivieren(std::string_view name, int32_t modus) override {
        core::reportFirstUse("takes", "SzeneAktivieren");
    }
    void ZeigeWindow() override { core::reportFirstUse("takes", "ZeigeWindow"); }
    std::string effectSampleName() override { core::reportFirstUse("takes", "effectSampleName"); return {}; }
    void highlightCurrent() override { core::reportFirstUse("takes", "highlightCurrent"); }
    void readKeysOnce() override { core::reportFirstUse("takes", "readKeysOnce"); }
    void repaint() override { core::reportFirstUse("takes", "repaint"); }
    void setElementValue(int32_t onr, int32_t value) override {
        core::reportFirstUse("takes", "Wert");
    }
    void setSlider(int32_t onr, int32_t value) override {
        core::reportFirstUse("takes", "setSlider");
    }
    int32_t tilesDrawn() override { core::reportFirstUse("takes", "tilesDrawn"); return 0; }
};

class SongPlayerBinding : public PlaybackBinding {
  public:
    SongPlayerBinding(ui::StartContext& k, SongTables& tables, PortFactory ports)
        : k_(k), tables_(tables), factory_(std::move(ports)), ui_(k), routines_(k.tools, k), drumWidgets_(k),
          desk_(k), toolHost_(toolHost(k, *this)) {
        routines_.tools = toolHost_.get();
    }

    ~SongPlayerBinding() override {
        routines_.visualiserHost = nullptr;  // the host goes before the player that calls it
        toolHost_->tools().boost().setStage(nullptr);
        if (ab_) ctx_->Archive.engineStopped = nullptr;  // the song context outlives the player
        // The engine may outlive the drums: it reads no freed matrix.
        if (drums_) ports_.engine->RpDrum("Adrum", nullptr, 0);
    }

    void afterAInit() override {
        if (ab_ == nullptr && factory_) create();
        if (ab_) ab_->handLoopTable();
        if (drums_) {
            drums_->readTempNames();
            k_.audio.clickPreviewTemp = drums_->tempNames().clickPreview;
            k_.audio.spokenPreviewTemp = drums_->tempNames().spokenPreview;
            if (k_.svc && !k_.svc->SystemOrdner.empty()) drums_->SystemOrdner = k_.svc->SystemOrdner;
            drums_->ProgrammOrdner = k_.config.ProgrammPfad;
            ports_.engine->RpDrum("Adrum", drums_->matrix().address(), 0);
        }
    }
    playback::Drums* drums() const override { return drums_.get(); }

    void ReadDrumSpur() override {
        if (drums_) drums_->ReadDrumSpur();
        else core::reportFirstUse("playback", "ReadDrumSpur");
    }
    playback::SongPlayer* songPlayer() const override { return ab_.get(); }
    playback::EffectStudioPort* effectStudio() const override { return ports_.effectStudio.get(); }
    void setStyle(int16_t style) override {
        k_.config.ed.StilNummer = style;
        core::SetSpeed(k_.config.ed);
        song::SongContext* model = ctx_ ? ctx_ : tables_.context();
        if (model != nullptr) model->setStyle(style);
        if (!ab_) return;  // the player and the studio take the bar when they are made
        ab_->takeBarLength();
        playback::EffectStudioPort& studio = ports_.effectStudio ? *ports_.effectStudio : withoutEffectStudio_;
        studio.SetTaktSamples(ctx_->ed().TaktBytes / 4);
        // The time-stretch tempos start from the new base tempo.
        if (ctx_->ed().Special()) k_.playbackState.stretch = {ctx_->ed().BasisTempo, ctx_->ed().BasisTempo};
    }
    playback::VisualiserPort* visualiser() const override { return ports_.visualiser.get(); }
    playback::MixerControls* mixerControls() const override { return controls_ ? &controls_->controls() : nullptr; }
    playback::EndstufePort* outputStage() const override { return ab_ ? ports_.endstufe.get() : nullptr; }
    ArrangerBinding* arranger() const override { return arranger_.get(); }

    void PlayBufferUpdate() override {
        if (ab_) ab_->PlayBufferUpdate();
        else core::reportFirstUse("playback", "PlayBufferUpdate");
    }
    void PlayUpdate(int startphase) override {
        if (ab_) ab_->PlayUpdate(startphase);
        else core::reportFirstUse("playback", "PlayUpdate");
    }
    void AllStop(std::string_view modus) override {
        if (ab_) ab_->AllStop(modus);
        else core::reportFirstUse("playback", "AllStop");
    }
    void PlaybackStop() override {
        if (ab_) ab_->PlaybackStop();
        else core::reportFirstUse("playback", "PlaybackStop");
    }
    void PlayInit(std::string_view modus) override {
        if (ab_) ab_->PlayInit(modus);
        else core::reportFirstUse("playback", "PlayInit");
    }
    void SofortAus(std::string_view modus) override {
        if (ab_) ab_->SofortAus(modus);
        else core::reportFirstUse("playback", "SofortAus");
    }
    void RotPlayRestart() override {
        if (ab_) ab_->RotPlayRestart();
        else core::reportFirstUse("playback", "RotPlayRestart");
    }
    void TaktAufNull() override {
        if (ab_) ab_->TaktAufNull();
        else core::reportFirstUse("playback", "TaktAufNull");
    }
    int32_t ringPartsFed() override { return ab_ ? ab_->ringPartsFed() : 0; }
    bool SetRegler(int32_t handle) override {
        if (controls_) return controls_->controls().SetRegler(handle);
        return (core::reportFirstUse("playback", "SetRegler"), false);
    }
    void MixerReglerSetzen() override {
        if (controls_) controls_->controls().MixerReglerSetzen();
        else core::reportFirstUse("playback", "MixerReglerSetzen");
    }
    void PanReglerAufbauen(std::string_view was) override {
        if (controls_) controls_->controls().PanReglerAufbauen(was);
        else core::reportFirstUse("playback", "PanReglerAufbauen");
    }
    void SpurNummernZeigen() override {
        if (controls_) controls_->controls().SpurNummernZeigen();
        else core::reportFirstUse("playback", "SpurNummernZeigen");
    }
    void VolBars() override {
        if (controls_) controls_->controls().VolBars();
        else core::reportFirstUse("playback", "VolBars");
    }

    // The tool and view switch, the tools' ticks and their ends.
    void WerkzeugBefehl(std::string_view befehl) override { toolHost_->WerkzeugBefehl(befehl); }
    void MainLoop(playback::Tool w) override { toolHost_->MainLoop(w); }
    void QuitTool(playback::Tool w) override { toolHost_->tools().quit(w); }
    void ReleaseTool(playback::Tool w) override { toolHost_->tools().release(w); }
    void DeAktiviereHyper() override { toolHost_->tools().DeAktiviereHyper(); }
    ToolHost& tools() override { return *toolHost_; }
    song::ui::SongExport* songExport() const override { return export_.get(); }
    song::ui::SampleTakes* sampleTakes() const override { return takes_.get(); }
    void TastenAbfrage() override {
        if (padKeys_) padKeys_->TastenAbfrage();
        else core::reportFirstUse("playback", "TastenAbfrage");
    }
    MediaForms* media() const override { return media_.get(); }
    void TimerUpdate() override {
        if (media_) media_->pass();
        if (!tick_) return core::reportFirstUse("playback", "TimerUpdate");
        // The Hyper's state word and recording flag live with the tool switch; the tick
        // serves them.
        playback::ToolState& tools = toolHost_->tools().state();
        tick_->HyperZustand = tools.HyperZustand;
        tick_->HyperAufnahme = tools.HyperAufnahme;
        tick_->TimerUpdate();
        tools.HyperZustand = tick_->HyperZustand;
        tools.HyperAufnahme = tick_->HyperAufnahme;
    }
    playback::Previews* previews() const override { return previews_.get(); }
    playback::EditorHost* editorHost() const override { return rack_ ? &rack_->editor() : nullptr; }
    playback::TickUpdate* tickUpdate() const override { return tick_.get(); }
    playback::DrumRecording* drumRecording() const override { return recording_.get(); }
    void DrumRec(int32_t info) override {
        if (recording_) recording_->DrumRec(info);
        else core::reportFirstUse("playback", "DrumRec");
    }
    void RecZeichne(int32_t position, int32_t track) override {
        if (recording_) recording_->RecZeichne(position, track);
        else core::reportFirstUse("playback", "RecZeichne");
    }
    void SampleVorhoeren(int32_t sample) override {
        previewSample_ = sample;
        if (previews_) previews_->SampleVorhoeren();
        else core::reportFirstUse("playback", "SampleVorhoeren");
    }

  private:
    void create() {
        ctx_ = tables_.context();
        if (ctx_ == nullptr) return;
        ports_ = factory_();
        factory_ = nullptr;
        if (!ports_.engine || !ports_.endstufe) return;
        song_ = std::make_unique<SongPage>(*ctx_, ab_, sampleListNew_);
        arranger_ = arrangerBinding(*ctx_, k_.playbackState, [this] { return ab_.get(); });
        song_->bindArranger(arranger_.get());
        playback::EffectStudioPort& studio = ports_.effectStudio ? *ports_.effectStudio : withoutEffectStudio_;
        playback::VisualiserPort& visualiser = ports_.visualiser ? *ports_.visualiser : withoutVisualiser_;
        if (!ports_.padEffects) ports_.padEffects = std::make_unique<WithoutPadEffects>();
        drums_ = std::make_unique<playback::Drums>(
            *ctx_, k_.parameterStores, k_.playbackState,
            playback::DrumNeighbours{*ports_.engine, *ports_.padEffects, ui_, *song_, drumWidgets_});
        drums_->languageText = [this](std::string_view key) {
            return k_.texts ? k_.texts->text(std::string(key)) : std::string();
        };
        // An empty bar of the effect studio as long as a bar of this edition's material.
        studio.SetTaktSamples(ctx_->ed().TaktBytes / 4);
        ab_ = std::make_unique<playback::SongPlayer>(
            *ctx_, k_.playbackState,
            playback::PlayerNeighbours{*ports_.engine, *ports_.endstufe, visualiser, studio, *song_, ui_,
                                       *drums_, routines_, routines_, routines_, routines_});
        drums_->attachPlayer(ab_.get());
        toolHost_->attachStudio();
        toolHost_->tools().boost().setStage(ports_.endstufe.get());
        if (controlsFactory_) {
            ArrangerBinding* arranger = nullptr;
            arranger = arranger_.get();
            controls_ = controlsFactory_(ControlsParts{*ctx_, *ab_, *ports_.engine, *ports_.endstufe, ui_, *song_,
                                                       routines_, arranger});
            if (controls_) ab_->attachCursor(controls_->cursor());
        }
        exportPort_ = std::make_unique<ProgramExport>(k_, ab_, *ports_.endstufe, dialogs_, progressWindow_,
                                                      ports_.visualiser.get());
        export_ = std::make_unique<song::ui::SongExport>(*ctx_, *exportPort_);
        takePort_ = std::make_unique<ProgramTakes>(k_, *ports_.engine, dialogs_, sampleListNew_);
        takes_ = std::make_unique<song::ui::SampleTakes>(*ctx_, *takePort_, k_.playbackState.stretch);
        song_->bindSongSide(export_.get(), takes_.get());
        // A sample's length as the engine reads it (0 when unreadable).
        if (!ctx_->svc.waveDauer)
            ctx_->svc.waveDauer = [](const std::string& path) { return ::AWaveDauer(path.c_str()); };
        if (!ctx_->svc.openWaveLength)
            ctx_->svc.openWaveLength = [](int32_t h, int64_t size) {
                return ::BWaveDauer(h, 0, static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
            };
        createMedia();
        createRecordingAndPreviews();
        rack_ = rackBinding(RackParts{k_, *ctx_, *ports_.engine, studio, *ports_.endstufe, *toolHost_, *ab_, *drums_,
                                      *previews_});
        routines_.rack = rack_.get();
        // Archives may be reopened only while the engine plays nothing: no song, no preview.
        ctx_->Archive.engineStopped = [this] {
            return k_.playbackState.Spielt == playback::PlayState::Stopped && !ab_->state().EffektVorhoeren &&
                   !ab_->state().EffektPlayerLaeuft;
        };
    }

    void createMedia() {
        song::ui::SongExport* exporter = nullptr;
        exporter = export_.get();
        media_ = mediaForms(
            MediaParts{k_, *ctx_, *ab_, *ports_.endstufe, ports_.visualiser.get(), exporter, progressWindow_});
        media_->bindDialogControl(dialogControl_);
        exportPort_->mp3 = &media_->mp3();
        takePort_->mp3 = &media_->mp3();
        routines_.visualiserHost = &media_->visualiser();
    }

    void createRecordingAndPreviews() {
        const playback::RecordingNeighbours n{*ctx_, *ports_.engine, *song_, ui_, desk_, drumWidgets_};
        recording_ = std::make_unique<playback::DrumRecording>(*drums_, *ab_, n);
        drums_->onPadHit = [this](int pad) { recording_->DrumRec(pad); };
        drums_->onRecordingEnd = [this] { recording_->DrumRec(17); };
        padKeys_ = std::make_unique<playback::PadKeys>(
            *drums_, *recording_, n,
            playback::PadKeys::Conditions{[this] { return k_.loop.SchleifenZaehler; },
                                          [this] { return k_.tools.active(playback::Tool::Scratch); },
                                          [this] { return k_.tools.active(playback::Tool::Robot); },
                                          [this] { media_->visualiser().AnimatorZustandAbfragen(); }});
        playback::PreviewHooks previewHooks;
        previewHooks.selection = [this] { return playback::PreviewSelection{previewSample_, 0, 0}; };
        // The time-stretch source sample into the engine's sample player.
        previewHooks.loadStretchSample = [this] {
            if (rack_ && takes_) rack_->rack().LadeEffekt(takes_->ZeitQuelle);
        };
        previews_ = std::make_unique<playback::Previews>(
            *drums_, *ab_, k_.playbackState,
            playback::PreviewNeighbours{*ctx_, *ports_.engine, *ports_.endstufe, ui_, desk_, routines_},
            previewHooks);
        playback::TickHooks tickHooks;
        tickHooks.selectSample = [this](int32_t sample) { previewSample_ = sample; };
        tickHooks.SampleVorhoeren = [this] { previews_->SampleVorhoeren(); };
        tickHooks.WerkzeugBefehl = [this](std::string_view word) { WerkzeugBefehl(word); };
        tickHooks.VolBars = [this] { VolBars(); };
        tickHooks.draggedGroupButton = [this] { return dragStep_ ? dragStep_() : 0; };
        tickHooks.activateGroup = [this] {
            if (pageLooks_.activateGroup) pageLooks_.activateGroup();
        };
        tickHooks.groupActivatedAt = [this] { return pageLooks_.groupActivatedAt ? pageLooks_.groupActivatedAt() : 0; };
        desk_.drawGroupLit = [this](int32_t onr) {
            if (pageLooks_.drawGroupLit) pageLooks_.drawGroupLit(onr);
        };
        tickHooks.HilfeTextZeigen = [this](playback::WindowPoint m) {
            if (pageLooks_.showQuickHelp) pageLooks_.showQuickHelp(m);
        };
        tickHooks.HilfeTextVerstecken = [this] {
            if (pageLooks_.hideQuickHelp) pageLooks_.hideQuickHelp();
        };
        tickHooks.StarteHyperPlayer = [this] { toolHost_->hyper().StarteHyperPlayer(); };
        tickHooks.PlaybackVolume = [this](int32_t volume) {
            if (ports_.effectStudio) ports_.effectStudio->PlaybackVolume(volume);
        };
        tickHooks.hyperTakeFile = [this] { return k_.audio.WerkdateiNeu; };
        tickHooks.TimeEffektSave = [this](std::string_view mode) {
            if (takes_) takes_->TimeEffektSave(mode);
        };
        tickHooks.KonvertAbfrage = [this] {
            if (takes_) takes_->KonvertAbfrage();
        };
        // The arranger's scroll buttons repeat while held; the edge scroll of a drag steps a bar.
        tickHooks.scrollRepeatArmed = [this] { return arranger_ && arranger_->view().WiederholArt != 0; };
        tickHooks.scrollRepeatPass = [this] {
            if (arranger_) arranger_->view().repeatPass(20);
        };
        tickHooks.TaktVor = [this] {
            if (arranger_) arranger_->view().TaktVor();
        };
        tickHooks.TaktZurueck = [this] {
            if (arranger_) arranger_->view().TaktZurueck();
        };
        // A drag of placements (mode 1) or a band (mode 3): the picture or the band frame follows
        // the mouse on every full pass, and the edge scroll watches the view's rows.
        tickHooks.dragging = [this] {
            const int16_t mode = arranger_ ? arranger_->view().Modus : int16_t{song::ui::kIdle};
            return mode == song::ui::kDragging || mode == song::ui::kBand;
        };
        tickHooks.followMouse = [this](playback::WindowPoint m) {
            if (!arranger_) return;
            arranger_->view().followDrag(m.x, m.y);
            arranger_->view().followBand(m.x, m.y);
        };
        // A release that selected a placement opens its sample edit view a few stopped passes later.
        tickHooks.editViewDelay = [this]() -> int16_t* { return arranger_ ? &arranger_->view().SEVerzoegerung : nullptr; };
        tickHooks.openEditView = [this] { openEditView(); };
        desk_.arrangerGeometry = [this] {
            if (!arranger_ || arranger_->view().ansicht().ZeilenHoehe <= 0) return playback::ArrangerGeometry{};
            const song::ui::SpurenAnsicht& a = arranger_->view().ansicht();
            return playback::ArrangerGeometry{a.UrsprungX, a.UrsprungY, a.ZeilenHoehe + a.ZeilenAbstand, a.ZeilenHoehe,
                                              a.TaktBreite};
        };
        tickHooks.ASetCur = [this](int32_t restore) {
            if (k_.engine) k_.engine->ASetCur(restore);
        };
        tick_ = std::make_unique<playback::TickUpdate>(
            *drums_, *ab_, k_.playbackState, playback::TickNeighbours{*ctx_, *ports_.engine, ui_, desk_, routines_},
            tickHooks);
        song_->stopped = [this] { tick_->noteStop(); };
    }

    // The sample edit view over the arranger's selected placement: its strip at the placement's
    // place in the track's row, its trims and its volume.
    void openEditView() {
        ui::widgets::Grafik_FX* w = k_.seiten ? k_.seiten->widgetObject() : nullptr;
        if (!arranger_ || !w || !ctx_) return;
        const song::ui::ArrangerView& v = arranger_->view();
        const int32_t t = v.BearbeiteteSpur, i = v.BearbeitetePlatzierung;
        if (!ctx_->trackValid(t) || i < 0 || i >= song::kMaxPlatzierungen) return;
        const song::Platzierung& pl = ctx_->Spuren[size_t(t)].Slots[size_t(i)];
        if (!ctx_->Bib.valid(pl.SampleNr)) return;
        const song::ui::SpurenAnsicht& a = v.ansicht();
        ui::widgets::SampleEditArea area;
        area.ZielX = kit::saturatingCast<int32_t>(std::round(a.UrsprungX + v.p() * (pl.Pos - a.LinkerTick)));
        area.ZielY = v.rowTop(t);
        area.SampleBreite = int32_t(ctx_->Bib.Takte[size_t(pl.SampleNr)]) * a.TaktBreite;
        area.SampleHoehe = a.ZeilenHoehe;
        area.PixelProTakt = a.TaktBreite;
        area.AnfangsOffset = pl.Links;
        area.EndOffset = pl.Rechts;
        area.Volume = pl.Volume + 16384;
        area.BilschirmBreite = v.viewWidth();
        area.ZielHDC = a.ZielHDC;
        area.ZielHWND = k_.mainWindow ? k_.mainWindow->handle() : 0;
        w->SEEditInit(area);
    }

    ui::StartContext& k_;
    SongTables& tables_;
    PortFactory factory_;
    song::SongContext* ctx_ = nullptr;
    PlaybackPorts ports_;
    WithoutVisualiser withoutVisualiser_;
    WithoutEffectStudio withoutEffectStudio_;
    Surface ui_;
    UnboundRoutines routines_;
    HeldDrumWidgets drumWidgets_;
    std::unique_ptr<ArrangerBinding> arranger_;  // before the page that forwards to it
    WindowDesk desk_;
    int32_t previewSample_ = 0;
    std::unique_ptr<SongPage> song_;
    std::unique_ptr<ProgramExport> exportPort_;
    std::unique_ptr<song::ui::SongExport> export_;
    std::unique_ptr<ProgramTakes> takePort_;
    std::unique_ptr<song::ui::SampleTakes> takes_;
    std::unique_ptr<playback::Drums> drums_;
    std::unique_ptr<ToolHost> toolHost_;
    std::unique_ptr<playback::SongPlayer> ab_;  // it goes before the ports it drives
    std::unique_ptr<playback::DrumRecording> recording_;
    std::unique_ptr<playback::PadKeys> padKeys_;
    std::unique_ptr<playback::Previews> previews_;
    std::unique_ptr<playback::TickUpdate> tick_;
    std::unique_ptr<ControlsBinding> controls_;  // goes before the player it reads
    std::unique_ptr<MediaForms> media_;          // goes before the player and the export it calls
    std::unique_ptr<RackBinding> rack_;          // goes before everything it drives

  public:
    // ---- the effect rack, the booster and the wave editor host ----
    void EffektEinstellen(int32_t onr) override {
        if (rack_) rack_->rack().EffektEinstellen(onr);
        else core::reportFirstUse("playback", "EffektEinstellen");
    }
    void BoostEinstellen(std::string_view onr) override {
        if (rack_) rack_->booster().BoostEinstellen(onr);
        else core::reportFirstUse("playback", "BoostEinstellen");
    }
    void BoostEQSetzen() override {
        if (rack_) rack_->booster().BoostEQSetzen();
        else core::reportFirstUse("playback", "BoostEQSetzen");
    }
    void EditorBefehl(int32_t onr) override {
        if (rack_) rack_->editor().EditorBefehl(onr);
        else core::reportFirstUse("playback", "EditorBefehl");
    }
    void EffektPlay(std::string_view mode) override {
        if (rack_) rack_->rack().EffektPlay(mode);
        else core::reportFirstUse("playback", "EffektPlay");
    }
    void Effektstop(std::string_view mode) override {
        if (rack_) rack_->rack().Effektstop(mode);
        else core::reportFirstUse("playback", "Effektstop");
    }
    void LadeEffekt(int32_t sample) override {
        if (rack_) rack_->rack().LadeEffekt(sample);
        else core::reportFirstUse("playback", "LadeEffekt");
    }
    void EffektStudioInit() override {
        if (rack_) rack_->rack().EffektStudioInit();
        else core::reportFirstUse("playback", "EffektStudioInit");
    }
    void DrumEffekteAnzeigen() override {
        if (rack_) rack_->rack().DrumEffekteAnzeigen();
        else core::reportFirstUse("playback", "DrumEffekteAnzeigen");
    }
    void setEffectSample(int32_t sample) override {
        if (!rack_) return core::reportFirstUse("playback", "setEffectSample");
        playback::EffectSampleState& s = rack_->sample();
        // A newly chosen sample is converted again: the edit flags belong to the one before.
        if (sample != s.EffektSampleNr) {
            s.WorkFileBearbeitet = false;
            s.GeladenesSample = 0;
        }
        s.EffektSampleNr = sample;
    }
    void markNewEffectSample() override {
        if (rack_) rack_->sample().freshOpen = true;
        else core::reportFirstUse("playback", "markNewEffectSample");
    }
    void clearEffectWave() override {
        if (rack_) rack_->sample().GeladenesSample = 0;
        else core::reportFirstUse("playback", "clearEffectWave");
    }
    int32_t effectSample() override { return rack_ ? rack_->sample().EffektSampleNr : 0; }
};

}  // namespace

PlaybackPorts realPorts() {
    PlaybackPorts p;
    p.engine = std::make_unique<playback::Zul32d5Engine>();
    p.endstufe = std::make_unique<playback::EndstufeControl>(kEndstufeProgId);
    p.effectStudio = std::make_unique<playback::EffectStudioControl>(kDspkernProgId);
    p.visualiser = std::make_unique<playback::VisualiserFrontControl>(core::animator::kHostProgId);
    p.padEffects = realPadEffects();
    return p;
}

std::unique_ptr<PlaybackBinding> playbackBinding(ui::StartContext& k, SongTables& tables, PortFactory ports) {
    return std::make_unique<SongPlayerBinding>(k, tables, std::move(ports));
}

}  // namespace yx::app
