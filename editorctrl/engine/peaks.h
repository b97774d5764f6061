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
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "editorctrl/engine/model.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Min/max over any run of level-1 pairs in constant time, for every channel. Level 1 is cut
// into runs of kPeakIndexRun pairs; within a run the run-start fold of pair i folds the pairs
// from the run's start up to i and its run-end fold those from i to the run's end (or the
// level's end); over whole runs `runSpans[k]` folds the 2^k runs from run j on. Per pair i
// the run-start folds of every channel come first, then the run-end folds:
// ends[2 i channels + c] and ends[(2 i + 1) channels + c]; runSpans[k][j channels + c]. So
// the channels a query reads together lie side by side, and a render pass's columns read the
// end of one column and the start of the next from one cache line.
struct PeakRangeIndex {
    int channels = 0;
    int64_t pairs = 0;  // level-1 pairs per channel
    std::vector<PeakPair> ends;
    std::vector<std::vector<PeakPair>> runSpans;
};

// The pyramid of one sample: levels[channel][k - 1] is level k; index the range index over
// every channel's level 1 (empty without level 1); fine[channel] one pair per kPeakFineBlock
// frames.
struct PeakLevels {
    std::vector<std::vector<std::vector<PeakPair>>> levels;
    PeakRangeIndex index;
    std::vector<std::vector<PeakPair>> fine;
    const std::vector<PeakPair>* level(int channel, int k) const;
};

// The range index over the level 1 of each channel; all of the same length.
PeakRangeIndex buildPeakRangeIndex(std::span<const std::vector<PeakPair>* const> level1);

PeakLevels buildPeakLevels(const SampleRecord& sample);

struct MinMax {
    int16_t min = 32767;   // as the caller initialises them: empty ranges leave these
    int16_t max = -32768;
};
static_assert(sizeof(MinMax) == 4 && sizeof(PeakPair) == 4, "two of either fill one 8-byte load");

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

// N channels of one sample's peak levels with every array a range query reads resolved
// once, so a loop over many ranges (a render pass's columns) runs without calls or lookups,
// and the N channels share one walk: the block arithmetic is done once for all of them. Each
// query folds into acc[k] exactly what its free function of the same rule does for
// channels[k]: minMax as peakMinMax, exact as exactMinMax, pairs as peakPairsMinMax. A reader
// with a channel the levels (or the sample) lack answers nothing for any of its channels.
//
// The walks (which frames, fine pairs and index entries a range reads) are written once; a
// fold does the reading. Channels 0 and 1 of a stereo sample read together through 16-byte
// vectors: both channels' index entries in one load, raw frames four at a time, and the
// short runs at a range's edges (at most 9 frames or fine pairs) as one fixed window of 12
// with the units past the run masked out, so a column's edges cost no loop exits; a range of
// up to 32 frames is read frame by frame, which costs less than its fine pairs and edges.
// A row of columns of 4 to 36 frames each, raw, reads four columns at a time with the same
// number of loads for every column (shortStereoColumns).
template <int N>
class PeakReader {
public:
    PeakReader() = default;
    // Level 1 and its range index only: pairs() answers, the frame queries fold nothing.
    PeakReader(const PeakLevels& peaks, const std::array<int, N>& channels) {
        const PeakRangeIndex& x = peaks.index;
        for (int c : channels)
            if (c < 0 || c >= x.channels || peaks.level(c, 1) == nullptr) return;
        for (int k = 0; k < N; ++k) {
            channel_[k] = channels[size_t(k)];
            level1_[k] = peaks.level(channel_[k], 1)->data();
        }
        stride_ = x.channels;
        level1Size_ = x.pairs;
        ends_ = x.ends.data();
        runSpans_ = x.runSpans.data();
    }
    PeakReader(const SampleRecord& sample, const PeakLevels& peaks, const std::array<int, N>& channels)
        : PeakReader(peaks, channels) {
        for (int c : channels)
            if (c < 0 || c >= sample.channels) {
                *this = PeakReader();
                return;
            }
        for (int k = 0; k < N; ++k) channel_[k] = channels[size_t(k)];
        samples_ = sample.data.data();
        step_ = sample.channels;
        frames_ = sample.frames;
        if (peaks.fine.size() == size_t(sample.channels)) {
            fineSize_ = int64_t(peaks.fine[0].size());
            for (int k = 0; k < N; ++k) fine_[k] = peaks.fine[size_t(channel_[k])].data();
        }
#if defined(__SSE2__)
        stereo_ = N == 2 && step_ == 2 && channel_[0] == 0 && channel_[1] == 1 && (level1Size_ == 0 || stride_ == 2);
#endif
        wholeLevels_ = fineSize_ == frames_ / kPeakFineBlock && level1Size_ == frames_ / kPeakBlock;
    }

