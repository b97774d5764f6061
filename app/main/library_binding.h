// The library seam bound to the song model: the data folder from the state file, the
// start-up load with the archives, and the close and save at shut-down.
#pragma once

#include <memory>

#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

// Library services over the song context of tables (the seam's defaults when the song
// model is not built). k and tables must outlive the result.
std::unique_ptr<ui::LibraryServices> libraryBinding(ui::StartContext& k, SongTables& tables);

}  // namespace yx::app
