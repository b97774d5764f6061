// The sample player against the engine thread refilling voice 4.
#include "engine/player/tests/player_fixture.h"

#include <thread>

namespace yx::engine::testing {
namespace {

class PlayerThreads : public PlayerFixture {
protected:
    // Makes the fixture run the engine on its own thread, so refills race with the test's load and
    // stop calls.
    bool threaded() override { return true; }
};

TEST_F(PlayerThreads, StopAndReloadWhileTheEngineThreadRefills) {
    std::vector<int16_t> src = sine(30000, 100);
    // The size is in bytes: two per int16_t sample.
    ASSERT_TRUE(sys::writeFileAtomic(playerFile(), src.data(), src.size() * 2));
    word("FilterLed", 1);
    word("EchoLed", 1);
    std::atomic<bool> done{false};
    // Advances the virtual device 2048 frames every 300 µs so the engine thread keeps refilling
    // while the loop reloads and stops.
    std::thread clock([&] {
        while (!done.load(std::memory_order_acquire)) {
            snd::virtualBackend().advanceFrames(2048);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(player().load("", kReloadPrepared, 0, 0, 0), 0);
        word("Taste", i % 25);
        word("EchoLed", i % 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(player().stop(), 1);
        // Stop must leave the player voice inactive even if a refill was running.
        EXPECT_FALSE(engine.voices().voice(kPlayerVoice).active);
    }
    done.store(true, std::memory_order_release);
    // Joined before returning, because the thread reads done by reference.
    clock.join();
}

}  // namespace
}  // namespace yx::engine::testing
