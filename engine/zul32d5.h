// Exports of the audio engine library zul32d5.
#pragma once

#include <cstdint>

#include "engine/engine_api.h"

namespace yx::engine {
// Ends a running engine when the library is unloaded.
void onLibraryUnload();
}  // namespace yx::engine