    void minMax(int64_t first, int64_t last, bool rawScanning, MinMax (&acc)[N]) const {
        fold(acc, [&](auto& f) { walkMinMax(f, first, last, rawScanning); });
    }
    void exact(int64_t first, int64_t last, MinMax (&acc)[N]) const {
        fold(acc, [&](auto& f) {
            if (clampToWave(first, last)) walkExact(f, first, last);
        });
    }
    void pairs(int64_t from, int64_t to, MinMax (&acc)[N]) const {
        fold(acc, [&](auto& f) { walkPairs(f, from, to); });
    }
    // A row of adjacent ranges, as a render pass's columns over one clip read them: for
    // i < count, out[i N + k] is what minMax(bounds[i], bounds[i + 1] - 1) folds for channel k
    // from an empty accumulator. The bounds rise and lie inside the wave (0 <= bounds[0],
    // bounds[count] <= frames); a reader without the sample answers nothing.
    void minMaxColumns(const int64_t* bounds, int32_t count, bool rawScanning, MinMax* out) const {
#if defined(__SSE2__)
        if constexpr (N == 2) {
            if (stereo_ && wholeLevels_) {
                if (rawScanning) {
                    const int32_t done = shortStereoColumns(bounds, count, out);
                    stereoColumns<true>(bounds + done, count - done, out + 2 * size_t(done));
                } else {
                    stereoColumns<false>(bounds, count, out);
                }
                return;
            }
        }
#endif
        for (int32_t i = 0; i < count; ++i) {
            MinMax acc[N];
            minMax(bounds[i], bounds[i + 1] - 1, rawScanning, acc);
            std::copy(acc, acc + N, out + size_t(i) * N);
        }
    }

private:
    // --- the walks: which units a range reads ---
    template <class Fold>
    void walkMinMax(Fold& f, int64_t first, int64_t last, bool rawScanning) const {
        if (!clampToWave(first, last)) return;
        // Whole 100-frame blocks [wholeA, wholeB]; the frames outside them count only raw.
        const int64_t wholeA = (first + kPeakBlock - 1) / kPeakBlock;
        const int64_t wholeB = (last + 1) / kPeakBlock - 1;
        if (wholeA > wholeB) {
            if (rawScanning) walkExact(f, first, last);
            return;
        }
        if (rawScanning) {
            walkExact(f, first, wholeA * kPeakBlock - 1);
            walkExact(f, (wholeB + 1) * kPeakBlock, last);
        }
        walkPairs(f, wholeA, wholeB);
    }
    // Frames [first, last] inside the wave; an empty range reads nothing.
    template <class Fold>
    void walkExact(Fold& f, int64_t first, int64_t last) const {
        // A range the fold reads faster frame by frame than through the fine level.
        if (last - first < Fold::kDirectFrames) {
            f.frames(first, last);
            return;
        }
        // Whole fine blocks [fineA, fineB]; the frames outside them are read raw.
        const int64_t fineA = (first + kPeakFineBlock - 1) / kPeakFineBlock;
        const int64_t fineB = (last + 1) / kPeakFineBlock - 1;
        if (fineA > fineB || fineB >= fineSize_) {
            f.frames(first, last);
            return;
        }
        f.frames(first, fineA * kPeakFineBlock - 1);
        f.frames((fineB + 1) * kPeakFineBlock, last);
        f.fine(fineA, fineB);
    }
    template <class Fold>
    void walkPairs(Fold& f, int64_t from, int64_t to) const {
        from = std::max<int64_t>(from, 0);
        to = std::min<int64_t>(to, level1Size_ - 1);
        if (from > to) return;
        const int64_t runA = from / kPeakIndexRun, runB = to / kPeakIndexRun;
        const PeakPair* toRunEnd = ends_ + (2 * from + 1) * stride_;
        const PeakPair* fromRunStart = ends_ + 2 * to * stride_;
        if (runA == runB) {
            if (from % kPeakIndexRun == 0) {
                f.entry(fromRunStart);
            } else if ((to + 1) % kPeakIndexRun == 0 || to + 1 == level1Size_) {
                f.entry(toRunEnd);
            } else {
                f.level1(from, to);
            }
            return;
        }
        f.entry(toRunEnd);
        f.entry(fromRunStart);
        const int64_t inner = runB - runA - 1;  // whole runs between the two ends
        if (inner <= 0) return;
        // The largest k with 2^k <= inner: two spans of 2^k runs cover the inner runs.
        const int span = std::bit_width(uint64_t(inner)) - 1;
        const PeakPair* row = runSpans_[size_t(span)].data();
        f.entry(row + (runA + 1) * stride_);
        f.entry(row + (runB - (int64_t(1) << span)) * stride_);
    }

