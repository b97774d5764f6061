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
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"

namespace yx::song {
class ArrangerEditor;
class DialogLibrary;
class DialogControl;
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
    // visualiser record); the dialog control's host window is loaded for the open dialog.
    // The save and import dialogs come from dialogs, the open dialog from dialogHost.
    MixCommandsBinding(ui::StartContext& k, SongTables& tables, PlaybackBinding& player, PageBinding& pages,
                       ArrangerWiring& arranger, song::DialogLibrary& dialogs, HostedDialogControl& dialogHost);
    ~MixCommandsBinding();
    MixCommandsBinding(const MixCommandsBinding&) = delete;
    MixCommandsBinding& operator=(const MixCommandsBinding&) = delete;

    // Neighbours made after this binding; each may stay unset (its calls then do nothing).
    void setSampleList(SampleListBinding* list);
    // A test's scripted dialogs in place of the program's, taken only before first use.
    void replaceDialogs(song::DialogLibrary& library, song::DialogControl& control);

    // nullptr until the song context exists.
    song::ui::MixCommands* commands();
    song::ui::ArrangerEditingCommands* editing();
    song::ArrangerEditor* editor();

    // The start's load of its start mix: LadeDatei = file, MixLaden("start"). False when
    // the file was refused or missing, or there is no song yet.
    bool loadStartMix(const std::string& file);

  private:
    struct Inside;
    // The commands made (the song context exists from the composition on).
    Inside& made();

    std::unique_ptr<Inside> in_;
    core::Connection toPages_, toArranger_, mixName_;
};

}  // namespace yx::app
