/*
 * Checks Steps, which runs every callable it is given, even after a failure, and counts the ones
 * that return a failed Status while keeping the first and the last failure. Also checks the basic
 * Status rules.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/numbers.h"
#include "platform/kit/status.h"

namespace yx::kit {
namespace {

TEST(Steps, AFailedStepIsAbsorbedAndTheNextRuns) {
    std::vector<int> ran;
    Steps steps;
    steps([&] {
        ran.push_back(1);
        return Status::ok();
    });
    steps([&] {
        ran.push_back(2);
        return Status::failed("first");
    });
    // A callable returning void is accepted and counts as success, so failures stays at 2.
    steps([&] { ran.push_back(3); });  // a step that cannot fail
    steps([&] {
        ran.push_back(4);
        return Status::failed("second");
    });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(steps.failed());
    EXPECT_EQ(steps.failures(), 2);
    EXPECT_EQ(steps.first().reason(), "first");
    EXPECT_EQ(steps.last().reason(), "second");
    // clear drops the failure record, after which first reports an ok Status.
    steps.clear();
    EXPECT_FALSE(steps.failed());
    EXPECT_TRUE(steps.first().isOk());
}

TEST(Steps, StatusBasics) {
    // Status converts to bool: true for ok, false for any failure.
    EXPECT_TRUE(Status::ok());
    EXPECT_FALSE(Status::failed(kOverflow));
    // An empty reason is replaced by "failed", while a default-built Status has an empty reason.
    EXPECT_EQ(Status::failed("").reason(), "failed") << "a failure always has a reason";
    EXPECT_EQ(Status().reason(), "");
}

}  // namespace
}  // namespace yx::kit
