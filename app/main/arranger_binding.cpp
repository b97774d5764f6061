/*
 * Puts the song player and the arranger view behind the ArrangerBinding interface. PlayerTransport
 * answers the view's transport questions by forwarding each one to whatever SongPlayer the player
 * function returns at that moment, and it reads whether a song plays from the playback state.
 * BoundArranger owns that transport, the ArrangerView that takes it as a neighbour, and the
 * picture windows made by createWindows; its other methods forward to the view or to the editing
 * port. arrangerBinding builds one BoundArranger and returns it as the interface.
 */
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
    PlayerTransport(playback::PlaybackState& state, std::function<playback::SongPlayer&()> player,
                    const sui::ArrangerView& view)
        : state_(state), player_(std::move(player)), view_(view) {}

    int32_t RotTakt() override { return p().state().RotTakt; }
    void setRedBar(int32_t bar) override { p().placeRedBar(bar); }
    int32_t LoopLinks() override { return p().state().LoopLinks; }
    int32_t LoopRechts() override { return p().state().LoopRechts; }
    void setLoop(int32_t left, int32_t right) override {
        // Both ends are narrowed to int16_t before they reach the player.
        p().setLoopRange(static_cast<int16_t>(left), static_cast<int16_t>(right));
    }
    bool LoopSchalter() override { return p().state().LoopSchalter; }
    bool playing() override { return state_.playing(); }
    // The play position's column: bars played from the view's first bar times the bar width.
    int32_t cursorColumn() override {
        const playback::SongPlayer& player = p();
        // A bar length of zero or less gives column 0, which also keeps the division below from
        // dividing by zero.
        if (player.state().TaktBytes <= 0) return 0;
        // Example: position 3000 with bars of 1000 bytes is bar 3.0; with ErsterTakt 1 and a bar
        // width of 40, the column is (3 − 1) × 40 = 80.
        const double bars = static_cast<double>(player.state().SongPositionBytes) / player.state().TaktBytes;
        return kit::saturatingCast<int32_t>(kit::vbRound((bars - view_.ErsterTakt) * view_.TaktBreite()));
    }
    void SetRot(int32_t bar) override { p().SetRot(bar); }
    void AllStop(std::string_view mode) override { p().AllStop(mode); }
    void PlayInit(std::string_view mode) override { p().PlayInit(mode); }
    void RotPlayRestart() override { p().RotPlayRestart(); }
    void SofortAus(std::string_view mode) override { p().SofortAus(mode); }

  private:
    // The player is looked up on every call rather than held, so each method reaches the
    // SongPlayer the function returns at that time.
    playback::SongPlayer& p() const { return player_(); }

    playback::PlaybackState& state_;
    std::function<playback::SongPlayer&()> player_;
    const sui::ArrangerView& view_;
};

class BoundArranger : public ArrangerBinding {
  public:
    BoundArranger(song::SongContext& ctx, playback::PlaybackState& state,
                  std::function<playback::SongPlayer&()> player, const ArrangerPorts& ports)
        : ctx_(ctx),
          ports_(ports),
          transport_(state, std::move(player), view_),
          view_(ctx, sui::ArrangerNeighbours{ports.page, transport_, ports.editing, ports.list, ports.editView,
                                             ports.groove}) {}

    sui::ArrangerView& view() override { return view_; }
    song::SongContext& song() override { return ctx_; }
    void createWindows(gui::HWND mainWindow) override {
        sampi_ = std::make_unique<sui::ChildPictureBox>(mainWindow);
        frame_ = std::make_unique<sui::FrameWindow>(mainWindow);
    }
    void SpurenAnsichtInit(sui::SpurenAnsicht record) override {
        // A window is handed to the view only if createWindows made it; otherwise the record keeps
        // the values it came with.
        if (sampi_) record.Sampi = sampi_.get();
        if (frame_) record.Rahmen = frame_.get();
        view_.SpurenAnsichtInit(record);
    }

    int32_t leftBar() override { return view_.ErsterTakt; }
    int32_t sichtbareTakte() override { return view_.SichtbareTakte(); }
    int32_t trackOffset() override { return view_.ErsteSpur; }
    void setLeftBar(int32_t bar) override { view_.setFirstBar(bar); }
    void arrangerNew() override {
        view_.HPositionBegrenzen();
        view_.AlleSpurenNeu();
        view_.ZSpuren();
    }
    void redBarShown(int32_t before, int32_t after) override { view_.redBarShown(before, after); }
    bool AuswahlAufheben() override { return ports_.editing.AuswahlAufheben(); }

  private:
    song::SongContext& ctx_;
    ArrangerPorts ports_;
    PlayerTransport transport_;
    std::unique_ptr<sui::ChildPictureBox> sampi_;
    std::unique_ptr<sui::FrameWindow> frame_;
    sui::ArrangerView view_;
};

}  // namespace

std::unique_ptr<ArrangerBinding> arrangerBinding(song::SongContext& ctx, playback::PlaybackState& state,
                                                 std::function<playback::SongPlayer&()> player,
                                                 const ArrangerPorts& ports) {
    return std::make_unique<BoundArranger>(ctx, state, std::move(player), ports);
}

}  // namespace yx::app
