#include "app/main/arranger_binding.h"

#include <string>

#include "app/playback/song_player.h"
#include "app/song/ui/picture_windows.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"

namespace yx::app {
namespace {

namespace sui = song::ui;

class PlayerTransport : public sui::ArrangerTransport {
  public:
    PlayerTransport(playback::PlaybackState& state, std::function<playback::SongPlayer*()> player)
        : state_(state), player_(std::move(player)) {}

    void attach(const sui::ArrangerView* view) { view_ = view; }

    int32_t RotTakt() override { return p() ? p()->state().RotTakt : 0; }
    void setRotTakt(int32_t bar) override {
        if (p()) p()->placeRedBar(bar);
    }
    int32_t LoopLinks() override { return p() ? p()->state().LoopLinks : 0; }
    int32_t LoopRechts() override { return p() ? p()->state().LoopRechts : 0; }
    void setLoop(int32_t left, int32_t right) override {
        if (p()) p()->setLoopRange(static_cast<int16_t>(left), static_cast<int16_t>(right));
    }
    bool LoopSchalter() override { return p() && p()->state().LoopSchalter; }
    bool playing() override { return state_.playing(); }
    // The play position's column: bars played from the view's first bar times the bar width.
    int32_t cursorColumn() override {
        if (!p() || view_ == nullptr || p()->state().TaktBytes <= 0) return 0;
        const double bars = static_cast<double>(p()->state().SongPositionBytes) / p()->state().TaktBytes;
        return kit::saturatingCast<int32_t>(kit::vbRound((bars - view_->ErsterTakt) * view_->TaktBreite()));
    }
    void SetRot(int32_t bar) override {
        if (p()) p()->SetRot(bar);
    }
    void AllStop(std::string_view mode) override {
        if (p()) p()->AllStop(mode);
    }
    void PlayInit(std::string_view mode) override {
        if (p()) p()->PlayInit(mode);
    }
    void RotPlayRestart() override {
        if (p()) p()->RotPlayRestart();
    }
    void SofortAus(std::string_view mode) override {
        if (p()) p()->SofortAus(mode);
    }

  private:
    playback::SongPlayer* p() const { return player_ ? player_() : nullptr; }

    playback::PlaybackState& state_;
    std::function<playback::SongPlayer*()> player_;
    const sui::ArrangerView* view_ = nullptr;
};

// Each neighbour forwards to its owner's adapter. The program's arranger wiring plugs them
// in as soon as the player has made the view (at the first AInit, before the start page
// draws it); until then the view is drawn nowhere and edits nothing.
class Neighbours : public sui::ArrangerPage,
                   public sui::ArrangerEditing,
                   public sui::SampleListPort,
                   public sui::EditViewPort,
                   public sui::GroovePort {
  public:
    sui::ArrangerPage* page = nullptr;
    sui::ArrangerEditing* editing = nullptr;
    sui::SampleListPort* list = nullptr;
    sui::EditViewPort* editView = nullptr;
    sui::GroovePort* groove = nullptr;

    // ---- the page ----
    bool pageShown(int32_t bits) override { return page && page->pageShown(bits); }
    void invalidate(const gdi::Rect& r) override {
        if (page) page->invalidate(r);
    }
    int32_t layoutX() override { return page ? page->layoutX() : 0; }
    int32_t layoutY() override { return page ? page->layoutY() : 0; }
    gdi::Rect elementRect(int32_t onr) override { return page ? page->elementRect(onr) : gdi::Rect{}; }
    void drawText(int32_t x, int32_t y, int32_t w, std::string_view text, std::string_view colour) override {
        if (page) page->drawText(x, y, w, text, colour);
    }
    void showField(std::string_view field, std::string_view text) override {
        if (page) page->showField(field, text);
    }
    std::string mixName() override { return page ? page->mixName() : std::string(); }
    void setSlider(int32_t onr, int32_t v) override {
        if (page) page->setSlider(onr, v);
    }
    void setWert(int32_t onr, int32_t v) override {
        if (page) page->setWert(onr, v);
    }
    void showActive(int32_t onr) override {
        if (page) page->showActive(onr);
    }
    void hourglass(bool on) override {
        if (page) page->hourglass(on);
    }
    gdi::HDC alternativeBackground() override { return page ? page->alternativeBackground() : 0; }

    // ---- the editing commands ----
    bool AuswahlAufheben() override { return editing && editing->AuswahlAufheben(); }
    void MarkierenImRechteck(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clear) override {
        if (editing) editing->MarkierenImRechteck(x1, y1, x2, y2, clear);
    }
    void PlatzierungenVerschieben(int32_t track, int32_t tick, bool copy) override {
        if (editing) editing->PlatzierungenVerschieben(track, tick, copy);
    }
    void UndoSpeichern() override {
        if (editing) editing->UndoSpeichern();
    }

    // ---- the sample list ----
    void SampleToHdc(int32_t sample, bool marked) override {
        if (list) list->SampleToHdc(sample, marked);
    }
    void SelSa(int32_t shift, int32_t x, int32_t y, int32_t w, int32_t h) override {
        if (list) list->SelSa(shift, x, y, w, h);
    }
    void rowUp() override {
        if (list) list->rowUp();
    }
    void rowDown() override {
        if (list) list->rowDown();
    }

    // ---- the sliders and the sample edit view ----
    void prepareEditView(int32_t t, int32_t i, int32_t top, int32_t x) override {
        if (editView) editView->prepareEditView(t, i, top, x);
    }
    void closeQuickSlider() override {
        if (editView) editView->closeQuickSlider();
    }
    void SEDraw(int32_t mode) override {
        if (editView) editView->SEDraw(mode);
    }
    int32_t createQuickSlider(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t step) override {
        return editView ? editView->createQuickSlider(x, y, w, h, value, step) : -1;
    }
    int32_t volume() override { return editView ? editView->volume() : 0; }

    // ---- the groove matrix ----
    void SetTaktLeds(int32_t bar) override {
        if (groove) groove->SetTaktLeds(bar);
    }
    bool DrumDoppelTest(int32_t sample) override { return groove && groove->DrumDoppelTest(sample); }
};

class BoundArranger : public ArrangerBinding {
  public:
    BoundArranger(song::SongContext& ctx, playback::PlaybackState& state, std::function<playback::SongPlayer*()> player)
        : ctx_(ctx),
          transport_(state, std::move(player)),
          view_(ctx, sui::ArrangerNeighbours{neighbours_, transport_, neighbours_, neighbours_, neighbours_, neighbours_}) {
        transport_.attach(&view_);
    }

