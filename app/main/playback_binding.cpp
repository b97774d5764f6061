#include "app/main/playback_binding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/animator_dispatch.h"
#include "app/main/arranger_binding.h"
#include "app/main/controls_binding.h"
#include "app/main/dialog_binding.h"
#include "app/main/drum_widgets_binding.h"
#include "app/main/export_binding.h"
#include "app/main/input_binding.h"
#include "app/main/media_binding.h"
#include "app/main/page_binding.h"
#include "app/main/player_routines_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_page_binding.h"
#include "app/main/takes_binding.h"
#include "app/main/window_desk_binding.h"
#include "app/main/window_surface_binding.h"
#include "app/playback/drum_ports.h"
#include "app/playback/ports_real.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "app/playback/tick_update.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/song/ui/song_export.h"
#include "app/ui/commands/release_commands.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "engine/zul32d5.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/required.h"
#include "platform/sys/log.h"

namespace yx::app {

ui::commands::ObjectCommands& PlaybackBinding::objectCommands() const { return input_().commands(); }

ui::commands::ReleaseCommands& PlaybackBinding::releaseCommands() const { return input_().releases(); }

namespace {

[[noreturn]] void usedBeforeStart(std::string_view use) {
    kit::stopIncomplete(std::string(use) + " used before the engine started");
}

// What the playing parts take from the binding that makes them: the parts made before the
// engine started, and the binding's own pieces that exist from the start.
struct PlayingNeighbours {
    const PlaybackParts& parts;
    song::SongContext& song;
    PlaybackBinding& binding;
    WindowSurface& ui;
    Mp3Window& mp3;
    ToolHost& tools;
    // The sample the previews play when asked (the binding keeps it from the start).
    const int32_t& previewSample;
    ArrangerBinding& arranger;
    const core::Slot<int32_t()>& dragStep;
    const core::Slot<song::ui::SampleDrag&()>& sampleDrag;
    const core::Slot<playback::SongTakeRecorder&()>& songTake;
    const core::Slot<song::ui::VideoExportPort&()>& videoExport;
    const core::Slot<bool()>& pageKeyPass;
    const core::Slot<std::unique_ptr<playback::DrumPads>(const playback::DrumPadNeeds&)>& drumPads;
    const core::Slot<std::unique_ptr<playback::WaveEditor>(const playback::WaveEditorNeeds&)>& waveEditor;
};

// The parts made at the first AInit, in this order; each goes before what it uses, and all
// are there once the constructor has returned.
class Playing final : public PlayingParts {
  public:
    Playing(const PlayingNeighbours& n, PlaybackPorts ports)
        : n_(n),
          p_(n.parts),
          k_(n.parts.k),
          ctx_(n.song),
          ports_(std::move(ports)),
          arranger_(n.arranger),
          song_(ctx_, arranger_, p_.sampleList, export_, takes_),
          drumWidgets_(p_.pages, controls_),
          routines_(n.tools, p_.pages, rack_, n.songTake),
          desk_(k_, p_.pages, arranger_) {
        drumPads_ = n_.drumPads(playback::DrumPadNeeds{
            ctx_, k_.parameterStores, k_.playbackState, *ports_.engine, n_.ui, song_, desk_,
            drumWidgets_, [this](std::string_view key) { return k_.texts->text(std::string(key)); },
            [this]() -> playback::SongPlayer& { return *ab_; },
            playback::PadKeyConditions{[this] { return k_.loop.SchleifenZaehler; },
                                       [this] { return k_.tools.active(playback::Tool::Scratch); },
                                       [this] { return k_.tools.active(playback::Tool::Robot); },
                                       [this] { return n_.pageKeyPass(); }}});
        // An empty bar of the effect studio as long as a bar of this edition's material.
        ports_.effectStudio->SetBarSamples(ctx_.ed().TaktBytes / 4);
        cursor_ = cursorParts(k_, p_.pages, arranger_, *this);
        ab_ = std::make_unique<playback::SongPlayer>(
            ctx_, k_.playbackState,
            playback::PlayerNeighbours{*ports_.engine, *ports_.endstufe, *ports_.visualiser, *ports_.effectStudio,
                                       song_, n_.ui, drums(), routines_, routines_, routines_, routines_},
            cursor_->neighbours());
        controls_ = controlsBinding(
            k_, ControlsParts{ctx_, *ab_, cursor_->neighbours(), *ports_.engine, *ports_.endstufe, n_.ui, song_, routines_, arranger_,
                              p_.pages, p_.sampleList, drums(), n_.tools, *this, n_.binding});
        createPreviews();
        createTick();
        exportPort_ = std::make_unique<ProgramExport>(ExportParts{k_, *ab_, *ports_.endstufe, *tick_, p_.dialogs,
                                                                  p_.progress, n_.mp3.forms(), n_.tools,
                                                                  n_.sampleDrag, n_.videoExport});
        export_ = std::make_unique<song::ui::SongExport>(ctx_, *exportPort_);
        takePort_ = std::make_unique<ProgramTakes>(TakeParts{k_, ctx_, *ports_.engine, *ports_.effectStudio,
                                                             n_.binding, *this, p_.dialogs, p_.pages, p_.sampleList,
                                                             n_.mp3.forms(), n_.tools});
        takes_ = std::make_unique<song::ui::SampleTakes>(ctx_, *takePort_, k_.playbackState.stretch);
        media_ = mediaForms(MediaParts{k_, ctx_, *ab_, *ports_.endstufe, *ports_.visualiser, *export_, p_.progress,
                                       n_.mp3.forms(), p_.dialogControl});
        rack_ = rackBinding(RackParts{k_, p_.pages, ctx_, *ports_.engine, *ports_.effectStudio, *ports_.endstufe,
                                      n_.tools, *ab_, drums(), *previews_,
                                      [this](const playback::WaveEditorNeeds& needs) { return n_.waveEditor(needs); }});
        // A sample's length as the engine reads it (0 when unreadable).
        if (!ctx_.svc.waveLength)
            ctx_.svc.waveLength = [](const std::string& path) { return ::AWaveDauer(path.c_str()); };
        if (!ctx_.svc.openWaveLength)
            ctx_.svc.openWaveLength = [](int32_t h, int64_t size) {
                return ::BWaveDauer(h, 0, static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)));
            };
        // Archives may be reopened only while the engine plays nothing: no song, no preview.
        ctx_.Archive.engineStopped = [this] {
            return k_.playbackState.Spielt == playback::PlayState::Stopped && !ab_->state().EffektVorhoeren &&
                   !ab_->state().EffektPlayerLaeuft;
        };
    }

