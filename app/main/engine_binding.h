// The engine seam bound to the zul32d5 exports (or the logged no-ops when the program is
// built without the engine).
#pragma once

#include <functional>
#include <memory>

#include "app/ui/start/seams.h"

namespace yx::app {

// stopOutputStage stops the output stage, which every AStop does before the engine clears the
// ring the stage reads; afterAInit runs right after each AInit (the player hands the engine
// its loop table there). An empty one is refused (kit::UnboundHook).
std::unique_ptr<ui::EngineServices> engineBinding(std::function<void()> stopOutputStage,
                                                  std::function<void()> afterAInit);

}  // namespace yx::app
