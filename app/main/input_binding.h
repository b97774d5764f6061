// The main window's input: the mouse routing, the keyboard routing and the object commands,
// with their ports over the program's parts. Made once the song context exists (the program
// creates the tables for its edition before any part), so every event reaches real commands.
#pragma once

#include <memory>

#include "app/core/connection.h"
#include "app/core/feature.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/commands/rack_commands.h"
#include "app/ui/commands/release_commands.h"
#include "app/ui/input/key_routing.h"
#include "app/ui/input/mouse_routing.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"

namespace yx::song {
class SongContext;
class DialogLibrary;
class DialogControl;
}  // namespace yx::song

namespace yx::app {

class ArrangerWiring;
class MixCommandsBinding;
class PageBinding;
class PlaybackBinding;
class SampleDragBinding;
class SampleListBinding;
class SongTables;
class WindowsBinding;

// The parts the input's ports reach; each outlives the input.
struct InputParts {
    ui::StartContext& k;
    SongTables& tables;
    song::SongContext& song;
    PageBinding& pages;
    SampleListBinding& sampleList;
    ArrangerWiring& arranger;
    WindowsBinding& windows;
    MixCommandsBinding& mixCommands;
    SampleDragBinding& sampleDrag;
    PlaybackBinding& player;
    ui::EngineServices& engine;
    song::DialogLibrary& dialogLibrary;
    song::DialogControl& dialogControl;
};

class InputBinding {
  public:
    explicit InputBinding(const InputParts& parts);
    ~InputBinding();
    InputBinding(const InputBinding&) = delete;
    InputBinding& operator=(const InputBinding&) = delete;

    // A mouse event the features did not take; true when the routing handled it.
    bool mouse(const core::MouseEvent& e);
    // A drop, or a drag over the window; false: the drop effect is none.
    bool drop(const gui::DropData& d, bool dragOver);
    // A key (character false) or character (true) from the main window's key preview; the
    // code is 0 afterwards when the key was swallowed.
    void keyPreview(int32_t& code, int32_t shift, bool character);

    ui::commands::ObjectCommands& commands();
    ui::input::MouseRouting& routing();
    ui::input::KeyRouting& keys();
    ui::commands::RackCommands& racks();
    ui::commands::ReleaseCommands& releases();

  private:
    struct Inside;
    std::unique_ptr<Inside> in_;
};

// The dispatcher as the first activation reaches it: OKlick through the object commands, the
// quick press look through the page engine, the group choice and the page refresh.
std::unique_ptr<ui::CommandServices> commandBinding(InputBinding& input, PageBinding& pages);

}  // namespace yx::app
