// The input seam of the composition root: the main window's mouse routing and its object
// commands, over the program's services. What has not landed yet (the arranger, the sample
// list, the drag window, the dialogs, the sliders) stays a logged no-op of its port.
#pragma once

#include <memory>

#include "app/main/arranger_wiring.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/commands/rack_commands.h"
#include "app/ui/commands/release_commands.h"
#include "app/ui/input/key_routing.h"
#include "app/ui/input/mouse_routing.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"

namespace yx::app {

class MixCommandsBinding;
class SampleDragBinding;
class WindowsBinding;

class InputBinding {
  public:
    virtual ~InputBinding() = default;
    // A mouse event the features did not take; true when the routing handled it.
    virtual bool mouse(const core::MouseEvent& e) = 0;
    // A drop, or a drag over the window; false: the drop effect is none.
    virtual bool drop(const gui::DropData& d, bool dragOver) = 0;
    // Null until the song model exists.
    virtual ui::commands::ObjectCommands* commands() = 0;
    virtual ui::input::MouseRouting* routing() = 0;
    // A key (character false) or character (true) from the main window's key preview; the
    // code is 0 afterwards when the key was swallowed.
    virtual void keyPreview(int32_t& code, int32_t shift, bool character) = 0;
    virtual ui::input::KeyRouting* keys() = 0;
    virtual ui::commands::RackCommands* racks() = 0;
    virtual ui::commands::ReleaseCommands* releases() = 0;
    // The mix commands and the arranger's editing the keys and the song view reach (set
    // once, before the first event; without them those calls stay the ports' no-ops).
    virtual void setMixCommands(MixCommandsBinding* mixes) { (void)mixes; }
    // The sample drag the list presses, moves, releases and drops reach (set once, before
    // the first event; without it they stay the ports' no-ops).
    virtual void setSampleDrag(SampleDragBinding* drag) { (void)drag; }
    // The program's small windows: the drag window, help, menus and the tempo dialog (set
    // once, before the first event; without them those calls stay the ports' no-ops).
    virtual void setWindows(WindowsBinding* windows) { (void)windows; }
};

// The routing over the page engine (page mask, looks, page switching, the element table),
// the sample list and the program's services; made when the song model exists (the first
// event after the tables are created), so events before it go nowhere.
// arranger may be nullptr (no arranger view: its calls stay logged no-ops).
std::unique_ptr<InputBinding> inputBinding(ui::StartContext& k, SongTables& songTables, PageBinding& pages,
                                           SampleListBinding& sampleList, ArrangerWiring* arranger = nullptr);

// The dispatcher as the first activation reaches it: OKlick through the routing's object
// commands (nothing before the song model exists), the fast look through the page engine.
std::unique_ptr<ui::CommandServices> commandBinding(InputBinding& input, PageBinding& pages);

}  // namespace yx::app
