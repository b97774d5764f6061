#include "engine/stretch/stretch_analysis.h"

#include <memory>
#include <new>

#include "engine/stretch/stretch_core.h"
#include "engine/stretch/transients.h"

namespace yx::stretch {
namespace {
constexpr int32_t kFloatZeros = 15000;
constexpr double kFloatEpsilon = 1e-10;
}  // namespace

StretchAnalysis analyseForStretch(const int16_t* x, int32_t n) {
    StretchAnalysis a;
    if (!x || n <= 0) return a;
    {
        const size_t count = static_cast<size_t>(n) + kFloatZeros;
        std::unique_ptr<float[]> floats(new (std::nothrow) float[count]);
        if (!floats) return a;
        fillFloatSamples(x, n, kFloatEpsilon, kFloatZeros, floats.get());
        if (buildPeriodTable({floats.get(), count}, n, a.table) < 0) throw std::bad_alloc();
        a.analysed = true;
    }
    std::unique_ptr<int16_t[]> slow(new (std::nothrow) int16_t[static_cast<size_t>(n)]);
    std::unique_ptr<int16_t[]> fast(new (std::nothrow) int16_t[static_cast<size_t>(n)]);
    if (!slow || !fast) return a;
    envelope(x, n, kSlowEnvelopeWidth, slow.get());
    envelope(x, n, kFastEnvelopeWidth, fast.get());
    const auto onsets = onsetList(detectOnsetPositions(slow.get(), fast.get(), x, n), n);
    a.markShare = markTransients(onsets, a.table.data(), static_cast<int32_t>(a.table.size()));
    return a;
}

}  // namespace yx::stretch
