// The sample list of the composition root: the song context's list with its ports bound to
// the main window, the message box and texts, the player and the file services. The page
// mask, the list area's geometry (elements 2 and 3), the frame's background (element 1) and
// the list's sliders come from the page engine, into which the list plugs itself; the
// arranger and the object commands, made after it, plug into it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/connection.h"
#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"

namespace yx::song::ui {
class SampleList;
}
namespace yx::ui::commands {
class ObjectCommands;
}

namespace yx::app {

class ArrangerWiring;
class PageBinding;

// What the library's start steps reach of the sample list: the list, the drawing library's
// tile context the start makes and the tiles' looks.
class LibrarySampleList {
  public:
    virtual ~LibrarySampleList() = default;
    virtual song::ui::SampleList& list() = 0;
    virtual void setTileContext(int32_t hdc) = 0;
    virtual void tileLooksChanged() = 0;
};

class SampleListBinding final : public LibrarySampleList {
  public:
    // The list takes its geometry, its background and its page mask from the page engine,
    // whose scene redraws and clears it (until the list goes).
    SampleListBinding(ui::StartContext& k, SongTables& tables, PageBinding& pages);
    ~SampleListBinding();
    SampleListBinding(const SampleListBinding&) = delete;
    SampleListBinding& operator=(const SampleListBinding&) = delete;

    // Rebuilds, sorts and redraws the current group page.
    void rebuildGroupPage();
    // The list over the song context, made with the binding; each reach hands it the list
    // area's geometry and the install root as they are now.
    song::ui::SampleList& list() override;
    // Arms the drag of a pressed tile (the sample drag, made after the list, plugs in here).
    core::Slot<void(int32_t tile)> startDrag{"sample list: sample drag"};
    // The rename window, modal: the two names on OK, nothing on Cancel (the program's small
    // windows, made after the list, plug in here).
    core::Slot<std::optional<std::pair<std::string, std::string>>(const std::string& text1, const std::string& text2,
                                                                   const std::string& label4)>
        renameWindow{"sample list: rename window"};
    // The arranger (its marks, redraws, auto-repeat and preview companions), plugged in by the
    // arranger wiring.
    core::Slot<ArrangerWiring&()> arranger{"sample list: arranger"};
    // The object commands (the erase mode), plugged in by the program's input.
    core::Slot<ui::commands::ObjectCommands&()> commands{"sample list: object commands"};
    // The drawing library's tile context the list copies tiles from (made by the start).
    void setTileContext(int32_t hdc) override;
    // That context; 0 until the start made it.
    int32_t tileContext() const;
    // The drawing library's looks changed (textures, text colour): tiles are drawn afresh.
    void tileLooksChanged() override;

  private:
    struct Inside;
    std::unique_ptr<Inside> in_;
};

}  // namespace yx::app