    ~Playing() override {
        ctx_.Archive.engineStopped = nullptr;  // the song context outlives the player
        // The engine may outlive the drums: it reads no freed matrix.
        ports_.engine->RpDrum("Adrum", nullptr, 0);
    }

    playback::SongPlayer& songPlayer() override { return *ab_; }
    playback::EffectStudioControl& effectStudio() override { return *ports_.effectStudio; }
    playback::VisualiserFrontControl& visualiser() override { return *ports_.visualiser; }
    playback::EndstufePort& outputStage() override { return *ports_.endstufe; }
    playback::DrumsPort& drums() override { return drumPads_->drums(); }
    playback::Previews& previews() override { return *previews_; }
    playback::DrumRecordingPort& drumRecording() override { return drumPads_->recording(); }
    playback::TickUpdate& tickUpdate() override { return *tick_; }
    playback::MixerControls& mixerControls() override { return controls_->controls(); }
    playback::VisualiserRecordingPort& songTake() override { return routines_; }
    RackBinding& rack() override { return *rack_; }
    ArrangerBinding& arranger() override { return arranger_; }
    song::ui::SongExport& songExport() override { return *export_; }
    song::ui::SampleTakes& sampleTakes() override { return *takes_; }
    MediaForms& media() override { return *media_; }
    playback::PadKeyPoll& padKeys() { return drumPads_->padKeys(); }
    playback::EnginePort& engine() { return *ports_.engine; }
    song::SongContext& song() { return ctx_; }

