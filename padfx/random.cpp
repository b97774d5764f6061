#include "padfx/random.h"

namespace yx::padfx {

namespace {
// The library may be loaded at run time: the seed sits in the static thread-local reserve
// (initial-exec), as the effect kernel's render lengths do, so no block is allocated per thread.
[[gnu::tls_model("initial-exec")]] thread_local uint32_t tSeed = 1;
}

int32_t nextRandom() {
    tSeed = tSeed * 214013u + 2531011u;
    return static_cast<int32_t>((tSeed >> 16) & 0x7FFFu);
}

uint32_t randomSeed() { return tSeed; }

}  // namespace yx::padfx
