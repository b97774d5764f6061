#include "app/core/unconnected.h"
#include "app/main/page_binding.h"

#include "platform/gui/gui.h"

#include "app/ui/pages/engine_pictures.h"
#include "app/song/song_model.h"
#include "outside/zul32cl1/zul32cl1.h"

namespace yx::app {

namespace {

std::unique_ptr<ui::pages::PictureLoaderPort> pictureLoader() {
    return ui::pages::enginePictureLoader();
}

}  // namespace

// ---- the page engine's neighbours ----

namespace {

class ProgramDrawServices : public ui::draw::DrawServices {
  public:
    explicit ProgramDrawServices(ui::StartContext& k) : k_(k) {}
    int64_t now() override { return k_.clockSvc ? k_.clockSvc->now() : 0; }
    std::string textSlot(int slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    void pointer(bool hourglass) override {
        if (k_.mainWindow) k_.mainWindow->ptr(hourglass ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    std::string GetEinstellung(const std::string& key) override { return k_.parameterStores.GetEinstellung(key); }

  private:
    ui::StartContext& k_;

  public:
    // ---- not connected yet ----
    void AStretch() override { core::reportFirstUse("drawing", "AStretch"); }
    int32_t ATempPic(int32_t width, int32_t height, int32_t slot) override {
        core::reportFirstUse("drawing", "ATempPic");
        return 0;
    }
    void SampiAus() override { core::reportFirstUse("drawing", "SampiAus"); }
};

// The playback side, the engine's words and the facts of the running program; the arranger's
// and the sample list's calls go where the composition root bound them, the drums, the tool
// windows and the visualiser front stay logged no-ops until they land.
class ProgramSceneServices : public ui::scene::SceneServices {
  public:
    ProgramSceneServices(ui::StartContext& k, SongTables& songTables, const ArrangerCalls& arranger,
                         const SampleListCalls& list)
        : k_(k), songTables_(songTables), arranger_(arranger), list_(list) {}
    void AllStop(std::string_view modus) override {
        if (k_.playbackServices) k_.playbackServices->AllStop(modus);
    }
    void PlayUpdate(int phase) override {
        if (k_.playbackServices) k_.playbackServices->PlayUpdate(phase);
    }
    void WerkzeugBefehl(std::string_view befehl) override {
        if (k_.playbackServices) k_.playbackServices->WerkzeugBefehl(befehl);
    }
    void PanReglerAufbauen(std::string_view was) override {
        if (k_.playbackServices) k_.playbackServices->PanReglerAufbauen(was);
    }
    void SpurNummernZeigen() override {
        if (k_.playbackServices) k_.playbackServices->SpurNummernZeigen();
    }
    void Effektstop(std::string_view modus) override {
        if (k_.playbackServices) k_.playbackServices->Effektstop(modus);
    }
    void EffektStudioInit() override {
        if (k_.playbackServices) k_.playbackServices->EffektStudioInit();
    }
    void DrumEffekteAnzeigen() override {
        if (k_.playbackServices) k_.playbackServices->DrumEffekteAnzeigen();
    }
    intptr_t REffekt(std::string_view word, intptr_t value) override {
        return k_.engine ? k_.engine->REffekt(word, value) : 0;
    }
    int32_t RDrum(std::string_view word, intptr_t value, int32_t index) override {
        return k_.engine ? k_.engine->RDrum(word, value, index) : 0;
    }
    int32_t RWaveParam(int32_t id, int32_t value) override { return k_.engine ? k_.engine->RWaveParam(id, value) : 0; }
    void pointer(bool hourglass) override {
        if (k_.mainWindow) k_.mainWindow->ptr(hourglass ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    int64_t now() override { return k_.clockSvc ? k_.clockSvc->now() : 0; }
    bool Spielt() override { return k_.playbackState.playing(); }
    bool StartFertig() override { return k_.startup.StartFertig; }
    std::string GetEinstellung(const std::string& key) override { return k_.parameterStores.GetEinstellung(key); }
    std::string textSlot(int slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    int32_t songTempo() override {
        if (song::SongContext* song = songTables_.context()) return song->Header.Tempo;
        return 140;
    }

    // ---- the arranger ----
    void SpurenAnsichtInit(const ui::scene::SpurenAnsicht& record) override {
        if (arranger_.SpurenAnsichtInit) arranger_.SpurenAnsichtInit(record);
        else core::reportFirstUse("scene", "SpurenAnsichtInit");
    }
    void AlleSpurenNeu() override { forward(arranger_.AlleSpurenNeu, [this] { core::reportFirstUse("scene", "AlleSpurenNeu"); }); }
    void ZSpuren() override { forward(arranger_.ZSpuren, [this] { core::reportFirstUse("scene", "ZSpuren"); }); }
    void HPositionBegrenzen() override {
        forward(arranger_.HPositionBegrenzen, [this] { core::reportFirstUse("scene", "HPositionBegrenzen"); });
    }
    void TaktNeu() override { forward(arranger_.TaktNeu, [this] { core::reportFirstUse("scene", "TaktNeu"); }); }
    // ---- the sample list ----
    void SButt(int32_t gruppe) override {
        if (list_.SButt) list_.SButt(gruppe);
        else core::reportFirstUse("scene", "SButt");
    }
    void SampleAuswahlLeeren() override {
        forward(list_.SampleAuswahlLeeren, [this] { core::reportFirstUse("scene", "SampleAuswahlLeeren"); });
    }
    int32_t currentGroup() override { return list_.currentGroup ? list_.currentGroup() : (core::reportFirstUse("scene", "currentGroup"), 0); }

  private:
    template <class F>
    static void forward(const std::function<void()>& bound, F unbound) {
        if (bound) bound();
        else unbound();
    }

    ui::StartContext& k_;
    SongTables& songTables_;
    const ArrangerCalls& arranger_;
    const SampleListCalls& list_;

  public:
    // ---- not connected yet ----
    std::string AnimatorDatei() override { core::reportFirstUse("scene", "AnimatorDatei"); return {}; }
    void CalcDrum() override { core::reportFirstUse("scene", "CalcDrum"); }
    int32_t CheckForSongInfo(const std::string& datei) override {
        core::reportFirstUse("scene", "CheckForSongInfo");
        return 0;
    }
    void DrumPlay(std::string_view modus) override { core::reportFirstUse("scene", "DrumPlay"); }
    void DrumStop() override { core::reportFirstUse("scene", "DrumStop"); }
    std::string EffektSampleName() override { core::reportFirstUse("scene", "EffektSampleName"); return {}; }
    bool ExplorerGruppe() override { core::reportFirstUse("scene", "ExplorerGruppe"); return false; }
    bool LoopSpielen() override { core::reportFirstUse("scene", "LoopSpielen"); return false; }
    std::string MixName() override {
        core::reportFirstUse("scene", "MixName");
        return {};
    }
    bool RecModus() override { core::reportFirstUse("scene", "RecModus"); return false; }
    void SetDrumRegler() override { core::reportFirstUse("scene", "SetDrumRegler"); }
    void SofortAus(std::string_view mode) override { core::reportFirstUse("scene", "SofortAus"); }
    int32_t StilNummer() override { core::reportFirstUse("scene", "StilNummer"); return 1; }
    void ZeigeDrums() override { core::reportFirstUse("scene", "ZeigeDrums"); }
    int32_t cursorBar() override { core::reportFirstUse("scene", "cursorBar"); return 0; }
    int32_t drumPan() override { core::reportFirstUse("scene", "drumPan"); return 0; }
    void endStretchPreview() override {
        core::reportFirstUse("scene", "endStretchPreview");}
    std::string padName(int32_t pad) override { core::reportFirstUse("scene", "padName"); return {}; }
    int32_t playBar() override { core::reportFirstUse("scene", "playBar"); return 0; }
    void setCursorBar(int32_t takt) override {
        core::reportFirstUse("scene", "setCursorBar");}
    void setFirstBar(int32_t takt) override {
        core::reportFirstUse("scene", "setFirstBar");}
    void setMatrixBarShown(int32_t takt) override {
        core::reportFirstUse("scene", "setMatrixBarShown");}
    bool stretchPreview() override { core::reportFirstUse("scene", "stretchPreview"); return false; }
};

// The widget object's neighbours: the page tables' geometry and the engine's picture loader;
// the arranger's calls stay logged no-ops until it lands.
class ProgramWidgetServices : public ui::widgets::WidgetServices {
  public:
    ProgramWidgetServices(const ui::pages::PageContext& pages, ui::pages::PictureLoaderPort& pictures)
        : pages_(pages), pictures_(pictures) {}
    std::optional<ui::widgets::ElementBox> elementBox(int32_t onr) override {
        const ui::pages::ElementEintrag* e = pages_.element(onr);
        if (!e) return std::nullopt;
        return ui::widgets::ElementBox{e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe()};
    }
    ui::pages::LoadedPicture ALoad(const std::string& path) override { return pictures_.ALoad(path); }

  private:
    const ui::pages::PageContext& pages_;
    ui::pages::PictureLoaderPort& pictures_;

  public:
    // ---- not connected yet ----
    void LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t b, int32_t h) override {
        core::reportFirstUse("widgets", "LautstaerkeReglerAnlegen");
    }
    std::optional<gdi::Rect> trackArea() override {
        core::reportFirstUse("widgets", "trackArea");
        return std::nullopt;
    }
};

}  // namespace


PageBinding::PageBinding(ui::StartContext& k, SongTables& songTables)
    : k_(k),
      songTables_(songTables),
      box_(k),
      pictures_(pictureLoader()),
      context_(box_, *pictures_, tooltip_),
      widgetServices_(std::make_unique<ProgramWidgetServices>(context_, *pictures_)),
      widgets_(std::make_unique<ui::widgets::WidgetObject>(*widgetServices_, k.config.layout, k.config.ed)),
      blend_(ui::draw::layerBlend()),
      drawServices_(std::make_unique<ProgramDrawServices>(k)),
      sceneServices_(std::make_unique<ProgramSceneServices>(k, songTables, arrangerCalls_, sampleListCalls_)),
      drawing_({context_, k.config.layout, k.config.ed, *blend_, *pictures_, *widgets_, *drawServices_,
                k.playbackState.stretch}),
      scene_({context_, drawing_, *widgets_, *pictures_, *sceneServices_, k.config.layout, k.config.ed, 0, 0}) {}

void PageBinding::layoutConstants() {
    const ui::pages::ArrangerLayout& arranger = context_.layoutConstants(k_.config.layout);
    if (song::SongContext* song = songTables_.context()) song->TaktBreite = arranger.TaktBreite;
}

void PageBinding::GFX_SetActiveWindow(int32_t mainWindow) {
    ::GFX_SetActiveWindow(mainWindow);
}

std::optional<int> PageBinding::elementNamed(std::string_view name) const {
    const std::optional<int16_t> n = context_.elementNamed(name);
    return n ? std::optional<int>(*n) : std::nullopt;
}

void PageBinding::setHilfe(int element, std::string_view text) {
    if (ui::pages::ElementEintrag* e = context_.elements().at(element)) e->Hilfe = std::string(text);
}

bool PageBinding::attach() {
    if (attached_) return true;
    if (!gui::initialized() || !k_.mainWindow) return false;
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

void PageBinding::Plotpassiv(int onr) {
    if (attach()) drawing_.Plotpassiv(onr);
}

void PageBinding::setValue(int onr, int wert) {
    if (ui::pages::ElementEintrag* e = context_.elements().at(onr)) e->Wert = wert;
}

void PageBinding::SzeneAktivieren(const std::string& befehl, int neuerZustand) {
    attach();
    scene_.SzeneAktivieren(befehl, neuerZustand);
}

void PageBinding::BlendFertig() {
    if (attach()) drawing_.BlendFertig();
}

int PageBinding::elementValue(int onr) {
    return scene_.wert(onr);
}

void PageBinding::setElementNow(int onr, int wert) {
    setValue(onr, wert);
    // Only an element of a page on screen is drawn: the looks of a hidden page's element are
    // cut from whatever picture set is loaded now, so drawing one would paint over the shown
    // page at its place (the pad page's LEDs over the arranger's rows). Its page shows the
    // new state when it is activated.
    if (!context_.onShownPage(onr, scene_.state().SeitenMaske)) return;
    if (attach()) drawing_.drawLookNow(onr, wert);
}

bool PageBinding::showQuickHelp(int32_t windowX, int32_t windowY) {
    const song::SongContext* ctx = songTables_.context();
    if (!ctx || !ctx->LibHeader.SchnellHilfe || !attach()) return false;
    const int32_t x = windowX - k_.config.layout.LayoutX, y = windowY - k_.config.layout.LayoutY;
    const int32_t shown = scene_.state().SeitenMaske;
    const ui::pages::ElementTabelle& table = context_.elements();
    for (int32_t onr = 1; onr <= table.HoechsteObjektNummer(); ++onr) {
        const ui::pages::ElementEintrag* e = table.at(onr);
        if (!e || e->Typ != static_cast<int16_t>(ui::pages::ElementTyp::Help) || (e->Seiten & shown) == 0 ||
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

void PageBinding::splashPictures(const std::string& maske, const std::string& bild) {
    if (!attach()) return;
    const gui::HWND window = drawing_.window();
    const gdi::Rect client = gui::clientRect(window);
    const gdi::HDC dc = gui::backingDC(window);
    // Mask with AND, picture with OR, each centred; a picture that does not load draws nothing.
    for (auto [path, rop] : {std::pair{maske, gdi::SRCAND}, std::pair{bild, gdi::SRCPAINT}}) {
        const ui::pages::LoadedPicture p = pictures_->ALoad(path);
        if (p.hdc == 0) continue;
        gdi::bitBlt(dc, (client.width() - p.width) / 2, (client.height() - p.height) / 2, p.width, p.height, p.hdc, 0,
                    0, rop);
        pictures_->AClose(p.hdc);
    }
    gui::invalidateRect(window);
    gui::updateWindow(window);
}

void PageBinding::setSlider(int onr, int wert) {
    ui::pages::ElementEintrag* e = context_.elements().at(onr);
    if (!e) return;
    e->Wert = wert;
    if (e->ReglerNr > 0) widgets_->ReglerSetWert(e->ReglerNr - 1, wert);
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
    const ui::pages::SchriftEintrag* f = context_.fonts().at(nr, k_.config.layout.SchriftIndex);
    if (!f) return {};
    return {f->SchriftName, f->SchriftGroesse, f->SchriftX, f->SchriftY, f->SchriftWert6};
}

bool PageBinding::loadSliderPicture(const std::string& pfad) {
    ui::draw::PictureSet& q = scene_.state().QReglerBild;
    if (q.hdc != 0) pictures_->AClose(q.hdc);
    q = pictures_->ALoad(pfad);
    return q.hdc != 0;
}

void PageBinding::update() {
    if (attach()) gui::updateWindow(drawing_.window());
}

std::unique_ptr<PageBinding> pageBinding(ui::StartContext& k, SongTables& songTables) {
    return std::make_unique<PageBinding>(k, songTables);
}

}  // namespace yx::app
