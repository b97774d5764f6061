#include "app/main/arranger_wiring.h"

#include <algorithm>

#include "platform/gui/gui.h"

#include "app/core/connection.h"
#include "app/main/arranger_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/playback/drum_ports.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/widgets_api/grafik_fx.h"

namespace yx::app {
namespace {

namespace sui = song::ui;

// The main window and its page as the arranger sees them.
class PagePort : public sui::ArrangerPage {
  public:
    PagePort(ui::StartContext& k, PageBinding& pages, const core::Slot<std::string()>& mixName)
        : k_(k), pages_(pages), mixName_(mixName) {}

    bool pageShown(int32_t bits) override { return pages_.scene().SeiteAktiv(bits); }
    bool featurePageShown() override { return pages_.scene().featurePageShown(); }
    void invalidate(const gdi::Rect& r) override { pages_.drawing().Invalidate(r.left, r.top, r.width(), r.height()); }
    int32_t layoutX() override { return k_.config.layout.LayoutX; }
    int32_t layoutY() override { return k_.config.layout.LayoutY; }
    gdi::Rect elementRect(int32_t onr) override { return pages_.elementRect(onr); }
    // The ruler's numbers: the text routine over element 4's passive look, shifted to the cell.
    void drawText(int32_t x, int32_t y, int32_t width, std::string_view text, std::string_view colour) override {
        const ui::pages::ElementEintrag* ruler =
            pages_.pages().element(core::elementNumber(core::Element::BarRuler));
        if (!ruler) return;
        pages_.drawing().TextZeichnen(x - ruler->ZielX(), core::elementNumber(core::Element::BarRuler), x, y,
                                      width, ruler->Hoehe(), colour, 1, text);
    }
    void showField(std::string_view field, std::string_view text) override {
        pages_.drawing().Textanzeige(field, text, 0);
    }
    std::string mixName() override { return mixName_(); }
    void setSlider(int32_t onr, int32_t value) override {
        const ui::pages::ElementEintrag* e = pages_.pages().element(onr);
        if (e && e->ReglerNr > 0) pages_.widgetObject().ReglerSetWert(e->ReglerNr - 1, value);
    }
    void setWert(int32_t onr, int32_t value) override {
        if (ui::pages::ElementEintrag* e = pages_.pages().elements().at(onr)) e->Wert = value;
    }
    void showActive(int32_t onr) override { pages_.drawing().Plotaktiv(onr); }
    void hourglass(bool on) override {
        k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    // The user's background picture stretched over the rows (SetzeHintergrund; only the
    // Rilo4 edition sets one).
    gdi::HDC alternativeBackground() override {
        const ui::draw::DrawState& d = pages_.drawing().state();
        return d.HintergrundGesetzt ? d.HintergrundDC : 0;
    }

  private:
    ui::StartContext& k_;
    PageBinding& pages_;
    const core::Slot<std::string()>& mixName_;
};

// The mix commands' editing of the song, which the view's gestures run.
class EditingPort : public sui::ArrangerEditing {
  public:
    explicit EditingPort(const core::Slot<sui::ArrangerEditing&()>& editing) : editing_(editing) {}
    bool AuswahlAufheben() override { return editing_().AuswahlAufheben(); }
    void MarkierenImRechteck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clear) override {
        editing_().MarkierenImRechteck(x1, y1, x2, y2, clear);
    }
    void PlatzierungenVerschieben(int32_t track, int32_t tick, bool copy) override {
        editing_().PlatzierungenVerschieben(track, tick, copy);
    }
    void UndoSpeichern() override { editing_().UndoSpeichern(); }