    // Clamps [first, last] to the wave's frames; false for a range outside it (or no wave).
    bool clampToWave(int64_t& first, int64_t& last) const {
        first = std::max<int64_t>(first, 0);
        last = std::min(last, frames_ - 1);
        return first <= last;
    }

#if defined(__SSE2__)
    // --- a row of columns of a stereo sample, channels 0 and 1 ---
    // Units are 4 bytes, a stereo frame (left, right) or one pair (min, max), four to a
    // vector. Results gather in the layout of two MinMax (left min, left max, right min,
    // right max): minima in `lo`, maxima in `hi`, the other lanes ignored.
    static __m128i loadUnit(const int16_t* p) {
        int32_t unit;
        std::memcpy(&unit, p, 4);
        return _mm_cvtsi32_si128(unit);
    }
    // Folds n >= 1 units from p. Loads overlap where n is not a multiple of four (a unit
    // read twice changes no min or max), so nothing outside the n units is read.
    [[gnu::always_inline]] static void foldUnits(const int16_t* p, int64_t n, __m128i& lo, __m128i& hi) {
        __m128i v;
        if (n >= 4) {
            const int16_t* const last = p + 2 * (n - 4);
            for (; p < last; p += 8) {
                v = StereoFold::load16(p);
                lo = _mm_min_epi16(lo, v);
                hi = _mm_max_epi16(hi, v);
            }
            v = StereoFold::load16(last);
        } else {
            const __m128i u0 = loadUnit(p), u1 = loadUnit(p + 2 * (n > 1)), u2 = loadUnit(p + 2 * (n - 1));
            v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(u0, u1), _mm_unpacklo_epi32(u2, u2));
        }
        lo = _mm_min_epi16(lo, v);
        hi = _mm_max_epi16(hi, v);
    }

    // Columns of 4 to 36 frames, raw: how a zoomed-in pass reads them, each column a frame
    // or so wider or narrower than the row's average. Every column of 4 K to 4 K + 4 frames
    // is K loads from its start and one ending at its last frame, so the loads per column do
    // not change along the row and no loop exit is mispredicted. Four columns at a time, and
    // their folds reduced together: each column's (min, max) per channel in one pass of
    // unpacks. Returns how many columns from the row's start it read (whole groups of four);
    // a group with a column outside 4 K..4 K + 4 frames is read column by column. Kept out of
    // line: inlined, it moves the code of the other rows' loops and slows them.
    [[gnu::noinline]] int32_t shortStereoColumns(const int64_t* bounds, int32_t count, MinMax* out) const {
        if (count < 4) return 0;
        switch ((bounds[count] - bounds[0]) / count / 4) {
            case 1: return shortStereoColumns<1>(bounds, count, out);
            case 2: return shortStereoColumns<2>(bounds, count, out);
            case 3: return shortStereoColumns<3>(bounds, count, out);
            case 4: return shortStereoColumns<4>(bounds, count, out);
            case 5: return shortStereoColumns<5>(bounds, count, out);
            case 6: return shortStereoColumns<6>(bounds, count, out);
            case 7: return shortStereoColumns<7>(bounds, count, out);
            case 8: return shortStereoColumns<8>(bounds, count, out);
            default: return 0;
        }
    }
    template <int K>
    int32_t shortStereoColumns(const int64_t* bounds, int32_t count, MinMax* out) const {
        const int16_t* const samples = samples_;
        int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            bool fits = true;
            for (int c = 0; c < 4; ++c) fits &= uint64_t(bounds[i + c + 1] - bounds[i + c] - 4 * K) <= 4;
            if (!fits) {
                stereoColumns<true>(bounds + i, 4, out + 2 * size_t(i));
                continue;
            }
            __m128i lo[4], hi[4];
            for (int c = 0; c < 4; ++c) {
                const int16_t* const p = samples + 2 * bounds[i + c];
                lo[c] = hi[c] = StereoFold::load16(samples + 2 * (bounds[i + c + 1] - 4));
                for (int j = 0; j < K; ++j) {
                    const __m128i v = StereoFold::load16(p + 8 * j);
                    lo[c] = _mm_min_epi16(lo[c], v);
                    hi[c] = _mm_max_epi16(hi[c], v);
                }
            }
            // Units (left, right) of columns a, b: per column the fold of units 0 and 2, then
            // of 1 and 3, interleaved; then all four units of columns 0..3, one unit each.
            const __m128i lo01 = _mm_min_epi16(_mm_unpacklo_epi32(lo[0], lo[1]), _mm_unpackhi_epi32(lo[0], lo[1]));
            const __m128i lo23 = _mm_min_epi16(_mm_unpacklo_epi32(lo[2], lo[3]), _mm_unpackhi_epi32(lo[2], lo[3]));
            const __m128i hi01 = _mm_max_epi16(_mm_unpacklo_epi32(hi[0], hi[1]), _mm_unpackhi_epi32(hi[0], hi[1]));
            const __m128i hi23 = _mm_max_epi16(_mm_unpacklo_epi32(hi[2], hi[3]), _mm_unpackhi_epi32(hi[2], hi[3]));
            const __m128i mins = _mm_min_epi16(_mm_unpacklo_epi64(lo01, lo23), _mm_unpackhi_epi64(lo01, lo23));
            const __m128i maxs = _mm_max_epi16(_mm_unpacklo_epi64(hi01, hi23), _mm_unpackhi_epi64(hi01, hi23));
            // (left min, left max, right min, right max) per column: two MinMax each.
            __m128i* const to = reinterpret_cast<__m128i*>(out + 2 * size_t(i));
            _mm_storeu_si128(to, _mm_unpacklo_epi16(mins, maxs));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(mins, maxs));
        }
        return i;
    }

    template <bool Raw>
    void stereoColumns(const int64_t* bounds, int32_t count, MinMax* out) const {
        const __m128i top = _mm_set1_epi16(32767), bottom = _mm_set1_epi16(-32768);
        const __m128i minLanes = _mm_set1_epi32(0xFFFF);
        const int16_t* const samples = samples_;
        const int16_t* const fine[2] = {reinterpret_cast<const int16_t*>(fine_[0]),
                                        reinterpret_cast<const int16_t*>(fine_[1])};
        const int16_t* const level1[2] = {reinterpret_cast<const int16_t*>(level1_[0]),
                                          reinterpret_cast<const int16_t*>(level1_[1])};
        const PeakPair* const ends = ends_;
        const uint64_t level1Size = uint64_t(level1Size_);
        for (int32_t i = 0; i < count; ++i) {
            // Unsigned: the bounds are not negative, and division by a constant is cheaper.
            const uint64_t first = uint64_t(bounds[i]), last = uint64_t(bounds[i + 1]) - 1;
            __m128i lo = top, hi = bottom;
            __m128i frameLo = top, frameHi = bottom;  // frames, left and right alternating
            __m128i pairLo[2] = {top, top}, pairHi[2] = {bottom, bottom};  // each channel's pairs
            bool framesRead = false, pairsRead = false;
            const auto entry = [&](const PeakPair* e) __attribute__((always_inline)) {
                const __m128i v = StereoFold::load8(e);
                lo = _mm_min_epi16(lo, v);
                hi = _mm_max_epi16(hi, v);
            };
            const auto pairsOf = [&](const int16_t* const (&arrays)[2], uint64_t from, uint64_t to)
                                     __attribute__((always_inline)) {
                pairsRead = true;
                for (int k = 0; k < 2; ++k) foldUnits(arrays[k] + 2 * from, int64_t(to - from + 1), pairLo[k], pairHi[k]);
            };
            // Frames [from, end); none when end <= from.
            const auto frames = [&](uint64_t from, uint64_t end) __attribute__((always_inline)) {
                if (from >= end) return;
                framesRead = true;
                foldUnits(samples + 2 * from, int64_t(end - from), frameLo, frameHi);
            };
            // Whole blocks [from, to] through the range index, as walkPairs reads them.
            const auto blocks = [&](uint64_t from, uint64_t to) __attribute__((always_inline)) {
                const uint64_t runA = from / kPeakIndexRun, runB = to / kPeakIndexRun;
                const PeakPair* toRunEnd = ends + (2 * from + 1) * 2;
                const PeakPair* fromRunStart = ends + 2 * to * 2;
                if (runA == runB) {
                    if (from % kPeakIndexRun == 0) {
                        entry(fromRunStart);
                    } else if ((to + 1) % kPeakIndexRun == 0 || to + 1 == level1Size) {
                        entry(toRunEnd);
                    } else {
                        pairsOf(level1, from, to);
                    }
                    return;
                }
                entry(toRunEnd);
                entry(fromRunStart);
                const uint64_t inner = runB - runA - 1;
                if (inner == 0) return;
                const int span = std::bit_width(inner) - 1;
                const PeakPair* row = runSpans_[size_t(span)].data();
                entry(row + (runA + 1) * 2);
                entry(row + (runB - (uint64_t(1) << span)) * 2);
            };
            const uint64_t end = last + 1;
            if constexpr (Raw) {
                // Every frame counts: short ranges frame by frame, longer ones as raw edges up
                // to fine blocks, fine pairs up to whole blocks, and whole blocks.
                if (last - first < uint64_t(StereoFold::kDirectFrames)) {
                    frames(first, end);
                } else {
                    // Fine blocks [fineA, fineEnd), whole blocks [wholeA, wholeEnd) inside them.
                    constexpr uint64_t kFinePerBlock = kPeakBlock / kPeakFineBlock;
                    const uint64_t fineA = (first + kPeakFineBlock - 1) / kPeakFineBlock, fineEnd = end / kPeakFineBlock;
                    frames(first, fineA * kPeakFineBlock);
                    frames(fineEnd * kPeakFineBlock, end);
                    const uint64_t wholeA = (fineA + kFinePerBlock - 1) / kFinePerBlock, wholeEnd = fineEnd / kFinePerBlock;
                    if (wholeA >= wholeEnd) {
                        pairsOf(fine, fineA, fineEnd - 1);
                    } else {
                        if (fineA < wholeA * kFinePerBlock) pairsOf(fine, fineA, wholeA * kFinePerBlock - 1);
                        if (wholeEnd * kFinePerBlock < fineEnd) pairsOf(fine, wholeEnd * kFinePerBlock, fineEnd - 1);
                        blocks(wholeA, wholeEnd - 1);
                    }
                }
            } else {
                // Only whole blocks count.
                const uint64_t wholeA = (first + kPeakBlock - 1) / kPeakBlock, wholeEnd = end / kPeakBlock;
                if (wholeA < wholeEnd) blocks(wholeA, wholeEnd - 1);
            }
            if (framesRead) {
                const __m128i fl = StereoFold::acrossLo(frameLo), fh = StereoFold::acrossHi(frameHi);
                lo = _mm_min_epi16(lo, _mm_unpacklo_epi16(fl, fl));
                hi = _mm_max_epi16(hi, _mm_unpacklo_epi16(fh, fh));
            }
            if (pairsRead) {
                lo = _mm_min_epi16(lo, _mm_unpacklo_epi32(StereoFold::acrossLo(pairLo[0]), StereoFold::acrossLo(pairLo[1])));
                hi = _mm_max_epi16(hi, _mm_unpacklo_epi32(StereoFold::acrossHi(pairHi[0]), StereoFold::acrossHi(pairHi[1])));
            }
            const __m128i both = _mm_or_si128(_mm_and_si128(minLanes, lo), _mm_andnot_si128(minLanes, hi));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * size_t(i)), both);
        }
    }
