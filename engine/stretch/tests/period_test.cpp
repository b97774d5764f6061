// Period search and table build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "engine/stretch/stretch_core.h"
#include "engine/stretch/tests/signals.h"

namespace yx::stretch {
namespace {

using test::floats;
using test::Samples;

int64_t absSum(const std::vector<int16_t>& t) {
    int64_t s = 0;
    for (int16_t v : t) s += std::abs(static_cast<int32_t>(v));
    return s;
}

TEST(PeriodSearch, SilenceTakesTheFirstCandidateOfEachSearch) {
    const auto x = floats(Samples(20000, 0));
    std::vector<int16_t> table;
    ASSERT_GT(buildPeriodTable(x.view(), 20000, table), 6);
    const std::vector<int16_t> expected = {201, 102, 52, 47, 47, 47};
    EXPECT_EQ(std::vector<int16_t>(table.begin(), table.begin() + 6), expected);
    // Leading silence before a tone behaves the same.
    Samples lead(3000, 0);
    const Samples tone = test::harmonicTone(10000, 441);
    lead.insert(lead.end(), tone.begin(), tone.end());
    std::vector<int16_t> t2;
    buildPeriodTable(floats(lead).view(), static_cast<int32_t>(lead.size()), t2);
    EXPECT_EQ(std::vector<int16_t>(t2.begin(), t2.begin() + 5), (std::vector<int16_t>{201, 102, 52, 47, 47}));
}

struct ToneCase {
    int32_t period;
    int32_t prev;
    int32_t expectMultipleOf;
};

TEST(PeriodSearch, ExactlyRepeatedPeriodsAreFound) {
    // The search starts at half the previous period, so a short period is found as a multiple.
    const ToneCase cases[] = {
        {441, 400, 441}, {1000, 400, 1000}, {100, 400, 100}, {100, 200, 100}, {441, 441, 441}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        const auto x = floats(test::harmonicTone(30000, c.period));
        for (int32_t start : {0, 777, 5000}) {
            const int32_t fast = PeriodSearch(c.prev, start, x.view());
            EXPECT_EQ(fast, PeriodSearchReference(c.prev, start, x.view()));
            EXPECT_GT(fast, 0);
            EXPECT_EQ(fast % c.expectMultipleOf, 0) << fast;
            if (c.period == 441) {
                EXPECT_EQ(fast, 441);
            }
        }
    }
    const auto x = floats(test::harmonicTone(30000, 100));
    std::vector<int16_t> table;
    buildPeriodTable(x.view(), 30000, table);
    for (size_t i = 0; i + 1 < table.size(); ++i) EXPECT_EQ(table[i] % 100, 0) << i;
}

TEST(PeriodSearch, NoPeriodGivesMinusTheFirstLag) {
    // A ramp: the difference grows with the lag, so there is no minimum at all.
    std::vector<float> ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = i * 1e-3f;
    const FloatSamples r{ramp.data(), ramp.size()};
    EXPECT_EQ(PeriodSearch(400, 0, r), -200);
    EXPECT_EQ(PeriodSearch(60, 100, r), -46);
    EXPECT_EQ(PeriodSearchReference(400, 0, r), -200);
}

TEST(PeriodSearch, SearchFromTooFarUpGivesMinusTheFirstLag) {
    const auto x = floats(test::harmonicTone(20000, 441));
    const struct {
        int32_t prev, expected;
    } cases[] = {{3597, -1799}, {3595, -1798}, {5000, -2500}, {32767, -16384}};
    for (const auto& c : cases) {
        EXPECT_EQ(PeriodSearch(c.prev, 0, x.view()), c.expected) << c.prev;
        EXPECT_EQ(PeriodSearchReference(c.prev, 0, x.view()), c.expected) << c.prev;
    }
}

TEST(PeriodSearch, BothVectorFormsAgreeWithTheReference) {
    // Few zero floats after the samples: reads past the array read zero in every form.
    const Samples signals[] = {test::pulseTrain(6000, 180, 260), test::harmonicTone(6000, 441),
                               test::drumLoop(6000, 3000), Samples(6000, 0)};
    for (bool wide : {true, false}) {
        useWideVectors(wide);
        for (const auto& s : signals) {
            for (int32_t zeros : {0, 100, 4096}) {
                const auto x = floats(s, 1e-14, zeros);
                for (int32_t prev : {47, 220, 441, 1200})
                    for (int32_t start : {0, 1500, 4000, 5900}) {
                        ASSERT_EQ(PeriodSearch(prev, start, x.view()),
                                  PeriodSearchReference(prev, start, x.view()))
                            << wide << " " << zeros << " " << prev << " " << start;
                    }
            }
        }
    }
    useWideVectors(true);
}

// The search narrows the lags it computes exactly with an error bound; it must choose as the
// reference does wherever the minima lie: loud and quiet stretches side by side, a tone fading
// into near silence, noise, repeated periods whose multiples tie, and every window length.
TEST(PeriodSearch, TheNarrowedSearchChoosesAsTheReferenceOnMixedMaterial) {
    Samples mixed = test::harmonicTone(20000, 300);
    const Samples hiss = test::noise(20000, 700.0, 9);
    for (size_t i = 0; i < mixed.size(); ++i) {
        const double fade = i < 8000 ? 1.0 : i < 12000 ? 1e-3 : 0.3;
        mixed[i] = static_cast<int16_t>(mixed[i] * fade + (i > 14000 ? hiss[i] : 0));
    }
    const Samples signals[] = {mixed, test::toneWithBursts(20000, 2000, 4000, 300, nullptr), test::noise(20000, 20000.0, 3),
                               test::harmonicTone(20000, 97), test::pulseTrain(20000, 90, 1700)};
    for (bool wide : {true, false}) {
        useWideVectors(wide);
        for (const Samples& s : signals) {
            const auto x = floats(s, 1e-10, 15000);
            for (int32_t prev : {46, 93, 200, 441, 900, 1799})
                for (int32_t start = 0; start < 20000; start += 1733)
                    ASSERT_EQ(PeriodSearch(prev, start, x.view()), PeriodSearchReference(prev, start, x.view()))
                        << wide << " " << prev << " " << start;
        }
    }
    useWideVectors(true);
}

TEST(PeriodTable, EntriesAddUpToTheSampleLength) {
    const struct {
        const char* name;
        Samples s;
    } cases[] = {
        {"tone441", test::harmonicTone(44100, 441)}, {"pulses", test::pulseTrain(30011, 150, 400)},
        {"noise", test::noise(25000, 8000.0)},       {"drums", test::drumLoop(44100)},
        {"tiny", test::harmonicTone(300, 441)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = static_cast<int32_t>(c.s.size());
        std::vector<int16_t> table;
        const int32_t count = buildPeriodTable(floats(c.s).view(), n, table);
        ASSERT_EQ(count, static_cast<int32_t>(table.size()));
        EXPECT_EQ(absSum(table), n);
        for (int16_t v : table) EXPECT_NE(v, 0);
    }
}

// Notes of a chord that share no short common period.
Samples chord(int32_t n) {
    Samples s(static_cast<size_t>(n), 0);
    for (int32_t period : {300, 378, 449}) {
        const Samples note = test::harmonicTone(n, period, 4000.0);
        for (size_t i = 0; i < s.size(); ++i) s[i] = test::clip16(s[i] + note[i]);
    }
    return s;
}

// A long sample is analysed from its samples a window of floats at a time: the table is the
// one the whole float view gives, for either caller's view and wherever the windows end.
TEST(PeriodTable, ReadAWindowAtATimeIsTheSameTable) {
    const struct {
        const char* name;
        Samples s;
        double epsilon;
        int32_t zeros;
    } cases[] = {
        {"chord", chord(160000), 1e-10, 15000},
        {"drums over a tone", test::drumLoop(140000, 9000), 1e-10, 15000},
        {"pulses", test::pulseTrain(70000, 150, 400), 1e-10, 15000},
        {"noise", test::noise(66000, 8000.0), 1e-10, 15000},
        {"effect studio's view", chord(90000), 1e-14, 4096},
        {"tiny", test::harmonicTone(300, 441), 1e-10, 15000},
        {"empty", Samples{}, 1e-10, 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = static_cast<int32_t>(c.s.size());
        std::vector<int16_t> whole, windowed;
        const int32_t count = buildPeriodTable(floats(c.s, c.epsilon, c.zeros).view(), n, whole);
        EXPECT_EQ(buildPeriodTable(c.s.data(), n, c.epsilon, c.zeros, windowed), count);
        EXPECT_EQ(windowed, whole);
        EXPECT_EQ(absSum(windowed), n);
    }
}

TEST(PeriodTable, ShortSampleIsOneEntry) {
    // Shorter than the first period found: one entry of the sample's length, sign kept.
    const Samples tone = test::harmonicTone(300, 441);
    std::vector<int16_t> table;
    buildPeriodTable(floats(tone).view(), 300, table);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(std::abs(table[0]), 300);
    // A ramp finds no period: the cut entry stays negative.
    std::vector<float> ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = i * 1e-3f;
    std::vector<int16_t> t2;
    buildPeriodTable({ramp.data(), ramp.size()}, 100, t2);
    EXPECT_EQ(t2, std::vector<int16_t>{-100});
}

TEST(PeriodTable, DefaultBlocksAddUpToTheSampleLength) {
    const struct {
        int32_t n;
        size_t count;
        int16_t last;
    } cases[] = {{0, 0, 0},       {999, 1, 999}, {1000, 1, 1000},
                 {3000, 3, 1000}, {3001, 4, 1},  {123456, 124, 456}};
    for (const auto& c : cases) {
        const auto t = blockTable(c.n);
        ASSERT_EQ(t.size(), c.count) << c.n;
        EXPECT_EQ(absSum(t), c.n);
        if (c.count) {
            EXPECT_EQ(t.back(), c.last);
        }
    }
}

}  // namespace
}  // namespace yx::stretch