  private:
    void createPreviews() {
        playback::PreviewHooks hooks;
        hooks.selection = [this] { return playback::PreviewSelection{n_.previewSample, 0, 0}; };
        // The preview ends what the arranger was doing: its scroll repeat, a pending sample
        // edit view and the drag picture of a sample drag.
        hooks.stopScrollRepeat = [this] { arranger_.view().stopRepeat(); };
        hooks.cancelEditView = [this] { arranger_.view().SEVerzoegerung = 0; };
        // The time-stretch source sample into the engine's sample player.
        hooks.loadStretchSample = [this] { rack_->rack().LadeEffekt(takes_->ZeitQuelle); };
        hooks.endSampleDrag = [this] { n_.sampleDrag().SampiAus(); };
        previews_ = std::make_unique<playback::Previews>(
            drums(), *ab_, k_.playbackState,
            playback::PreviewNeighbours{ctx_, *ports_.engine, *ports_.endstufe, n_.ui, desk_, routines_}, hooks);
    }

    void createTick() {
        playback::TickHooks h;
        h.selectSample = [this](int32_t sample) { n_.binding.selectPreviewSample(sample); };
        h.SampleVorhoeren = [this] { previews_->SampleVorhoeren(); };
        h.WerkzeugBefehl = [this](std::string_view word) { n_.tools.WerkzeugBefehl(word); };
        h.playPreviousEffect = [this] { rack_->rack().EffektPlay("alt"); };
        h.VolBars = [this] { controls_->controls().VolBars(); };
        h.draggedGroupButton = [this] { return n_.dragStep(); };
        // The blink's group: a group page without a chosen button gets the current group's.
        h.activateGroup = [this] { p_.pages.scene().reactivateGroup(); };
        h.groupActivatedAt = [this] { return p_.pages.scene().state().BlinkStart; };
        // The quick help of the element under a resting mouse, and its end when it moves.
        h.HilfeTextZeigen = [this](playback::WindowPoint m) { p_.pages.showQuickHelp(m.x, m.y); };
        h.HilfeTextVerstecken = [this] { p_.pages.hideQuickHelp(); };
        h.StarteHyperPlayer = [this] { n_.tools.hyper().StarteHyperPlayer(); };
        h.PlaybackVolume = [this](int32_t volume) { ports_.effectStudio->PlaybackVolume(volume); };
        h.hyperTakeFile = [this] { return k_.audio.WerkdateiNeu; };
        h.TimeEffektSave = [this](std::string_view mode) { takes_->TimeEffektSave(mode); };
        h.KonvertAbfrage = [this] { takes_->KonvertAbfrage(); };
        // The sample list's and the arranger's scroll sliders set targets; the step moves the
        // list and the view there.
        h.listScrollStep = [this] {
            song::ui::SampleList& l = p_.sampleList.list();
            if (l.ZielZeile == l.ErsteZeile) return false;
            l.timerTick();
            return true;
        };
        h.arrangerScrollStep = [this] { return controls_->arrangerScrollStep(); };
        // The arranger's scroll buttons repeat while held; the edge scroll of a drag steps a bar.
        h.scrollRepeatArmed = [this] { return arranger_.view().WiederholArt != 0; };
        h.scrollRepeatPass = [this] { arranger_.view().repeatPass(20); };
        h.TaktVor = [this] {
            arranger_.view().TaktTastenCursor = false;
            arranger_.view().TaktVor();
        };
        h.TaktZurueck = [this] {
            arranger_.view().TaktTastenCursor = false;
            arranger_.view().TaktZurueck();
        };
        // A drag of placements (mode 1) or a band (mode 3): the picture or the band frame follows
        // the mouse on every full pass, and the edge scroll watches the view's rows.
        h.dragging = [this] {
            const int16_t mode = arranger_.view().Modus;
            return mode == song::ui::kDragging || mode == song::ui::kBand;
        };
        h.followMouse = [this](playback::WindowPoint m) {
            arranger_.view().followDrag(m.x, m.y);
            arranger_.view().followBand(m.x, m.y);
        };
        // A release that selected a placement opens its sample edit view a few stopped passes later.
        h.editViewDelay = [this]() -> int16_t* { return &arranger_.view().SEVerzoegerung; };
        h.openEditView = [this] { openEditView(); };
        h.ASetCur = [this](int32_t restore) { k_.engine->ASetCur(restore); };
        tick_ = std::make_unique<playback::TickUpdate>(
            drums(), *ab_, k_.playbackState, playback::TickNeighbours{ctx_, *ports_.engine, n_.ui, desk_, routines_},
            h);
    }

