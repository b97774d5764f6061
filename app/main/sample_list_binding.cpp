#include "app/main/sample_list_binding.h"

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/arranger_wiring.h"
#include "app/main/page_binding.h"
#include "app/song/ui/arranger_view.h"
#include "app/ui/commands/object_commands.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/tile_library.h"
#include "platform/gui/gui.h"
#include "platform/sys/files.h"

namespace yx::app {

namespace {

using core::Element;
using core::elementNumber;

// The ports of the list over the program's parts. The arranger and the object commands are
// made after the list and plugged in before the start runs; the arranger's view exists from
// the first AInit on.
class ProgramPorts : public song::ui::ListWindow,
                     public song::ui::ListSliders,
                     public song::ui::ListDialogs,
                     public song::ui::ListMenus,
                     public song::ui::ListSession {
  public:
    using RenameWindow = decltype(SampleListBinding::renameWindow);
    using StartDrag = decltype(SampleListBinding::startDrag);
    using Arranger = decltype(SampleListBinding::arranger);
    using Commands = decltype(SampleListBinding::commands);
    ProgramPorts(ui::StartContext& k, PageBinding& pages, const StartDrag& startDrag, const RenameWindow& renameWindow,
                 const Arranger& arranger, const Commands& commands)
        : pages(pages),
          k_(k),
          startDrag_(startDrag),
          renameWindow_(renameWindow),
          arranger_(arranger),
          commands_(commands) {}

    gdi::HDC tileDc = 0;  // the drawing library's tile context, once the start made it
    PageBinding& pages;   // the page engine

    bool soundGroupPageShown() const override {
        return pages.scene().SeiteAktiv(core::pageBitNumber(core::PageBit::SoundGroups));
    }
    bool mainPageShown() const override {
        return pages.scene().SeiteAktiv(core::pageBitNumber(core::PageBit::Main));
    }
    // The frame's resting look from its picture set: the page picture behind the tiles.
    // (A page description without the frame element has no background to copy.)
    void copyListBackground() override {
        const ui::pages::ElementEintrag* e = pages.pages().element(elementNumber(Element::SampleList));
        if (!e) return;
        ui::draw::ElementDrawing& d = pages.drawing();
        const gdi::HDC picture = d.state().BildSaetze[e->BildSatz == 1 ? 1 : 0].hdc;
        d.Male(e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe(), picture, e->AusschnittPassivX(), e->AusschnittPassivY());
    }
    void copyTile(int32_t x, int32_t y, int32_t w, int32_t h) override {
        if (!tileDc) return;
        gdi::bitBlt(gui::backingDC(k_.mainWindow->handle()), x, y, w, h, tileDc, 0, 0, gdi::SRCCOPY);
    }
    void invalidateListArea() override {
        gui::invalidateRect(k_.mainWindow->handle());
    }
    void hourglass(bool on) override {
        k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    void erasePointer() override {
        k_.mainWindow->ptr(ui::Pointer::Eraser);
    }

    // The element's slider widget (while its page is shown) and, for a value, its Wert.
    void ReglerSetAdder(int32_t element, int32_t step) override {
        if (const int32_t handle = sliderHandle(element); handle >= 0) pages.widgetObject().ReglerSetAdder(handle, step);
    }
    void ReglerSetWert(int32_t element, int32_t value) override {
        pages.setValue(element, value);
        if (const int32_t handle = sliderHandle(element); handle >= 0) pages.widgetObject().ReglerSetWert(handle, value);
    }

    std::string textSlot(int slot) override { return k_.texts->textSlot(slot); }
    bool askYesNo(const std::string& prompt, const std::string& title, uint32_t kind) override {
        return k_.texts->MeldungsBox(prompt, static_cast<int>(kind), title) == gui::IDYES;
    }

    std::string popup(int32_t x, int32_t y, const std::vector<song::ui::ListMenuItem>& items) override {
        std::vector<gui::MenuItem> shown;
        std::vector<std::string> names;
        for (const auto& i : items) {
            if (!i.visible) continue;
            shown.push_back(gui::MenuItem{i.caption, i.checked, true});
            names.push_back(i.name);
        }
        const int chosen = k_.texts->MakeMenue(k_.mainWindow->handle(), shown, gui::Point{x, y});
        return chosen >= 0 && chosen < static_cast<int>(names.size()) ? names[static_cast<size_t>(chosen)] : std::string();
    }
    std::optional<std::pair<std::string, std::string>> rename(const std::string& text1, const std::string& text2,
                                                              const std::string& label4) override {
        return renameWindow_(text1, text2, label4);
    }

    void AllStop() override {
        k_.playbackServices->AllStop(core::stop_word::Normal);
    }
    bool Radiermodus() const override { return commands_().state.Radiermodus; }
    void eraserOff() override { commands_().LoeschenAus(); }
    bool deleteFile(const std::string& path) override { return sys::deleteFile(path); }
    void SampiStarten(int32_t tile) override {
        startDrag_(tile);
    }
    void clearPreviewCompanions() override {
        song::ui::ArrangerView& v = view();
        v.previewLeft = v.previewRight = 0;
    }
    void AuswahlAufheben() override { arranger_().arranger().AuswahlAufheben(); }
    void ZSpuren() override { view().ZSpuren(); }
    void AlleSpurenNeu() override { view().AlleSpurenNeu(); }
    // The arranger's auto-repeat, which steps the list while its button is held.
    void armRepeat(int16_t kind, int32_t intervalMs) override {
        song::ui::ArrangerView& v = view();
        v.WiederholArt = kind;
        v.WiederholZaehler = 0;
        v.WiederholIntervall = v.WiederholRest = intervalMs;
    }

  private:
    // The element's slider handle, -1 when it has no slider now.
    int32_t sliderHandle(int32_t element) const {
        const ui::pages::ElementEintrag* e = pages.pages().element(element);
        return e && e->ReglerNr > 0 ? e->ReglerNr - 1 : -1;
    }
    song::ui::ArrangerView& view() const { return arranger_().arranger().view(); }

    ui::StartContext& k_;
    const StartDrag& startDrag_;
    const RenameWindow& renameWindow_;
    const Arranger& arranger_;
    const Commands& commands_;
};

}  // namespace

struct SampleListBinding::Inside {
    Inside(ui::StartContext& k, SongTables& t, PageBinding& pages, const SampleListBinding& b)
        : k(k),
          ports(k, pages, b.startDrag, b.renameWindow, b.arranger, b.commands),
          list(t.context(), song::ui::SampleListPorts{ports, tiles, ports, ports, ports, ports}) {}
    ui::StartContext& k;
    ProgramPorts ports;
    song::ui::LibraryTileDrawing tiles;
    song::ui::SampleList list;
    std::string installRoot;  // the one the list has, so it is handed over only when it changes
    core::Connection toPages;

