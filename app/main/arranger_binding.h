// The arranger view bound into the program: the song player is its transport (the cursor
// bar and the loop range live there), the main window's children are its drag picture and
// frame, and its neighbours (the page engine's element table and text routine, the editing
// commands, the sample list, the sliders and sample edit view, the groove matrix) are the
// adapters their owners plug in once the view exists.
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
    // Owners plug in their adapters here (nullptr unplugs one).
    virtual void setPage(song::ui::ArrangerPage* page) = 0;
    virtual void setEditing(song::ui::ArrangerEditing* editing) = 0;
    virtual void setSampleList(song::ui::SampleListPort* list) = 0;
    virtual void setEditView(song::ui::EditViewPort* editView) = 0;
    virtual void setGroove(song::ui::GroovePort* groove) = 0;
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

// player may answer nullptr (before the engine starts): the cursor bar and loop range then
// read as 0 and writes are dropped.
std::unique_ptr<ArrangerBinding> arrangerBinding(song::SongContext& ctx, playback::PlaybackState& state,
                                                 std::function<playback::SongPlayer*()> player);

}  // namespace yx::app
