// Flow smoothing: the grid's length, the resampling, the three smoothing ranges, refused
// files and the atomic rewrite.
#include <gtest/gtest.h>

#include <numeric>

#include "modules/scratch/scratch_tool.h"
#include "outside/scratch/flow.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scratchtool {
namespace {

using scratch::FlowRecord;

TEST(SmoothFlow, GridEndsAtTheLastTimeRoundedToTenMilliseconds) {
    struct Case {
        int32_t last;
        double factor;
        std::size_t records;
    };
    for (Case c : {Case{1234, 1, 124}, Case{1236, 1, 125}, Case{1235, 1, 125}, Case{2468, 0.5, 124}, Case{5, 1, 2},
                   Case{4, 1, 1}, Case{1000, 0, 1}}) {
        SCOPED_TRACE(c.last);
        auto out = smoothFlow({{0, 1}, {c.last, 2}}, c.factor);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), c.records);
        for (std::size_t i = 0; i < out->size(); ++i) EXPECT_EQ((*out)[i].t, static_cast<int32_t>(10 * i));
    }
}

TEST(SmoothFlow, TheLastGridPointTakesTheValueBeforeIt) {
    // v = t: the grid point 1240 lies past the last record and holds the value at 1230.
    auto out = smoothFlow({{0, 0}, {1236, 1236}}, 1);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 125u);
    EXPECT_FLOAT_EQ(out->back().v, 1230);
    EXPECT_FLOAT_EQ(out->front().v, 0);
}

TEST(SmoothFlow, ResamplingExtendsTheFirstSegmentBackwards) {
    // Records from 25 on: the grid points before them lie on the first segment's line.
    auto out = smoothFlow({{25, 5}, {35, 15}, {45, 25}}, 1);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 6u);  // 0..50
    EXPECT_FLOAT_EQ((*out)[0].v, 5);  // B(0) is the first record's value
    // B = 5 (the first record), -10, 0, 10 (on the first segment's line), 20, 20 (the
    // last point takes the one before). With m = 5 the start ramp's first two steps and the
    // end ramp's first two apply, the end ramp last.
    EXPECT_FLOAT_EQ((*out)[1].v, (5 - 10 + 0) / 3.0f);
    EXPECT_FLOAT_EQ((*out)[2].v, (5 - 10 + 0 + 10 + 20) / 5.0f);
    EXPECT_FLOAT_EQ((*out)[3].v, (-10 + 0 + 10 + 20 + 20) / 5.0f);
    EXPECT_FLOAT_EQ((*out)[4].v, (10 + 20 + 20) / 3.0f);
    EXPECT_FLOAT_EQ((*out)[5].v, 20);
}

TEST(SmoothFlow, RampsAndMiddleCoverTheirRangesAtTwenty) {
    // Records on the grid 0..200 with values that tell every mean apart.
    std::vector<FlowRecord> a;
    for (int i = 0; i <= 20; ++i) a.push_back({10 * i, static_cast<float>(i * i)});
    auto out = smoothFlow(a, 1);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 21u);
    std::vector<double> b(21);
    for (int i = 0; i <= 19; ++i) b[i] = i * i;
    b[20] = b[19];  // the last grid point has no later record and takes the one before
    auto mean = [&](int from, int to) {
        return static_cast<float>(std::accumulate(b.begin() + from, b.begin() + to + 1, 0.0) / (to - from + 1));
    };
    const auto& c = *out;
    EXPECT_FLOAT_EQ(c[0].v, b[0]);
    EXPECT_FLOAT_EQ(c[20].v, b[20]);
    for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(c[k].v, mean(0, 2 * k)) << "start ramp " << k;
    for (int i = 7; i <= 14; ++i) EXPECT_FLOAT_EQ(c[i].v, mean(i - 7, i + 6)) << "middle " << i;
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(c[20 - k].v, mean(20 - 2 * k, 20)) << "end ramp " << 20 - k;
}

TEST(SmoothFlow, RefusesTooFewRecordsAndFallingTimes) {
    EXPECT_FALSE(smoothFlow({}, 1));
    EXPECT_FALSE(smoothFlow({{0, 1}}, 1));
    EXPECT_FALSE(smoothFlow({{0, 1}, {20, 2}, {10, 3}}, 1));
    EXPECT_FALSE(smoothFlow({{0, 1}, {-20, 2}}, 1));
    EXPECT_FALSE(smoothFlow({{0, 1}, {2'000'000'000, 2}}, 1));  // a grid of 2 * 10^8 records
}

class SmoothFlowFileTest : public sys::testing::TestRootFixture {
  protected:
    std::optional<std::vector<uint8_t>> bytes() { return sys::readWholeFile(path); }
    std::string path = "c:\\take.flo";
};

TEST_F(SmoothFlowFileTest, ShortOrRefusedFilesAreLeftAlone) {
    for (std::size_t n : {0u, 8u, 12u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> b(n, 7);
        ASSERT_TRUE(sys::writeFileAtomic(path, b.data(), b.size()));
        EXPECT_FALSE(smoothFlowFile(path, 1));
        EXPECT_EQ(bytes(), b);
    }
    auto falling = scratch::flowBytes({{0, 1}, {20, 2}, {10, 3}});
    ASSERT_TRUE(sys::writeFileAtomic(path, falling.data(), falling.size()));
    EXPECT_FALSE(smoothFlowFile(path, 1));
    EXPECT_EQ(bytes(), falling);
    EXPECT_FALSE(smoothFlowFile("c:\\missing.flo", 1));
}

TEST_F(SmoothFlowFileTest, AFailedWriteKeepsTheOldTake) {
    auto take = scratch::flowBytes({{0, 1}, {500, 2}, {1000, 3}});
    ASSERT_TRUE(sys::writeFileAtomic(path, take.data(), take.size()));
    EXPECT_FALSE(smoothFlowFile(path, 1, [](const std::string&, const std::vector<FlowRecord>&) { return false; }));
    EXPECT_EQ(bytes(), take);
    EXPECT_TRUE(smoothFlowFile(path, 1));
    EXPECT_EQ(bytes()->size(), 101u * 8);
}

}  // namespace
}  // namespace yx::scratchtool
