#include "app/main/sample_list_binding.h"

#include "app/core/unconnected.h"
#include "app/main/page_binding.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/tile_library.h"
#include "platform/gui/gui.h"
#include "platform/sys/files.h"

namespace yx::app {

namespace {

using core::reportFirstUse;
constexpr int32_t kSoundGroupPage = 2, kMainPage = 1;
// The page description's elements of the list: its frame, its area and the tile template.
constexpr int32_t kListFrame = 1, kListArea = 2, kTileTemplate = 3;

// The ports of the list over the start seams; what has no owner yet logs its first use.
class ProgramPorts : public song::ui::ListWindow,
                     public song::ui::ListSliders,
                     public song::ui::ListDialogs,
                     public song::ui::ListMenus,
                     public song::ui::ListSession {
  public:
    using RenameWindow = decltype(SampleListBinding::renameWindow);
    using StartDrag = decltype(SampleListBinding::startDrag);
    ProgramPorts(ui::StartContext& k, PageBinding& pages, const StartDrag& startDrag, const RenameWindow& renameWindow)
        : pages(&pages), k_(k), startDrag_(startDrag), renameWindow_(renameWindow) {}

    gdi::HDC tileDc = 0;  // the drawing library's tile context, once the start made it
    PageBinding* pages;   // the page engine

    bool soundGroupPageShown() const override { return pages->scene().SeiteAktiv(kSoundGroupPage); }
    bool mainPageShown() const override { return pages->scene().SeiteAktiv(kMainPage); }
    // The frame's resting look from its picture set: the page picture behind the tiles.
    void copyListBackground() override {
        const ui::pages::ElementEintrag* e = pages ? pages->pages().element(kListFrame) : nullptr;
        if (!e) {
            reportFirstUse("pages", "list background");
            return;
        }
        ui::draw::ElementDrawing& d = pages->drawing();
        const gdi::HDC picture = d.state().BildSaetze[e->BildSatz == 1 ? 1 : 0].hdc;
        d.Male(e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe(), picture, e->AusschnittPassivX(), e->AusschnittPassivY());
    }
    void copyTile(int32_t x, int32_t y, int32_t w, int32_t h) override {
        if (!tileDc || !k_.mainWindow) return;
        gdi::bitBlt(gui::backingDC(k_.mainWindow->handle()), x, y, w, h, tileDc, 0, 0, gdi::SRCCOPY);
    }
    void invalidateListArea() override {
        if (k_.mainWindow) gui::invalidateRect(k_.mainWindow->handle());
    }
    void hourglass(bool on) override {
        if (k_.mainWindow) k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    void erasePointer() override {
        if (k_.mainWindow) k_.mainWindow->ptr(ui::Pointer::Eraser);
    }

    void ReglerSetAdder(int32_t, int32_t) override { reportFirstUse("sliders", "ReglerSetAdder"); }
    void ReglerSetWert(int32_t, int32_t) override { reportFirstUse("sliders", "ReglerSetWert"); }

    std::string textSlot(int slot) override { return k_.texts ? k_.texts->textSlot(slot) : std::string(); }
    bool askYesNo(const std::string& prompt, const std::string& title, uint32_t kind) override {
        return k_.texts && k_.texts->MeldungsBox(prompt, static_cast<int>(kind), title) == gui::IDYES;
    }

    std::string popup(int32_t x, int32_t y, const std::vector<song::ui::ListMenuItem>& items) override {
        if (!k_.texts || !k_.mainWindow) return {};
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
        if (renameWindow_) return renameWindow_(text1, text2, label4);
        reportFirstUse("windows", "Msg");
        return std::nullopt;
    }

    void AllStop() override {
        if (k_.playbackServices) k_.playbackServices->AllStop("Normal");
    }
    bool Radiermodus() const override { return false; }
    void LoeschenAus() override { reportFirstUse("commands", "LoeschenAus"); }
    bool deleteFile(const std::string& path) override { return sys::deleteFile(path); }
    void SampiStarten(int32_t tile) override {
        if (startDrag_) startDrag_(tile);
        else reportFirstUse("drag", "SampiStarten");
    }
    void clearPreviewCompanions() override {}
    void AuswahlAufheben() override { reportFirstUse("arranger", "AuswahlAufheben"); }
    void ZSpuren() override { reportFirstUse("arranger", "ZSpuren"); }
    void AlleSpurenNeu() override { reportFirstUse("arranger", "AlleSpurenNeu"); }
    void armRepeat(int16_t, int32_t) override { reportFirstUse("arranger", "ScrollWiederholen"); }

  private:
    ui::StartContext& k_;
    const StartDrag& startDrag_;
    const RenameWindow& renameWindow_;
};

}  // namespace

struct SampleListBinding::Inside {
    Inside(ui::StartContext& k, SongTables& t, PageBinding& pages, const ProgramPorts::StartDrag& startDrag,
           const ProgramPorts::RenameWindow& renameWindow)
        : k(k), tables(t), ports(k, pages, startDrag, renameWindow) {}
    ui::StartContext& k;
    SongTables& tables;
    ProgramPorts ports;
    song::ui::LibraryTileDrawing tiles;
    std::unique_ptr<song::ui::SampleList> list;

