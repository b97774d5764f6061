// The installation seam of the composition root: the module libraries' registration entry,
// bound by absolute path from the program folder only, and the self-installation passes
// (ui_install) from the program folder into the system folder.
#pragma once

#include <memory>

#include "app/core/edition.h"
#include "app/ui/start/seams.h"

namespace yx::app {

// ed is the edition the start chooses (read at each pass); it must outlive the result.
std::unique_ptr<ui::InstallationServices> installationBinding(const core::Edition& ed);

}  // namespace yx::app
