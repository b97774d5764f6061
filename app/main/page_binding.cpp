#include "app/main/page_binding.h"
#include "app/main/library_blend.h"

#include "platform/gui/gui.h"

#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/playback/drum_ports.h"
#include "app/playback/mixer_controls.h"
#include "app/playback/previews.h"
#include "app/playback/song_player.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/pages/engine_pictures.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"

namespace yx::app {

namespace {

std::unique_ptr<ui::pages::PictureLoaderPort> pictureLoader() {
    return ui::pages::enginePictureLoader();
}

// ---- the page engine's neighbours ----
//
// Every part they reach is plugged in before the start runs and unplugged after it ends;
// the parts the player makes at the first AInit (the arranger view, the drums, the previews)
// do not exist before it, and nothing of them is asked or changed then.

class ProgramDrawServices : public ui::draw::DrawServices {
  public:
    ProgramDrawServices(ui::StartContext& k, const PagePlugs& plugs) : k_(k), plugs_(plugs) {}
    int64_t now() override { return k_.clockSvc->now(); }
    std::string textSlot(int slot) override { return k_.texts->textSlot(slot); }
    void pointer(bool hourglass) override {
        k_.mainWindow->ptr(hourglass ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    std::string GetEinstellung(const std::string& key) override { return k_.parameterStores.GetEinstellung(key); }
    void SampiAus() override {
        plugs_.SampiAus();
    }
    // The tool library's two picture slots, in which the user's arranger background is
    // stretched to the arranger's size.
    int32_t ATempPic(int32_t width, int32_t height, int32_t slot) override {
        return toolLibrary() ? aTempPic_(width, height, slot) : 0;
    }
    void AStretch() override {
        if (toolLibrary()) aStretch_();
    }

  private:
    // Yx_Tool.dll, loaded at first use (its exports are declared by name, as the program
    // declares them); a library that does not load leaves the slots empty, said once.
    bool toolLibrary() {
        if (aTempPic_ && aStretch_) return true;
        if (toolTried_) return false;
        toolTried_ = true;
        if (tool_.load("Yx_Tool.dll")) {
            aTempPic_ = tool_.function<int32_t (*)(int32_t, int32_t, int32_t)>("ATempPic");
            aStretch_ = tool_.function<int32_t (*)()>("AStretch");
        }
        if (aTempPic_ && aStretch_) return true;
        sys::debugLog("arranger background: the tool library Yx_Tool.dll did not load: " + tool_.error());
        return false;
    }

    ui::StartContext& k_;
    const PagePlugs& plugs_;
    sys::SharedLibrary tool_;
    bool toolTried_ = false;
    int32_t (*aTempPic_)(int32_t, int32_t, int32_t) = nullptr;
    int32_t (*aStretch_)() = nullptr;
};

// The playback side, the engine's words and the facts of the running program: the player
// and its drums, the arranger view, the sample list, the mix commands and the object
// commands, each where its owner plugged it in.
class ProgramSceneServices : public ui::scene::SceneServices {
  public:
    ProgramSceneServices(ui::StartContext& k, SongTables& songTables, const PagePlugs& plugs)
        : k_(k), songTables_(songTables), plugs_(plugs) {}
    void AllStop(std::string_view modus) override {
        k_.playbackServices->AllStop(modus);
    }
    void PlayUpdate(int phase) override {
        k_.playbackServices->PlayUpdate(phase);
    }
    void SofortAus(std::string_view mode) override {
        k_.playbackServices->SofortAus(mode);
    }
    void WerkzeugBefehl(std::string_view befehl) override {
        k_.playbackServices->WerkzeugBefehl(befehl);
    }
    void PanReglerAufbauen(std::string_view was) override {
        controls().PanReglerAufbauen(was);
    }
    void SpurNummernZeigen() override {
        controls().SpurNummernZeigen();
    }
    void Effektstop(std::string_view modus) override {
        rack().rack().Effektstop(modus);
    }
    void EffektStudioInit() override {
        rack().rack().EffektStudioInit();
    }
    void DrumEffekteAnzeigen() override {
        rack().rack().DrumEffekteAnzeigen();
    }
    intptr_t REffekt(std::string_view word, intptr_t value) override {
        return k_.engine->REffekt(word, value);
    }
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override {
        return k_.engine->RDrum(word, value, index);
    }
    int32_t RWaveParam(int32_t id, int32_t value) override { return k_.engine->RWaveParam(id, value); }
    void pointer(bool hourglass) override {
        k_.mainWindow->ptr(hourglass ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    int64_t now() override { return k_.clockSvc->now(); }
    bool Spielt() override { return k_.playbackState.playing(); }
    bool StartFertig() override { return k_.startup.StartFertig; }
    std::string GetEinstellung(const std::string& key) override { return k_.parameterStores.GetEinstellung(key); }
    std::string textSlot(int slot) override { return k_.texts->textSlot(slot); }
    int32_t songTempo() override {
        return songTables_.context().Header.Tempo;
    }
    int32_t StilNummer() override { return k_.config.ed.StilNummer; }

    // ---- the drums ----
    void ZeigeDrums() override {
        drums().ZeigeDrums();
    }
    void SetDrumRegler() override {
        drums().SetDrumRegler();
    }
    void CalcDrum() override {
        drums().renderStale();
    }
    void DrumPlay(std::string_view modus) override {
        drums().DrumPlay(modus);
    }
    void DrumStop() override {
        drums().DrumStop();
    }
    // The drum track's pan of the song (MixKopf.Pan(16)).
    int32_t drumPan() override {
        const song::SongContext& song = songTables_.context();
        constexpr size_t kDrumPan = 16;
        return kDrumPan < song.Header.Pan.size() ? song.Header.Pan[kDrumPan] : 128;
    }
    std::string padName(int32_t pad) override {
        if (pad < 1 || pad > 16) return {};
        return songTables_.context().PadTabelle[static_cast<size_t>(pad)].Name;
    }

    // ---- the player ----
    bool RecModus() override {
        return playing().songPlayer().state().AufnahmeAktiv;
    }
    int32_t playBar() override {
        return playing().songPlayer().state().SpielTakt;
    }
    bool stretchPreview() override {
        return playing().previews().stretchPlaying;
    }
    void endStretchPreview() override {
        playing().previews().stretchPlaying = false;
    }

    // ---- the mix commands ----
    std::string MixName() override {
        return plugs_.mixCommands().MixName;
    }

    // ---- the object commands ----
    bool LoopSpielen() override { return plugs_.input().commands().state.LoopSpielen; }
    bool ExplorerGruppe() override { return plugs_.input().commands().state.ExplorerGruppe; }
    std::string EffektSampleName() override { return plugs_.input().releases().words().EffektSampleName; }

    // ---- the arranger ----
    void SpurenAnsichtInit(const ui::scene::SpurenAnsicht& record) override {
        plugs_.arranger().SpurenAnsichtInit(record);
    }
    void AlleSpurenNeu() override { view().AlleSpurenNeu(); }
    void ZSpuren() override { view().ZSpuren(); }
    void HPositionBegrenzen() override { view().HPositionBegrenzen(); }
    void TaktNeu() override { view().TaktNeu(); }
    int32_t cursorBar() override { return view().CursorTakt(); }
    void setCursorBar(int32_t bar) override { view().setCursorBar(bar); }
    void setFirstBar(int32_t bar) override { view().setFirstBar(bar); }
    void setMatrixBarShown(int32_t bar) override { view().lastCursorBar = bar; }

    // ---- the sample list ----
    void SButt(int32_t gruppe) override { plugs_.sampleList().SButt(gruppe); }
    void SampleAuswahlLeeren() override { plugs_.sampleList().SampleAuswahlLeeren(); }
    int32_t currentGroup() override { return plugs_.sampleList().currentPage; }

  private:
    // The page engine reaches the player's parts from the pages it shows once the engine has
    // started.
    PlayingParts& playing() { return plugs_.player().playing(); }
    playback::MixerControls& controls() { return playing().mixerControls(); }
    RackBinding& rack() { return playing().rack(); }
    playback::DrumsPort& drums() { return playing().drums(); }
    song::ui::ArrangerView& view() { return plugs_.arranger().arranger().view(); }

    ui::StartContext& k_;
    SongTables& songTables_;
    const PagePlugs& plugs_;
};

// The widget object's neighbours: the page tables' geometry, the engine's picture loader and
// the arranger, whose view makes the sample edit view's volume handle and bounds its drawing.
class ProgramWidgetServices : public ui::widgets::WidgetServices {
  public:
    ProgramWidgetServices(const ui::pages::PageContext& pages, ui::pages::PictureLoaderPort& pictures,
                          const PagePlugs& plugs)
        : pages_(pages), pictures_(pictures), plugs_(plugs) {}
    std::optional<ui::widgets::ElementBox> elementBox(int32_t onr) override {
        const ui::pages::ElementEintrag* e = pages_.element(onr);
        if (!e) return std::nullopt;
        return ui::widgets::ElementBox{e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe()};
    }
    ui::pages::LoadedPicture ALoad(const std::string& path) override { return pictures_.ALoad(path); }
    void LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t b, int32_t h) override {
        view().LautstaerkeReglerAnlegen(x, y, b, h);
    }
    // From the rows' left edge for 22 bars, from the first row's top to the drum row's bottom
    // (none before a page has laid the rows out).
    std::optional<gdi::Rect> trackArea() override {
        const song::ui::ArrangerView& v = view();
        if (v.trackView().ZeilenHoehe <= 0) return std::nullopt;
        const song::ui::SpurenAnsicht& a = v.trackView();
        return gdi::Rect{a.UrsprungX, a.UrsprungY, a.UrsprungX + v.viewWidth(), a.DrumY + a.ZeilenHoehe};
    }

  private:
    song::ui::ArrangerView& view() { return plugs_.arranger().arranger().view(); }

    const ui::pages::PageContext& pages_;
    ui::pages::PictureLoaderPort& pictures_;
    const PagePlugs& plugs_;
};

}  // namespace

PageBinding::PageBinding(ui::StartContext& k, SongTables& songTables)
    : k_(k),
      songTables_(songTables),
      box_(k),
      pictures_(pictureLoader()),
      graphicsPictures_(*pictures_, k.config.layout, box_),
      context_(box_, graphicsPictures_, tooltip_),
      widgetServices_(std::make_unique<ProgramWidgetServices>(context_, graphicsPictures_, plugs_)),
      widgets_(std::make_unique<ui::widgets::WidgetObject>(*widgetServices_, k.config.layout, k.config.ed)),
      blend_(libraryBlend()),
      drawServices_(std::make_unique<ProgramDrawServices>(k, plugs_)),
      sceneServices_(std::make_unique<ProgramSceneServices>(k, songTables, plugs_)),
      drawing_({context_, k.config.layout, k.config.ed, *blend_, graphicsPictures_, *widgets_, *drawServices_,
                k.playbackState.stretch}),
      scene_({context_, drawing_, *widgets_, graphicsPictures_, *sceneServices_, k.config.layout, k.config.ed, 0, 0}) {
    for (const core::SlotBase* slot : std::initializer_list<const core::SlotBase*>{
             &plugs_.arranger, &plugs_.sampleList, &plugs_.player, &plugs_.mixCommands, &plugs_.input, &plugs_.SampiAus,
             &openDebugWindow, &drawing_.sampiPressed})
        k.requiredPlugs.require(*slot);
}

void PageBinding::layoutConstants() {
    const ui::pages::ArrangerLayout& arranger = context_.layoutConstants(k_.config.layout);
    songTables_.context().TaktBreite = arranger.TaktBreite;
}

void PageBinding::CursorLaden() {
    const std::string& folder = k_.config.layout.GrafikPfad;
    const auto erase = graphicsPictures_.hand(folder + "erase.cur"), none = graphicsPictures_.hand(folder + "null.cur");
    k_.mainWindow->pointerPictures(erase.path, none.path);
    graphicsPictures_.tellRefused();
}

void PageBinding::GFX_SetActiveWindow(int32_t mainWindow) {
    ::GFX_SetActiveWindow(mainWindow);
}

std::optional<int> PageBinding::elementNamed(std::string_view name) const {
    const std::optional<int16_t> n = context_.elementNamed(name);
    return n ? std::optional<int>(*n) : std::nullopt;
}

void PageBinding::setHelpText(int element, std::string_view text) {
    if (ui::pages::ElementEintrag* e = context_.elements().at(element)) e->Hilfe = std::string(text);
}

bool PageBinding::attach() {
    if (attached_) return true;
    if (!gui::initialized()) return false;
    const gui::HWND window = k_.mainWindow->handle();
    if (!gui::isWindow(window)) return false;
    drawing_.attachWindow(window, k_.mainWindow->tooltipHandle());
    widgets_->setMainWindow(window);
    // The tooltip box's font (the start page sets its colours).
    ui::draw::DrawState& d = drawing_.state();
    if (!tooltip_.face.empty()) d.tooltipFace = tooltip_.face;
    if (tooltip_.size > 0) d.tooltipSize = tooltip_.size;
    drawing_.makeBlendBuffer();
    scene_.setScreen(k_.config.screenRef.BildschirmBreite, k_.config.screenRef.BildschirmHoehe);
    attached_ = true;
    return true;
}

void PageBinding::Blender() {
    if (attached_) drawing_.Blender();
}

int64_t PageBinding::blendStepDueInMs() {
    return attached_ ? drawing_.blendStepDueInMs() : -1;
}

int64_t PageBinding::frameDueInMs() {
    return attached_ ? drawing_.frameDueInMs() : 0;
}

void PageBinding::Plotpassiv(int onr) {
    if (attach()) drawing_.Plotpassiv(onr);
}

void PageBinding::setValue(int onr, int value) {
    if (ui::pages::ElementEintrag* e = context_.elements().at(onr)) e->Wert = value;
}

void PageBinding::SzeneAktivieren(const std::string& befehl, int newState) {
    attach();
    scene_.SzeneAktivieren(befehl, newState);
    graphicsPictures_.tellRefused();
}

void PageBinding::BlendFertig() {
    if (attach()) drawing_.BlendFertig();
}

int PageBinding::elementValue(int onr) {
    return scene_.wert(onr);
}

void PageBinding::setElementNow(int onr, int value) {
    setValue(onr, value);
    // Only an element of a page on screen is drawn: the looks of a hidden page's element are
    // cut from whatever picture set is loaded now, so drawing one would paint over the shown
    // page at its place (the pad page's LEDs over the arranger's rows). Its page shows the
    // new state when it is activated.
    if (!context_.onShownPage(onr, scene_.state().SeitenMaske)) return;
    if (attach()) drawing_.drawLookNow(onr, value);
}

bool PageBinding::showQuickHelp(int32_t windowX, int32_t windowY) {
    if (!songTables_.context().LibHeader.SchnellHilfe || !attach()) return false;
    const int32_t x = windowX - k_.config.layout.LayoutX, y = windowY - k_.config.layout.LayoutY;
    const int32_t shown = scene_.state().SeitenMaske;
    const ui::pages::ElementTabelle& table = context_.elements();
    for (int32_t onr = 1; onr <= table.HoechsteObjektNummer(); ++onr) {
        const ui::pages::ElementEintrag* e = table.at(onr);
        if (!e || e->Typ != static_cast<int16_t>(ui::pages::ElementType::Help) || (e->Seiten & shown) == 0 ||
            e->Hilfe.empty())
            continue;
        if (x < e->ZielX() || y < e->ZielY() || x >= e->ZielX() + e->Breite() || y >= e->ZielY() + e->Hoehe()) continue;
        drawing_.HilfeTextZeigen(x, y, e->Hilfe);
        return true;
    }
    return false;
}

void PageBinding::hideQuickHelp() {
    if (attach() && drawing_.tooltipShown()) drawing_.HilfeTextVerstecken();
}

void PageBinding::Textanzeige(const std::string& ziel, const std::string& text, int num) {
    if (attach()) drawing_.Textanzeige(ziel, text, num);
}

void PageBinding::splashPictures(const std::string& mask, const std::string& picture) {
    if (!attach()) return;
    const gui::HWND window = drawing_.window();
    const gdi::Rect client = gui::clientRect(window);
    const gdi::HDC dc = gui::backingDC(window);
    // Mask with AND, picture with OR, each centred; a picture that does not load draws nothing.
    for (auto [path, rop] : {std::pair{mask, gdi::SRCAND}, std::pair{picture, gdi::SRCPAINT}}) {
        const ui::pages::LoadedPicture p = graphicsPictures_.ALoad(path);
        if (p.hdc == 0) continue;
        gdi::bitBlt(dc, (client.width() - p.width) / 2, (client.height() - p.height) / 2, p.width, p.height, p.hdc, 0,
                    0, rop);
        graphicsPictures_.AClose(p.hdc);
    }
    gui::invalidateRect(window);
    gui::updateWindow(window);
    graphicsPictures_.tellRefused();
}

void PageBinding::setSlider(int onr, int value) {
    ui::pages::ElementEintrag* e = context_.elements().at(onr);
    if (!e) return;
    e->Wert = value;
    if (e->ReglerNr > 0) widgets_->ReglerSetWert(e->ReglerNr - 1, value);
}

void PageBinding::setSliderValue(int onr, int value) {
    ui::pages::ElementEintrag* e = context_.elements().at(onr);
    if (!e) return;
    // The widget lays a slider down when its track is wider than high (a quick slider's
    // track is always upright).
    constexpr int kQuickSlider = 10;
    const bool horizontal = e->Typ != kQuickSlider && e->Breite() > e->Hoehe();
    setSlider(onr, horizontal ? 32767 - value : value);
    e->Wert = value;
}

void PageBinding::tooltipColours() {
    const ui::draw::TooltipColours colours = ui::draw::tooltipColours(k_.config.ed);
    ui::draw::DrawState& d = drawing_.state();
    d.tooltipBack = colours.back;
    d.tooltipText = colours.text;
}

ui::PageServices::ElementBox PageBinding::elementBox(int onr) {
    const ui::pages::ElementEintrag* e = context_.elements().at(onr);
    if (!e) return {};
    return {true, e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe()};
}

ui::PageServices::Font PageBinding::font(int nr) {
    const ui::pages::FontEntry* f = context_.fonts().at(nr, k_.config.layout.SchriftIndex);
    if (!f) return {};
    return {f->SchriftName, f->SchriftGroesse, f->SchriftX, f->SchriftY, f->SchriftWert6};
}

bool PageBinding::loadSliderPicture(const std::string& path) {
    ui::draw::PictureSet& q = scene_.state().QReglerBild;
    if (q.hdc != 0) graphicsPictures_.AClose(q.hdc);
    q = graphicsPictures_.ALoad(path);
    return q.hdc != 0;
}

void PageBinding::update() {
    if (attach()) gui::updateWindow(drawing_.window());
}

std::unique_ptr<PageBinding> pageBinding(ui::StartContext& k, SongTables& songTables) {
    return std::make_unique<PageBinding>(k, songTables);
}

}  // namespace yx::app