#endif

    // --- the folds: reading the units ---
    template <class Walk>
    void fold(MinMax (&acc)[N], Walk&& walk) const {
#if defined(__SSE2__)
        if constexpr (N == 2) {
            if (stereo_) {
                StereoFold f(*this, acc);
                walk(f);
                f.store(acc);
                return;
            }
        }
#endif
        ScalarFold f{*this, acc};
        walk(f);
    }

    // Channel by channel, unit by unit.
    struct ScalarFold {
        static constexpr int64_t kDirectFrames = 0;
        const PeakReader& r;
        MinMax (&acc)[N];
        static void add(MinMax& a, const PeakPair& q) {
            a.min = std::min(a.min, q.min);
            a.max = std::max(a.max, q.max);
        }
        void frames(int64_t from, int64_t to) {
            for (int k = 0; k < N; ++k) scanFrames(r.samples_ + r.channel_[k], r.step_, from, to, acc[k]);
        }
        void pairsOf(const PeakPair* const (&arrays)[N], int64_t from, int64_t to) {
            for (int k = 0; k < N; ++k) {
                int16_t lo = acc[k].min, hi = acc[k].max;
                for (int64_t i = from; i <= to; ++i) {
                    lo = std::min(lo, arrays[k][i].min);
                    hi = std::max(hi, arrays[k][i].max);
                }
                acc[k].min = lo;
                acc[k].max = hi;
            }
        }
        void fine(int64_t from, int64_t to) { pairsOf(r.fine_, from, to); }
        void level1(int64_t from, int64_t to) { pairsOf(r.level1_, from, to); }
        void entry(const PeakPair* e) {
            for (int k = 0; k < N; ++k) add(acc[k], e[r.channel_[k]]);
        }
    };

