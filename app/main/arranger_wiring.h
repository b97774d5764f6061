// The arranger view in the running program: the page engine's page switching hands it its
// view record and redraw requests, the main window and its page are its page port, the
// sample list is its tile source, the widget object holds its sample edit view and quick
// volume slider, the drums its groove matrix, and the mouse routing's song view reaches its
// gestures. The view itself is made by the player at the first AInit; until then there is
// no view to draw or to ask.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/ui/scene/scene_services.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

class ArrangerBinding;
class PlaybackBinding;

class ArrangerWiring {
  public:
    virtual ~ArrangerWiring() = default;
    // The view with this program's neighbours plugged in (nullptr before the first AInit).
    virtual ArrangerBinding* arranger() = 0;
    // The view's HPositionBegrenzen (nothing before the view exists).
    virtual void HPositionBegrenzen() = 0;
    // The page engine's view record (SpurenAnsichtInit of page switching), with the tile
    // context of the sample list and this wiring's drag picture and frame.
    virtual void SpurenAnsichtInit(const ui::scene::SpurenAnsicht& record) = 0;
    // The name shown in the "Mix" field after a drag's status label (the song's mix name).
    std::function<std::string()> mixName;
};

// Plugs itself into the page engine and the sample list (the arranger's side of page
// switching and of the list) and plugs the page, the list, the widget object and the drums
// into the view the player makes. The wiring must outlive neither: its connections unplug
// it when it goes.
std::unique_ptr<ArrangerWiring> arrangerWiring(ui::StartContext& k, PageBinding& pages, SampleListBinding& list,
                                               PlaybackBinding& player);

}  // namespace yx::app