    // The sample edit view over the arranger's selected placement: its strip at the placement's
    // place in the track's row, its trims and its volume.
    void openEditView() {
        ui::widgets::Grafik_FX& w = p_.pages.widgetObject();
        const song::ui::ArrangerView& v = arranger_.view();
        const int32_t t = v.BearbeiteteSpur, i = v.BearbeitetePlatzierung;
        if (!ctx_.trackValid(t) || i < 0 || i >= song::kMaxPlacements) return;
        const song::Platzierung& pl = ctx_.Spuren[size_t(t)].Slots[size_t(i)];
        if (!ctx_.library.valid(pl.SampleNr)) return;
        const song::ui::SpurenAnsicht& a = v.trackView();
        ui::widgets::SampleEditArea area;
        area.ZielX = kit::saturatingCast<int32_t>(std::round(a.UrsprungX + v.p() * (pl.Pos - a.LinkerTick)));
        area.ZielY = v.rowTop(t);
        area.SampleBreite = int32_t(ctx_.library.Takte[size_t(pl.SampleNr)]) * a.TaktBreite;
        area.SampleHoehe = a.ZeilenHoehe;
        area.PixelProTakt = a.TaktBreite;
        area.AnfangsOffset = pl.Links;
        area.EndOffset = pl.Rechts;
        area.Volume = pl.Volume + 16384;
        area.BilschirmBreite = v.viewWidth();
        area.ZielHDC = a.ZielHDC;
        area.ZielHWND = k_.mainWindow->handle();
        w.SEEditInit(area);
    }

    const PlayingNeighbours n_;
    const PlaybackParts& p_;
    ui::StartContext& k_;
    song::SongContext& ctx_;
    PlaybackPorts ports_;
    ArrangerBinding& arranger_;
    SongPage song_;
    PageDrumWidgets drumWidgets_;
    PlayerRoutines routines_;
    WindowDesk desk_;
    std::unique_ptr<playback::DrumPads> drumPads_;
    std::unique_ptr<CursorParts> cursor_;
    std::unique_ptr<playback::SongPlayer> ab_;
    std::unique_ptr<ControlsBinding> controls_;
    std::unique_ptr<playback::Previews> previews_;
    std::unique_ptr<playback::TickUpdate> tick_;
    std::unique_ptr<ProgramExport> exportPort_;
    std::unique_ptr<song::ui::SongExport> export_;
    std::unique_ptr<ProgramTakes> takePort_;
    std::unique_ptr<song::ui::SampleTakes> takes_;
    std::unique_ptr<MediaForms> media_;
    std::unique_ptr<RackBinding> rack_;
};

