// Peak levels: the pyramid's shape and min/max over any range against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editorctrl/engine/peaks.h"

namespace yx::editor::testing {
namespace {

SampleRecord randomSample(int64_t frames, int channels, uint32_t seed) {
    SampleRecord s;
    s.name = "r";
    s.channels = channels;
    s.frames = frames;
    s.data.resize(size_t(frames * channels));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(-32768, 32767);
    for (auto& x : s.data) x = int16_t(v(rng) / (1 + int(rng() % 64)));
    s.data[size_t(rng() % s.data.size())] = -32768;
    s.data[size_t(rng() % s.data.size())] = 32767;
    return s;
}

TEST(EditorPeaks, LevelsHoldOnePairPerHundred) {
    SampleRecord s = randomSample(250, 1, 1);
    const PeakLevels p = buildPeakLevels(s);
    ASSERT_NE(p.level(0, 1), nullptr);
    EXPECT_EQ(p.level(0, 1)->size(), 2u);
    EXPECT_EQ(p.level(0, 2), nullptr);
    const auto [lo, hi] = std::minmax_element(s.data.begin() + 100, s.data.begin() + 200);
    EXPECT_EQ((*p.level(0, 1))[1], (PeakPair{*lo, *hi}));

    ASSERT_EQ(p.fine.size(), 1u);
    ASSERT_EQ(p.fine[0].size(), 25u);
    const auto [flo, fhi] = std::minmax_element(s.data.begin() + 240, s.data.begin() + 250);
    EXPECT_EQ(p.fine[0][24], (PeakPair{*flo, *fhi}));

    const PeakLevels q = buildPeakLevels(randomSample(1000000, 2, 2));
    for (int c : {0, 1}) {
        EXPECT_EQ(q.fine[size_t(c)].size(), 100000u);
        EXPECT_EQ(q.level(c, 1)->size(), 10000u);
        EXPECT_EQ(q.level(c, 2)->size(), 100u);
        EXPECT_EQ(q.level(c, 3)->size(), 1u);
        EXPECT_EQ(q.level(c, 4), nullptr);
    }
}

// Random ranges (short ones, ones around block edges and long ones) on both channels,
// with raw scanning on (every frame counts) and off (only whole 100-frame blocks count).
TEST(EditorPeaks, RangesMatchAPlainScan) {
    for (int64_t frames : {int64_t(10000), int64_t(1000000)}) {
        const SampleRecord s = randomSample(frames, 2, uint32_t(frames));
        const PeakLevels p = buildPeakLevels(s);
        std::mt19937 rng(7);
        for (int k = 0; k < 60; ++k) {
            int64_t a = int64_t(rng() % uint64_t(frames));
            int64_t len = k % 3 == 0 ? int64_t(rng() % 300) : int64_t(rng() % uint64_t(frames - a));
            if (k % 5 == 0) a = a / 100 * 100;
            const int64_t b = std::min(frames - 1, a + len);
            for (int c : {0, 1}) {
                for (bool raw : {true, false}) {
                    MinMax want;
                    const int64_t from = raw ? a : (a + 99) / 100 * 100;
                    const int64_t to = raw ? b : (b + 1) / 100 * 100 - 1;
                    for (int64_t f = from; f <= to; ++f) {
                        want.min = std::min(want.min, s.data[size_t(f * 2 + c)]);
                        want.max = std::max(want.max, s.data[size_t(f * 2 + c)]);
                    }
                    MinMax got;
                    peakMinMax(s, p, c, a, b, raw, got);
                    ASSERT_EQ(got.min, want.min) << frames << " [" << a << ", " << b << "] c" << c << " raw " << raw;
                    ASSERT_EQ(got.max, want.max) << frames << " [" << a << ", " << b << "] c" << c << " raw " << raw;
                }
            }
        }
    }
}

// Every run of level-1 pairs, for level lengths that end on, just after and just before a
// run of the index (and shorter than one run), against folding the pairs one by one.
TEST(EditorPeaks, IndexAnswersEveryRunOfPairs) {
    for (int64_t frames : {int64_t(900), int64_t(1600), int64_t(1700), int64_t(7099), int64_t(13300)}) {
        const SampleRecord s = randomSample(frames, 1, uint32_t(frames) + 5);
        const PeakLevels p = buildPeakLevels(s);
        const std::vector<PeakPair>& l = *p.level(0, 1);
        const int64_t n = int64_t(l.size());
        for (int64_t a = 0; a < n; ++a) {
            MinMax want;
            for (int64_t b = a; b < n + 2; ++b) {
                if (b < n) {
                    want.min = std::min(want.min, l[size_t(b)].min);
                    want.max = std::max(want.max, l[size_t(b)].max);
                }
                MinMax got;
                peakPairsMinMax(p, 0, a, b, got);
                ASSERT_EQ(got.min, want.min) << frames << " pairs [" << a << ", " << b << "]";
                ASSERT_EQ(got.max, want.max) << frames << " pairs [" << a << ", " << b << "]";
            }
        }
        MinMax none;
        peakPairsMinMax(p, 1, 0, n - 1, none);  // no such channel
        peakPairsMinMax(p, 0, 5, 4, none);      // empty run
        EXPECT_GT(none.min, none.max);
    }
}

// The columns a view draws, as the view cuts them: many zooms and offsets over odd-length
// documents (so the last block is partial), with the view's start at 0, inside and flush
// with the end, each column against a plain scan of its frames.
TEST(EditorPeaks, ColumnsAtEveryZoomMatchAPlainScan) {
    for (int64_t frames : {int64_t(99), int64_t(1234), int64_t(123457)}) {
        const SampleRecord s = randomSample(frames, 2, uint32_t(frames) * 3);
        const PeakLevels p = buildPeakLevels(s);
        for (int32_t w : {1, 7, 640}) {
            for (int64_t len = 20; len < frames * 2; len = len * 3 + 1) {
                const int64_t shown = std::min(len, frames);
                for (int64_t start : {int64_t(0), (frames - shown) / 3 + 17, frames - shown}) {
                    const int64_t s0 = std::clamp<int64_t>(start, 0, frames - shown);
                    const double m = double(shown) / w;
                    for (int32_t i = 0; i < w; ++i) {
                        const int64_t a = s0 + int64_t(m * i);
                        const int64_t b = std::max(std::min(s0 + int64_t(m * (i + 1)), s0 + shown), a + 1) - 1;
                        for (int c : {0, 1}) {
                            for (bool raw : {true, false}) {
                                MinMax want;
                                const int64_t from = raw ? a : (a + 99) / 100 * 100;
                                const int64_t to = std::min(raw ? b : (b + 1) / 100 * 100 - 1, frames - 1);
                                for (int64_t f = from; f <= to; ++f) {
                                    want.min = std::min(want.min, s.data[size_t(f * 2 + c)]);
                                    want.max = std::max(want.max, s.data[size_t(f * 2 + c)]);
                                }
                                MinMax got;
                                peakMinMax(s, p, c, a, b, raw, got);
                                ASSERT_EQ(got.min, want.min) << frames << " w" << w << " len " << len << " [" << a << ", " << b << "] c" << c << " raw " << raw;
                                ASSERT_EQ(got.max, want.max) << frames << " w" << w << " len " << len << " [" << a << ", " << b << "] c" << c << " raw " << raw;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Ranges at every kind of edge, on a quiet wave with one loud frame planted in turn at each
// edge the range has (its ends, the frames just outside them, both sides of every 10- and
// 100-frame boundary inside it), loud upwards and downwards: a read that takes one frame
// too many or too few at any edge changes the answer.
TEST(EditorPeaks, RangesAtBlockEdgesMatchAPlainScan) {
    struct RangeCase {
        const char* name;
        int64_t frames;
        int channels;
        int64_t first, last;
    };
    const RangeCase cases[] = {
        {"within one fine block", 1237, 2, 23, 27},
        {"one fine block exactly", 1237, 2, 30, 39},
        {"across a fine block edge", 1237, 2, 27, 33},
        {"across a whole block edge", 1237, 2, 95, 107},
        {"partial fine blocks around a whole block", 1237, 2, 83, 219},
        {"two whole blocks exactly", 1237, 2, 200, 399},
        {"at the wave's start", 1237, 2, 0, 14},
        {"at the wave's end, in its partial fine block", 1237, 2, 1225, 1236},
        {"past the end, clamped", 1237, 2, 1188, 5000},
        {"before the start, clamped", 1237, 2, -40, 12},
        {"a single sample", 1237, 2, 611, 611},
        {"a single sample on a block edge", 1237, 2, 600, 600},
        {"the whole wave", 1237, 2, 0, 1236},
        {"mono", 1237, 1, 17, 451},
        {"three channels", 1237, 3, 17, 451},
        {"a wave shorter than a fine block", 7, 2, 0, 6},
        {"a wave shorter than a whole block", 57, 2, 3, 55},
    };
    for (const RangeCase& rc : cases) {
        SampleRecord quiet;
        quiet.name = "q";
        quiet.channels = rc.channels;
        quiet.frames = rc.frames;
        quiet.data.resize(size_t(rc.frames * rc.channels));
        std::mt19937 rng(uint32_t(rc.first + 1000));
        for (auto& x : quiet.data) x = int16_t(int(rng() % 2001) - 1000);
        const int64_t a = std::max<int64_t>(rc.first, 0), b = std::min(rc.last, rc.frames - 1);
        std::vector<int64_t> probes = {a - 1, a, b, b + 1};
        for (int64_t f = (a / 10 + 1) * 10; f <= b; f += 10) {
            probes.push_back(f - 1);
            probes.push_back(f);
        }
        for (int c = 0; c < rc.channels; ++c) {
            for (int64_t probe : probes) {
                if (probe < 0 || probe >= rc.frames) continue;
                for (int16_t loud : {int16_t(32767), int16_t(-32768)}) {
                    SampleRecord s = quiet;
                    s.data[size_t(probe * rc.channels + c)] = loud;
                    const PeakLevels p = buildPeakLevels(s);
                    for (bool raw : {true, false}) {
                        MinMax want;
                        const int64_t from = raw ? a : (a + 99) / 100 * 100;
                        const int64_t to = raw ? b : (b + 1) / 100 * 100 - 1;
                        for (int64_t f = from; f <= to; ++f) {
                            want.min = std::min(want.min, s.data[size_t(f * rc.channels + c)]);
                            want.max = std::max(want.max, s.data[size_t(f * rc.channels + c)]);
                        }
                        MinMax got;
                        if (raw) exactMinMax(s, p, c, rc.first, rc.last, got);
                        MinMax column;
                        peakMinMax(s, p, c, rc.first, rc.last, raw, column);
                        const auto where = ::testing::Message()
                                           << rc.name << ": c" << c << " loud " << loud << " at " << probe << " raw " << raw;
                        if (raw) {
                            ASSERT_EQ(got.min, want.min) << where;
                            ASSERT_EQ(got.max, want.max) << where;
                        }
                        ASSERT_EQ(column.min, want.min) << where;
                        ASSERT_EQ(column.max, want.max) << where;
                    }
                }
            }
        }
    }
    // No such channel and a reversed range leave the accumulator as it was.
    const SampleRecord s = randomSample(1237, 2, 9);
    const PeakLevels p = buildPeakLevels(s);
    MinMax none;
    exactMinMax(s, p, 2, 0, 1236, none);
    exactMinMax(s, p, -1, 0, 1236, none);
    exactMinMax(s, p, 0, 500, 499, none);
    EXPECT_GT(none.min, none.max);
}

// Two channels read in one walk (as a render pass reads its lanes) against each channel read
// alone, folded into accumulators that already hold a value: stereo samples (read side by
// side, with the short runs at a range's edges as masked windows) on ranges of every length
// and at the wave's end, and the pairs a stereo sample's side-by-side read does not serve.
TEST(EditorPeaks, ChannelPairsReadTogetherMatchEachChannelAlone) {
    struct PairCase {
        const char* name;
        int64_t frames;
        int channels;
        std::array<int, 2> pair;
    };
    const PairCase cases[] = {
        {"stereo", 123457, 2, {0, 1}},
        {"stereo, partial blocks", 1237, 2, {0, 1}},
        {"stereo shorter than a block", 57, 2, {0, 1}},
        {"stereo shorter than a fine block", 7, 2, {0, 1}},
        {"stereo, channels swapped", 1237, 2, {1, 0}},
        {"one channel twice", 1237, 1, {0, 0}},
        {"two of three channels", 1237, 3, {0, 1}},
    };
    for (const PairCase& pc : cases) {
        const SampleRecord s = randomSample(pc.frames, pc.channels, uint32_t(pc.frames) + 11);
        const PeakLevels p = buildPeakLevels(s);
        const PeakReader<2> reader(s, p, pc.pair);
        std::mt19937 rng(uint32_t(pc.frames));
        for (int k = 0; k < 3000; ++k) {
            // Lengths up to a few blocks, some over the wave's end; every fourth range long.
            const int64_t a = int64_t(rng() % uint64_t(pc.frames + 5)) - 2;
            const int64_t len = k % 4 == 0 ? int64_t(rng() % uint64_t(pc.frames)) : int64_t(rng() % 260);
            const int64_t b = a + len;
            // An accumulator holding a value already, or none.
            MinMax start;
            if (k % 3 == 0) start = {int16_t(int(rng() % 2001) - 1000), int16_t(int(rng() % 2001) - 1000)};
            const auto where = ::testing::Message() << pc.name << " [" << a << ", " << b << "]";
            for (bool raw : {true, false}) {
                MinMax got[2] = {start, start}, want[2] = {start, start};
                reader.minMax(a, b, raw, got);
                for (int c = 0; c < 2; ++c) peakMinMax(s, p, pc.pair[size_t(c)], a, b, raw, want[c]);
                for (int c = 0; c < 2; ++c) {
                    ASSERT_EQ(got[c].min, want[c].min) << where << " raw " << raw << " lane " << c;
                    ASSERT_EQ(got[c].max, want[c].max) << where << " raw " << raw << " lane " << c;
                }
            }
            MinMax got[2] = {start, start}, want[2] = {start, start};
            reader.exact(a, b, got);
            for (int c = 0; c < 2; ++c) exactMinMax(s, p, pc.pair[size_t(c)], a, b, want[c]);
            MinMax gotPairs[2] = {start, start}, wantPairs[2] = {start, start};
            reader.pairs(a / 100, b / 100, gotPairs);
            for (int c = 0; c < 2; ++c) peakPairsMinMax(p, pc.pair[size_t(c)], a / 100, b / 100, wantPairs[c]);
            for (int c = 0; c < 2; ++c) {
                ASSERT_EQ(got[c].min, want[c].min) << where << " exact, lane " << c;
                ASSERT_EQ(got[c].max, want[c].max) << where << " exact, lane " << c;
                ASSERT_EQ(gotPairs[c].min, wantPairs[c].min) << where << " pairs, lane " << c;
                ASSERT_EQ(gotPairs[c].max, wantPairs[c].max) << where << " pairs, lane " << c;
            }
        }
    }
    // A channel the sample lacks: the reader answers nothing for either lane.
    const SampleRecord s = randomSample(1237, 2, 5);
    const PeakLevels p = buildPeakLevels(s);
    MinMax none[2];
    PeakReader<2>(s, p, {0, 2}).minMax(0, 1236, true, none);
    PeakReader<2>(s, p, {-1, 1}).pairs(0, 11, none);
    EXPECT_GT(none[0].min, none[0].max);
    EXPECT_GT(none[1].min, none[1].max);
}

// A row of adjacent columns read in one call, as a render pass reads its columns over one
// clip, against each column's range read alone: columns from one frame to hundreds of blocks
// wide, from the wave's start or inside it, running to its very last frame, and columns of
// uneven widths; stereo (read side by side) and a channel choice read range by range.
TEST(EditorPeaks, RowsOfColumnsMatchEachColumnReadAlone) {
    struct RowCase {
        const char* name;
        int64_t frames;
        int channels;
        std::array<int, 2> pair;
    };
    const RowCase cases[] = {
        {"stereo", 423457, 2, {0, 1}},
        {"stereo, partial blocks", 1237, 2, {0, 1}},
        {"stereo shorter than a block", 57, 2, {0, 1}},
        {"stereo shorter than a fine block", 7, 2, {0, 1}},
        {"stereo, channels swapped", 1237, 2, {1, 0}},
    };
    // Short columns of every whole number of 4-frame loads (4 to 36 frames), then longer ones.
    const double widths[] = {1.0,  1.37, 2.6,   3.5,   4.0,   7.3,   11.9,   15.5,   19.2,    23.7,
                             28.6, 31.5, 33.4,  35.6,  99.5,  230.1, 549.2, 967.0, 3307.7, 33075.0};
    for (const RowCase& rc : cases) {
        const SampleRecord s = randomSample(rc.frames, rc.channels, uint32_t(rc.frames) + 3);
        const PeakLevels p = buildPeakLevels(s);
        const PeakReader<2> reader(s, p, rc.pair);
        std::mt19937 rng(uint32_t(rc.frames));
        std::vector<std::pair<std::string, std::vector<int64_t>>> rows;
        // Rows of up to 2000 columns: from the wave's start, and from inside it to its end.
        constexpr int64_t kColumns = 2000;
        for (double m : widths) {
            const int64_t toEnd = std::max<int64_t>(rc.frames - int64_t(m * kColumns) - int64_t(rng() % 100), 0);
            for (int64_t start : {int64_t(0), toEnd}) {
                std::vector<int64_t> bounds;
                for (int64_t i = 0; i <= kColumns && start + int64_t(m * double(i)) < rc.frames; ++i)
                    bounds.push_back(start + int64_t(m * double(i)));
                if (bounds.size() <= size_t(kColumns)) bounds.push_back(rc.frames);
                rows.emplace_back("width " + std::to_string(m) + " from " + std::to_string(start), std::move(bounds));
            }
        }
        for (uint64_t spread : {3u, 9u, 40u, 700u, 9000u}) {
            std::vector<int64_t> bounds = {int64_t(rng() % 13)};
            while (bounds.back() < rc.frames) bounds.push_back(std::min(rc.frames, bounds.back() + 1 + int64_t(rng() % spread)));
            rows.emplace_back("uneven widths up to " + std::to_string(spread), std::move(bounds));
        }
        for (const auto& [name, bounds] : rows) {
            const int32_t count = int32_t(bounds.size()) - 1;
            for (bool raw : {true, false}) {
                std::vector<MinMax> got(size_t(count) * 2, MinMax{1, -1});
                reader.minMaxColumns(bounds.data(), count, raw, got.data());
                for (int32_t i = 0; i < count; ++i) {
                    MinMax want[2];
                    reader.minMax(bounds[size_t(i)], bounds[size_t(i) + 1] - 1, raw, want);
                    for (int c = 0; c < 2; ++c) {
                        const MinMax& g = got[size_t(i) * 2 + size_t(c)];
                        ASSERT_TRUE(g.min == want[c].min && g.max == want[c].max)
                            << rc.name << ", " << name << ", raw " << raw << ": column " << i << " [" << bounds[size_t(i)]
                            << ", " << bounds[size_t(i) + 1] << ") lane " << c << " got " << g.min << ".." << g.max
                            << ", want " << want[c].min << ".." << want[c].max;
                    }
                }
            }
        }
    }
}

TEST(EditorPeaks, CacheBuildsOncePerName) {
    PeakCache cache;
    SampleRecord s = randomSample(1000, 1, 3);
    const PeakLevels* first = &cache.levelsFor(s);
    EXPECT_EQ(&cache.levelsFor(s), first);
    EXPECT_EQ(cache.size(), 1u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace yx::editor::testing
