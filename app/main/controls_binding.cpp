#include "app/main/controls_binding.h"

#include <map>

#include "app/core/pan_strips.h"
#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "app/main/arranger_binding.h"
#include "app/main/graphics_files.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tool_binding.h"
#include "app/playback/drum_ports.h"
#include "app/playback/knobs_real.h"
#include "app/playback/previews.h"
#include "app/playback/window_screen.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/gui.h"

namespace yx::app {
namespace {

// The page tables: sliders by handle, elements, display fields and texts.
class PageSliders : public playback::SliderWidgetPort {
  public:
    PageSliders(ui::StartContext& k, PageBinding& pages) : k_(k), pages_(pages) {}

    int32_t sliderObject(int32_t handle) override {
        if (handle < 0) return 0;
        const auto& objects = pages_.scene().state().ReglerObjekt;
        return static_cast<size_t>(handle) < objects.size() ? objects[static_cast<size_t>(handle)] : 0;
    }
    int32_t ReglerGetWert(int32_t handle) override {
        return pages_.widgetObject().ReglerGetWert(handle);
    }
    void setSlider(int32_t onr, int32_t value) override {
        setElementState(onr, value);
        const ui::pages::ElementEintrag* e = pages_.pages().element(onr);
        if (e && e->ReglerNr > 0) setSliderValue(pages_.widgetObject(), e->ReglerNr - 1, value);
    }
    void setElementState(int32_t onr, int32_t value) override {
        if (ui::pages::ElementEintrag* e = pages_.pages().elements().at(onr)) e->Wert = value;
    }
    void showText(std::string_view field, int32_t slot, std::string_view text) override {
        k_.pages->Textanzeige(std::string(field), std::string(text), slot);
    }
    std::string textSlot(int32_t slot) override { return k_.texts->textSlot(slot); }
    Rect elementRect(int32_t onr) override {
        const ui::pages::ElementEintrag* e = pages_.pages().element(onr);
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
    PageBinding& pages_;
};

// The arranger view the cursor follows; the recording bar the cursor draws is the drum
// recording's.
class ArrangerCursor : public playback::CursorViewPort {
  public:
    ArrangerCursor(ArrangerBinding& arranger, PlayingParts& playing) : arranger_(arranger), playing_(playing) {}
    playback::CursorGeometry geometry() override {
        const auto& a = arranger_.view().trackView();
        return {a.UrsprungX, a.UrsprungY, a.ZeilenHoehe + a.ZeilenAbstand, a.ZeilenHoehe, a.TaktBreite, a.DrumY};
    }
    int32_t totalBars() override { return arranger_.view().MaxTakte(); }
    int32_t cursorColumn() override { return arranger_.view().RoterSlot; }
    void setCursorColumn(int32_t column) override { arranger_.view().RoterSlot = static_cast<int16_t>(column); }
    void HPositionBegrenzen() override { arranger_.view().HPositionBegrenzen(); }
    void ZSpuren() override { arranger_.view().ZSpuren(); }
    void TaktNummerZeichnen(int32_t column, bool normal) override {
        arranger_.view().TaktNummerZeichnen(column, normal);
    }
    void TaktNeu() override { arranger_.view().TaktNeu(); }
    void RecZeichne(int32_t x, int32_t row) override { playing_.drumRecording().RecZeichne(x, row); }

  private:
    ArrangerBinding& arranger_;
    PlayingParts& playing_;
};

// Where the arranger's scroll sliders want the view: the housekeeping step moves it there.
struct ArrangerScrollTargets {
    std::optional<int32_t> bar, trackOffset;
};

// The routines of other features a slider reaches.
class SliderRoutines : public playback::SliderRoutinesPort {
  public:
    SliderRoutines(ui::StartContext& k, const ControlsParts& p, ArrangerScrollTargets& targets)
        : k_(k), p_(p), targets_(targets) {}

    // The sample list's rows and its scroll target; the list's own step brings it there.
    int32_t sampleListLines() override { return p_.sampleList.list().ZeilenAnzahl; }
    void listScrollTarget(int32_t position) override { p_.sampleList.list().ZielZeile = position; }
    int32_t totalBars() override { return p_.arranger.view().MaxTakte(); }
    void setTrackOffset(int32_t offset) override { targets_.trackOffset = offset; }
    void arrangerScrollTarget(int32_t bar) override { targets_.bar = bar; }
    // The sample edit view's quick slider: its volume goes to the edited placement.
    bool quickSliderTakes(int32_t handle, int32_t value) override {
        song::ui::ArrangerView& v = p_.arranger.view();
        ui::widgets::Grafik_FX& w = p_.pages.widgetObject();
        if (v.QuickRegler == 0 || v.QuickRegler != handle + 1) return false;
        w.SESetVolume(value);
        const int32_t t = v.BearbeiteteSpur, i = v.BearbeitetePlatzierung;
        if (p_.song.trackValid(t) && i >= 0 && i < song::kMaxPlacements)
            p_.song.Spuren[size_t(t)].Slots[size_t(i)].Volume = static_cast<int16_t>(w.SEGetVolume());
        w.SEDraw(0);
        return true;
    }
    void EffektEinstellen(int32_t onr) override { p_.playing.rack().rack().EffektEinstellen(onr); }
    void BoostEinstellen(std::string_view onr) override { p_.playing.rack().booster().BoostEinstellen(onr); }
    void DrumNeuberechnung2() override { p_.drums.DrumNeuberechnung2(); }
    bool pluggedSliderTakes(int32_t onr, int32_t value) override {
        return p_.playback.pluggedSliders().take(onr, value);
    }
    // A tempo slider moved while no stretch preview plays starts one.
    bool stretchPlaying() override { return p_.playing.previews().stretchPlaying; }
    void StretchPlay(std::string_view mode) override { p_.playing.previews().StretchPlay(mode); }
    // The scratch server's left turntable follows the song tempo.
    void SetPitchSpeed(int32_t permille) override {
        playback::ToolSwitch::call(p_.tools.tools().module(playback::Tool::Scratch),
                                   playback::scratch_member::SetPitchSpeed, {permille});
    }
    // The busy pointer is the input routing's (it plugs in after the playback side).
    void TriggerMaus(int32_t ms) override { p_.playback.objectCommands().TriggerMaus(ms); }
    bool sampleEditPending() override { return p_.arranger.view().SEVerzoegerung > 0; }
    std::string mixParameter(std::string_view key) override { return k_.parameterStores.GetMixParameter(key); }

