// The output stage without its worker: double buffer, pitch, peaks and WAV export.
#include "controls/endstufe/output_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "controls/endstufe/tests/fake_host.h"
#include "outside/dspkern/dspkern.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

using testing::effectsOff;

TEST(OutputStagePitch, PitchSettingGivesTheFrequency) {
    struct Case {
        int16_t pitch;
        uint32_t hz;
    };
    // The cases lie on 22050·2^(pitch/500) with the fraction dropped: 500 gives 44100, 1000
    // doubles it, 0 halves it, and 499 gives 44038.9, read as 44038.
    const Case cases[] = {{0, 22050}, {429, 39966}, {499, 44038}, {500, 44100}, {571, 48661}, {1000, 88200}};
    OutputStage stage;
    EXPECT_EQ(stage.frequency(), 44100u);
    for (const Case& c : cases) {
        stage.setPlaybackPitch(c.pitch);
        EXPECT_EQ(stage.frequency(), c.hz) << c.pitch;
        EXPECT_EQ(stage.pitch(), c.pitch);
    }
    // A rate is taken as it is (a song tempo's rate: 128 BPM on 140 BPM sound).
    stage.setPlaybackRate(40320);
    EXPECT_EQ(stage.frequency(), 40320u);
    // The rate replaces the frequency but leaves the pitch setting from the last case, 1000.
    EXPECT_EQ(stage.pitch(), 1000);
}

TEST(OutputStageDoubleBuffer, RefusedFillsLeaveTheToggle) {
    OutputStage stage;
    std::vector<int16_t> part(58800 * 2, 5);
    const auto address = reinterpret_cast<std::intptr_t>(part.data());
    struct Case {
        const char* name;
        int32_t frames;  // 0: no double buffer
        std::intptr_t address;
        int32_t result;
        int toggleAfter;
    };
    // The cases run in order on one stage and each sets its length first, so the address-0 case
    // already has a half of 58800 frames (halfBytes 235200) and is refused for the address alone.
    const Case cases[] = {
        {"no double buffer", 0, address, 0, 0},
        {"address 0", 58800, 0, 0, 0},
        {"accepted", 58800, address, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stage.setPlaybackBufferlen(c.frames), c.frames > 0 ? 1 : 0);
        EXPECT_EQ(stage.halfBytes(), c.frames * 4);
        EXPECT_EQ(stage.addPlaybackBuffer(c.address), c.result);
        EXPECT_EQ(stage.toggle(), c.toggleAfter);
    }
    // With the toggle at 1 from the accepted case, a null answer moves it on to 0.
    stage.addPlaybackNull();
    EXPECT_EQ(stage.toggle(), 0);
    // A negative length answers 0, and the start that follows finds no double buffer to play.
    EXPECT_EQ(stage.setPlaybackBufferlen(-1), 0);
    EXPECT_EQ(stage.playbackStart(), 0);  // no double buffer: nothing starts
}

TEST(OutputStagePeaks, SampleValuesMapToPeaks) {
    struct Case {
        int32_t sample;
        int16_t peak;
    };
    // Full scale in either sign reads 999 and half scale 740, so the scale rises steeply at low
    // levels: 1000, about 3% of full scale, already gives 105.
    const Case cases[] = {{0, 0}, {1000, 105}, {16384, 740}, {32767, 999}, {-32768, 999}, {-16384, 740}};
    for (const Case& c : cases) EXPECT_EQ(OutputStage::peakOfSample(c.sample), c.peak) << c.sample;
}

