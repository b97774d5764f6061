// The sinc renderer's per-column sums: column i of a view of `length` frames on `width`
// columns (length < width) stands at frame t = -0.5 + i x length / width and sums the
// kSincTaps frames j0 = ceil(t - 10) .. j0 + 19, each times sinc(t - j), in that order.
//
// Neighbouring columns share most of their frames, so the taps are kept per group of
// kGroup columns over the group's common run of frames: column c of a group starts
// offset[c] frames after the group's first frame and has zero weights elsewhere. A vector
// path then multiplies one frame into every column of the group at once; adding the
// zero-weight products of finite samples leaves every sum's bits as the plain in-order sum.
#pragma once

#include <cstdint>
#include <vector>

namespace yx::editor {

inline constexpr int kSincTaps = 20;

// How the sums are taken: each column's own taps one at a time, or a group's run of
// frames in 2-wide (SSE2) or 4-wide (AVX) vectors.
enum class SincPath { Plain, Sse2, Avx };

class SincTaps {
public:
    static constexpr int32_t kGroup = 4;
    // The group's run of frames: the first column's taps and the later columns' offsets.
    static constexpr int32_t kGroupFrames = kSincTaps + kGroup - 1;
    // Frames the sums may read past the last column's last tap (zero-weight products).
    static constexpr int32_t kReadPast = kGroup - 1;

    // Rebuilds the taps when the length or the width changed. Needs 0 < length < width;
    // outside that there are no columns (width() is 0).
    void prepare(int64_t length, int32_t width);
    int32_t width() const { return width_; }
    // The first frame of column i's taps, relative to the view start.
    int64_t firstFrame(int32_t i) const;

    // sums[i] for every column from samples[f] = the sample of frame f - kSincTaps / 2
    // (relative to the view start); samples holds length + kSincTaps + kReadPast values.
    // The vector paths need every sample finite (zero times infinity is not zero); all
    // paths give the same bits then.
    void sums(const double* samples, SincPath path, double* sums) const;
    // The widest vector path this processor runs.
    static SincPath widestPath();

private:
    void plainSums(const double* samples, double* sums) const;

    int64_t length_ = -1;
    int32_t width_ = -1;
    std::vector<int64_t> groupFirst_;  // per group, its first column's first frame
    std::vector<uint8_t> offset_;      // per column, its first frame minus its group's
    // Per group, kGroupFrames rows of kGroup weights: row m holds each column's weight for
    // the group's frame m (zero outside the column's taps).
    std::vector<double> weights_;
};

// Each column's run of lane rows for the sums of a lane of n rows: the value rounded half
// away from zero into the 24-bit range (NaN as 0), its row n / 2 - (v >> 8) x amplitude / 128,
// and the run from the previous column's row (the first column's own) to its own, clipped to
// the lane: tops[i]..bottoms[i], or 0 and -1 where the run lies outside. The plain path
// works in whole numbers; the AVX path in doubles, where every step is exact.
void sincSpans(const double* sums, int32_t width, int32_t n, int64_t amplitude, SincPath path, int32_t* tops,
               int32_t* bottoms);

}  // namespace yx::editor
