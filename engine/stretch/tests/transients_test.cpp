// Envelopes, onset detection and period marking.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/stretch/tests/signals.h"
#include "engine/stretch/transients.h"

namespace yx::stretch {
namespace {

using test::Samples;

// Runs envelope() over the whole of x at the given width.
Samples envelopeOf(const Samples& x, int32_t width) {
    Samples e(x.size());
    envelope(x.data(), static_cast<int32_t>(x.size()), width, e.data());
    return e;
}

// Builds both envelopes as full arrays and passes them to the array form of detection, which the
// block-wise form is checked against below.
std::vector<int32_t> onsetsOf(const Samples& x) {
    const Samples slow = envelopeOf(x, kSlowEnvelopeWidth);
    const Samples fast = envelopeOf(x, kFastEnvelopeWidth);
    return detectOnsetPositions(slow.data(), fast.data(), x.data(), static_cast<int32_t>(x.size()));
}

// A spike of -100·width averages to 100 wherever the circular window covers sample 0. The window
// for output i spans i - width/2 .. i - width/2 + width - 1, so it covers sample 0 for i ≤ half
// and, through the wrap, for i ≥ 1000 - (width - half - 1). For example, with a width of 20 those
// are i ≤ 10 and i ≥ 991.
TEST(Envelope, IsACentredCircularMean) {
    for (int32_t width : {kSlowEnvelopeWidth, kFastEnvelopeWidth}) {
        SCOPED_TRACE(width);
        Samples x(1000, 0);
        x[0] = static_cast<int16_t>(-100 * width);  // a single spike at the first sample
        const Samples e = envelopeOf(x, width);
        const int32_t half = width / 2;
        for (int32_t i = 0; i < 1000; ++i) {
            const bool covered = i <= half || i >= 1000 - (width - half - 1);
            EXPECT_EQ(e[i], covered ? 100 : 0) << i;
        }
    }
    // A constant level comes back unchanged, the most negative sample included.
    EXPECT_EQ(envelopeOf(Samples(500, -1234), 140), Samples(500, 1234));
    // |-32768| is 32768, which is clamped to 32767 to stay in int16_t.
    EXPECT_EQ(envelopeOf(Samples(500, -32768), 20), Samples(500, 32767));
    // Shorter than the window: wraps around more than once.
    EXPECT_EQ(envelopeOf(Samples(7, 70), 20), Samples(7, 70));
}

TEST(Onsets, QuietOrShortEventsGiveNoOnset) {
    const struct {
        const char* name;
        Samples s;
    } cases[] = {
        {"silence", Samples(50000, 0)},
        {"quiet tone", test::harmonicTone(50000, 300, 40.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto positions = onsetsOf(c.s);
        EXPECT_TRUE(positions.empty());
        // No positions give an empty list, and markTransients then returns -1 without touching the
        // table.
        const auto list = onsetList(positions, static_cast<int32_t>(c.s.size()));
        EXPECT_TRUE(list.empty());
        std::vector<int16_t> table = blockTable(static_cast<int32_t>(c.s.size()));
        const auto before = table;
        EXPECT_EQ(markTransients(list, table.data(), static_cast<int32_t>(table.size())), -1);
        EXPECT_EQ(table, before);
    }
}

// Each burst over the tone must give exactly one onset, within 140 samples of where it starts.
TEST(Onsets, BurstsOverAQuietToneAreFoundOnceEach) {
    std::vector<int32_t> starts;
    const Samples s = test::toneWithBursts(200000, 10000, 20000, 200, &starts);
    const auto positions = onsetsOf(s);
    ASSERT_EQ(positions.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_LE(std::abs(positions[i] - starts[i]), 140) << i << " " << positions[i];
    // The list holds the distances between them and to the end.
    const auto list = onsetList(positions, 200000);
    // One marker and distance pair for each onset, plus a last pair that runs to the sample's end.
    ASSERT_EQ(list.size(), 2 * (positions.size() + 1));
    int64_t sum = 0;
    for (size_t i = 0; i < list.size(); i += 2) {
        EXPECT_EQ(list[i], kOnsetMarker);
        sum += list[i + 1];
    }
    // The distances add up to the sample length, because each one is measured from the previous
    // kept position.
    EXPECT_EQ(sum, 200000);
}

// A long sample's onsets are found without envelope arrays, block by block: the same onsets
// as from the whole envelopes, wherever they fall against the blocks.
TEST(Onsets, FoundFromTheSamplesAloneAsFromTheEnvelopes) {
    // The burst starts are filled in but not checked here.
    std::vector<int32_t> unused;
    const struct {
        const char* name;
        Samples s;
    } cases[] = {
        {"bursts", test::toneWithBursts(200000, 4000, 9001, 2000, &unused)},
        {"burst at the start", test::toneWithBursts(30000, 0, 12000, 1500, &unused)},
        {"burst over the end", test::toneWithBursts(20000, 4090, 15000, 1200, &unused)},
        {"drums", test::drumLoop(150000, 7000)},
        {"pulses", test::pulseTrain(60000, 150, 400)},
        {"short", test::drumLoop(90, 40)},
        {"one sample", Samples(1, 9000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fromEnvelopes = onsetsOf(c.s);
        // The block-wise detection builds its envelopes from the samples alone and must find
        // exactly the same positions.
        EXPECT_EQ(detectOnsetPositions(c.s.data(), static_cast<int32_t>(c.s.size())), fromEnvelopes);
    }
    // The bursts are found (the comparison above is not between two empty lists).
    EXPECT_GE(onsetsOf(cases[0].s).size(), 20u);
}

TEST(OnsetList, LeavesOutOnsetsAtTheStartExceptTheLast) {
    // An onset at 0 is dropped when more follow, so 5000 is measured from 0 and 3000 runs to the
    // end.
    EXPECT_EQ(onsetList({0, 5000}, 8000), (std::vector<int32_t>{kOnsetMarker, 5000, kOnsetMarker, 3000}));
    // A lone onset at 0 is the last one, so it is kept as a distance of 0.
    EXPECT_EQ(onsetList({0}, 8000), (std::vector<int32_t>{kOnsetMarker, 0, kOnsetMarker, 8000}));
}

std::vector<int32_t> listAt(std::initializer_list<int32_t> positions, int32_t n) {
    return onsetList(std::vector<int32_t>(positions), n);
}

// Tables of 500-sample entries. An onset at 5200 walks the table to 5500 (k = 11); 300 > 80, so
// entry 10 is marked. For 5450, the walk ends 50 past the onset, so entry 11 is marked. A second
// onset less than 1000 after the previous one is skipped.
TEST(Marking, MarksThePeriodHoldingEachOnset) {
    const struct {
        const char* name;
        std::vector<int32_t> onsets;
        std::vector<int> marked;  // entry indexes of 500-sample periods
        int32_t share;
    } cases[] = {
        {"two onsets 500 apart: only the first", listAt({5000, 5500}, 20000), {10}, 0},
        {"onset inside a period", listAt({5200}, 20000), {10}, 0},
        {"onset within 80 of a period end: the next", listAt({5450}, 20000), {11}, 0},
        {"onsets 1000 apart: both", listAt({5000, 6000, 6500}, 20000), {10, 12}, 0},
        {"24 onsets still mark",
         [] {
             std::vector<int32_t> p;
             for (int i = 0; i < 24; ++i) p.push_back(2000 + i * 5000);
             return onsetList(p, 125000);
         }(),
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table length comes from the sum of the list's distances, that is, the whole sample.
        const int32_t n = c.onsets.empty() ? 0 : [&] {
            int32_t s = 0;
            for (size_t i = 1; i < c.onsets.size(); i += 2) s += c.onsets[i];
            return s;
        }();
        std::vector<int16_t> table(static_cast<size_t>(n / 500), 500);
        EXPECT_EQ(markTransients(c.onsets, table.data(), static_cast<int32_t>(table.size())), c.share);
        // For the 24-onset case: about 12000 samples marked out of about 117000 walked gives
        // 5·12000/117000 = 0, so all 24 periods are marked.
        if (c.marked.empty()) {
            int negatives = 0;
            for (int16_t v : table) negatives += v < 0;
            EXPECT_EQ(negatives, 24);
            continue;
        }
        for (size_t i = 0; i < table.size(); ++i) {
            const bool want =
                std::find(c.marked.begin(), c.marked.end(), static_cast<int>(i)) != c.marked.end();
            EXPECT_EQ(table[i], want ? -500 : 500) << i;
        }
    }
}

// 25 onsets make 26 pairs, at or past the limit, so -1 is returned and nothing changes.
TEST(Marking, NothingIsMarkedWhenTooManyOrTooLong) {
    // 25 onsets: the list has 26 pairs.
    std::vector<int32_t> p;
    for (int i = 0; i < 25; ++i) p.push_back(2000 + i * 5000);
    std::vector<int16_t> table(250, 500);
    EXPECT_EQ(markTransients(onsetList(p, 125000), table.data(), 250), -1);
    EXPECT_EQ(table, std::vector<int16_t>(250, 500));
    // Long periods: the marked ones cover a fifth of what was walked or more.
    std::vector<int16_t> big(10, 1000);
    // Onsets at 1500 and 3500 mark the 1000-sample entries 1 and 3: 2000 of the 4000 walked, so
    // 5·2000/4000 = 2, and a non-zero share leaves the table unmarked.
    EXPECT_GE(markTransients(listAt({1500, 3500}, 10000), big.data(), 10), 1);
    EXPECT_EQ(big, std::vector<int16_t>(10, 1000));
    // Checking alone never marks.
    std::vector<int16_t> t(40, 500);
    // With mark false, the share is only computed.
    EXPECT_EQ(markPeriods(listAt({5000}, 20000), t.data(), 40, false), 0);
    EXPECT_EQ(t, std::vector<int16_t>(40, 500));
    // Negative periods are not counted or marked again.
    t[10] = -500;
    // The onset at 5000 targets entry 10, which is already negative, so nothing counts and the
    // share is 0.
    EXPECT_EQ(markPeriods(listAt({5000}, 20000), t.data(), 40, true), 0);
    EXPECT_EQ(t[10], -500);
}

// A real period table from a bursty sample must come back with share 0 and a negative entry within
// 300 samples of each burst start.
TEST(Marking, JobStepMarksABurstySample) {
    std::vector<int32_t> starts;
    const Samples s = test::toneWithBursts(200000, 10000, 20000, 200, &starts);
    std::vector<int16_t> table;
    buildPeriodTable(test::floats(s).view(), 200000, table);
    const auto list = onsetList(onsetsOf(s), 200000);
    EXPECT_EQ(markTransients(list, table.data(), static_cast<int32_t>(table.size())), 0);
    // A negative period lies at each burst start.
    int64_t pos = 0;
    // Each entry's start position with its signed value.
    std::vector<std::pair<int64_t, int16_t>> spans;
    for (int16_t v : table) {
        spans.push_back({pos, v});
        // Negative entries still cover their length of the sample, so the position advances by the
        // absolute value.
        pos += std::abs(v);
    }
    for (int32_t b : starts) {
        bool hit = false;
        for (const auto& [at, v] : spans)
            if (v < 0 && at <= b + 300 && at + std::abs(v) >= b - 300) hit = true;
        EXPECT_TRUE(hit) << b;
    }
}

}  // namespace
}  // namespace yx::stretch
