// Period synthesis: length, pitch, seams, repeats, and use from a staging buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/stretch/stretch_analysis.h"
#include "engine/stretch/stretch_core.h"
#include "engine/stretch/tests/signals.h"
#include "engine/stretch/transients.h"

namespace yx::stretch {
namespace {

using test::floats;
using test::Samples;

std::vector<int16_t> analyse(const Samples& s) {
    std::vector<int16_t> t;
    buildPeriodTable(floats(s).view(), static_cast<int32_t>(s.size()), t);
    return t;
}

TEST(StretchCore, RepeatLimitFollowsTheFactor) {
    const struct {
        float f;
        int32_t r;
    } cases[] = {{1.0f, 2}, {2.0f, 4}, {0.5f, 1}, {0.2f, 0}, {1.25f, 3}, {0.75f, 2}};
    for (const auto& c : cases) {
        StretchCore core;
        core.setFactor(c.f);
        EXPECT_EQ(core.repeatLimit(), c.r) << c.f;
    }
    StretchCore core;
    core.setFactor(2.0f);
    core.setFactor(0.0f);  // cannot advance time: ignored
    core.setFactor(-1.0f);
    EXPECT_EQ(core.factor(), 2.0f);
}

// Clicks over a tone, each in the middle of a long repeat unit (as a chord's): the period walk
// alone plays a click twice where it repeats the unit, drops it where it skips the unit, and puts
// it up to a unit's length off its place. Told where the attacks are, the synthesis plays each
// once, from attackSlackAt(f) before to kAttackSlack after f times its place.
TEST(StretchCore, AttacksArePlayedOnceAtTheirStretchedPlace) {
    constexpr int32_t kN = 120000, kUnit = 4000, kClick = 48;
    constexpr int16_t kClickLevel = 24000, kHeard = 16000;
    Samples src = test::harmonicTone(kN, 200, 3000.0);
    std::vector<int32_t> clicks;
    for (int32_t at = 14100; at + kClick < kN - kUnit; at += 9000 + (at % 7) * 130) {
        for (int32_t i = 0; i < kClick; ++i) src[size_t(at + i)] = i % 2 ? -kClickLevel : kClickLevel;
        clicks.push_back(at);
    }
    const std::vector<int16_t> units(kN / kUnit, int16_t{kUnit});
    // Where the output holds a click: runs of loud samples, told apart by a gap of a click or more.
    auto heardAt = [&](const Samples& out) {
        std::vector<int64_t> heard;
        int64_t last = -kN;
        for (size_t i = 0; i < out.size(); ++i) {
            if (std::abs(int32_t(out[i])) < kHeard) continue;
            if (int64_t(i) - last > 4 * kClick) heard.push_back(int64_t(i));
            last = int64_t(i);
        }
        return heard;
    };
    for (const float f : {0.5f, 0.75f, 1.25f, 2.0f, 3.0f}) {
        SCOPED_TRACE(f);
        // Where most units repeat, the analysis also makes those holding an attack unrepeatable.
        std::vector<int16_t> table = units;
        if (attacksKeptOnceAt(f)) keepAttacksUnrepeated(clicks, table.data(), int32_t(table.size()));
        const Samples walkAlone = test::synthesiseAll(src, units, f);
        const Samples placed = test::synthesiseAll(src, table, f, clicks);
        EXPECT_NE(heardAt(walkAlone).size(), clicks.size());  // what the attacks are for
        EXPECT_NEAR(double(placed.size()), double(f) * kN, 2 * kUnit);
        const auto heard = heardAt(placed);
        ASSERT_EQ(heard.size(), clicks.size());
        for (size_t i = 0; i < clicks.size(); ++i) {
            const double late = double(heard[i]) - double(f) * clicks[i];
            EXPECT_GE(late, -attackSlackAt(f)) << "click " << i;
            EXPECT_LE(late, kAttackSlack) << "click " << i;
        }
    }
}

TEST(StretchCore, FactorOneReproducesTheInputAwayFromSeams) {
    const struct {
        const char* name;
        Samples s;
    } cases[] = {{"tone", test::harmonicTone(40000, 441)},
                 {"pulses", test::pulseTrain(40000, 150, 420)},
                 {"drums", test::drumLoop(40000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = analyse(c.s);
        const Samples out = test::synthesiseAll(c.s, table, 1.0f);
        ASSERT_EQ(out.size(), c.s.size());
        std::vector<bool> nearSeam(c.s.size(), false);
        int64_t pos = 0;
        for (int16_t v : table) {
            pos += std::abs(v);
            for (int64_t i = std::max<int64_t>(0, pos - 80); i < std::min<int64_t>(pos + 80, c.s.size()); ++i)
                nearSeam[i] = true;
        }
        for (size_t i = 0; i < out.size(); ++i)
            if (!nearSeam[i]) {
                ASSERT_EQ(out[i], c.s[i]) << i;
            }
    }
}

TEST(StretchCore, OutputLastsFTimesAsLongAtTheSamePitch) {
    const Samples tone = test::harmonicTone(88200, 441);
    const auto table = analyse(tone);
    for (float f : {0.5f, 0.75f, 1.25f, 1.5f, 2.0f}) {
        SCOPED_TRACE(f);
        const Samples out = test::synthesiseAll(tone, table, f);
        EXPECT_NEAR(static_cast<double>(out.size()), f * tone.size(), 2 * 441.0);
        for (int32_t at :
             {2000, static_cast<int32_t>(out.size() / 2), static_cast<int32_t>(out.size()) - 3000}) {
            const double p = test::measuredPeriod(out.data() + at, 800, 300, 600);
            EXPECT_NEAR(p, 441.0, 4.41) << at;
        }
    }
}

TEST(StretchCore, ZeroEntriesAreSkippedAndLongTablesCutAtTheEnd) {
    Samples ramp(6000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    // Zeros in the middle; the last entries run past the sample's end.
    const std::vector<int16_t> table = {500, 0, 500, 0, 0, 1000, 2000, 1500, 30000, 30000};
    const Samples out = test::synthesiseAll(ramp, table, 1.0f);
    EXPECT_EQ(out, ramp);
    for (float f : {0.5f, 2.0f}) {
        const Samples o = test::synthesiseAll(ramp, table, f);
        EXPECT_NEAR(static_cast<double>(o.size()), f * ramp.size(), 2100.0);
        // Every sample comes from the ramp itself (no reads past its end).
        for (int16_t v : o) ASSERT_TRUE(v >= 0 && v < 6000);
    }
}

// Each output period, identified by its source start, from a ramp x[i] = i.
std::vector<std::pair<int32_t, int32_t>> outputPeriods(const Samples& ramp, const std::vector<int16_t>& table,
                                                       float f) {
    StretchCore core;
    core.setFactor(f);
    core.setSource(ramp.data(), static_cast<int32_t>(ramp.size()));
    core.setTable(table.data(), static_cast<int32_t>(table.size()));
    Samples out(ramp.size() * 4, 0);
    std::vector<std::pair<int32_t, int32_t>> periods;  // source start, length
    const int32_t first = core.synthesisStart(out.data(), out.size());
    periods.push_back({0, first});
    for (;;) {
        const int64_t before = core.writeIndex();
        if (core.synthesisRun(out.data(), 1, out.size()) == 0) break;
        const int32_t len = static_cast<int32_t>(core.writeIndex() - before);
        periods.push_back({out[core.writeIndex() - 1] - len + 1, len});
    }
    return periods;
}

TEST(StretchCore, StretchesWithoutPeriodAreNeverRepeated) {
    Samples ramp(20000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    std::vector<int16_t> table;
    for (int i = 0; i < 40; ++i) table.push_back(static_cast<int16_t>(i % 3 == 1 ? -500 : 500));
    for (float f : {1.5f, 2.0f, 4.0f}) {
        SCOPED_TRACE(f);
        const auto periods = outputPeriods(ramp, table, f);
        int repeatsOfPositive = 0;
        for (size_t i = 1; i < periods.size(); ++i) {
            if (periods[i].first != periods[i - 1].first) continue;
            const int16_t value = table[periods[i].first / 500];
            EXPECT_GT(value, 0) << "negative entry at " << periods[i].first << " output twice";
            ++repeatsOfPositive;
        }
        EXPECT_GT(repeatsOfPositive, 0);
        // Never more than R + 1 outputs of one period in a row.
        StretchCore c;
        c.setFactor(f);
        int run = 1;
        for (size_t i = 1; i < periods.size(); ++i) {
            run = periods[i].first == periods[i - 1].first ? run + 1 : 1;
            EXPECT_LE(run, c.repeatLimit() + 1);
        }
    }
}

TEST(StretchCore, SeamBlendsFallToHalfAndRiseFromHalf) {
    // Source: level A up to 600, level B from 600.
    const int16_t A = 1000, B = 3000;
    Samples src(1200);
    for (int i = 0; i < 1200; ++i) src[i] = i < 600 ? A : B;
    const int32_t n = 1200;
    Samples out(400, 0);
    const int64_t w = 200;
    const int32_t c = 40;

    // c <= E and c <= S: the tail crosses from A towards the next period's lead-in (B),
    // the head from the previous period's continuation (A) to B; both meet at the middle.
    blendSeam(out.data(), w, src.data(), n, /*s=*/900, /*e=*/300, c);
    EXPECT_EQ(out[w], (A + B) / 2);
    EXPECT_EQ(out[w - 1], (A * (c + 1) + B * (c - 1)) / (2 * c));
    EXPECT_EQ(out[w - c + 1], (A * (2 * c - 1) + B) / (2 * c));
    EXPECT_EQ(out[w + c - 1], (B * (2 * c - 1) + A) / (2 * c));
    for (int64_t i = w - c + 1; i < w + c - 1; ++i) EXPECT_LE(out[i], out[i + 1]);
    EXPECT_EQ(out[w - c], 0);  // nothing outside the blend
    EXPECT_EQ(out[w + c], 0);

    // c <= E but c > S: no samples before the next start, so the tail fades to one half.
    std::fill(out.begin(), out.end(), 0);
    blendSeam(out.data(), w, src.data(), n, /*s=*/20, /*e=*/300, c);
    EXPECT_EQ(out[w - 1], A * (c + 1) / (2 * c));
    EXPECT_EQ(out[w - c + 1], A * (2 * c - 1) / (2 * c));
    EXPECT_EQ(out[w], A);  // head blends A (next) with A (continuation) alike

    // c > E: the tail is only E samples long and fades over E.
    std::fill(out.begin(), out.end(), 0);
    blendSeam(out.data(), w, src.data(), n, /*s=*/900, /*e=*/10, c);
    EXPECT_EQ(out[w - 1], A * (10 + 1) / 20);
    EXPECT_EQ(out[w - 9], A * (10 + 9) / 20);
    EXPECT_EQ(out[w - 10], 0);

    // Previous period ending at the sample's end: the head has nothing to blend with.
    std::fill(out.begin(), out.end(), 0);
    blendSeam(out.data(), w, src.data(), n, /*s=*/900, /*e=*/1200, c);
    EXPECT_EQ(out[w], B * c / (2 * c));
    EXPECT_EQ(out[w + c - 1], B * (2 * c - 1) / (2 * c));
}

// The effect studio's use: every run writes at the end of a staging buffer with the write
// index reset, and rewrites up to 79 samples of what was staged before. Each run here gets a
// fresh heap block holding exactly 80 samples of history, so any write further back trips
// the address sanitizer.
Samples stagedStream(const Samples& src, const std::vector<int16_t>& table, float f, int32_t piece) {
    StretchCore core;
    core.setFactor(f);
    core.setSource(src.data(), static_cast<int32_t>(src.size()));
    core.setTable(table.data(), static_cast<int32_t>(table.size()));
    const int32_t longest = largestEntry(table.data(), table.size());
    Samples stream;
    {
        const int64_t cap = longest;
        auto first = std::make_unique<int16_t[]>(static_cast<size_t>(cap));
        const int32_t n = core.synthesisStart(first.get(), cap);
        stream.assign(first.get(), first.get() + n);
    }
    for (;;) {
        const int64_t cap = piece + longest;
        auto block = std::make_unique<int16_t[]>(static_cast<size_t>(kBlendHistory + cap));
        const size_t keep = std::min<size_t>(kBlendHistory, stream.size());
        std::copy(stream.end() - keep, stream.end(), block.get() + kBlendHistory - keep);
        int16_t* at = block.get() + kBlendHistory;
        const int32_t made = core.synthesisRun(at, piece, cap, /*resetWriteIndex=*/true);
        if (made == 0) break;
        EXPECT_EQ(core.writeIndex(), made);
        std::copy(at - keep, at, stream.end() - keep);  // the blend's rewrite
        stream.insert(stream.end(), at, at + made);
    }
    return stream;
}

TEST(StretchCore, StagingBufferRunsGiveTheSameStream) {
    const Samples s = test::pulseTrain(30000, 120, 300);
    std::vector<int16_t> table;
    buildPeriodTable(floats(s, 1e-14, 4096).view(), 30000, table);
    for (float f : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(f);
        const Samples whole = test::synthesiseAll(s, table, f);
        for (int32_t piece : {1, 300, 4096}) {
            const Samples staged = stagedStream(s, table, f, piece);
            ASSERT_EQ(staged.size(), whole.size()) << piece;
            EXPECT_TRUE(staged == whole) << piece;
        }
    }
}

TEST(StretchCore, RunsStopWhereTheOutputEnds) {
    const Samples tone = test::harmonicTone(20000, 441);
    const auto table = analyse(tone);
    StretchCore core;
    core.setFactor(2.0f);
    core.setSource(tone.data(), 20000);
    core.setTable(table.data(), static_cast<int32_t>(table.size()));
    Samples out(1000, 0);
    EXPECT_EQ(core.synthesisStart(out.data(), 1000), 441);
    EXPECT_EQ(core.synthesisRun(out.data(), 100000, 1000), 441);  // a third period would not fit
    EXPECT_EQ(core.synthesisRun(out.data(), 100000, 1000), 0);
    // Without a table or before a start nothing is written.
    StretchCore empty;
    EXPECT_EQ(empty.synthesisRun(out.data(), 10, 1000), 0);
    EXPECT_EQ(empty.synthesisStart(out.data(), 1000), 0);
}

}  // namespace
}  // namespace yx::stretch
