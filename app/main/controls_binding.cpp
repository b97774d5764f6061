#include "app/core/unconnected.h"
#include "app/main/controls_binding.h"

#include <map>

#include "app/core/pan_strips.h"
#include "app/main/page_binding.h"
#include "app/playback/window_screen.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/gui.h"
#include "platform/sys/log.h"

#include "app/main/arranger_binding.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_list.h"
#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "app/playback/knobs_real.h"
#include "outside/zul32cl1/zul32cl1.h"

namespace yx::app {
namespace {

using core::reportFirstUse;

// The page tables: sliders by handle, elements, display fields and texts.
class PageSliders : public playback::SliderWidgetPort {
  public:
    explicit PageSliders(ui::StartContext& k) : k_(k) {}
    void bindPages(PageBinding* pages) { pages_ = pages; }

    int32_t sliderObject(int32_t handle) override {
        if (!pages_ || handle < 0) return 0;
        const auto& objects = pages_->scene().state().ReglerObjekt;
        return static_cast<size_t>(handle) < objects.size() ? objects[static_cast<size_t>(handle)] : 0;
    }
    int32_t ReglerGetWert(int32_t handle) override {
        ui::widgets::Grafik_FX* w = pages_ ? pages_->widgetObject() : nullptr;
        return w ? w->ReglerGetWert(handle) : 0;
    }
    void setSlider(int32_t onr, int32_t value) override {
        setElementState(onr, value);
        const ui::pages::ElementEintrag* e = pages_ ? pages_->pages().element(onr) : nullptr;
        ui::widgets::Grafik_FX* w = pages_ ? pages_->widgetObject() : nullptr;
        if (e && w && e->ReglerNr > 0) setSliderValue(*w, e->ReglerNr - 1, value);
    }
    void setElementState(int32_t onr, int32_t value) override {
        if (!pages_) return;
        if (ui::pages::ElementEintrag* e = pages_->pages().elements().at(onr)) e->Wert = value;
    }
    void showText(std::string_view field, int32_t slot, std::string_view text) override {
        if (k_.seiten) k_.seiten->Textanzeige(std::string(field), std::string(text), slot);
    }
    std::string textSlot(int32_t slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    Rect elementRect(int32_t onr) override {
        const ui::pages::ElementEintrag* e = pages_ ? pages_->pages().element(onr) : nullptr;
        if (!e) return {};
        const auto& l = k_.config.layout;
        return {e->ZielX() + l.LayoutX, e->ZielY() + l.LayoutY, e->Breite(), e->Hoehe()};
    }
    // The strips are written without an extension: picture folder + name + layout letter,
    // the name carrying the edition's frame count where it is not the default's.
    std::string stripPath(std::string_view name) override {
        return k_.config.layout.GrafikPfad + core::panStripName(name, k_.config.ed.PanBilder) +
               k_.config.layout.LayoutBuchstabe;
    }

  private:
    ui::StartContext& k_;
    PageBinding* pages_ = nullptr;
};

// The arranger view the cursor follows.
class ArrangerCursor : public playback::CursorViewPort {
  public:
    explicit ArrangerCursor(ArrangerBinding* arranger) : arranger_(arranger) {}
    playback::CursorGeometry geometry() override {
        if (!arranger_) return {};
        const auto& a = arranger_->view().ansicht();
        return {a.UrsprungX, a.UrsprungY, a.ZeilenHoehe + a.ZeilenAbstand, a.ZeilenHoehe, a.TaktBreite, a.DrumY};
    }
    int32_t totalBars() override { return arranger_ ? arranger_->view().MaxTakte() : 999; }
    int32_t cursorColumn() override { return arranger_ ? arranger_->view().RoterSlot : -1; }
    void setCursorColumn(int32_t column) override {
        if (arranger_) arranger_->view().RoterSlot = static_cast<int16_t>(column);
    }
    void HPositionBegrenzen() override {
        if (arranger_) arranger_->view().HPositionBegrenzen();
    }
    void ZSpuren() override {
        if (arranger_) arranger_->view().ZSpuren();
    }
    void TaktNummerZeichnen(int32_t column, bool normal) override {
        if (arranger_) arranger_->view().TaktNummerZeichnen(column, normal);
    }
    void TaktNeu() override {
        if (arranger_) arranger_->view().TaktNeu();
    }
    void RecZeichne(int32_t, int32_t) override { reportFirstUse("recording", "RecZeichne"); }

