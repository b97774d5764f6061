// The arranger view in the running program: the page engine's page switching hands it its
// view record and redraw requests, the main window and its page are its page port, the
// sample list is its tile source, the widget object holds its sample edit view and quick
// volume slider, the drums its groove matrix, and the mouse routing's song view reaches its
// gestures. The view is made with the wiring, over the song context that exists from the
// composition on; only its transport (the song player) and its groove matrix (the drums)
// wait for the engine's start.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/connection.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/scene/scene_services.h"
#include "app/ui/start/start_context.h"

namespace yx::song::ui {
class ArrangerEditing;
}

namespace yx::app {

class ArrangerBinding;
class PlaybackBinding;

class ArrangerWiring {
  public:
    virtual ~ArrangerWiring() = default;
    // The view with this program's neighbours.
    virtual ArrangerBinding& arranger() = 0;
    // The view's HPositionBegrenzen.
    virtual void HPositionBegrenzen() = 0;
    // The start's positions: the first track on top and, with toSongStart, the song's start
    // in view.
    virtual void resetPositions(bool toSongStart) = 0;
    // The page engine's view record (SpurenAnsichtInit of page switching), with the tile
    // context of the sample list and this wiring's drag picture and frame.
    virtual void SpurenAnsichtInit(const ui::scene::SpurenAnsicht& record) = 0;
    // Makes the drag picture and the frame as children of the main window, which exists once
    // the engine has started.
    virtual void createWindows() = 0;

    // ---- the mix commands, made after the wiring, plug in here (required at the start) ----
    // The editing commands the view's gestures run (marks, moves, undo).
    core::Slot<song::ui::ArrangerEditing&()> editing{"arranger: editing commands"};
    // The name shown in the "Mix" field after a drag's status label (the song's mix name).
    core::Slot<std::string()> mixName{"arranger: mix name"};
};

// Makes the view with its neighbours, hands it to the player (for the parts made at the
// engine's first AInit) and plugs itself into the page engine and the sample list (the
// arranger's side of page switching and of the list). The wiring must outlive neither: its
// connections unplug it when it goes.
std::unique_ptr<ArrangerWiring> arrangerWiring(ui::StartContext& k, SongTables& tables, PageBinding& pages,
                                               SampleListBinding& list, PlaybackBinding& player);

}  // namespace yx::app
