// The arranger view in the running program: the page engine's page switching hands it its
// view record and redraw requests, the main window and its page are its page port, the
// sample list is its tile source, and the mouse routing's song view reaches its gestures.
// The view itself is made by the playback binding at the first AInit; until then every
// call here does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

class ArrangerBinding;

class ArrangerWiring {
  public:
    virtual ~ArrangerWiring() = default;
    // The view (nullptr before the first AInit or in a build without the arranger).
    virtual ArrangerBinding* arranger() = 0;
    // The view's HPositionBegrenzen (nothing before the view exists).
    virtual void HPositionBegrenzen() = 0;
    // The name shown in the "Mix" field after a drag's status label (the song's mix name).
    std::function<std::string()> mixName;
};

// Binds the page engine's arranger calls (SpurenAnsichtInit, AlleSpurenNeu, ZSpuren,
// HPositionBegrenzen, TaktNeu) to the view the source gives. The wiring must outlive the
// page binding's use of it; the composition root keeps it beside the page binding.
std::unique_ptr<ArrangerWiring> arrangerWiring(ui::StartContext& k, PageBinding& pages, SampleListBinding& list,
                                               std::function<ArrangerBinding*()> source);

}  // namespace yx::app
