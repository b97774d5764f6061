#include "app/main/arranger_wiring.h"

#include "platform/gui/gui.h"

#include "app/main/arranger_binding.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_list.h"

namespace yx::app {
namespace {

namespace sui = song::ui;

// The main window and its page as the arranger sees them.
class PagePort : public sui::ArrangerPage {
  public:
    PagePort(ui::StartContext& k, PageBinding& pages, const std::function<std::string()>& mixName)
        : k_(k), pages_(pages), mixName_(mixName) {}

    bool pageShown(int32_t bits) override { return pages_.scene().SeiteAktiv(bits); }
    void invalidate(const gdi::Rect& r) override { pages_.drawing().Invalidate(r.left, r.top, r.width(), r.height()); }
    int32_t layoutX() override { return k_.config.layout.LayoutX; }
    int32_t layoutY() override { return k_.config.layout.LayoutY; }
    gdi::Rect elementRect(int32_t onr) override { return pages_.elementRect(onr); }
    // The ruler's numbers: the text routine over element 4's passive look, shifted to the cell.
    void drawText(int32_t x, int32_t y, int32_t width, std::string_view text, std::string_view colour) override {
        const ui::pages::ElementEintrag* ruler = pages_.pages().element(sui::kRulerElement);
        if (!ruler) return;
        pages_.drawing().TextZeichnen(x - ruler->ZielX(), sui::kRulerElement, x, y, width, ruler->Hoehe(), colour, 1,
                                      text);
    }
    void showField(std::string_view field, std::string_view text) override {
        pages_.drawing().Textanzeige(field, text, 0);
    }
    std::string mixName() override { return mixName_ ? mixName_() : std::string(); }
    void setSlider(int32_t onr, int32_t value) override {
        const ui::pages::ElementEintrag* e = pages_.pages().element(onr);
        if (e && e->ReglerNr > 0) pages_.widgetObject()->ReglerSetWert(e->ReglerNr - 1, value);
    }
    void setWert(int32_t onr, int32_t value) override {
        if (ui::pages::ElementEintrag* e = pages_.pages().elements().at(onr)) e->Wert = value;
    }
    void showActive(int32_t onr) override { pages_.drawing().Plotaktiv(onr); }
    void hourglass(bool on) override {
        if (k_.mainWindow) k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    // No alternative arranger background is loaded in our editions.
    gdi::HDC alternativeBackground() override { return 0; }

  private:
    ui::StartContext& k_;
    PageBinding& pages_;
    const std::function<std::string()>& mixName_;
};

// The sample list's tiles and rows for the arranger's drag picture and list scrolling.
class ListPort : public sui::SampleListPort {
  public:
    explicit ListPort(SampleListBinding& list) : list_(list) {}
    void SampleToHdc(int32_t sample, bool marked) override {
        if (sui::SampleList* l = list_.list()) l->SampleToHdc(sample, marked ? 1 : 0);
    }
    void SelSa(int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h) override {
        if (sui::SampleList* l = list_.list()) l->SelSa(shift, x, y, w, h);
    }
    void rowUp() override {
        if (sui::SampleList* l = list_.list()) l->ScrollRepeatUp();
    }
    void rowDown() override {
        if (sui::SampleList* l = list_.list()) l->ScrollRepeatDown();
    }

  private:
    SampleListBinding& list_;
};

// The page engine's view record in the arranger's terms; the drag picture and the frame are
// the binding's own child windows.
sui::SpurenAnsicht viewRecord(const ui::scene::SpurenAnsicht& r, gdi::HDC tiles) {
    sui::SpurenAnsicht a;
    a.LinkerTick = r.linkerTick;
    a.UrsprungX = r.ersteZeileX;
    a.UrsprungY = r.ersteZeileY;
    a.SampleHDC = r.sampleDC != 0 ? r.sampleDC : tiles;
    a.ZielHDC = r.windowDC;
    a.HintergrundHDC = r.backgroundDC;
    a.HintergrundX = r.bildX;
    a.HintergrundY = r.bildY;
    a.ZeilenAbstand = r.zeilenAbstand;
    a.ZeilenHoehe = r.zeilenHoehe;
    a.TaktBreite = r.taktBreite;
    a.DrumX = r.drumX;
    a.DrumY = r.drumY;
    a.DrumHintergrundX = r.drumPassivX;
    a.DrumHintergrundY = r.drumPassivY;
    return a;
}

class Wiring : public ArrangerWiring {
  public:
    Wiring(ui::StartContext& k, PageBinding& pages, SampleListBinding& list, std::function<ArrangerBinding*()> source)
        : k_(k),
          list_(list),
          source_(std::move(source)),
          page_(k, pages, mixName)
          ,
          tiles_(list)
    {
        ArrangerCalls& calls = pages.arrangerCalls();
        calls.SpurenAnsichtInit = [this](const ui::scene::SpurenAnsicht& r) {
            if (ArrangerBinding* a = plugged()) a->SpurenAnsichtInit(viewRecord(r, list_.tileContext()));
        };
        calls.AlleSpurenNeu = [this] {
            if (ArrangerBinding* a = plugged()) a->view().AlleSpurenNeu();
        };
        calls.ZSpuren = [this] {
            if (ArrangerBinding* a = plugged()) a->view().ZSpuren();
        };
        calls.HPositionBegrenzen = [this] {
            if (ArrangerBinding* a = plugged()) a->view().HPositionBegrenzen();
        };
        calls.TaktNeu = [this] {
            if (ArrangerBinding* a = plugged()) a->view().TaktNeu();
        };
        calls.MixName = [this] { return mixName ? mixName() : std::string(); };
        pages_ = &pages;
    }
    ~Wiring() override {
        if (pages_) pages_->arrangerCalls() = {};
        if (ArrangerBinding* a = source_ ? source_() : nullptr; a && a == plugged_) {
            a->setPage(nullptr);
            a->setSampleList(nullptr);
        }
    }

    ArrangerBinding* arranger() override { return plugged(); }
    void HPositionBegrenzen() override {
        if (ArrangerBinding* a = plugged()) a->view().HPositionBegrenzen();
    }

  private:
    // The view with this program's page, list and child windows plugged in (once).
    ArrangerBinding* plugged() {
        ArrangerBinding* a = source_ ? source_() : nullptr;
        if (!a || a == plugged_) return a;
        a->setPage(&page_);
        a->setSampleList(&tiles_);
        if (k_.mainWindow && k_.mainWindow->handle()) a->createWindows(k_.mainWindow->handle());
        plugged_ = a;
        return a;
    }

    ui::StartContext& k_;
    SampleListBinding& list_;
    std::function<ArrangerBinding*()> source_;
    PagePort page_;
    ListPort tiles_;
    PageBinding* pages_ = nullptr;
    ArrangerBinding* plugged_ = nullptr;
};


}  // namespace

std::unique_ptr<ArrangerWiring> arrangerWiring(ui::StartContext& k, PageBinding& pages, SampleListBinding& list,
                                               std::function<ArrangerBinding*()> source) {
    return std::make_unique<Wiring>(k, pages, list, std::move(source));
}

}  // namespace yx::app
