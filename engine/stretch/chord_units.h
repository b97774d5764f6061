// Longer repeat units where a chord has no short common period (see chord_units.cpp). The
// table build asks at each period found; a search that finds nothing better waits longer and
// longer before the next (material without a steady chord costs next to nothing), one that
// finds a unit asks again at the next period.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/stretch/stretch_core.h"

namespace yx::stretch {

class ChordUnits {
  public:
    ChordUnits();
    ~ChordUnits();
    ChordUnits(const ChordUnits&) = delete;
    ChordUnits& operator=(const ChordUnits&) = delete;

    // The table entry for a period found at x[start]: a longer unit (up to kLongestUnit
    // samples) over which every note repeats nearly in phase, or the period itself. `origin`
    // is the sample position of x[0] (a view may hold a window of the sample).
    int32_t unitAt(FloatSamples x, int64_t start, int32_t period, int64_t origin = 0);

  private:
    struct Found {
        int32_t length = 0;  // 0: none
        bool clean = false;  // the period repeats cleanly: nothing to look for
    };
    Found find(FloatSamples x, int64_t start, int32_t period);

    static constexpr int64_t kFirstWait = 2048, kLongestWait = 32768, kCleanWait = 8192;
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
    int64_t nextCheck_ = 0;
    int64_t wait_ = kFirstWait;
};

}  // namespace yx::stretch
