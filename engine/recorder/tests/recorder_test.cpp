// The recorder on the virtual wave input: device tests, buffer collection, the size limit,
// and the final file with the tempo resampler and the offset compensation.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/player/player.h"
#include "engine/recorder/tests/recorder_fixture.h"
#include "content/samplegen/signals.h"

namespace yx::engine::testing {
namespace {

// The resampler as written out plainly: interpolate, step, stop 4 bytes before the end.
std::vector<int16_t> referenceResample(const std::vector<int16_t>& s, int64_t step) {
    std::vector<int16_t> out;
    int64_t phase = 0;
    // Only positions below size - 2 yield a sample, so the last two samples (4 bytes) are never a
    // left point and the read of at + 1 stays inside; fewer than two samples give an empty result.
    for (size_t at = 0; s.size() >= 2 && at < s.size() - 2;) {
        // Only the fraction of the phase is kept, since its integer part was already added to at.
        phase &= 65535;
        // The weights are phase and 65535 - phase, so at phase 0 the result is s[at] * 65535 >>
        // 16, which is not exactly s[at].
        out.push_back(int16_t((int64_t(s[at + 1]) * phase + int64_t(s[at]) * (65535 - phase)) >> 16));
        phase += step;
        // With step 76459 the first pass leaves phase 76459, so at moves on by 1 and the fraction
        // 10923 weights the next pair.
        at += size_t(phase >> 16);
    }
    return out;
}

std::vector<int16_t> rampCapture(size_t n) { return samplegen::ramp(n, -30000, 30000); }

class RecorderTest : public RecorderFixture {};

TEST_F(RecorderTest, DeviceTestResults) {
    EXPECT_EQ(rec().test(final_.c_str()), 2);  // opens while the output plays
    rec().duplex();
    EXPECT_EQ(rec().test(final_.c_str()), 1);  // the flag always releases the output
    // The test only probes the device: the input is closed again, and init opens it for the take.
    EXPECT_FALSE(rec().inputOpen());
}

class BusyInputTest : public RecorderFixture {
    snd::VirtualConfig config() override {
        snd::VirtualConfig c = RecorderFixture::config();
        // The virtual input refuses to open while an output device is open.
        c.inputBusyWhileOutput = true;
        return c;
    }
};

TEST_F(BusyInputTest, FirstOpenFailsAndTheReleasedDeviceOpens) {
    for (bool flag : {false, true}) {
        // Each pass opens the output again, so that every probe starts with the device held.
        engine.voices().start(kDrumVoice);  // the output holds the device
        ASSERT_GT(snd::virtualBackend().devicesOpen(), 0);
        if (flag) rec().duplex();
        EXPECT_EQ(rec().test(final_.c_str()), 1) << flag;
        // Whether the first open failed or the duplex flag was set, the answer is 1 and the probe
        // leaves no device open: the output was released for the input.
        EXPECT_EQ(snd::virtualBackend().devicesOpen(), 0);
    }
}

class NoInputTest : public RecorderFixture {
    snd::VirtualConfig config() override {
        snd::VirtualConfig c = RecorderFixture::config();
        c.inputDevices = 0;
        return c;
    }
};

// With no input device the probe answers 0 and measures no offset. Init still sets the recording
// bit, start, timer and stop run without an input, and stop clears the bit.
TEST_F(NoInputTest, NothingOpensAndInitKeepsBitTwo) {
    for (bool flag : {false, true}) {
        if (flag) rec().duplex();
        EXPECT_EQ(rec().test(final_.c_str()), 0);
        EXPECT_EQ(engine.renderer().duplexOffset(), 0);
        rec().init();
        EXPECT_NE(engine.status() & kStatusRecording, 0);
        EXPECT_FALSE(rec().inputOpen());
        rec().start();
        rec().timer();
        rec().stop();
        EXPECT_EQ(engine.status() & kStatusRecording, 0);
    }
}

TEST_F(RecorderTest, InitQueuesAllBuffersAndStartWritesTheTempHeader) {
    ASSERT_EQ(rec().test(final_.c_str()), 2);
    rec().init();
    EXPECT_TRUE(rec().inputOpen());
    // Init only opens the input and queues the buffers; the recording bit is not set at this
    // point.
    EXPECT_EQ(engine.status() & kStatusRecording, 0);
    rec().start();
    const auto head = fileBytes(tempFile());
    ASSERT_GE(head.size(), 44u);
    // The temp header carries the fixed data size kRecordHeaderSize and a RIFF size 36 bytes
    // larger. Byte 22 holds the channel count.
    EXPECT_EQ(le32(head, 40), uint32_t(kRecordHeaderSize));
    EXPECT_EQ(le32(head, 4), uint32_t(kRecordHeaderSize + 36));
    EXPECT_EQ(head[22], 1);  // mono
    // 40 buffers of 6144 take 245760 bytes before the device runs out of room.
    const auto ramp = rampCapture(40 * 3072);
    capture(bytesOf(ramp));
    rec().timer();
    // The timer collects every full buffer, so all 40 of them reach the temp file.
    EXPECT_EQ(rec().outputSize(), 40 * 6144);
    rec().stop();
}

class MixModeFourTest : public RecorderFixture {
    // Type code 4 is the case this test covers; the fixture's default is 0.
    int32_t typeCode() override { return 4; }
};

TEST_F(MixModeFourTest, TimerAppendsInRingOrderWithThePeakOfEveryEighthSample) {
    startRecording(final_);
    // 3 x 3072 samples fill exactly three buffers of 6144 bytes.
    std::vector<int16_t> data = rampCapture(3072 * 3);
    data[8 * 100] = -32000;   // seen: an eighth sample
    data[8 * 100 + 1] = 32767;  // not seen
    // In the third buffer every eighth sample is 100 and all the others are 30000. A peak of 100
    // therefore shows that only every eighth sample is measured.
    for (size_t i = 3072 * 2; i < data.size(); ++i) data[i] = int16_t(i % 8 == 0 ? 100 : 30000);
    capture(bytesOf(data));
    rec().timer();
    EXPECT_EQ(rec().peak(1), 100);  // the last buffer's peak
    rec().stop();
    const auto out = fileBytes(final_);
    // The file matches the capture sample for sample: the buffers went out in ring order and the
    // base frequency copies them unchanged.
    EXPECT_EQ(samplesOf(out, 44), data);
}

TEST_F(RecorderTest, FiveMegabytesFreeGiveANegativeLimitAndTheFirstBufferSetsBitFour) {
    platform.freeMb[2] = 5;
    startRecording(final_);
    // With 5 MB free the limit comes out at -5242880 bytes. Even the first 6144-byte buffer passes
    // it, so nothing is written and no peak is taken.
    EXPECT_EQ(engine.recordLimit(), -5 * 1048576LL);
    capture(bytesOf(rampCapture(3072)));
    rec().timer();
    EXPECT_NE(engine.status() & kStatusDiskFull, 0);
    EXPECT_EQ(rec().outputSize(), 0);
    EXPECT_EQ(rec().peak(1), 0);
    rec().stop();
    // The disk-full bit outlives the stop and is cleared only by the next init.
    EXPECT_NE(engine.status() & kStatusDiskFull, 0);  // the host still learns it ran out of room
    rec().init();
    EXPECT_EQ(engine.status() & kStatusDiskFull, 0);
    rec().stop();
}

TEST_F(RecorderTest, ResamplerStepsByOutputFrequency) {
    const struct {
        int32_t frequency, step;
    } cases[] = {{44100, 65536}, {50400, 57344}, {37800, 76459}, {40320, 71680}, {60000, 48169}, {30000, 96338},
                 {10000, 131072}, {100000, 32768}};
    for (const auto& c : cases) EXPECT_EQ(tempoResampleStep(c.frequency), c.step) << c.frequency;
    const auto ramp = rampCapture(5000);
    EXPECT_EQ(tempoResample(ramp, 65536), ramp);
    for (int32_t step : {57344, 76459, 131072}) EXPECT_EQ(tempoResample(ramp, step), referenceResample(ramp, step)) << step;
}

// Upward zero crossings, interpolated: cycles per sample of a tone.
double cyclesPerSample(const std::vector<int16_t>& v) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < 0 && v[i] >= 0) {
            // The crossing is placed between the two samples by linear interpolation.
            const double at = double(i - 1) + double(-v[i - 1]) / double(v[i] - v[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    // The span from the first crossing to the last holds crossings - 1 cycles; fewer than two
    // crossings give 0.
    return crossings > 1 ? (crossings - 1) / (last - first) : 0;
}

// A take is played at the output frequency of the song's tempo (44100 x tempo / base Hz), so
// it must come back at the input's pitch and length at every tempo: 1.5 s of 1000 Hz recorded
// at 44.1 kHz, heard through the take's samples played at that frequency.
TEST_F(RecorderTest, ATakeSoundsAtTheInputsPitchAndLengthAtEveryTempo) {
    const struct {
        int32_t bpm, base;
    } tempos[] = {{120, 140}, {128, 140}, {140, 140}, {160, 140}, {77, 90}, {103, 90}};
    // 66150 samples are 1.5 s at 44100 Hz.
    std::vector<int16_t> sine(66150);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = int16_t(std::lround(12000 * std::sin(2 * 3.141592653589793 * 1000.0 * double(i) / 44100)));
    for (const auto& t : tempos) {
        SCOPED_TRACE(std::to_string(t.bpm) + " BPM at base " + std::to_string(t.base));
        // For example, 120 BPM at base 140 gives 37800 Hz. The step 76459 shrinks the 66150
        // samples to about 56700, which again last 1.5 s at 37800 Hz.
        const int32_t heardAt = 44100 * t.bpm / t.base;
        // The pitch is an offset from kBaseFrequency, so this sets the output frequency to
        // heardAt.
        engine.voices().setPitch(heardAt - kBaseFrequency);
        startRecording(final_);
        capture(bytesOf(sine));
        rec().stop();
        const std::vector<int16_t> take = samplesOf(fileBytes(final_), 44);
        EXPECT_NEAR(double(take.size()) / heardAt, 1.5, 0.010);
        // The pitch error is measured in cents and may be at most 2.
        EXPECT_NEAR(1200 * std::log2(cyclesPerSample(take) * heardAt / 1000.0), 0, 2.0);
    }
}

struct StopCase {
    const char* name;
    int32_t frequency;
    int32_t offset;
    // Silence is added after resampling, so a late offset of 1000 bytes becomes 1136 bytes at
    // 50400 Hz. Skipped bytes are dropped from the capture before resampling, so an early offset
    // stays 1000 at every rate.
    int32_t silence;  // bytes of silence first
    int32_t skipped;  // captured bytes left out at the start
};

TEST_F(RecorderTest, StopWritesTheFinalFileResampledAndShifted) {
    const StopCase cases[] = {
        {"exact copy", 44100, 0, 0, 0},
        {"slower output", 50400, 0, 0, 0},
        {"faster output", 37800, 0, 0, 0},
        {"late recording", 44100, 1000, 1000, 0},
        {"early recording", 44100, -1000, 0, 1000},
        {"late at another rate", 50400, 1000, 1136, 0},
        {"early at another rate", 50400, -1000, 0, 1000},
        {"implausible offset", 44100, 200000, 0, 0},
    };
    const auto captured = rampCapture(3072 * 4);
    for (const StopCase& c : cases) {
        engine.voices().setPitch(c.frequency - kBaseFrequency);
        // A nonzero offset is only tested on a take armed with RecMode 1; the cases without an
        // offset use mode 0.
        engine.player().setRecMode(c.offset != 0 ? 1 : 0);
        rec().measuredOffset = [&c] { return c.offset; };
        startRecording(final_);
        capture(bytesOf(captured));
        // The stop must leave these unrelated status bits exactly as they were and must set none
        // of its own.
        engine.setStatusBits(kStatusNoBuffers | kStatusNoSound | kStatusLate | kStatusNoDirect44);
        rec().stop();
        EXPECT_EQ(engine.status(), kStatusNoBuffers | kStatusNoSound | kStatusLate | kStatusNoDirect44) << c.name;
        engine.clearStatusBits(kStatusNoBuffers | kStatusNoSound | kStatusLate | kStatusNoDirect44);
        // The temp file is deleted once the final file is written.
        EXPECT_FALSE(sys::fileExists(tempFile())) << c.name;

        std::vector<int16_t> source(captured.begin() + c.skipped / 2, captured.end());
        std::vector<int16_t> expected(size_t(c.silence / 2), 0);
        const auto body = c.frequency == 44100 ? source : referenceResample(source, tempoResampleStep(c.frequency));
        expected.insert(expected.end(), body.begin(), body.end());
        const auto out = fileBytes(final_);
        ASSERT_GE(out.size(), 44u) << c.name;
        EXPECT_EQ(samplesOf(out, 44), expected) << c.name;
        // The header's data size equals the bytes that follow its 44 bytes.
        EXPECT_EQ(le32(out, 40), uint32_t(out.size() - 44)) << c.name;
    }
}

TEST_F(RecorderTest, AShortWriteSetsBitFourAndTheHeaderMatchesTheDisk) {
    int64_t room = 10000;
    // Only 10000 bytes of data get through in all; after that every write returns 0, as on a full
    // disk.
    rec().writeFinal = [&room](sys::FileHandle h, const void* data, size_t n) {
        const size_t k = size_t(std::clamp<int64_t>(room, 0, int64_t(n)));
        room -= int64_t(k);
        return k == 0 ? int64_t(0) : sys::fileWrite(h, data, k);
    };
    startRecording(final_);
    capture(bytesOf(rampCapture(3072 * 4)));
    rec().stop();
    EXPECT_NE(engine.status() & kStatusDiskFull, 0);
    const auto out = fileBytes(final_);
    EXPECT_EQ(out.size(), 44u + 10000u);
    // The header is rewritten to the 10000 bytes that reached the disk, and the RIFF size is 36
    // more.
    EXPECT_EQ(le32(out, 40), 10000u);
    EXPECT_EQ(le32(out, 4), 10036u);
}

TEST_F(RecorderTest, ATakeThatCannotBeSavedSetsBitFourAndLeavesTheEarlierTakeIntact) {
    const std::vector<uint8_t> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    ASSERT_TRUE(sys::writeFileAtomic(final_, earlier.data(), earlier.size()));
    // A file stands where the take's folder should be: nothing can be created there.
    ASSERT_TRUE(sys::writeFileAtomic("c:\\blocked", earlier.data(), earlier.size()));
    const std::string blocked = "c:\\blocked\\take002.wav";
    struct Case {
        const char* name;
        std::string target;
        std::function<int64_t(sys::FileHandle, const void*, size_t)> write;
    };
    const Case cases[] = {
        {"the folder is a file", blocked, nullptr},
        {"the header cannot be rewritten", final_,
         [](sys::FileHandle h, const void* data, size_t n) {
             // The data goes out; the handle then fails, as on a disk that went away.
             const int64_t w = sys::fileWrite(h, data, n);
             // Closing the handle here makes every later write through it fail, including the
             // header rewrite.
             sys::fileClose(h);
             return w;
         }},
    };
    for (const Case& c : cases) {
        // Only the second case replaces the write; the first fails when the folder cannot be
        // created.
        if (c.write) rec().writeFinal = c.write;
        startRecording(c.target);
        capture(bytesOf(rampCapture(3072 * 4)));
        EXPECT_NE(rec().stop() & kStatusDiskFull, 0) << c.name;
        // In both cases the earlier take at final_ keeps its bytes.
        EXPECT_EQ(fileBytes(final_), earlier) << c.name;
        EXPECT_FALSE(sys::fileExists(c.target) && c.target != final_) << c.name;
        // No part file is left beside the take.
        const auto entries = sys::listFolder("c:\\takes\\*.*");
        // The earlier take is the only entry left in the folder: a failed take leaves no partial
        // file behind.
        EXPECT_EQ(entries.size(), 1u) << c.name;
        // The bit is cleared so that the next case has to set it again.
        engine.clearStatusBits(kStatusDiskFull);
    }
}

TEST_F(RecorderTest, AnOffsetBeyondTheTempFileReadsNothingPastIt) {
    engine.player().setRecMode(1);
    // 150000 is under the limit, so the shift applies. Skipping it runs past the 6144 bytes that
    // were recorded, which leaves a final file with an empty data part.
    rec().measuredOffset = [] { return -150000; };  // more than was recorded
    startRecording(final_);
    capture(bytesOf(rampCapture(3072)));
    rec().stop();
    const auto out = fileBytes(final_);
    EXPECT_EQ(out.size(), 44u);
    EXPECT_EQ(le32(out, 40), 0u);
}

}  // namespace
}  // namespace yx::engine::testing
