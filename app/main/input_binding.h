// The input seam of the composition root: the main window's mouse routing and its object
// commands, over the program's services. What has not landed yet (the arranger, the sample
// list, the drag window, the dialogs, the sliders) stays a logged no-op of its port.
#pragma once

#include <memory>

#include "app/ui/commands/object_commands.h"
#include "app/ui/input/mouse_routing.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"

namespace yx::app {

class InputBinding {
  public:
    virtual ~InputBinding() = default;
    // A mouse event the features did not take; true when the routing handled it.
    virtual bool mouse(const core::MouseEvent& e) = 0;
    // A drop, or a drag over the window; false: the drop effect is none.
    virtual bool drop(const gui::DropData& d, bool dragOver) = 0;
    virtual ui::commands::ObjectCommands& commands() = 0;
    virtual ui::input::MouseRouting& routing() = 0;
};

// `looks` is the page engine's side of the commands (page mask, looks, page switching); the
// binding keeps a reference.
std::unique_ptr<InputBinding> inputBinding(ui::StartContext& k, song::SongContext& song,
                                           ui::pages::ElementTabelle& elements, ui::commands::LooksPort& looks,
                                           const bool* startFertig);

}  // namespace yx::app
