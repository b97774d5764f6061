// The library seam bound to the song model: the data folder from the state file, the
// start-up load with the archives, and the close and save at shut-down.
#pragma once

#include <memory>

#include "app/ui/start/start_context.h"

namespace yx::app {

// Library services over the song context behind k.tableSet (the seam's defaults when the
// song model is not built). k must outlive the result.
std::unique_ptr<ui::LibraryServices> libraryBinding(ui::StartContext& k);

}  // namespace yx::app
