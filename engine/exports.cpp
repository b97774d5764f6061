#include "engine/zul32d5.h"

namespace yx::engine {
void onLibraryUnload() {}
}  // namespace yx::engine
