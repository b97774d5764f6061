// Waveform peak levels (`EditorPeakCache`): per sample and channel a pyramid of (min, max)
// pairs, level 1 one pair per 100 frames, each further level one pair per 100 pairs of the
// level below, added while a level has at least one pair. A min/max over any frame range
// then costs at most two partial blocks per level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editorctrl/engine/model.h"

namespace yx::editor {

inline constexpr int64_t kPeakBlock = 100;

struct PeakPair {
    int16_t min = 0;
    int16_t max = 0;
    friend bool operator==(const PeakPair&, const PeakPair&) = default;
};

// The pyramid of one sample: levels[channel][k - 1] is level k.
struct PeakLevels {
    std::vector<std::vector<std::vector<PeakPair>>> levels;
    const std::vector<PeakPair>* level(int channel, int k) const;
};

PeakLevels buildPeakLevels(const SampleRecord& sample);

struct MinMax {
    int16_t min = 32767;   // as the caller initialises them: empty ranges leave these
    int16_t max = -32768;
};

// Smallest and largest sample of channel `channel` over frames [first, last] (inclusive),
// folded into `acc`. With rawScanning off, raw samples contribute nothing, so only whole
// 100-frame blocks inside the range count.
void peakMinMax(const SampleRecord& sample, const PeakLevels& peaks, int channel, int64_t first, int64_t last,
                bool rawScanning, MinMax& acc);

// Peak pyramids by sample name, built on first use.
class PeakCache {
public:
    const PeakLevels& levelsFor(const SampleRecord& sample);
    void clear() { cache_.clear(); }
    size_t size() const { return cache_.size(); }

private:
    std::map<std::string, PeakLevels, std::less<>> cache_;
};

}  // namespace yx::editor
