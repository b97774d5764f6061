// The installation seam of the composition root: the module libraries' registration entry,
// bound by absolute path from the program folder only. The self-installation pass itself
// stays a seam until its subsystem lands.
#pragma once

#include <memory>

#include "app/ui/start/seams.h"

namespace yx::app {

std::unique_ptr<ui::InstallationServices> installationBinding();

}  // namespace yx::app