#if defined(__SSE2__)
    // Channels 0 and 1 of a stereo sample. Units are 4 bytes, a stereo frame or one pair;
    // vectors hold four. Raw frames fold into frameLo/frameHi (left in even lanes, right in
    // odd ones), each channel's pairs into pairLo[k]/pairHi[k] (minima in even lanes, maxima
    // in odd ones), index entries, which hold both channels' pairs, into entryLo/entryHi in
    // the layout of two MinMax; store() brings them together.
    struct StereoFold {
        StereoFold(const PeakReader& reader, const MinMax (&acc)[2]) : r(reader) {
            entryLo = entryHi = load8(&acc[0]);
            frameLo = pairLo[0] = pairLo[1] = _mm_set1_epi16(32767);
            frameHi = pairHi[0] = pairHi[1] = _mm_set1_epi16(-32768);
        }
        // Up to 32 frames are eight loads, fewer than the fine level's edges and windows.
        static constexpr int64_t kDirectFrames = 32;
        const PeakReader& r;
        __m128i frameLo, frameHi, pairLo[2], pairHi[2], entryLo, entryHi;
        bool framesRead = false, pairsRead = false;  // what store() has to bring together

        static __m128i load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
        static __m128i load16(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
        // Folds n units from p; `end` is the first unit's worth of data past the array. The
        // folds run on locals: through the references each step would go by memory.
        static void units(const int16_t* p, int64_t n, const int16_t* end, __m128i& loOut, __m128i& hiOut) {
            constexpr int64_t kWindow = 12;
            __m128i lo = loOut, hi = hiOut;
            while (n >= kWindow || (n > 0 && end - p < 2 * kWindow)) {
                __m128i v;
                if (n >= 4) {
                    v = load16(p);
                    p += 8;
                    n -= 4;
                } else {
                    int32_t unit;
                    std::memcpy(&unit, p, 4);
                    v = _mm_set1_epi32(unit);  // a repeated unit changes no min or max
                    p += 2;
                    n -= 1;
                }
                lo = _mm_min_epi16(lo, v);
                hi = _mm_max_epi16(hi, v);
            }
            if (n <= 0) {
                loOut = lo;
                hiOut = hi;
                return;
            }
            // Fewer than 12 units with 12 readable: three loads, the lanes of units n.. lifted
            // to 32767 for the minima and lowered to -32768 for the maxima.
            const __m128i count = _mm_set1_epi16(int16_t(n - 1));
            const __m128i sign = _mm_set1_epi16(int16_t(-32768)), top = _mm_set1_epi16(32767);
            __m128i unit = _mm_setr_epi16(0, 0, 1, 1, 2, 2, 3, 3);
            for (int t = 0; t < 3; ++t, p += 8, unit = _mm_add_epi16(unit, _mm_set1_epi16(4))) {
                const __m128i past = _mm_cmpgt_epi16(unit, count);
                const __m128i v = load16(p);
                lo = _mm_min_epi16(lo, _mm_max_epi16(v, _mm_xor_si128(past, sign)));
                hi = _mm_max_epi16(hi, _mm_min_epi16(v, _mm_xor_si128(past, top)));
            }
            loOut = lo;
            hiOut = hi;
        }
        void frames(int64_t from, int64_t to) {
            if (from > to) return;
            framesRead = true;
            units(r.samples_ + from * 2, to - from + 1, r.samples_ + r.frames_ * 2, frameLo, frameHi);
        }
        void pairsOf(const PeakPair* const (&arrays)[2], int64_t size, int64_t from, int64_t to) {
            if (from > to) return;
            pairsRead = true;
            for (int k = 0; k < 2; ++k) {
                const int16_t* base = reinterpret_cast<const int16_t*>(arrays[k]);
                units(base + from * 2, to - from + 1, base + size * 2, pairLo[k], pairHi[k]);
            }
        }
        void fine(int64_t from, int64_t to) { pairsOf(r.fine_, r.fineSize_, from, to); }
        // Pairs inside one run of the index (at most 14): a plain loop per channel costs less
        // than two windows and their reduction.
        // The two pairs go to a vector through registers: two 4-byte stores read back as one
        // 8-byte load would wait for the stores to leave the core.
        void level1(int64_t from, int64_t to) {
            __m128i both[2];
            for (int k = 0; k < 2; ++k) {
                PeakPair m = r.level1_[k][from];
                for (int64_t i = from + 1; i <= to; ++i) {
                    m.min = std::min(m.min, r.level1_[k][i].min);
                    m.max = std::max(m.max, r.level1_[k][i].max);
                }
                both[k] = _mm_cvtsi32_si128(int32_t(uint32_t(uint16_t(m.min)) | uint32_t(uint16_t(m.max)) << 16));
            }
            const __m128i v = _mm_unpacklo_epi32(both[0], both[1]);
            entryLo = _mm_min_epi16(entryLo, v);
            entryHi = _mm_max_epi16(entryHi, v);
        }
        void entry(const PeakPair* e) {
            const __m128i v = load8(e);
            entryLo = _mm_min_epi16(entryLo, v);
            entryHi = _mm_max_epi16(entryHi, v);
        }
        void store(MinMax (&acc)[2]) {
            if (framesRead) addFrames();
            if (pairsRead) addPairs();
            const __m128i minLanes = _mm_set1_epi32(0xFFFF);
            const __m128i both = _mm_or_si128(_mm_and_si128(minLanes, entryLo), _mm_andnot_si128(minLanes, entryHi));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(&acc[0]), both);
        }
        // Every lane of a unit position folded: the first 32 bits hold the result.
        static __m128i acrossLo(__m128i v) {
            v = _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
            return _mm_min_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        }
        static __m128i acrossHi(__m128i v) {
            v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
            return _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        }
        // Frames (left, right) widened to (left, left, right, right), into the two MinMax.
        void addFrames() {
            const __m128i lo = acrossLo(frameLo), hi = acrossHi(frameHi);
            entryLo = _mm_min_epi16(entryLo, _mm_unpacklo_epi16(lo, lo));
            entryHi = _mm_max_epi16(entryHi, _mm_unpacklo_epi16(hi, hi));
        }
        // Each channel's (min, max) to its MinMax.
        void addPairs() {
            entryLo = _mm_min_epi16(entryLo, _mm_unpacklo_epi32(acrossLo(pairLo[0]), acrossLo(pairLo[1])));
            entryHi = _mm_max_epi16(entryHi, _mm_unpacklo_epi32(acrossHi(pairHi[0]), acrossHi(pairHi[1])));
        }
    };