  private:
    ArrangerBinding* arranger_;
    int32_t column_ = -1;
};

// The routines of features that have not landed, and the few that have.
class SliderRoutines : public playback::SliderRoutinesPort {
  public:
    SliderRoutines(ui::StartContext& k, ArrangerBinding* arranger) : k_(k), arranger_(arranger) {}
    // The sample list's lines; its scroll target is taken at once and the list redrawn.
    int32_t sampleListLines() override {
        const song::ui::SampleList* l = pages_ ? pages_->sampleList() : nullptr;
        return l ? l->ZeilenAnzahl : 0;
    }
    void listScrollTarget(int32_t position) override {
        song::ui::SampleList* l = pages_ ? pages_->sampleList() : nullptr;
        if (!l) return;
        l->ZielZeile = position;
        l->timerTick();
    }
    int32_t totalBars() override { return arranger_ ? arranger_->view().MaxTakte() : 999; }
    void setTrackOffset(int32_t offset) override {
        if (!arranger_) return;
        arranger_->view().ErsteSpur = static_cast<int16_t>(offset);
        arranger_->arrangerNew();
    }
    // The arranger's left bar takes its target at once: the view's origin with it, the ruler,
    // the rows and the scroll bar's own place (HPositionBegrenzen, ZSpuren).
    void arrangerScrollTarget(int32_t bar) override {
        if (!arranger_) return;
        song::ui::ArrangerView& v = arranger_->view();
        if (bar == v.ErsterTakt) return;
        v.setErsterTakt(bar);
        v.HPositionBegrenzen();
        v.ZSpuren();
    }
    bool quickSliderTakes(int32_t, int32_t) override { return false; }
    void EffektEinstellen(int32_t onr) override {
        if (k_.playbackServices) k_.playbackServices->EffektEinstellen(onr);
    }
    void BoostEinstellen(std::string_view onr) override {
        if (k_.playbackServices) k_.playbackServices->BoostEinstellen(onr);
    }
    void DrumNeuberechnung2() override { reportFirstUse("drums", "DrumNeuberechnung2"); }
    ScrollX GetScrollPosX() override { return {}; }
    void SetScrollPosX(int32_t, int32_t) override { reportFirstUse("wave editor", "SetScrollPosX"); }
    void SetZoom(int32_t) override { reportFirstUse("wave editor", "SetZoom"); }
    bool visualiserOn() override { return k_.playbackState.AnimatorAn; }
    void SetFade(int32_t) override { reportFirstUse("visualiser", "SetFade"); }
    void SetPace(int32_t) override { reportFirstUse("visualiser", "SetPace"); }
    bool stretchPlaying() override { return false; }
    void StretchPlay(std::string_view) override { reportFirstUse("time stretch", "StretchPlay"); }
    void SetPitchSpeed(int32_t) override { reportFirstUse("scratch", "SetPitchSpeed"); }
    void TriggerMaus(int32_t) override { reportFirstUse("window", "TriggerMaus"); }
    bool sampleEditPending() override { return false; }
    std::string mixParameter(std::string_view key) override { return k_.parameterStores.GetMixParameter(key); }
    // The page tables, through which the sample list is reached.
    void bindPages(PageBinding* pages) { pages_ = pages; }

  private:
    ui::StartContext& k_;
    ArrangerBinding* arranger_;
    PageBinding* pages_ = nullptr;
};

// Without the knob control in this build: no knobs, no strips.
class NoKnobs : public playback::PanKnobPort {
  public:
    bool create(int32_t) override { return false; }
    bool exists(int32_t) override { return false; }
    void setValue(int32_t, double) override {}
    void setFormat(int32_t, int32_t, int32_t) override {}
    void setStrip(int32_t, int32_t, int32_t, int32_t, intptr_t) override {}
    void place(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void setVisible(int32_t, bool) override {}
    bool visible(int32_t) override { return false; }
    bool LoadBitmap(int, const std::string&, int32_t) override {
        reportFirstUse("pan knobs", "LoadBitmap");
        return false;
    }
    Strip strip(int) override { return {}; }
};

class BoundControls : public ControlsBinding {
  public:
    BoundControls(ui::StartContext& k, ControlsParts p)
        : widgets_(k),
          screen_([&k] { return k.mainWindow ? k.mainWindow->handle() : 0; }, widgets_, meterDraw()),
          view_(p.arranger),
          routines_(k, p.arranger),
          knobs_(makeKnobs(k)),
          cursor_{view_, screen_, widgets_},
          controls_(p.song, p.player, k.playbackState.stretch,
                    {p.engine, p.endstufe, p.ui, p.songPage, widgets_, *knobs_, routines_, p.toolHosts, screen_}) {
        if (auto* array = dynamic_cast<playback::PanKnobArray*>(knobs_.get()))
            array->onValueChanged([this](int32_t index, double v) { controls_.ValueChanged(index, v); });
    }
    playback::MixerControls& controls() override { return controls_; }
    const playback::CursorNeighbours* cursor() override { return &cursor_; }
    void bindPages(PageBinding* pages) override {
        widgets_.bindPages(pages);
        routines_.bindPages(pages);
    }

  private:
    // The tile library's meter bars, made at the meter's element on first use.
    playback::WindowScreen::MeterDraw meterDraw() {
        return [this](int32_t onr, const playback::SliderWidgetPort::Rect& r, int32_t level, gdi::HDC hdc) {
            auto it = meterBars_.find(onr);
            if (it == meterBars_.end()) it = meterBars_.emplace(onr, GFX_VolBarInit(r.left, r.top, r.width, r.height)).first;
            if (it->second != 0) GFX_VolBarDraw(it->second, level, hdc);
        };
    }
    static std::unique_ptr<playback::PanKnobPort> makeKnobs(ui::StartContext& k) {
        const gui::HWND w = k.mainWindow ? k.mainWindow->handle() : 0;
        if (w != 0 && gui::initialized())
            return std::make_unique<playback::PanKnobArray>(w, core::panctrl::kProgId, core::panbitmaps::kProgId);
        return std::make_unique<NoKnobs>();
    }

    std::map<int32_t, int32_t> meterBars_;  // meter element -> bar handle (closed by GFX_VolBarClose)
    PageSliders widgets_;
    playback::WindowScreen screen_;

    ArrangerCursor view_;
    SliderRoutines routines_;
    std::unique_ptr<playback::PanKnobPort> knobs_;
    playback::CursorNeighbours cursor_;
    playback::MixerControls controls_;
};

}  // namespace

void setSliderValue(ui::widgets::Grafik_FX& w, int32_t handle, int32_t value) {
    w.ReglerSetWert(handle, value);
    if (w.ReglerGetWert(handle) != value) w.ReglerSetWert(handle, 32767 - value);
}

std::unique_ptr<ControlsBinding> controlsBinding(ui::StartContext& k, ControlsParts parts) {
    return std::make_unique<BoundControls>(k, parts);
}

}  // namespace yx::app