  private:
    const core::Slot<sui::ArrangerEditing&()>& editing_;
};

// The sample list's tiles and rows for the arranger's drag picture and list scrolling.
class ListPort : public sui::SampleListPort {
  public:
    explicit ListPort(SampleListBinding& list) : list_(list) {}
    void SampleToHdc(int32_t sample, bool marked) override {
        list_.list().SampleToHdc(sample, marked ? 1 : 0);
    }
    void SelSa(int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h) override {
        list_.list().SelSa(shift, x, y, w, h);
    }
    void rowUp() override {
        list_.list().ScrollRepeatUp();
    }
    void rowDown() override {
        list_.list().ScrollRepeatDown();
    }

  private:
    SampleListBinding& list_;
};

// The sample edit view and its quick volume slider on the main window's widget object.
class WidgetEditView : public sui::EditViewPort {
  public:
    WidgetEditView(PageBinding& pages, SampleListBinding& list, const std::unique_ptr<ArrangerBinding>& arranger)
        : pages_(pages), list_(list), arranger_(arranger) {}

    // The placement's sample drawn into the tile context, from where the view's strip comes.
    void prepareEditView(int32_t track, int32_t index, int32_t, int32_t) override {
        sui::SampleList& l = list_.list();
        const song::SongContext& s = l.songContext();
        if (!s.trackValid(track) || index < 0 || index >= song::kMaxPlacements) return;
        l.SampleToHdc(s.Spuren[static_cast<size_t>(track)].Slots[static_cast<size_t>(index)].SampleNr, 0);
    }
    void closeQuickSlider() override {
        sui::ArrangerView& v = arranger_->view();
        if (v.QuickRegler <= 0) return;
        pages_.widgetObject().ReglerClose(v.QuickRegler - 1);
        v.QuickRegler = 0;
    }
    void SEDraw(int32_t mode) override { pages_.widgetObject().SEDraw(mode); }
    // A slider over the window rectangle (x, y, w, h): the quick-slider picture as its
    // background, whose size is its travel, and loaded picture 3 as its knob.
    int32_t createQuickSlider(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t step) override {
        constexpr int32_t kKnobPicture = 3;
        ui::widgets::Grafik_FX& widgets = pages_.widgetObject();
        const ui::draw::PictureSet& back = pages_.scene().state().QReglerBild;
        const gui::HWND window = pages_.drawing().window();
        ui::widgets::ReglerStruct r;
        r.AusgabeHDC = r.ZielHDC = window ? gui::backingDC(window) : 0;
        r.FixFlag = 0;
        r.RHintergrundHDC = back.hdc;
        r.RHintergrundBreite = back.width;
        r.RHintergrundHoehe = back.height;
        if (const ui::pages::PictureEntry* knob = pages_.pages().pictures().at(kKnobPicture)) {
            r.RKopfHDC = knob->picture.hdc;
            r.RKopfBreite = knob->picture.width;
            r.RKopfHoehe = knob->picture.height;
        }
        r.RHintergrundBreite = std::max(r.RHintergrundBreite, r.RKopfBreite);
        r.RHintergrundHoehe = std::max(r.RHintergrundHoehe, r.RKopfHoehe);
        r.ZielXPos = r.XClickPos = x;
        r.ZielYPos = r.YClickPos = y;
        r.ZielBreite = r.ClickPosBreite = w;
        r.ZielHoehe = r.ClickPosHoehe = h;
        r.ReglerDX = back.width;
        r.ReglerDY = back.height - 2 * pages_.pages().QAbstand();
        r.RAktWert = value;
        r.RAddWert = step;
        r.MainHWND = window;
        return widgets.ReglerInit(r);
    }
    int32_t volume() override { return pages_.widgetObject().SEGetVolume(); }

  private:
    PageBinding& pages_;
    SampleListBinding& list_;
    const std::unique_ptr<ArrangerBinding>& arranger_;  // the view this port is made for
};

// The drums' groove matrix: its bar LEDs and the drum-loop test of a pressed sample.
class DrumGroove : public sui::GroovePort {
  public:
    explicit DrumGroove(PlaybackBinding& player) : player_(player) {}
    // The drums are made when the engine starts.
    void SetTaktLeds(int32_t bar) override { player_.playing().drums().SetTaktLeds(bar); }
    bool DrumDoppelTest(int32_t sample) override { return player_.playing().drums().DrumDoppelTest(sample); }