    // The list area (element 2: left, top, width) and the tile template (element 3: the gap
    // in ZielY, the tile height in Hoehe) as the page description gives them now.
    void takeGeometry() {
        const ui::pages::ElementEintrag* area = ports.pages ? ports.pages->pages().element(kListArea) : nullptr;
        const ui::pages::ElementEintrag* tile = ports.pages ? ports.pages->pages().element(kTileTemplate) : nullptr;
        if (!list || !area || !tile || area->Breite() <= 0 || tile->Hoehe() <= 0) return;
        list->setGeometry({area->ZielX(), area->ZielY(), area->Breite(), tile->ZielY(), tile->Hoehe(),
                           k.config.layout.LayoutX, k.config.layout.LayoutY});
    }
};

SampleListBinding::SampleListBinding(ui::StartContext& k, SongTables& tables, PageBinding& pages)
    : in_(std::make_unique<Inside>(k, tables, pages, startDrag, renameWindow)) {
    SampleListCalls& calls = pages.sampleListCalls();
    calls.SButt = [this](int32_t page) {
        if (song::ui::SampleList* l = list()) l->SButt(page);
    };
    calls.SampleAuswahlLeeren = [this] {
        if (song::ui::SampleList* l = list()) l->SampleAuswahlLeeren();
    };
    calls.currentGroup = [this] {
        song::ui::SampleList* l = list();
        return l ? static_cast<int32_t>(l->AktuelleSeite) : 0;
    };
}

// The page engine outlives the list: its calls into the list go with it.
SampleListBinding::~SampleListBinding() { in_->ports.pages->sampleListCalls() = {}; }

song::ui::SampleList* SampleListBinding::list() {
    if (!in_->list) {
        song::SongContext* ctx = in_->tables.context();
        if (!ctx) return nullptr;
        ProgramPorts& p = in_->ports;
        in_->list = std::make_unique<song::ui::SampleList>(
            *ctx, song::ui::SampleListPorts{&p, &in_->tiles, &p, &p, &p, &p});
        in_->list->setInstallWurzel(in_->k.config.InstallWurzel);
    }
    in_->takeGeometry();
    return in_->list.get();
}

void SampleListBinding::setTileContext(int32_t hdc) {
    in_->ports.tileDc = hdc;
    in_->tiles.useContext(hdc);
}
void SampleListBinding::tileLooksChanged() { in_->tiles.looksChanged(); }
int32_t SampleListBinding::tileContext() const { return in_->ports.tileDc; }

void SampleListBinding::SampleListeNeu() {
    song::ui::SampleList* l = list();
    if (!l) return;
    l->SampleListeAufbauen(0);
    l->sorting(-1);
    l->SButt(l->AktuelleSeite);
}

}  // namespace yx::app