  private:
    ui::StartContext& k_;
    const ControlsParts& p_;
    ArrangerScrollTargets& targets_;
};

// No main window to host the knob array (the controls made without the windows layer): no
// knobs and no strips to load.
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
    bool LoadBitmap(int, const std::string&, int32_t) override { return false; }
    Strip strip(int) override { return {}; }
};

// The play cursor's neighbours on the main window, made before the song player that draws
// the cursor through them; the mixer's controls share its screen and page sliders.
class BoundCursor : public CursorParts {
  public:
    BoundCursor(ui::StartContext& k, PageBinding& pages, ArrangerBinding& arranger, PlayingParts& playing)
        : widgets_(k, pages),
          screen_([&k] { return k.mainWindow->handle(); }, widgets_, meterDraw()),
          view_(arranger, playing),
          cursor_{view_, screen_, widgets_} {}
    const playback::CursorNeighbours& neighbours() const override { return cursor_; }

  private:
    // The tile library's meter bars, made at the meter's element on first use.
    playback::WindowScreen::MeterDraw meterDraw() {
        return [this](int32_t onr, const playback::SliderWidgetPort::Rect& r, int32_t level, gdi::HDC hdc) {
            auto it = meterBars_.find(onr);
            if (it == meterBars_.end()) it = meterBars_.emplace(onr, GFX_VolBarInit(r.left, r.top, r.width, r.height)).first;
            if (it->second != 0) GFX_VolBarDraw(it->second, level, hdc);
        };
    }

    std::map<int32_t, int32_t> meterBars_;  // meter element -> bar handle (closed by GFX_VolBarClose)
    PageSliders widgets_;
    playback::WindowScreen screen_;
    ArrangerCursor view_;
    playback::CursorNeighbours cursor_;
};

class BoundControls : public ControlsBinding {
  public:
    BoundControls(ui::StartContext& k, const ControlsParts& p)
        : p_(p),
          routines_(k, p_, targets_),
          graphicsFiles_(p.pages.graphicsPictures()),
          // The mixer made below is what a knob turns; a knob raises nothing while it is made.
          knobs_(makeKnobs(k, graphicsFiles_,
                           [this](int32_t index, double v) { controls_.ValueChanged(index, v); })),
          controls_(p.song, p.player, k.playbackState.stretch, k.audio.MasterVolume,
                    {p.engine, p.endstufe, p.ui, p.songPage, p.cursor.widgets, *knobs_, routines_, p.toolHosts,
                     p.cursor.screen}) {}
    playback::MixerControls& controls() override { return controls_; }

    bool arrangerScrollStep() override {
        song::ui::ArrangerView& v = p_.arranger.view();
        const bool offsetMoves = targets_.trackOffset && *targets_.trackOffset != v.ErsteSpur;
        const bool barMoves = targets_.bar && *targets_.bar != v.firstBarValue();
        if (!offsetMoves && !barMoves) {
            targets_ = {};
            return false;
        }
        if (offsetMoves) {
            v.ErsteSpur = static_cast<int16_t>(*targets_.trackOffset);
            v.AlleSpurenNeu();
            controls_.mainStrips();
        }
        if (barMoves) v.setFirstBar(*targets_.bar);
        targets_ = {};
        v.HPositionBegrenzen();
        v.ZSpuren();
        return true;
    }

  private:
    static std::unique_ptr<playback::PanKnobPort> makeKnobs(ui::StartContext& k,
                                                            playback::GraphicsFilesPort& graphicsFiles,
                                                            playback::PanKnobArray::ValueChanged valueChanged) {
        const gui::HWND w = k.mainWindow->handle();
        if (w != 0 && gui::initialized())
            return std::make_unique<playback::PanKnobArray>(w, core::panctrl::kProgId, core::panbitmaps::kProgId,
                                                            std::move(valueChanged), graphicsFiles);
        return std::make_unique<NoKnobs>();
    }

    const ControlsParts p_;
    ArrangerScrollTargets targets_;
    SliderRoutines routines_;
    GraphicsFiles graphicsFiles_;  // the knobs' strips, read beneath the graphics folder
    std::unique_ptr<playback::PanKnobPort> knobs_;
    playback::MixerControls controls_;
};

}  // namespace

void setSliderValue(ui::widgets::Grafik_FX& w, int32_t handle, int32_t value) {
    w.ReglerSetWert(handle, value);
    if (w.ReglerGetWert(handle) != value) w.ReglerSetWert(handle, 32767 - value);
}

std::unique_ptr<CursorParts> cursorParts(ui::StartContext& k, PageBinding& pages, ArrangerBinding& arranger,
                                         PlayingParts& playing) {
    return std::make_unique<BoundCursor>(k, pages, arranger, playing);
}

std::unique_ptr<ControlsBinding> controlsBinding(ui::StartContext& k, ControlsParts parts) {
    return std::make_unique<BoundControls>(k, parts);
}

}  // namespace yx::app
