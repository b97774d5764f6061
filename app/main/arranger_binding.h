// The arranger view bound into the program: the song player is its transport (the cursor
// bar and the loop range live there), the main window's children are its drag picture and
// frame, and its neighbours (the page engine's element table and text routine, the editing
// commands, the sample list, the sliders and sample edit view, the groove matrix) are the
// adapters their owners give it when it is made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/playback/playback_services.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_view.h"
#include "platform/gui/gui.h"

namespace yx::playback {
class SongPlayer;
}

namespace yx::app {

class ArrangerBinding {
  public:
    virtual ~ArrangerBinding() = default;

    virtual song::ui::ArrangerView& view() = 0;
    // The song the view shows.
    virtual song::SongContext& song() = 0;
    // Makes the drag picture and the frame as children of the main window; the view record
    // then takes them in SpurenAnsichtInit.
    virtual void createWindows(gui::HWND mainWindow) = 0;
    // SpurenAnsichtInit with this binding's drag picture and frame (when made).
    virtual void SpurenAnsichtInit(song::ui::SpurenAnsicht record) = 0;

    // The arranger members of the player's song port.
    virtual int32_t leftBar() = 0;
    virtual int32_t sichtbareTakte() = 0;
    virtual int32_t trackOffset() = 0;
    virtual void setLeftBar(int32_t bar) = 0;
    virtual void arrangerNew() = 0;  // HPositionBegrenzen, AlleSpurenNeu, ZSpuren
    virtual void redBarShown(int32_t before, int32_t after) = 0;
    // The editing commands' AuswahlAufheben: true when a mark was removed.
    virtual bool AuswahlAufheben() = 0;
};

// The view's neighbours other than its transport, which the binding makes over the player.
struct ArrangerPorts {
    song::ui::ArrangerPage& page;
    song::ui::ArrangerEditing& editing;
    song::ui::SampleListPort& list;
    song::ui::EditViewPort& editView;
    song::ui::GroovePort& groove;
};

// player is asked for the song player at each use of the transport (the cursor bar, the loop
// range, the play commands); the ports must outlive the binding.
std::unique_ptr<ArrangerBinding> arrangerBinding(song::SongContext& ctx, playback::PlaybackState& state,
                                                 std::function<playback::SongPlayer&()> player,
                                                 const ArrangerPorts& ports);

}  // namespace yx::app
