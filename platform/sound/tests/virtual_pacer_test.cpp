// The pacer moves the virtual device by exactly the time the clock moved: the frames
// played, and the frames the device captured, always equal the paced time at the primary
// rate, however the time comes in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/sound/tests/sound_fixture.h"
#include "platform/sound/virtual_pacer.h"
#include "platform/sys/clock.h"

namespace yx::snd::testing {
namespace {

class PacerTest : public VirtualSound {
  protected:
    sys::VirtualClock clock_{1000};
};

TEST_F(PacerTest, FramesFollowTheClockWhateverThePieces) {
    struct Case {
        uint32_t rate;
        std::vector<int64_t> steps;
    };
    for (const Case& c : {Case{44100, {1, 3, 7, 10, 23, 0, 999, 1000}}, Case{22050, {1, 1, 1, 1, 5, 17, 1000}},
                          Case{11025, {3, 3, 3, 3, 3, 3, 3}}}) {
        SCOPED_TRACE(c.rate);
        VirtualConfig cfg;
        cfg.initialPrimary = pcmFormat(c.rate, 2, 16);
        ASSERT_TRUE(virtualBackend().reset(cfg));
        VirtualPacer pacer;
        int64_t total = 0, captured = 0;
        for (int64_t ms : c.steps) {
            clock_.advance(ms);
            total += ms;
            pacer.catchUp();
            captured += static_cast<int64_t>(virtualBackend().takeRecorded().size() / 2);
            const int64_t due = total * c.rate / 1000;
            EXPECT_EQ(pacer.framesAdvanced(), due) << "after " << total << " ms";
            EXPECT_EQ(captured, due);
            EXPECT_EQ(virtualBackend().frameClock(), due);
        }
        EXPECT_EQ(pacer.pacedMs(), total);
        EXPECT_EQ(pacer.droppedMs(), 0);
        EXPECT_EQ(pacer.catchUp(), 0) << "no time passed";
    }
}

// A stalled process does not make the device play the whole gap at once afterwards.
TEST_F(PacerTest, AGapLongerThanTheCatchUpBoundIsSkipped) {
    VirtualPacer pacer;
    clock_.advance(2500);
    EXPECT_EQ(pacer.catchUp(), 44100);
    EXPECT_EQ(pacer.pacedMs(), VirtualPacer::kMaxCatchUpMs);
    EXPECT_EQ(pacer.droppedMs(), 1500);
    clock_.advance(20);
    EXPECT_EQ(pacer.catchUp(), 882);
}

// What a playing buffer holds is what the capture hears, as far as the clock moved.
TEST_F(PacerTest, APlayingBufferIsHeardForTheTimePaced) {
    auto b = makeBuffer(std::vector<int16_t>(4410, 1000));
    ASSERT_TRUE(b);
    VirtualPacer pacer;
    ASSERT_EQ(b->play(true), Result::Ok);
    for (int i = 0; i < 25; ++i) {
        clock_.advance(4);
        pacer.catchUp();
    }
    const std::vector<int16_t> heard = virtualBackend().takeRecorded();
    EXPECT_EQ(heard.size(), 2u * 4410);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; }));
}

}  // namespace
}  // namespace yx::snd::testing
