// The chain's pseudo-random generator: one per thread, seed 1 when the thread starts,
// never re-seeded, so the chorus and the reverb designs draw one continuing sequence.
#pragma once

#include <cstdint>

namespace yx::padfx {

// Next value 0..32767.
int32_t nextRandom();
// The current seed (tests compare how many values a step drew).
uint32_t randomSeed();

}  // namespace yx::padfx
