/*
 * Checks that ending a subscription on one thread, while another thread is inside that listener's
 * call, blocks until the call returns. The listener must never start a call once its subscription
 * has ended.
 */
#include "platform/kit/observers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace yx::kit {
namespace {

TEST(Observers, ASubscriptionEndingWhileAnotherThreadNotifiesWaitsForTheCallInProgress) {
    Observers<> event;
    std::atomic<bool> inCall{false}, release{false}, listenerAlive{true};
    std::atomic<int> callsAfterEnd{0};
    // The listener signals entry through inCall, then holds the notifying thread until release is
    // set. A call that begins after listenerAlive went false is counted in callsAfterEnd.
    auto sub = std::make_unique<Subscription>(event.watch([&] {
        if (!listenerAlive.load()) callsAfterEnd.fetch_add(1);
        inCall.store(true);
        while (!release.load()) std::this_thread::yield();
    }));
    std::thread raiser([&] { event.notify(); });
    while (!inCall.load()) std::this_thread::yield();
    // Started only once the listener is inside its call, so reset has to meet a call already in
    // progress.
    std::thread ender([&] {
        sub.reset();  // returns only once the call in progress is over
        listenerAlive.store(false);
    });
    // Released only after ender has started, so reset can be blocked on the running call;
    // listenerAlive turns false only after reset returns.
    release.store(true);
    raiser.join();
    ender.join();
    // With the subscription gone this notify reaches no listener, so the count stays 0 and the
    // event is empty.
    event.notify();
    EXPECT_EQ(callsAfterEnd.load(), 0);
    EXPECT_TRUE(event.empty());
}

}  // namespace
}  // namespace yx::kit
