/*
 * Exercises Observers and Subscription: notify order, clear, refusal of an empty callable, and
 * watch subscriptions ending on destruction, move or reset, including a subscription that outlives
 * its event.
 */
#include "platform/kit/observers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yx::kit {
namespace {

TEST(Observers, EverySubscriberHearsEachEventInTheOrderItCameAndNoneIsNoOne) {
    Observers<int, const std::string&> event;
    std::vector<std::string> heard;
    event.notify(1, "unheard");  // nobody watches yet
    event.subscribe([&](int n, const std::string& s) { heard.push_back("a" + std::to_string(n) + s); });
    event.subscribe([&](int n, const std::string& s) { heard.push_back("b" + std::to_string(n) + s); });
    event.notify(2, "x");
    EXPECT_EQ(heard, (std::vector<std::string>{"a2x", "b2x"}));
    event.clear();
    event.notify(3, "y");
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Observers, AnEmptyCallableIsRefusedWithItsName) {
    Observers<> event;
    EXPECT_THROW(event.subscribe(nullptr), UnboundHook);
    EXPECT_TRUE(event.empty());
}

TEST(Observers, AWatcherIsToldUntilItsSubscriptionGoesAndTheEventMayGoFirst) {
    std::vector<int> heard;
    Subscription kept;
    {
        Observers<int> event;
        kept = event.watch([&](int n) { heard.push_back(n); });
        {
            Subscription dropped = event.watch([&](int n) { heard.push_back(100 + n); });
            // Both watchers hear 1; once dropped goes out of scope, only the kept watcher hears 2.
            event.notify(1);
        }
        event.notify(2);
        // The move carries the entry's id, so the watcher still hears 3, and kept is left empty.
        Subscription moved = std::move(kept);
        event.notify(3);
        moved.reset();
        event.notify(4);
        EXPECT_TRUE(event.empty());
        kept = event.watch([&](int n) { heard.push_back(10 * n); });
        event.notify(5);
    }
    // The list is gone, so the weak pointer cannot lock and reset does nothing.
    kept.reset();  // the event is gone: nothing to leave
    EXPECT_EQ(heard, (std::vector<int>{1, 101, 2, 3, 50}));
}

}  // namespace
}  // namespace yx::kit
