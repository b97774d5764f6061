// A recording made while the drum voice plays: the offset measured through AGetTime shifts
// the final file; the render worker's arming of a recording; and a whole duplex recording
// through the engine's own composition: armed, started with the ring voice and the
// metronome, measured and written.
#include "engine/drums/drums.h"
#include "engine/player/player.h"
#include "engine/recorder/tests/recorder_fixture.h"
#include "content/samplegen/signals.h"
#include "platform/sys/files.h"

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

// The engine exactly as composed for the program (no call between its areas replaced), on
// a virtual sound device that keeps what it plays.
class DuplexRecording : public RecorderFixture {
protected:
    snd::VirtualConfig config() override {
        snd::VirtualConfig c = quietSound();
        c.recordOutput = true;
        return c;
    }
    // What RWavToTemp makes of the metronome sample: one loud sample, then silence, one beat long.
    void writeMetronomeClick() {
        const auto click = samplegen::clicks(kBeatFrames, {0}, kClickLevel);
        ASSERT_TRUE(sys::writeFileAtomic(engine.tempName(kMetronomeTempName), click.data(), click.size() * 2));
    }
    // Frames of the left channel whose level stands out of the silence around them.
    static std::vector<size_t> loudFrames(const std::vector<int16_t>& stereo) {
        std::vector<size_t> at;
        for (size_t f = 0; f * 2 < stereo.size(); ++f)
            if (std::abs(int32_t(stereo[f * 2])) > kClickLevel / 4) at.push_back(f);
        return at;
    }
    // Device frames pass while the host's tick collects the input and asks for the time on
    // the drum voice, as its main loop does; the engine thread's pass refills the voices.
    void play(uint32_t frames) {
        snd::virtualBackend().advanceFrames(frames);
        snd::virtualBackend().captureBytes(frames * 2);
        engine.runPass();
        engine.renderer().getTime(kDrumVoice);
        rec().timer();
    }

    static constexpr int kMetronomeTempName = 2;
    static constexpr size_t kBeatFrames = 22050;  // 120 BPM
    static constexpr int16_t kClickLevel = 30000;
    static constexpr uint32_t kDrumLead = 1000;  // frames the drum voice plays before the start
};

TEST_F(DuplexRecording, TheNextStartPlaysTheMetronomeAndTheTakeIsShiftedByTheMeasuredOffset) {
    writeMetronomeClick();
    ASSERT_EQ(rec().test(final_.c_str()), 2);  // the input records while the output plays
    engine.renderer().effectWord("RecMode", kDuplexArmed);
    engine.drums().word("DrumPlayStart", 0, 0);  // the metronome follows the drum voice
    ASSERT_TRUE(engine.voices().voice(kDrumVoice).active);
    snd::virtualBackend().advanceFrames(kDrumLead);
    const auto ramp = samplegen::ramp(30000, -25000, 25000);
    snd::virtualBackend().scriptCapture(bytesOf(ramp));
    (void)snd::virtualBackend().takeRecorded();

    // The play: AStart, taken by the engine thread's pass; the engine renders by itself.
    engine.start(kSelfPlayStart);
    engine.runPass();
    engine.setParam(kParamSelfRender, 1);
    engine.renderer().timer();
    EXPECT_EQ(engine.renderer().effectWord("GetPlayStatus", 0), 1);
    EXPECT_TRUE(engine.voices().voice(kRingVoice).active);
    EXPECT_TRUE(engine.voices().voice(kMetronomeVoice).active);
    EXPECT_TRUE(rec().recording());
    EXPECT_EQ(engine.player().recMode(), kDuplexRecording);

    for (int i = 0; i < 40; ++i) play(2205);
    // The drum voice, which the host asks for the time, plays kDrumLead frames ahead of
    // the recording: as many mono bytes times two.
    EXPECT_EQ(engine.renderer().effectWord("GetVersatz", 0), intptr_t{kDrumLead} * 2);

    const std::vector<size_t> clicks = loudFrames(snd::virtualBackend().takeRecorded());
    ASSERT_GE(clicks.size(), 3u);
    for (size_t i = 1; i < clicks.size(); ++i) EXPECT_EQ(clicks[i] - clicks[i - 1], kBeatFrames) << i;

    rec().stop();
    std::vector<int16_t> expected(kDrumLead, 0);
    expected.insert(expected.end(), ramp.begin(), ramp.end());
    const std::vector<int16_t> take = samplesOf(fileBytes(final_), 44);
    ASSERT_GE(take.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), take.begin()));
}

TEST_F(DuplexRecording, WithTheOutputReleasedTheStartRecordsWithoutPlaying) {
    writeMetronomeClick();
    rec().duplex();  // recording always releases the output
    ASSERT_EQ(rec().test(final_.c_str()), 1);
    engine.renderer().effectWord("RecMode", kDuplexArmed);
    engine.start(kSelfPlayStart);
    engine.runPass();
    engine.setParam(kParamSelfRender, 1);
    engine.renderer().timer();
    EXPECT_TRUE(rec().recording());
    EXPECT_TRUE(rec().released());
    EXPECT_EQ(engine.renderer().effectWord("GetPlayStatus", 0), 0);  // nothing to hand over yet
    for (int i = 0; i < 20; ++i) play(2205);
    EXPECT_TRUE(loudFrames(snd::virtualBackend().takeRecorded()).empty());  // no metronome
    rec().stop();
}

}  // namespace
}  // namespace yx::engine::testing
