// Waveform peak levels (`EditorPeakCache`): per sample and channel a pyramid of (min, max)
// pairs, level 1 one pair per 100 frames, each further level one pair per 100 pairs of the
// level below, added while a level has at least one pair. Beside it a range index over
// level 1 answers the min/max of any run of whole blocks with at most four reads, so a
// column's peaks cost the same at every zoom. Below level 1 a fine level of one pair per 10
// frames serves the exact scans (the frames outside whole blocks): a range reads at most 9
// frames at either end and a pair per 10 frames between them, never a whole block raw. It
// costs a tenth of the samples' size (21 MB for a 10-minute stereo clip).
#pragma once

#include <algorithm>
#include <bit>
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
// runs of kPeakIndexRun pairs; within a run `ends[i].fromRunStart` folds the pairs from the
// run's start up to i and `ends[i].toRunEnd` those from i to the run's end (or the level's
// end); over whole runs `runSpans[k][j]` folds the 2^k runs from run j on. The two folds of
// an entry sit side by side: a query of adjacent ranges (a render pass's columns) reads the
// end of one and the start of the next from one cache line.
struct PeakRunEnds {
    PeakPair fromRunStart;
    PeakPair toRunEnd;
};
struct PeakRangeIndex {
    std::vector<PeakRunEnds> ends;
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

// Folds the raw samples of frames [from, to] into `acc`, frames `step` samples apart from `d`.
// Locals, not `acc`: its int16 fields may alias the samples, which would keep them in memory.
inline void scanFrames(const int16_t* d, int64_t step, int64_t from, int64_t to, MinMax& acc) {
    int16_t lo = acc.min, hi = acc.max;
    for (int64_t f = from; f <= to; ++f) {
        const int16_t v = d[f * step];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    acc.min = lo;
    acc.max = hi;
}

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

// One channel's peak levels with every array a range query reads resolved once, so a loop
// over many ranges (a render pass's columns) runs without calls or lookups. Each query folds
// into `acc` exactly what its free function of the same rule does: minMax as peakMinMax,
// exact as exactMinMax, pairs as peakPairsMinMax.
class ChannelPeaks {
public:
    ChannelPeaks() = default;
    // Level 1 and its range index only: pairs() answers, the frame queries fold nothing.
    ChannelPeaks(const PeakLevels& peaks, int channel);
    ChannelPeaks(const SampleRecord& sample, const PeakLevels& peaks, int channel);

    void minMax(int64_t first, int64_t last, bool rawScanning, MinMax& acc) const {
        if (!clampToWave(first, last)) return;
        // Whole 100-frame blocks [wholeA, wholeB]; the frames outside them count only raw.
        const int64_t wholeA = (first + kPeakBlock - 1) / kPeakBlock;
        const int64_t wholeB = (last + 1) / kPeakBlock - 1;
        if (wholeA > wholeB) {
            if (rawScanning) exactClamped(first, last, acc);
            return;
        }
        if (rawScanning) {
            exactClamped(first, wholeA * kPeakBlock - 1, acc);
            exactClamped((wholeB + 1) * kPeakBlock, last, acc);
        }
        pairs(wholeA, wholeB, acc);
    }

    void exact(int64_t first, int64_t last, MinMax& acc) const {
        if (clampToWave(first, last)) exactClamped(first, last, acc);
    }

    void pairs(int64_t from, int64_t to, MinMax& acc) const {
        from = std::max<int64_t>(from, 0);
        to = std::min<int64_t>(to, level1Size_ - 1);
        if (from > to) return;
        const int64_t runA = from / kPeakIndexRun, runB = to / kPeakIndexRun;
        if (runA == runB) {
            if (from % kPeakIndexRun == 0) {
                fold(acc, ends_[to].fromRunStart);
            } else if ((to + 1) % kPeakIndexRun == 0 || to + 1 == level1Size_) {
                fold(acc, ends_[from].toRunEnd);
            } else {
                for (int64_t i = from; i <= to; ++i) fold(acc, level1_[i]);
            }
            return;
        }
        fold(acc, ends_[from].toRunEnd);
        fold(acc, ends_[to].fromRunStart);
        const int64_t inner = runB - runA - 1;  // whole runs between the two ends
        if (inner <= 0) return;
        // The largest k with 2^k <= inner: two spans of 2^k runs cover the inner runs.
        const int k = std::bit_width(uint64_t(inner)) - 1;
        const PeakPair* row = runSpans_[size_t(k)].data();
        fold(acc, row[runA + 1]);
        fold(acc, row[runB - (int64_t(1) << k)]);
    }

private:
    static void fold(MinMax& acc, const PeakPair& q) {
        acc.min = std::min(acc.min, q.min);
        acc.max = std::max(acc.max, q.max);
    }
    // Clamps [first, last] to the wave's frames; false for a channel it lacks or a range outside it.
    bool clampToWave(int64_t& first, int64_t& last) const {
        first = std::max<int64_t>(first, 0);
        last = std::min(last, frames_ - 1);
        return first <= last;
    }
    void scan(int64_t from, int64_t to, MinMax& acc) const { scanFrames(samples_, step_, from, to, acc); }
    void exactClamped(int64_t first, int64_t last, MinMax& acc) const {
        // Whole fine blocks [fineA, fineB]; the frames outside them are read raw.
        const int64_t fineA = (first + kPeakFineBlock - 1) / kPeakFineBlock;
        const int64_t fineB = (last + 1) / kPeakFineBlock - 1;
        if (fineA > fineB || fineB >= fineSize_) {
            scan(first, last, acc);
            return;
        }
        scan(first, fineA * kPeakFineBlock - 1, acc);
        scan((fineB + 1) * kPeakFineBlock, last, acc);
        int16_t lo = acc.min, hi = acc.max;
        for (int64_t i = fineA; i <= fineB; ++i) {
            lo = std::min(lo, fine_[i].min);
            hi = std::max(hi, fine_[i].max);
        }
        acc.min = lo;
        acc.max = hi;
    }

    const int16_t* samples_ = nullptr;  // the channel's first sample; frames are step_ apart
    int64_t step_ = 1;
    int64_t frames_ = 0;  // 0 for a channel the sample lacks
    const PeakPair* fine_ = nullptr;
    int64_t fineSize_ = 0;
    const PeakPair* level1_ = nullptr;
    int64_t level1Size_ = 0;  // 0 without level 1 or its index
    const PeakRunEnds* ends_ = nullptr;
    const std::vector<PeakPair>* runSpans_ = nullptr;
};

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
