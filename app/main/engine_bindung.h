// The engine seam bound to the zul32d5 exports (or the logged no-ops when the program is
// built without the engine).
#pragma once

#include <memory>

#include "app/ui/start/naehte.h"

namespace yx::app {

std::unique_ptr<ui::EngineDienste> engineBindung();

}  // namespace yx::app
