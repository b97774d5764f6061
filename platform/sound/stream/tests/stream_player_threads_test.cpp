/*
 * Checks StreamPlayer's refill threads with two players whose second format flag is set, under
 * which refillRunning reports true after start. Closing one player stops only its own thread, and
 * the other still tops up once its fake cursor moves. A second test calls setFrequency from
 * another thread while the main thread moves the cursor and the rendered count and queries
 * position; it checks only that this ends in a join and a close.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/sound/stream/stream_player.h"
#include "platform/sound/stream/tests/fake_output.h"

namespace yx::snd {
namespace {

using testing::FakeState;
using testing::fakeFactory;

TEST(StreamPlayerThreads, ClosingOnePlayerLeavesTheOtherRefilling) {
    auto stereoFake = std::make_shared<FakeState>();
    auto monoFake = std::make_shared<FakeState>();
    std::vector<uint8_t> stereoRing(141120), monoRing(141120);
    StreamPlayer stereo({Channels::Stereo, true}, fakeFactory(stereoFake));
    StreamPlayer mono({Channels::Mono, true}, fakeFactory(monoFake));
    ASSERT_EQ(stereo.open(stereoRing.data(), 141120, 60000), 1);
    ASSERT_EQ(mono.open(monoRing.data(), 141120, 60000), 1);
    stereo.start(60000);
    mono.start(60000);
    EXPECT_TRUE(stereo.refillRunning());
    EXPECT_TRUE(mono.refillRunning());

    stereo.close();
    EXPECT_FALSE(stereo.refillRunning());
    EXPECT_TRUE(mono.refillRunning());
    // The mono player's own thread still tops up once its cursor moves: wait for it by
    // outcome, not by time.
    const size_t before = monoFake->lockCount();
    monoFake->setCursor(40000);
    while (mono.bytesWritten() == 60000) std::this_thread::yield();
    EXPECT_GT(monoFake->lockCount(), before);
    EXPECT_GT(mono.bytesWritten(), 60000);
    mono.close();
    EXPECT_FALSE(mono.refillRunning());
}

TEST(StreamPlayerThreads, SettersDuringRefillStayClean) {
    auto fake = std::make_shared<FakeState>();
    std::vector<uint8_t> ring(141120);
    std::atomic<int64_t> rendered{0};
    StreamPlayer p({Channels::Stereo, true}, fakeFactory(fake));
    ASSERT_EQ(p.open(ring.data(), 141120, 60000, &rendered), 1);
    p.start(60000);
    std::thread ui([&] {
        for (int i = 0; i < 2000; ++i) p.setFrequency(44100 + (i % 7) * 100);
    });
    for (uint32_t c = 4; c < 400000; c += 4000) {
        // The rendered count is kept 60000 bytes past the cursor, so each refill finds data it is
        // allowed to copy.
        rendered.store(c + 60000);
        // The cursor wraps at the ring's length, 141120, so the fake's play cursor runs from 4 up
        // to just under that value.
        fake->setCursor(c % 141120);
        p.position();
    }
    ui.join();
    p.close();
}

}  // namespace
}  // namespace yx::snd