    // The list area (element 2: left, top, width) and the tile template (element 3: the gap
    // in ZielY, the tile height in Hoehe) as the page description gives them now, and the
    // install root as the start found it.
    void takeGeometry() {
        if (installRoot != k.config.InstallWurzel) {
            installRoot = k.config.InstallWurzel;
            list.setInstallRoot(installRoot);
        }
        const ui::pages::ElementEintrag* area =
            ports.pages.pages().element(elementNumber(Element::SampleListArea));
        const ui::pages::ElementEintrag* tile =
            ports.pages.pages().element(elementNumber(Element::TileTemplate));
        // A page description without the list area leaves the list where it was.
        if (!area || !tile || area->Breite() <= 0 || tile->Hoehe() <= 0) return;
        list.setGeometry({area->ZielX(), area->ZielY(), area->Breite(), tile->ZielY(), tile->Hoehe(),
                          k.config.layout.LayoutX, k.config.layout.LayoutY});
    }
};

SampleListBinding::SampleListBinding(ui::StartContext& k, SongTables& tables, PageBinding& pages)
    : in_(std::make_unique<Inside>(k, tables, pages, *this)) {
    in_->toPages = pages.plugs().sampleList.connect([this]() -> song::ui::SampleList& { return list(); });
    for (const core::SlotBase* slot : std::initializer_list<const core::SlotBase*>{&startDrag, &renameWindow, &arranger, &commands})
        k.requiredPlugs.require(*slot);
}

SampleListBinding::~SampleListBinding() = default;

song::ui::SampleList& SampleListBinding::list() {
    in_->takeGeometry();
    return in_->list;
}

void SampleListBinding::setTileContext(int32_t hdc) {
    in_->ports.tileDc = hdc;
    in_->tiles.useContext(hdc);
}
void SampleListBinding::tileLooksChanged() { in_->tiles.looksChanged(); }
int32_t SampleListBinding::tileContext() const { return in_->ports.tileDc; }

void SampleListBinding::rebuildGroupPage() {
    song::ui::SampleList& l = list();
    l.SampleListeAufbauen(0);
    l.sorting(-1);
    l.SButt(l.currentPage);
}

}  // namespace yx::app
