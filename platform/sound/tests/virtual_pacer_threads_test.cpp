// The pacing thread on a virtual clock: each move of the clock is played out by the thread,
// and stopping it never waits for the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/sound/device.h"
#include "platform/sound/tests/sound_fixture.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/eventually.h"

namespace yx::snd {
namespace {

using yx::testing::eventually;

TEST(PacerThread, PlaysOutEveryMoveOfTheClockAndStopsWithoutIt) {
    selectBackend(BackendKind::Virtual);
    ASSERT_TRUE(virtualBackend().reset());
    sys::VirtualClock clock(0);
    VirtualPacer pacer;
    ASSERT_TRUE(pacer.start());
    EXPECT_FALSE(pacer.start()) << "one thread at a time";
    int64_t total = 0;
    for (int64_t ms : {5, 5, 12, 1, 40, 5}) {
        // The thread sleeps on the clock before it moves, so this move wakes it.
        ASSERT_TRUE(clock.waitForSleepers(1, 30000));
        clock.advance(ms);
        total += ms;
        if (ms < VirtualPacer::kPeriodMs) continue;  // not due yet: the next move brings it
        ASSERT_TRUE(eventually([&] { return pacer.pacedMs() == total; })) << pacer.pacedMs() << " of " << total;
        EXPECT_EQ(pacer.framesAdvanced(), total * 441 / 10);
    }
    clock.advance(2);  // short of a period: the stop plays it out
    total += 2;
    pacer.stop();
    EXPECT_FALSE(pacer.running());
    EXPECT_EQ(pacer.pacedMs(), total);
    EXPECT_EQ(virtualBackend().frameClock(), total * 441 / 10);
    EXPECT_EQ(static_cast<int64_t>(virtualBackend().takeRecorded().size() / 2), total * 441 / 10);
}

// After a second of silence the pacer wakes less often, and nothing else changes: the time
// is played out in full, and a sound started meanwhile is heard from where the device stood.
class PacerIdle : public testing::VirtualSound {};

TEST_F(PacerIdle, AnIdleDeviceIsPacedInFullAndPlaysAStartRightAway) {
    sys::VirtualClock clock(0);
    VirtualPacer pacer;
    ASSERT_TRUE(pacer.start());
    int64_t total = 0;
    // Moves the clock in steps, each once the thread sleeps on it again, and waits until the
    // pacer has played all of it.
    auto pace = [&](int64_t ms, int64_t step) {
        for (int64_t moved = 0; moved < ms; moved += step) {
            ASSERT_TRUE(clock.waitForSleepers(1, 30000));
            clock.advance(step);
            total += step;
        }
        ASSERT_TRUE(eventually([&] { return pacer.pacedMs() == total; })) << pacer.pacedMs() << " of " << total;
    };
    pace(1000, VirtualPacer::kPeriodMs);
    EXPECT_TRUE(virtualBackend().idle());
    pace(2000, VirtualPacer::kIdlePeriodMs);
    pace(VirtualPacer::kIdlePeriodMs, 1);  // short moves: played once an idle period passed
    const int64_t pacedAtPlay = pacer.pacedMs();

    auto b = makeBuffer(std::vector<int16_t>(44100, 1000));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->play(true), Result::Ok);
    pace(100, VirtualPacer::kPeriodMs);
    EXPECT_FALSE(virtualBackend().idle());
    pacer.stop();

    const std::vector<int16_t> heard = virtualBackend().takeRecorded();
    ASSERT_EQ(static_cast<int64_t>(heard.size() / 2), total * 441 / 10) << "every millisecond is captured";
    const auto soundAt = heard.begin() + static_cast<std::ptrdiff_t>(pacedAtPlay * 441 / 10 * 2);
    EXPECT_TRUE(std::all_of(heard.begin(), soundAt, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(soundAt, heard.end(), [](int16_t v) { return v != 0; }))
        << "the sound starts where the device stood";
    EXPECT_EQ(pacer.droppedMs(), 0);
}

}  // namespace
}  // namespace yx::snd
