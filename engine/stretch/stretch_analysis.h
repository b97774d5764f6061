// The analysis a whole-sample stretch plays from: the sample's periods, then its attacks
// marked as stretches without period so that the synthesis never repeats a hit. Shared by the
// engine's file stretcher and its time-stretch player.
#pragma once

#include <cstdint>
#include <vector>

namespace yx::stretch {

struct StretchAnalysis {
    std::vector<int16_t> table;
    std::vector<int32_t> attacks;  // findAttacks: played at their stretched places
    bool analysed = false;   // false: no samples; the table is empty
    int32_t markShare = -2;  // result of the marking check; -2 when not run
};

// The analysis reads the samples a window at a time (small working arrays, whatever the
// sample's length). Throws std::bad_alloc when the table or its window cannot be had.
// With unrepeatedAttacks every period or chord unit holding an attack is played once
// (keepAttacksUnrepeated); worth it where most units repeat (see attacksKeptOnceAt).
StretchAnalysis analyseForStretch(const int16_t* samples, int32_t n, bool unrepeatedAttacks = true);

// Whether a stretch by f keeps the units holding attacks unrepeated: from 1.5 on nearly every
// unit is repeated, and one holding a hit plays it twice (a hat heard doubled 20-50 ms apart).
// Below, units repeat seldom, and the periods after each hit, repeated more to catch up, cost
// more than the few doubled hits.
constexpr float kAttacksKeptOnceFrom = 1.5f;
inline bool attacksKeptOnceAt(float f) { return f >= kAttacksKeptOnceFrom; }

}  // namespace yx::stretch