TEST(OutputStagePeaks, FirstUpdateGivesZeroWithoutScanThenScansFromTheHeader) {
    OutputStage stage;
    auto* sound = reinterpret_cast<int16_t*>(stage.animatorBuffer());
    // The 32-bit header sits just before the ring's sound; its second word is the header position
    // in bytes, which this test moves by hand.
    auto* header = reinterpret_cast<int32_t*>(stage.animatorBuffer() - 8);
    // Everything the rings hold at first is silence.
    for (int32_t i = 0; i < OutputStage::kRingBytes / 2; ++i) ASSERT_EQ(sound[i], 0);
    sound[2 * 10] = 32767;  // loud, but not scanned by the first update
    // With no position recorded yet, the first update only notes the current one and reports zero.
    stage.aktualizePeeks();
    EXPECT_EQ(stage.peekLeft(), 0);
    EXPECT_EQ(stage.peekRight(), 0);

    // The header moves 1000 frames on: the scan covers 1000 frames from the new position.
    header[1] = 4000;
    // 4000 bytes is frame 1000, and the scan takes frames 1000 to 1999: frame 1500 left (16384,
    // peak 740) and frame 1999 right (-1000, peak 105) count, but frame 2000 does not.
    sound[2 * 1500] = 16384;
    sound[2 * 1999 + 1] = -1000;
    sound[2 * 2000] = 32767;  // just beyond the scan
    stage.aktualizePeeks();
    EXPECT_EQ(stage.peekLeft(), 740);
    EXPECT_EQ(stage.peekRight(), 105);
    stage.aktualizePeeks();  // no movement: unchanged
    EXPECT_EQ(stage.peekLeft(), 740);
}

class OutputStageExport : public sys::testing::TestRootFixture {
  protected:
    // The DSP library's effect settings are global, so each test starts and ends with them off and
    // the pitch at 500.
    void SetUp() override { effectsOff(); }
    void TearDown() override { effectsOff(); }
    // Export paths such as c:\song.wav land in the test root, where they are read back by bare
    // name.
    std::string file(const char* name) { return root_.readNative(name); }
    static uint32_t u32(const std::string& s, size_t at) {
        uint32_t v;
        std::memcpy(&v, s.data() + at, 4);
        return v;
    }
    // Turns the bytes after `from` (44, past a WAV header) into 16-bit samples; an odd trailing
    // byte is dropped.
    static std::vector<int16_t> samples(const std::string& s, size_t from) {
        std::vector<int16_t> v((s.size() - from) / 2);
        std::memcpy(v.data(), s.data() + from, v.size() * 2);
        return v;
    }
    OutputStage stage_;
};

TEST_F(OutputStageExport, NextBeforeStartDoesNothing) {
    std::vector<int16_t> pcm(100, 1);
    // Without a started export there is no file to append to: the call answers 0 and does not
    // count as an error.
    EXPECT_EQ(stage_.exportFileNext(reinterpret_cast<std::intptr_t>(pcm.data()), 100), 0);
    EXPECT_EQ(stage_.exportError(), 0);
}

TEST_F(OutputStageExport, HeaderSizesGrowWithEachAppendAndRawExportsHaveNone) {
    // The FakeHost is a temporary that only lends its first ramp part, copied into pcm before the
    // host goes.
    const std::vector<int16_t> pcm = testing::FakeHost(stage_).part(0);
    struct Case {
        bool header;
        size_t headerBytes;
    };
    // The same file is started twice; its size right after each start is just the header, so a
    // start begins the file anew.
    for (const Case c : {Case{false, 0}, Case{true, 44}}) {
        SCOPED_TRACE(c.header);
        ASSERT_EQ(stage_.exportFileStart("c:\\song.wav", c.header), 1);
        EXPECT_EQ(file("song.wav").size(), c.headerBytes);
        size_t total = 0;
        // Values count 16-bit samples, two per frame: 2000 is 1000 frames, 10 is 5 frames and
        // 44100 is 22050 frames; the data only has to grow, not match the input byte for byte.
        for (int32_t values : {2000, 10, 44100}) {
            ASSERT_EQ(stage_.exportFileNext(reinterpret_cast<std::intptr_t>(pcm.data()), values), 1);
            const std::string f = file("song.wav");
            const size_t data = f.size() - c.headerBytes;
            EXPECT_GT(data, total);
            total = data;
            if (c.header) {
                EXPECT_EQ(f.substr(0, 4), "RIFF");
                // After each append the header is rewritten: the data size at byte 40 is the bytes
                // after the header, the RIFF size at byte 4 is that plus 36, and the rate at byte
                // 24 stays 44100.
                EXPECT_EQ(u32(f, 40), data);
                EXPECT_EQ(u32(f, 4), data + 36);
                EXPECT_EQ(u32(f, 24), 44100u);
            }
        }
        EXPECT_EQ(stage_.exportError(), 0);
    }
}

