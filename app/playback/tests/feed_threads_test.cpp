#include <gtest/gtest.h>

#include "app/playback/tests/fixture.h"

using namespace yx::playback;
using yx::playback::test::PlayerFixture;

// The output stage fires its handler on its own worker thread while the user-interface
// thread keeps feeding; the parts still go out in ring order.
TEST(FeedThreads, WorkerHandsOnPartsInRingOrder) {
    PlayerFixture s;
    s.sample(20, 4);
    s.space(0, 0, 20);
    s.ab.PlayInit("Normal");
    s.f.engine.playStatus = 1;
    s.ab.PlayBufferUpdate();
    std::thread ui([&] {
        for (int i = 0; i < 50; ++i) s.ab.PlayBufferUpdate();
    });
    s.f.endstufe.fireOnWorker(10);
    ui.join();
    const intptr_t ring = s.f.engine.ringAddress;
    const auto puffer = s.f.endstufe.puffer();
    ASSERT_EQ(puffer.size(), 10u);
    for (size_t i = 0; i < puffer.size(); ++i) EXPECT_EQ(puffer[i], ring + static_cast<intptr_t>(i % 4) * 226800) << i;
    EXPECT_EQ(s.ab.state().RingTeilZaehler.load(), 10);
}