class SongPlayerBinding : public PlaybackBinding {
  public:
    SongPlayerBinding(const PlaybackParts& parts, PortFactory ports)
        : p_(parts),
          k_(parts.k),
          factory_(std::move(ports)),
          ui_(parts.k),
          mp3_(parts.progress),
          toolHost_(toolHost(parts.k, *this, parts.tables, parts.pages, parts.dialogControl)) {
        for (const core::SlotBase* slot :
             std::initializer_list<const core::SlotBase*>{&arranger_, &dragStep_, &sampleDrag_, &input_,
                                                          &songTake_, &videoExport_, &pageKeyPass_, &drumPads_, &waveEditor_})
            k_.requiredPlugs.require(*slot);
    }

    ~SongPlayerBinding() override {
        toolHost_->tools().boost().setStage(nullptr);
        playing_.reset();  // before the tool switch the parts use
    }

    void afterAInit() override {
        if (!playing_) create();
        playing_->songPlayer().handLoopTable();
        playback::DrumsPort& drums = playing_->drums();
        drums.readTempNames();
        k_.audio.clickPreviewTemp = drums.tempNames().clickPreview;
        k_.audio.spokenPreviewTemp = drums.tempNames().spokenPreview;
        drums.setFolders(k_.svc->SystemOrdner, k_.config.ProgrammPfad);
        playing_->engine().RpDrum("Adrum", drums.matrix().address(), 0);
    }

    bool engineStarted() const override { return playing_ != nullptr; }
    PlayingParts& playing() const override { return parts("the playing parts"); }
    ToolHost& tools() override { return *toolHost_; }
    void selectPreviewSample(int32_t sample) override { previewSample_ = sample; }

    // The style buttons are on a page, shown once the engine has started.
    void setStyle(int16_t style) override {
        Playing& p = parts("setStyle");
        k_.config.ed.StilNummer = style;
        core::SetSpeed(k_.config.ed);
        song::SongContext& song = p.song();
        song.setStyle(style);
        p.songPlayer().takeBarLength();
        p.effectStudio().SetBarSamples(song.ed().TaktBytes / 4);
        // The time-stretch tempos start from the new base tempo.
        if (song.ed().Special()) k_.playbackState.stretch = {song.ed().BasisTempo, song.ed().BasisTempo};
    }

    // ---- the playback services: the main loop and the commands run once the engine has
    // started ----
    void ReadDrumSpur() override { parts("ReadDrumSpur").drums().ReadDrumSpur(); }
    void TastenAbfrage() override { parts("TastenAbfrage").padKeys().TastenAbfrage(); }
    void PlayBufferUpdate() override { parts("PlayBufferUpdate").songPlayer().PlayBufferUpdate(); }
    bool exporting() const override { return parts("exporting").songPlayer().state().ExportAktiv; }
    void TimerUpdate() override {
        Playing& p = parts("TimerUpdate");
        p.media().pass();
        p.songExport().progressPass();
        // The Hyper's state word and recording flag live with the tool switch; the tick
        // serves them.
        playback::TickUpdate& tick = p.tickUpdate();
        playback::ToolState& tools = toolHost_->tools().state();
        tick.HyperZustand = tools.HyperZustand;
        tick.HyperAufnahme = tools.HyperAufnahme;
        tick.TimerUpdate();
        tools.HyperZustand = tick.HyperZustand;
        tools.HyperAufnahme = tick.HyperAufnahme;
    }
    int64_t timerDueInMs() override { return parts("timerDueInMs").tickUpdate().blinkDueInMs(); }
    void PlayUpdate(int startphase) override { parts("PlayUpdate").songPlayer().PlayUpdate(startphase); }
    // A check of the program's state, not of a connection: the shut-down, the close question
    // and the keyboard's quick stop come during the start-up too, before the engine started
    // and made the player. Nothing plays then, so there is nothing to stop.
    void AllStop(std::string_view modus) override {
        if (engineStarted()) parts("AllStop").songPlayer().AllStop(modus);
    }
    void SofortAus(std::string_view modus) override {
        if (engineStarted()) parts("SofortAus").songPlayer().SofortAus(modus);
    }
    void PlaybackStop() override {
        if (engineStarted()) parts("PlaybackStop").songPlayer().PlaybackStop();
    }
    void PlayInit(std::string_view modus) override { parts("PlayInit").songPlayer().PlayInit(modus); }
    void RotPlayRestart() override { parts("RotPlayRestart").songPlayer().RotPlayRestart(); }
    void TaktAufNull() override { parts("TaktAufNull").songPlayer().TaktAufNull(); }

