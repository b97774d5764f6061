/*
 * Builds a sample's peak pyramid and the range index over its level 1, and answers the
 * single-channel free queries through a one-channel PeakReader. Building runs bottom-up: the fine
 * level from raw frames, level 1 by folding ten fine pairs, each higher level by folding 100 pairs
 * of the level below, then the index over every channel's level 1. PeakCache builds a sample's
 * pyramid once, on the first levelsFor call for its name.
 */
#include "editorctrl/engine/peaks.h"

#include <algorithm>

namespace yx::editor {

const std::vector<PeakPair>* PeakLevels::level(int channel, int k) const {
    // k is 1-based, so level k is stored at k - 1. A channel or level out of range gives null.
    if (channel < 0 || size_t(channel) >= levels.size() || k < 1 || size_t(k) > levels[size_t(channel)].size())
        return nullptr;
    return &levels[size_t(channel)][size_t(k - 1)];
}

namespace {

// The fine level of every channel in one pass over the interleaved samples.
template <int C>
void fineLevel(const int16_t* data, int64_t blocks, std::vector<std::vector<PeakPair>>& out) {
    PeakPair* o[C];
    for (int c = 0; c < C; ++c) o[c] = out[size_t(c)].data();
    for (int64_t b = 0; b < blocks; ++b) {
        const int16_t* p = data + b * kPeakFineBlock * C;
        int16_t lo[C], hi[C];
        for (int c = 0; c < C; ++c) lo[c] = hi[c] = p[c];
        for (int64_t i = 1; i < kPeakFineBlock; ++i)
            for (int c = 0; c < C; ++c) {
                const int16_t v = p[i * C + c];
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
        for (int c = 0; c < C; ++c) o[c][b] = {lo[c], hi[c]};
    }
}

void foldPeakPair(PeakPair& into, const PeakPair& q) {
    into.min = std::min(into.min, q.min);
    into.max = std::max(into.max, q.max);
}

// One pair per `step` pairs of `below`; a partial group at the end is left out.
std::vector<PeakPair> foldedLevel(const std::vector<PeakPair>& below, size_t step) {
    // Integer division drops a partial group: 25 fine pairs folded by 10 give 2 level-1 pairs.
    std::vector<PeakPair> next(below.size() / step);
    for (size_t b = 0; b < next.size(); ++b) {
        PeakPair m = below[b * step];
        for (size_t i = 1; i < step; ++i) foldPeakPair(m, below[b * step + i]);
        next[b] = m;
    }
    return next;
}

}  // namespace

PeakRangeIndex buildPeakRangeIndex(std::span<const std::vector<PeakPair>* const> level1) {
    PeakRangeIndex x;
    if (level1.empty() || level1[0]->empty()) return x;
    const size_t channels = level1.size();
    const size_t n = level1[0]->size();
    const size_t run = size_t(kPeakIndexRun);
    // The run count rounds up: 40 pairs make runs 0..2, and the last run holds 8 pairs.
    const size_t runs = (n + run - 1) / run;
    x.channels = int(channels);
    x.pairs = int64_t(n);
    x.ends.resize(2 * n * channels);
    std::vector<PeakPair> whole(runs * channels);
    for (size_t c = 0; c < channels; ++c) {
        const std::vector<PeakPair>& l = *level1[c];
        for (size_t r = 0; r < runs; ++r) {
            const size_t a = r * run, e = std::min(n, a + run);
            PeakPair m = l[a];
            for (size_t i = a; i < e; ++i) {
                foldPeakPair(m, l[i]);
                x.ends[2 * i * channels + c] = m;
            }
            // Walking back from the run's last pair gives each pair its run-end fold. When the
            // loop ends, m folds the whole run.
            m = l[e - 1];
            for (size_t i = e; i-- > a;) {
                foldPeakPair(m, l[i]);
                x.ends[(2 * i + 1) * channels + c] = m;
            }
            whole[r * channels + c] = m;
        }
    }
    x.runSpans.push_back(std::move(whole));
    // runSpans[k] folds 2^k runs as two halves of 2^(k-1) runs taken from the row below. With 5
    // runs, the rows for spans 1, 2 and 4 hold 5, 4 and 2 positions.
    for (size_t span = 2; span <= runs; span *= 2) {
        const std::vector<PeakPair>& below = x.runSpans.back();
        std::vector<PeakPair> next((runs - span + 1) * channels);
        for (size_t j = 0; j < next.size(); ++j) {
            next[j] = below[j];
            foldPeakPair(next[j], below[j + span / 2 * channels]);
        }
        x.runSpans.push_back(std::move(next));
    }
    return x;
}

void peakPairsMinMax(const PeakLevels& peaks, int channel, int64_t from, int64_t to, MinMax& acc) {
    ChannelPeaks(peaks, channel).pairs(from, to, acc);
}

PeakLevels buildPeakLevels(const SampleRecord& sample) {
    PeakLevels p;
    const int channels = std::max(sample.channels, 1);
    p.levels.resize(size_t(channels));
    // Frames after the last whole 10-frame block get no fine pair. With fewer than 10 frames, no
    // fine level is built.
    const int64_t fineBlocks = sample.frames / kPeakFineBlock;
    if (fineBlocks <= 0) return p;
    p.fine.resize(size_t(channels));
    for (auto& f : p.fine) f.resize(size_t(fineBlocks));
    if (channels == 1) {
        fineLevel<1>(sample.data.data(), fineBlocks, p.fine);
    } else if (channels == 2) {
        fineLevel<2>(sample.data.data(), fineBlocks, p.fine);
    } else {
        for (int c = 0; c < channels; ++c)
            for (int64_t b = 0; b < fineBlocks; ++b) {
                MinMax m;
                scanFrames(sample.data.data() + c, sample.channels, b * kPeakFineBlock, (b + 1) * kPeakFineBlock - 1, m);
                p.fine[size_t(c)][size_t(b)] = {m.min, m.max};
            }
    }
    // Under 100 frames there is no level 1, so each channel's level list stays empty and the index
    // keeps its default.
    if (sample.frames / kPeakBlock <= 0) return p;
    for (int c = 0; c < channels; ++c) {
        auto& ch = p.levels[size_t(c)];
        ch.push_back(foldedLevel(p.fine[size_t(c)], size_t(kPeakBlock / kPeakFineBlock)));
        while (ch.back().size() >= size_t(kPeakBlock)) ch.push_back(foldedLevel(ch.back(), size_t(kPeakBlock)));
    }
    std::vector<const std::vector<PeakPair>*> level1;
    for (const auto& ch : p.levels) level1.push_back(&ch.front());
    p.index = buildPeakRangeIndex(level1);
    return p;
}

void peakMinMax(const SampleRecord& sample, const PeakLevels& peaks, int channel, int64_t first, int64_t last,
                bool rawScanning, MinMax& acc) {
    // Each call builds a fresh one-channel reader, resolving its arrays again every time.
    ChannelPeaks(sample, peaks, channel).minMax(first, last, rawScanning, acc);
}

void exactMinMax(const SampleRecord& sample, const PeakLevels& peaks, int channel, int64_t first, int64_t last,
                 MinMax& acc) {
    ChannelPeaks(sample, peaks, channel).exact(first, last, acc);
}

const PeakLevels& PeakCache::levelsFor(const SampleRecord& sample) {
    auto it = cache_.find(sample.name);
    // Entries are keyed by name only, so a sample's frames are never compared on a hit. std::map
    // nodes do not move, so the returned reference lives until clear().
    if (it == cache_.end()) it = cache_.emplace(sample.name, buildPeakLevels(sample)).first;
    return it->second;
}

}  // namespace yx::editor
