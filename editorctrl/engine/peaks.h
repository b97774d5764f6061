// Waveform peak levels (`EditorPeakCache`): per sample and channel a pyramid of (min, max)
// pairs, level 1 one pair per 100 frames, each further level one pair per 100 pairs of the
// level below, added while a level has at least one pair. Beside it a range index over
// level 1 answers the min/max of any run of whole blocks with at most four reads, so a
// column's peaks cost the same at every zoom. Below level 1 a fine level of one pair per 10
// frames serves the exact scans (the frames outside whole blocks): a range reads at most 9
// frames at either end and a pair per 10 frames between them, never a whole block raw. It
// costs a tenth of the samples' size (21 MB for a 10-minute stereo clip).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editorctrl/engine/model.h"

namespace yx::editor {

inline constexpr int64_t kPeakBlock = 100;
// Frames per pair of the fine level under level 1; kPeakBlock is a whole multiple of it.
inline constexpr int64_t kPeakFineBlock = 10;
static_assert(kPeakBlock % kPeakFineBlock == 0);

struct PeakPair {
    int16_t min = 0;
    int16_t max = 0;
    friend bool operator==(const PeakPair&, const PeakPair&) = default;
};

// Pairs of level 1 per run of the range index.
inline constexpr int64_t kPeakIndexRun = 16;

// Min/max over any run of level-1 pairs of one channel in constant time. Level 1 is cut into
// runs of kPeakIndexRun pairs; within a run `fromRunStart[i]` folds the pairs from the run's
// start up to i and `toRunEnd[i]` those from i to the run's end (or the level's end); over
// whole runs `runSpans[k][j]` folds the 2^k runs from run j on.
struct PeakRangeIndex {
    std::vector<PeakPair> fromRunStart;
    std::vector<PeakPair> toRunEnd;
    std::vector<std::vector<PeakPair>> runSpans;
};

// The pyramid of one sample: levels[channel][k - 1] is level k; index[channel] the range
// index over that channel's level 1; fine[channel] one pair per kPeakFineBlock frames.
struct PeakLevels {
    std::vector<std::vector<std::vector<PeakPair>>> levels;
    std::vector<PeakRangeIndex> index;
    std::vector<std::vector<PeakPair>> fine;
    const std::vector<PeakPair>* level(int channel, int k) const;
};

// The range index over one level-1 vector.
PeakRangeIndex buildPeakRangeIndex(const std::vector<PeakPair>& level1);

PeakLevels buildPeakLevels(const SampleRecord& sample);

struct MinMax {
    int16_t min = 32767;   // as the caller initialises them: empty ranges leave these
    int16_t max = -32768;
};

// Smallest and largest sample of channel `channel` over frames [first, last] (inclusive),
// folded into `acc`. With rawScanning off, raw samples contribute nothing, so only whole
// 100-frame blocks inside the range count. Whole blocks are read through the range index.
void peakMinMax(const SampleRecord& sample, const PeakLevels& peaks, int channel, int64_t first, int64_t last,
                bool rawScanning, MinMax& acc);

// Folds the smallest and largest sample of channel `channel` over frames [first, last]
// (inclusive, clamped to the sample) into `acc`: every frame counts, read through the fine
// level where it covers whole 10-frame blocks of the range.
void exactMinMax(const SampleRecord& sample, const PeakLevels& peaks, int channel, int64_t first, int64_t last,
                 MinMax& acc);

// Folds level-1 pairs [from, to] of channel `channel` into `acc` through the range index;
// indices past the level's end are left out.
void peakPairsMinMax(const PeakLevels& peaks, int channel, int64_t from, int64_t to, MinMax& acc);

// Peak pyramids by sample name, built on first use. A sample's frames never change under its
// name (edits move clips, not samples), so an entry stays valid until clear().
class PeakCache {
public:
    const PeakLevels& levelsFor(const SampleRecord& sample);
    void clear() { cache_.clear(); }
    size_t size() const { return cache_.size(); }

private:
    std::map<std::string, PeakLevels, std::less<>> cache_;
};

}  // namespace yx::editor