  private:
    PlaybackBinding& player_;
};

// The page engine's view record in the arranger's terms; the drag picture and the frame are
// the binding's own child windows.
sui::SpurenAnsicht viewRecord(const ui::scene::SpurenAnsicht& r, gdi::HDC tiles) {
    sui::SpurenAnsicht a;
    a.LinkerTick = r.linkerTick;
    a.UrsprungX = r.firstRowX;
    a.UrsprungY = r.firstRowY;
    a.SampleHDC = r.sampleDC != 0 ? r.sampleDC : tiles;
    a.ZielHDC = r.windowDC;
    a.HintergrundHDC = r.backgroundDC;
    a.HintergrundX = r.pictureX;
    a.HintergrundY = r.pictureY;
    a.ZeilenAbstand = r.zeilenAbstand;
    a.ZeilenHoehe = r.zeilenHoehe;
    a.TaktBreite = r.taktBreite;
    a.DrumX = r.drumX;
    a.DrumY = r.drumY;
    a.DrumHintergrundX = r.drumPassiveX;
    a.DrumHintergrundY = r.drumPassiveY;
    return a;
}

class Wiring : public ArrangerWiring {
  public:
    Wiring(ui::StartContext& k, SongTables& tables, PageBinding& pages, SampleListBinding& list,
           PlaybackBinding& player)
        : k_(k),
          list_(list),
          page_(k, pages, mixName),
          editing_(editing),
          tiles_(list),
          editView_(pages, list, arranger_),
          groove_(player),
          arranger_(arrangerBinding(
              tables.context(), k.playbackState,
              [&player]() -> playback::SongPlayer& { return player.playing().songPlayer(); },
              ArrangerPorts{page_, editing_, tiles_, editView_, groove_})),
          toPlayer_(player.bindArranger([this]() -> ArrangerBinding& { return *arranger_; })),
          toPages_(pages.plugs().arranger.connect([this]() -> ArrangerWiring& { return *this; })),
          toList_(list.arranger.connect([this]() -> ArrangerWiring& { return *this; })) {
        k.requiredPlugs.require(editing);
        k.requiredPlugs.require(mixName);
    }

    ArrangerBinding& arranger() override { return *arranger_; }
    void HPositionBegrenzen() override { arranger_->view().HPositionBegrenzen(); }
    void resetPositions(bool toSongStart) override {
        song::ui::ArrangerView& v = arranger_->view();
        v.ErsteSpur = 0;
        if (toSongStart) v.setFirstBar(0);
    }
    void SpurenAnsichtInit(const ui::scene::SpurenAnsicht& record) override {
        arranger_->SpurenAnsichtInit(viewRecord(record, list_.tileContext()));
    }
    // The engine starts again after a change of sound device: the windows the view record
    // points at are made once.
    void createWindows() override {
        if (windowsMade_ || !k_.mainWindow->handle()) return;
        arranger_->createWindows(k_.mainWindow->handle());
        windowsMade_ = true;
    }

  private:
    ui::StartContext& k_;
    SampleListBinding& list_;
    PagePort page_;
    EditingPort editing_;
    ListPort tiles_;
    WidgetEditView editView_;
    DrumGroove groove_;
    std::unique_ptr<ArrangerBinding> arranger_;
    bool windowsMade_ = false;
    core::Connection toPlayer_, toPages_, toList_;
};

}  // namespace

std::unique_ptr<ArrangerWiring> arrangerWiring(ui::StartContext& k, SongTables& tables, PageBinding& pages,
                                               SampleListBinding& list, PlaybackBinding& player) {
    return std::make_unique<Wiring>(k, tables, pages, list, player);
}

}  // namespace yx::app
