#include "editorctrl/engine/peaks.h"

#include <algorithm>

namespace yx::editor {

const std::vector<PeakPair>* PeakLevels::level(int channel, int k) const {
    if (channel < 0 || size_t(channel) >= levels.size() || k < 1 || size_t(k) > levels[size_t(channel)].size())
        return nullptr;
    return &levels[size_t(channel)][size_t(k - 1)];
}

namespace {

// Level 1 of every channel in one pass over the interleaved samples.
template <int C>
void firstLevel(const int16_t* data, int64_t blocks, std::vector<std::vector<PeakPair>*>& out) {
    for (int64_t b = 0; b < blocks; ++b) {
        const int16_t* p = data + b * kPeakBlock * C;
        int16_t lo[C], hi[C];
        for (int c = 0; c < C; ++c) lo[c] = hi[c] = p[c];
        for (int64_t i = 0; i < kPeakBlock; ++i)
            for (int c = 0; c < C; ++c) {
                const int16_t v = p[i * C + c];
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
        for (int c = 0; c < C; ++c) (*out[size_t(c)])[size_t(b)] = {lo[c], hi[c]};
    }
}

}  // namespace

PeakLevels buildPeakLevels(const SampleRecord& sample) {
    PeakLevels p;
    const int channels = std::max(sample.channels, 1);
    p.levels.resize(size_t(channels));
    const int64_t blocks = sample.frames / kPeakBlock;
    if (blocks <= 0) return p;
    std::vector<std::vector<PeakPair>*> first;
    for (auto& ch : p.levels) {
        ch.emplace_back(size_t(blocks));
        first.push_back(&ch.back());
    }
    if (channels == 1) {
        firstLevel<1>(sample.data.data(), blocks, first);
    } else if (channels == 2) {
        firstLevel<2>(sample.data.data(), blocks, first);
    } else {
        for (int c = 0; c < channels; ++c)
            for (int64_t b = 0; b < blocks; ++b) {
                PeakPair m{32767, -32768};
                for (int64_t i = 0; i < kPeakBlock; ++i) {
                    const int16_t v = sample.data[size_t((b * kPeakBlock + i) * channels + c)];
                    m.min = std::min(m.min, v);
                    m.max = std::max(m.max, v);
                }
                (*first[size_t(c)])[size_t(b)] = m;
            }
    }
    for (auto& ch : p.levels) {
        for (;;) {
            const std::vector<PeakPair>& below = ch.back();
            const size_t n = below.size() / size_t(kPeakBlock);
            if (n == 0) break;
            std::vector<PeakPair> next(n);
            for (size_t b = 0; b < n; ++b) {
                PeakPair m = below[b * size_t(kPeakBlock)];
                for (size_t i = 1; i < size_t(kPeakBlock); ++i) {
                    const PeakPair& q = below[b * size_t(kPeakBlock) + i];
                    m.min = std::min(m.min, q.min);
                    m.max = std::max(m.max, q.max);
                }
                next[b] = m;
            }
            ch.push_back(std::move(next));
        }
    }
    return p;
}

void peakMinMax(const SampleRecord& sample, const PeakLevels& peaks, int channel, int64_t first, int64_t last,
                bool rawScanning, MinMax& acc) {
    if (channel < 0 || channel >= sample.channels) return;
    first = std::max<int64_t>(first, 0);
    last = std::min(last, sample.frames - 1);
    auto scan = [&](int level, int64_t from, int64_t to) {
        if (from > to) return;
        if (level == 0) {
            if (!rawScanning) return;
            const int16_t* d = sample.data.data();
            for (int64_t f = from; f <= to; ++f) {
                const int16_t v = d[size_t(f * sample.channels + channel)];
                acc.min = std::min(acc.min, v);
                acc.max = std::max(acc.max, v);
            }
            return;
        }
        const std::vector<PeakPair>* l = peaks.level(channel, level);
        if (l == nullptr) return;
        to = std::min<int64_t>(to, int64_t(l->size()) - 1);
        for (int64_t i = from; i <= to; ++i) {
            acc.min = std::min(acc.min, (*l)[size_t(i)].min);
            acc.max = std::max(acc.max, (*l)[size_t(i)].max);
        }
    };
    int64_t b = first, c = last;
    for (int level = 0; b <= c; ++level) {
        const int64_t d = (b + kPeakBlock - 1) / kPeakBlock * kPeakBlock;
        const int64_t g = (c + 1) / kPeakBlock * kPeakBlock;
        if (d > c || g <= b) {
            scan(level, b, c);  // no whole block: the range is all partial
            break;
        }
        scan(level, b, d - 1);
        scan(level, g, c);
        b = d / kPeakBlock;
        c = (c + 1) / kPeakBlock - 1;
    }
}

const PeakLevels& PeakCache::levelsFor(const SampleRecord& sample) {
    auto it = cache_.find(sample.name);
    if (it == cache_.end()) it = cache_.emplace(sample.name, buildPeakLevels(sample)).first;
    return it->second;
}

}  // namespace yx::editor
