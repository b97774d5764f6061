// Waiting in tests for something another thread brings about. A test waits for the
// condition itself, with a generous bound that fails loudly, never for a fixed stretch of
// time: a loaded machine may take far longer than an idle one, and the bound only stops a
// test that would otherwise hang.
#pragma once

#include <chrono>
#include <thread>

namespace yx::testing {

// The bound for conditions that an idle machine meets within milliseconds.
inline constexpr std::chrono::milliseconds kEventuallyBound{30000};

// Polls `condition` (real time, 1 ms apart) until it holds or `bound` has passed; returns
// whether it held. Use as ASSERT_TRUE(eventually([&] { return ...; })).
template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds bound = kEventuallyBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace yx::testing
