// A recording made while the drum voice plays: the offset measured through AGetTime shifts
// the final file; and the render worker's arming of a recording.
#include "engine/drums/drums.h"
#include "engine/player/player.h"
#include "engine/recorder/tests/recorder_fixture.h"
#include "content/samplegen/signals.h"

namespace yx::engine::testing {
namespace {

class DuplexTest : public RecorderFixture {};

TEST_F(DuplexTest, TheMeasuredOffsetShiftsTheRecording) {
    ASSERT_EQ(rec().test(final_.c_str()), 2);
    engine.player().setRecMode(1);
    const auto ramp = samplegen::ramp(30000, -25000, 25000);
    snd::virtualBackend().scriptCapture(bytesOf(ramp));
    rec().init();
    rec().start();
    engine.drums().word("DrumPlayStart", 0, 0);
    ASSERT_TRUE(engine.voices().voice(kDrumVoice).active);
    snd::virtualBackend().advanceFrames(1000);  // playback runs 2000 mono bytes ahead
    for (int i = 0; i < 4; ++i) {
        snd::virtualBackend().advanceFrames(2000);
        snd::virtualBackend().captureBytes(4000);
        engine.renderer().getTime(kDrumVoice);
        rec().timer();
    }
    EXPECT_EQ(engine.renderer().duplexOffset(), 2000);
    snd::virtualBackend().captureBytes(uint32_t(ramp.size() * 2 - 16000));
    rec().timer();
    engine.drums().word("DrumPlayStop", 0, 0);
    rec().stop();
    std::vector<int16_t> expected(1000, 0);
    expected.insert(expected.end(), ramp.begin(), ramp.end());
    const auto out = fileBytes(final_);
    EXPECT_EQ(samplesOf(out, 44), expected);
    EXPECT_EQ(le32(out, 40), uint32_t(expected.size() * 2));
}

TEST_F(DuplexTest, TheRenderWorkerStartsAnArmedRecordOnlyRecording) {
    rec().duplex();  // recording releases the output: the time comes from the recording
    ASSERT_EQ(rec().test(final_.c_str()), 1);
    engine.player().setRecMode(2);
    ASSERT_EQ(engine.renderer().seams().recordingArmed(), 2);
    engine.renderer().seams().startRecorder();
    EXPECT_TRUE(rec().recording());
    EXPECT_TRUE(rec().released());
    EXPECT_TRUE(engine.voices().recordOnly());
    EXPECT_EQ(engine.player().recMode(), 3);
    EXPECT_EQ(engine.renderer().seams().recordPosition(), 0);
    snd::virtualBackend().captureBytes(882);
    EXPECT_EQ(engine.renderer().seams().recordPosition(), 882);
    EXPECT_EQ(engine.renderer().getTime(0), 882 / 441 * 5);
    rec().stop();
    EXPECT_FALSE(rec().recording());
    EXPECT_EQ(engine.renderer().seams().recordPosition(), -1);
    EXPECT_FALSE(engine.voices().recordOnly());
}

}  // namespace
}  // namespace yx::engine::testing