TEST_F(OutputStageExport, ExportPlaysAtTheHeardPitchAndLength) {
    const int32_t frames = 44100;
    std::vector<int16_t> sine(frames * 2);
    for (int32_t i = 0; i < frames; ++i)
        sine[2 * i] = sine[2 * i + 1] =
            static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0)));
    // At 500 with effects off the export is the sound itself, to its last frame.
    ASSERT_EQ(stage_.exportFileStart("c:\\plain.wav", true), 1);
    // Ten pieces of 8820 values (4410 frames each) cover the one second of stereo sine.
    for (int32_t at = 0; at < frames * 2; at += 8820)
        ASSERT_EQ(stage_.exportFileNext(reinterpret_cast<std::intptr_t>(sine.data() + at), 8820), 1);
    const std::vector<int16_t> plain = samples(file("plain.wav"), 44);
    EXPECT_EQ(plain, sine);

    // At 1000 it is an octave up at half the length.
    stage_.setPlaybackPitch(1000);
    ASSERT_EQ(stage_.exportFileStart("c:\\fast.wav", true), 1);
    ASSERT_EQ(stage_.exportFileNext(reinterpret_cast<std::intptr_t>(sine.data()), frames * 2), 1);
    const std::vector<int16_t> fast = samples(file("fast.wav"), 44);
    // Pitch 1000 plays at 88200 Hz, so the 44100 input frames come out as about 22050, within four
    // frames.
    EXPECT_NEAR(static_cast<double>(fast.size() / 2), frames / 2.0, 4);
    int crossings = 0;
    // Counts the sign changes of the left channel, frame by frame.
    for (size_t i = 2; i < fast.size(); i += 2) crossings += (fast[i - 2] < 0) != (fast[i] < 0);
    // 2 kHz over half a second: 2000 crossings.
    EXPECT_NEAR(crossings, 2000, 4);

    // At a song tempo's rate (128 BPM on 140 BPM sound: 40320 Hz) it is what is heard then:
    // 44100 / 40320 times as long, 914.3 Hz.
    stage_.setPlaybackRate(40320);
    ASSERT_EQ(stage_.exportFileStart("c:\\tempo.wav", true), 1);
    ASSERT_EQ(stage_.exportFileNext(reinterpret_cast<std::intptr_t>(sine.data()), frames * 2), 1);
    const std::vector<int16_t> slow = samples(file("tempo.wav"), 44);
    // 44100·44100/40320 ≈ 48234 frames.
    EXPECT_NEAR(static_cast<double>(slow.size() / 2), frames * 44100.0 / 40320, 4);
    crossings = 0;
    for (size_t i = 2; i < slow.size(); i += 2) crossings += (slow[i - 2] < 0) != (slow[i] < 0);
    EXPECT_NEAR(crossings, 2000, 4);  // the same 1000 periods over the longer time
}

TEST_F(OutputStageExport, UnwritableOrShortenedFileReportsFailure) {
    std::vector<int16_t> pcm(400, 3);
    const auto address = reinterpret_cast<std::intptr_t>(pcm.data());
    // The folder does not exist, so the start fails, sets the error and leaves nothing for
    // exportFileNext to append to.
    EXPECT_EQ(stage_.exportFileStart("c:\\nofolder\\x.wav", true), 0);
    EXPECT_EQ(stage_.exportError(), 1);
    EXPECT_EQ(stage_.exportFileNext(address, 400), 0);

    ASSERT_EQ(stage_.exportFileStart("c:\\short.wav", true), 1);
    EXPECT_EQ(stage_.exportError(), 0);
    // The stage rewrites the 44-byte header on each append, so a file shorter than that is refused
    // as a whole.
    root_.writeNative("short.wav", "RIFF1234WAVE");  // cut below 44 bytes
    EXPECT_EQ(stage_.exportFileNext(address, 400), 0);
    EXPECT_EQ(stage_.exportError(), 1);
    EXPECT_EQ(file("short.wav"), "RIFF1234WAVE");  // untouched
    EXPECT_EQ(stage_.exportFileNext(address, 400), 0);  // stays failed until the next start
    ASSERT_EQ(stage_.exportFileStart("c:\\short.wav", false), 1);
    EXPECT_EQ(stage_.exportError(), 0);
    EXPECT_EQ(stage_.exportFileNext(address, 3), 0);  // an odd length the library refuses
    EXPECT_EQ(stage_.exportError(), 1);
}

}  // namespace
}  // namespace yx::ctl
