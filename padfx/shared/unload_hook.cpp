// When the library is unloaded it frees its work buffers and effect objects.
#include "padfx/chain.h"

namespace {
__attribute__((destructor)) void beatfxUnloadHook() { yx::padfx::unloadChain(); }
}  // namespace