#endif

    const int16_t* samples_ = nullptr;  // frame 0's first sample; frames are step_ apart
    int64_t step_ = 1;
    int64_t frames_ = 0;   // 0 without the sample
    bool stereo_ = false;  // channels 0 and 1 of a stereo sample, read side by side
    bool wholeLevels_ = false;  // the fine level and level 1 cover every whole block of the wave
    int channel_[N] = {};
    const PeakPair* fine_[N] = {};
    int64_t fineSize_ = 0;
    const PeakPair* level1_[N] = {};
    int64_t stride_ = 1;      // channels per index entry
    int64_t level1Size_ = 0;  // 0 without level 1 or its index
    const PeakPair* ends_ = nullptr;
    const std::vector<PeakPair>* runSpans_ = nullptr;
};

// One channel's reader with single accumulators.
class ChannelPeaks {
public:
    ChannelPeaks() = default;
    ChannelPeaks(const PeakLevels& peaks, int channel) : reader_(peaks, {channel}) {}
    ChannelPeaks(const SampleRecord& sample, const PeakLevels& peaks, int channel) : reader_(sample, peaks, {channel}) {}
    void minMax(int64_t first, int64_t last, bool rawScanning, MinMax& acc) const {
        MinMax a[1] = {acc};
        reader_.minMax(first, last, rawScanning, a);
        acc = a[0];
    }
    void exact(int64_t first, int64_t last, MinMax& acc) const {
        MinMax a[1] = {acc};
        reader_.exact(first, last, a);
        acc = a[0];
    }
    void pairs(int64_t from, int64_t to, MinMax& acc) const {
        MinMax a[1] = {acc};
        reader_.pairs(from, to, a);
        acc = a[0];
    }

private:
    PeakReader<1> reader_;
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
