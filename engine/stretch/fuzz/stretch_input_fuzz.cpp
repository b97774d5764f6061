// Fuzz target: arbitrary bytes as a stretch job's input file. Parses the header and any
// stored period table, then runs the analysis and the synthesis the job would run, into an
// output sized as the job sizes it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/stretch/stretch_core.h"
#include "engine/stretch/stretch_job.h"
#include "engine/stretch/transients.h"

using namespace yx::stretch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto in = parseWavInput(data, size);
    if (!in) return 0;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(in->length / 2, 1 << 16));
    std::vector<int16_t> x(static_cast<size_t>(n));
    if (n > 0) std::memcpy(x.data(), data + in->dataOffset, static_cast<size_t>(n) * 2);
    const auto stored = storedPeriodTable(data, size, *in);
    std::vector<int16_t> table = stored ? *stored : blockTable(n);
    if (!stored && n > 0) {
        std::vector<float> floats(static_cast<size_t>(n) + 15000);
        fillFloatSamples(x.data(), n, 1e-10, 15000, floats.data());
        table.clear();
        buildPeriodTable({floats.data(), floats.size()}, n, table);
        std::vector<int16_t> slow(static_cast<size_t>(n)), fast(static_cast<size_t>(n));
        envelope(x.data(), n, kSlowEnvelopeWidth, slow.data());
        envelope(x.data(), n, kFastEnvelopeWidth, fast.data());
        const auto onsets = onsetList(detectOnsetPositions(slow.data(), fast.data(), x.data(), n), n);
        markTransients(onsets, table.data(), static_cast<int32_t>(table.size()));
    }
    const float f = 0.25f + static_cast<float>(data[size - 1] % 16) * 0.25f;
    const int64_t wanted = static_cast<int64_t>(std::trunc(n * static_cast<double>(f) + 0.5));
    const int64_t capacity =
        wanted + std::max<int64_t>(16384, largestEntry(table.data(), table.size()) + kBlendHistory);
    std::vector<int16_t> out(static_cast<size_t>(capacity));
    StretchCore core;
    core.setFactor(f);
    core.setSource(x.data(), n);
    core.setTable(table.data(), static_cast<int32_t>(table.size()));
    int64_t made = core.synthesisStart(out.data(), capacity);
    while (made < wanted) {
        const int32_t r = core.synthesisRun(out.data(), static_cast<int32_t>(wanted - made), capacity);
        if (r == 0) break;
        made += r;
    }
    return 0;
}
