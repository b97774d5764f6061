// The library seam bound to the song model: the data folder from the state file, the
// start-up load with the archives, and the close and save at shut-down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/main/arranger_wiring.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

class MixCommandsBinding;

// Library services over the song context of tables. k, tables, sampleList (the list the start
// builds and hands the tile context and texture sets to), arranger (the view the start limits
// and puts at the song's start) and mixes must outlive the result. vbCallBack is the dialog
// library's VB_CallBack, which registers the import dialog's preview; an empty one is refused
// (kit::UnboundHook). mixes loads the start mix (MixLaden("start")) and takes the data folder
// as its dialogs' start folder; without them the start reads the file into the song context.
std::unique_ptr<ui::LibraryServices> libraryBinding(ui::StartContext& k, SongTables& tables,
                                                    LibrarySampleList& sampleList, ArrangerWiring& arranger,
                                                    std::function<int32_t(intptr_t)> vbCallBack,
                                                    MixCommandsBinding* mixes = nullptr);

}  // namespace yx::app
