// The shared library's unload hook: a host that unloads the library with the engine still
// running gets the same orderly end as an explicit AEnd.
#include "engine/zul32d5.h"

namespace {
__attribute__((destructor)) void engineUnloadHook() { yx::engine::onLibraryUnload(); }
}  // namespace