    // The tool and view switch, the tools' ticks and their ends (the switch exists from the
    // start).
    void WerkzeugBefehl(std::string_view befehl) override { toolHost_->WerkzeugBefehl(befehl); }
    void MainLoop(playback::Tool w) override { toolHost_->MainLoop(w); }
    void QuitTool(playback::Tool w) override { toolHost_->tools().quit(w); }
    void ReleaseTool(playback::Tool w) override { toolHost_->tools().release(w); }
    void DeAktiviereHyper() override { toolHost_->tools().DeAktiviereHyper(); }
    // A key for a tool that plays by keys: the scratch server's "keyevent" (the only tool whose
    // object has one); a key for another tool, or one the server does not take, is logged.
    void toolKey(playback::Tool w, int32_t keyCode) override {
        const bool taken = w == playback::Tool::Scratch &&
                           !playback::ToolSwitch::call(toolHost_->tools().module(w),
                                                       playback::scratch_member::keyevent, {keyCode})
                                .isFailed();
        if (!taken && sys::debugLogEnabled())
            sys::debugLog(std::string("tools: keyevent not taken by the ") + playback::toolName(w) + " module");
    }

  private:
    Playing& parts(std::string_view use) const {
        if (!playing_) usedBeforeStart(use);
        return *playing_;
    }

    // The playing parts over the song context of the tables and the ports; a composition
    // without either cannot play and does not start.
    void create() {
        song::SongContext& ctx = p_.tables.context();
        PlaybackPorts ports = factory_();
        factory_ = nullptr;
        const std::pair<bool, const char*> given[] = {{ports.engine != nullptr, "the engine port"},
                                                      {ports.endstufe != nullptr, "the output stage port"},
                                                      {ports.effectStudio != nullptr, "the effect studio port"},
                                                      {ports.visualiser != nullptr, "the visualiser port"}};
        for (const auto& [there, port] : given)
            if (!there) kit::stopIncomplete(std::string("the port factory left out ") + port);
        playback::EndstufePort& stage = *ports.endstufe;
        playing_ = std::make_unique<Playing>(
            PlayingNeighbours{p_, ctx, *this, ui_, mp3_, *toolHost_, previewSample_, arranger_(), dragStep_,
                              sampleDrag_, songTake_, videoExport_, pageKeyPass_, drumPads_, waveEditor_},
            std::move(ports));
        // The take's names follow the mix the program has when the player's parts are made.
        songTake_().chooseRecordNames();
        toolHost_->attachStudio();
        toolHost_->tools().boost().setStage(&stage);
    }

    const PlaybackParts p_;
    ui::StartContext& k_;
    PortFactory factory_;
    WindowSurface ui_;
    Mp3Window mp3_;
    std::unique_ptr<ToolHost> toolHost_;
    int32_t previewSample_ = 0;
    std::unique_ptr<Playing> playing_;
};

}  // namespace

PlaybackPorts realPorts() {
    PlaybackPorts p;
    p.endstufe = std::make_unique<playback::EndstufeControl>(kEndstufeProgId);
    p.engine = std::make_unique<playback::Zul32d5Engine>(*p.endstufe);
    p.effectStudio = std::make_unique<playback::EffectStudioControl>(kDspkernProgId);
    p.visualiser = std::make_unique<playback::VisualiserFrontControl>(core::animator::kHostProgId);
    return p;
}

std::unique_ptr<PlaybackBinding> playbackBinding(const PlaybackParts& parts, PortFactory ports) {
    return std::make_unique<SongPlayerBinding>(parts, std::move(ports));
}

}  // namespace yx::app
