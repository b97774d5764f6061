// The mix commands and the arranger's editing of the composition root: the song model's
// editor, the new/open/load/save/undo commands and the editing interface the arranger view
// calls, with their port bound to the program's texts, message box, page engine, engine,
// drums, store B and sample list, and the song context's own services (texts, message box,
// hourglass, free space, sample lengths). Made at first use once the song context exists;
// they are the arranger view's editing and give it the mix name.
#pragma once

#include <memory>
#include <string>

#include "app/core/connection.h"
#include "app/main/mix_dialogs.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"

namespace yx::song {
class ArrangerEditor;
namespace ui {
class MixCommands;
class ArrangerEditingCommands;
}  // namespace ui
}  // namespace yx::song

namespace yx::app {

class ArrangerWiring;
class HostedDialogControl;
class PageBinding;

class MixCommandsBinding {
  public:
    // Plugs its commands into the page engine (the mix name every page shows, the song's
    // visualiser record). The commands open the save, import and open-mix dialogs of dialogs;
    // dialogHost's host window is loaded around the open dialog. A loaded song rebuilds the
    // sample list's group page.
    MixCommandsBinding(ui::StartContext& k, SongTables& tables, PlaybackBinding& player, PageBinding& pages,
                       ArrangerWiring& arranger, SampleListBinding& list, MixDialogs dialogs,
                       HostedDialogControl& dialogHost);
    ~MixCommandsBinding();
    MixCommandsBinding(const MixCommandsBinding&) = delete;
    MixCommandsBinding& operator=(const MixCommandsBinding&) = delete;

    // Made at their first use over the song context, which exists from the composition on.
    song::ui::MixCommands& commands();
    song::ui::ArrangerEditingCommands& editing();
    song::ArrangerEditor& editor();

    // The start's load of its start mix: LadeDatei = file, MixLaden("start"). False when
    // the file was refused or missing.
    bool loadStartMix(const std::string& file);

  private:
    struct Inside;
    // The commands made (the song context exists from the composition on).
    Inside& made();

    std::unique_ptr<Inside> in_;
    core::Connection toPages_, toArranger_, mixName_;
};

}  // namespace yx::app
