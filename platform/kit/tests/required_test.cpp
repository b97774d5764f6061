/*
 * Checks the hook guards: requireAll throws UnboundHook naming the owner and the empty
 * std::function member, and stopIncomplete ends the process with a fixed prefix before the given
 * text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/kit/required.h"

namespace yx::kit {
namespace {

TEST(RequiredHooks, AnEmptyMemberIsRefusedWithItsName) {
    const std::function<void()> bound = [] {}, unbound;
    EXPECT_NO_THROW(requireAll("Mixer", {{"play", bound}}));
    try {
        // The first member is bound and passes, so the failure and its message come from "stop"
        // alone.
        requireAll("Mixer", {{"play", bound}, {"stop", unbound}});
        FAIL() << "an empty member passed";
    } catch (const UnboundHook& e) {
        EXPECT_STREQ(e.what(), "Mixer.stop is not connected");
    }
}

TEST(RequiredHooksDeathTest, AGapFoundInUseStopsTheProgramNamingIt) {
    // The threadsafe style runs each death check in a freshly started copy of the test binary
    // instead of a plain fork of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::function<void()> use;
        const char* message;
    } cases[] = {
        {[] { stopIncomplete("the song tables used before the engine started"); },
         "r_yaxo3d: the program is incomplete: the song tables used before the engine started"},
    };
    // EXPECT_DEATH matches message as a regular expression against what the dying process writes
    // to stderr.
    for (const Case& c : cases) EXPECT_DEATH(c.use(), c.message) << c.message;
}

}  // namespace
}  // namespace yx::kit
