// The analysis a whole-sample stretch plays from: the sample's periods, then its attacks
// marked as stretches without period so that the synthesis never repeats a hit. Shared by the
// engine's file stretcher and its time-stretch player.
#pragma once

#include <cstdint>
#include <vector>

namespace yx::stretch {

struct StretchAnalysis {
    std::vector<int16_t> table;
    bool analysed = false;   // false: no samples; the table is empty
    int32_t markShare = -2;  // result of the marking check; -2 when not run
};

// The analysis reads the samples a window at a time (small working arrays, whatever the
// sample's length). Throws std::bad_alloc when the table or its window cannot be had.
StretchAnalysis analyseForStretch(const int16_t* samples, int32_t n);

}  // namespace yx::stretch
