// A part built with one of its hooks left empty refuses at once, naming the member: a table of
// cases, each building the part with one member emptied on a fresh fixture, and the text the
// refusal must carry ("<owner>.<member>").
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "platform/kit/required.h"

namespace yx::core::testing {

// A case without a fixture of its own.
struct NoFixture {};

template <class Fixture = NoFixture>
struct RefusalCase {
    using FixtureType = Fixture;
    std::string refusal;  // "<owner>.<member>"
    std::function<void(Fixture&)> build;
};

// Builds each case on a fresh Fixture and expects kit::UnboundHook "<refusal> is not connected".
template <class Cases>
void expectEachRefusedByName(const Cases& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        typename std::decay_t<decltype(c)>::FixtureType fixture;
        try {
            c.build(fixture);
            ADD_FAILURE() << c.refusal << " was not refused";
        } catch (const kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal + " is not connected");
        }
    }
}

}  // namespace yx::core::testing
