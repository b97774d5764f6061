/*
 * Builds the analysis for a whole-sample stretch: the period table from windows of float samples,
 * then the attacks, optionally kept unrepeated, then onsets handed to markTransients, whose result
 * is kept as markShare. Null or empty input returns it unanalysed.
 */
#include "engine/stretch/stretch_analysis.h"

#include <new>

#include "engine/stretch/stretch_core.h"
#include "engine/stretch/transients.h"

namespace yx::stretch {
namespace {
constexpr int32_t kFloatZeros = 15000;
constexpr double kFloatEpsilon = 1e-10;
}  // namespace

StretchAnalysis analyseForStretch(const int16_t* x, int32_t n, bool unrepeatedAttacks) {
    StretchAnalysis a;
    if (!x || n <= 0) return a;
    // A negative count means the table or its window could not grow; it surfaces as bad_alloc.
    if (buildPeriodTable(x, n, kFloatEpsilon, kFloatZeros, a.table) < 0) throw std::bad_alloc();
    a.analysed = true;
    a.attacks = findAttacks(x, n);
    if (unrepeatedAttacks) keepAttacksUnrepeated(a.attacks, a.table.data(), static_cast<int32_t>(a.table.size()));
    const auto onsets = onsetList(detectOnsetPositions(x, n), n);
    a.markShare = markTransients(onsets, a.table.data(), static_cast<int32_t>(a.table.size()));
    return a;
}

}  // namespace yx::stretch