    sui::ArrangerView& view() override { return view_; }
    song::SongContext& song() override { return ctx_; }
    void setPage(sui::ArrangerPage* page) override { neighbours_.page = page; }
    void setEditing(sui::ArrangerEditing* editing) override { neighbours_.editing = editing; }
    void setSampleList(sui::SampleListPort* list) override { neighbours_.list = list; }
    void setEditView(sui::EditViewPort* editView) override { neighbours_.editView = editView; }
    void setGroove(sui::GroovePort* groove) override { neighbours_.groove = groove; }
    void createWindows(gui::HWND mainWindow) override {
        sampi_ = std::make_unique<sui::ChildPictureBox>(mainWindow);
        frame_ = std::make_unique<sui::FrameWindow>(mainWindow);
    }
    void SpurenAnsichtInit(sui::SpurenAnsicht record) override {
        if (sampi_) record.Sampi = sampi_.get();
        if (frame_) record.Rahmen = frame_.get();
        view_.SpurenAnsichtInit(record);
    }

    int32_t leftBar() override { return view_.ErsterTakt; }
    int32_t sichtbareTakte() override { return view_.SichtbareTakte(); }
    int32_t trackOffset() override { return view_.ErsteSpur; }
    void setLeftBar(int32_t bar) override { view_.setErsterTakt(bar); }
    void arrangerNew() override {
        view_.HPositionBegrenzen();
        view_.AlleSpurenNeu();
        view_.ZSpuren();
    }
    void redBarShown(int32_t before, int32_t after) override { view_.redBarShown(before, after); }
    bool AuswahlAufheben() override { return neighbours_.AuswahlAufheben(); }

  private:
    song::SongContext& ctx_;
    Neighbours neighbours_;
    PlayerTransport transport_;
    std::unique_ptr<sui::ChildPictureBox> sampi_;
    std::unique_ptr<sui::FrameWindow> frame_;
    sui::ArrangerView view_;
};

}  // namespace

std::unique_ptr<ArrangerBinding> arrangerBinding(song::SongContext& ctx, playback::PlaybackState& state,
                                                 std::function<playback::SongPlayer*()> player) {
    return std::make_unique<BoundArranger>(ctx, state, std::move(player));
}

}  // namespace yx::app
