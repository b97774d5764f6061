// Direct voices on the virtual sound device, driven by stepping the device clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "engine/engine_lock.h"
#include "engine/voices/tests/voice_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::engine {
namespace {

using testing::bytesOf;
using testing::patternBytes;
using testing::VoiceFixture;

// Gives the shared voice fixture a name of its own for the tests in this file.
class Voices_ : public VoiceFixture {};

// ---------------------------------------------------------------- device set-up

TEST_F(Voices_, DeviceCreationRetriesThreeTimesThenTakesTheNoDevicePath) {
    struct Case { int failures; bool runs; };
    // With three failures every creation attempt fails and the voices take the no-device path.
    // With two failures the third attempt opens the device, and with none the first attempt does.
    for (const Case c : {Case{3, false}, Case{2, true}, Case{0, true}}) {
        SCOPED_TRACE(c.failures);
        // The same engine serves all three cases, so the no-device bit left by an earlier case is
        // cleared first.
        engine.clearStatusBits(kStatusNoSound);
        snd::virtualBackend().failNextCreations(c.failures);
        const int32_t status = voices().start(8);
        EXPECT_EQ(voices().running(), c.runs);
        EXPECT_EQ((status & kStatusNoSound) != 0, !c.runs);
        if (!c.runs) {
            // On the no-device path each export gives a fixed answer without touching a device:
            // update 1, playedBytes 0, closeFile 1, closeAll 1 and checkFile 0.
            EXPECT_EQ(voices().update(), 1);
            EXPECT_EQ(voices().playedBytes(3), 0);
            EXPECT_EQ(voices().closeFile(7), 1);
            EXPECT_EQ(voices().closeAll(), 1);
            EXPECT_EQ(voices().checkFile(7), 0);
            snd::virtualBackend().failNextCreations(0);
        } else {
            EXPECT_TRUE(voice(8).active);
            // When a device was running, closeAll answers 0 and closes the device. The next case
            // therefore has to create it again.
            EXPECT_EQ(voices().closeAll(), 0);
            EXPECT_EQ(snd::virtualBackend().devicesOpen(), 0);
        }
    }
}

// The first start fails creation three times and sets kStatusNoSound. A later start tries again,
// succeeds and clears the bit.
TEST_F(Voices_, AVoiceStartClearsTheNoDeviceBit) {
    snd::virtualBackend().failNextCreations(3);
    ASSERT_NE(voices().start(5) & kStatusNoSound, 0);
    EXPECT_EQ(voices().start(5) & kStatusNoSound, 0);
    EXPECT_TRUE(voice(5).active);
}

// Runs the start-up with each parameter as the virtual device's initial primary format.
class VoicesPrimary : public VoiceFixture, public ::testing::WithParamInterface<snd::WaveFormat> {
    snd::VirtualConfig config() override {
        snd::VirtualConfig c = VoiceFixture::config();
        c.initialPrimary = GetParam();
        return c;
    }
};

TEST_P(VoicesPrimary, PrimaryBufferEndsAt44100Hz16Bit) {
    const int sleepsBefore = platform.sleeps.load();
    voices().start(1);
    const snd::WaveFormat f = snd::virtualBackend().primaryFormat();
    EXPECT_EQ(f.samplesPerSec, 44100u);
    EXPECT_EQ(f.bitsPerSample, 16);
    // Only a primary that is not 44100 Hz and 16-bit is switched. Here that means 22050/16,
    // 44100/8 and 11025/8, while 44100 Hz 16-bit stays untouched, whether stereo or mono.
    const bool switched = GetParam().samplesPerSec != 44100 || GetParam().bitsPerSample != 16;
    if (switched) EXPECT_EQ(f, snd::pcmFormat(44100, 2, 16));
    else EXPECT_EQ(f, GetParam());  // a 44100 Hz 16-bit primary is left as it is
    // FakePlatform counts its sleeps, so the wait after a switch shows up as exactly one more
    // sleep.
    EXPECT_EQ(platform.sleeps.load() - sleepsBefore, switched ? 1 : 0);  // the 6 ms wait
}

INSTANTIATE_TEST_SUITE_P(Formats, VoicesPrimary,
                         ::testing::Values(snd::pcmFormat(22050, 2, 16), snd::pcmFormat(44100, 2, 8),
                                           snd::pcmFormat(11025, 1, 8), snd::pcmFormat(44100, 2, 16),
                                           snd::pcmFormat(44100, 1, 16)));

TEST_F(Voices_, ReleaseRightAfterInitThenAPlayCreatesTheDeviceAgain) {
    EXPECT_EQ(voices().closeAll(), 1);  // the host's ADSoff after AInit: nothing to release
    files.put("click", patternBytes(4000));
    EXPECT_EQ(voices().playFile("click", 0, kClickVoice), 1);
    EXPECT_TRUE(voices().running());
    // Even after the release, a file play creates the device again by itself. A second release and
    // play show that the cycle can repeat.
    EXPECT_EQ(snd::virtualBackend().devicesOpen(), 1);
    EXPECT_EQ(voices().closeAll(), 0);
    EXPECT_EQ(snd::virtualBackend().devicesOpen(), 0);
    EXPECT_EQ(snd::virtualBackend().buffersAlive(), 0);
    EXPECT_EQ(voices().playFile("click", 0, kClickVoice), 1);
    EXPECT_EQ(snd::virtualBackend().devicesOpen(), 1);
    EXPECT_TRUE(voice(kClickVoice).active);
}

// ---------------------------------------------------------------- buffers and formats

TEST(VoiceTable, BufferSizesAndFormatsByVoiceAndTempoMode) {
    // These are codes passed to engine.typ before init. With none, the big buffers hold 302400
    // bytes and the small ones 151200; after 210 and 4 they hold 470400 and 235200.
    struct Case { std::vector<int32_t> codes; int32_t big, small; };
    for (const Case& c : {Case{{}, 302400, 151200}, Case{{210, 4}, 470400, 235200}}) {
        // This test builds its own engine inside the loop, outside the fixture, so each case
        // starts from a freshly reset virtual backend.
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset());
        testing::FakePlatform platform;
        Engine engine(platform);
        for (int32_t code : c.codes) engine.typ(code);
        engine.init(1, false);
        Voices& v = engine.voices();
        for (int i = 1; i <= kLastVoice; ++i) {
            SCOPED_TRACE(i);
            v.start(i);
            ASSERT_TRUE(v.voice(i).active);
            const snd::Buffer& b = *v.voice(i).buffer;
            // Voices 1, 3 and 6 get the big buffer, all others the small one. Voices 1 to 3 are
            // stereo and the rest mono, all at 44100 Hz and 16 bits.
            EXPECT_EQ(int32_t(b.size()), (i == 1 || i == 3 || i == 6) ? c.big : c.small);
            EXPECT_EQ(b.format(), snd::pcmFormat(44100, i <= 3 ? 2 : 1, 16));
            EXPECT_EQ(v.voice(i).volume, i == kClickVoice ? -600 : 0);
        }
        engine.end();
    }
}

// Volumes are in hundredths of a decibel, so -600 puts the click voice 6 dB down while voice 8
// stays at 0.
TEST_F(Voices_, ClickVoicePlaysSixDecibelsDown) {
    files.put("click", patternBytes(3000));
    voices().playFile("click", 0, kClickVoice);
    EXPECT_EQ(buffer(kClickVoice).volume(), -600);
    voices().playFile("click", 0, 8);
    EXPECT_EQ(buffer(8).volume(), 0);
}

// ---------------------------------------------------------------- one-shot files

TEST_F(Voices_, OneShotFileIsItsBytesThenSilenceAndClosesItself) {
    const std::vector<uint8_t> sound = patternBytes(1000);
    files.put("pad", sound);
    ASSERT_EQ(voices().playFile("pad", 0, 8), 1);
    const std::vector<uint8_t> first = contents(8);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), first.begin()));
    // A one-shot fill writes the buffer size less the 9240-byte gap, which is 151200 - 9240 =
    // 141960 bytes. Everything after the file's 1000 bytes up to there must be silence; the gap is
    // left unwritten.
    EXPECT_TRUE(std::all_of(first.begin() + 1000, first.begin() + (151200 - 9240), [](uint8_t b) { return b == 0; }));
    // The voice ends once two buffer lengths of silence followed the data.
    bool closed = false;
    // Each step of 2205 mono frames moves the play cursor by 4410 bytes. The 400 steps cap the
    // loop at 20 seconds of device time.
    for (int i = 0; i < 400 && !closed; ++i) {
        const int64_t written = voice(8).writePos;
        step(2205);
        if (!voice(8).active) {
            closed = true;
            // The voice closes only after its write position has passed the data plus two buffer
            // lengths, 1000 + 302400 bytes, and never before that.
            EXPECT_GE(written, 1000 + 2 * 151200);
        } else {
            EXPECT_LT(written, 1000 + 2 * 151200);
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(voices().checkFile(8), 0);
    EXPECT_EQ(voices().closeFile(8), 1);  // nothing left to close
}

// Unlike a one-shot voice, the announcement voice keeps playing silence after its data. checkFile
// answers 1 while the played time is at most the file's 20000 bytes.
TEST_F(Voices_, AnnouncementVoiceStaysOpenUntilClosed) {
    files.put("say", patternBytes(20000));
    ASSERT_EQ(voices().playFile("say", 0, kAnnouncementVoice), 1);
    bool checkTurnedOff = false;
    for (int i = 0; i < 300; ++i) {
        step(2205);
        const int32_t played = voice(kAnnouncementVoice).time.load();
        const int32_t check = voices().checkFile(kAnnouncementVoice);
        EXPECT_EQ(check, voice(kAnnouncementVoice).time.load() <= 20000 ? 1 : 0) << played;
        if (!check) checkTurnedOff = true;
    }
    EXPECT_TRUE(checkTurnedOff);
    // Writing has gone on past 20000 + 3 × 302400 bytes, well beyond the point where a one-shot
    // voice would have closed.
    EXPECT_GT(voice(kAnnouncementVoice).writePos, 20000 + 3 * 302400);
    EXPECT_TRUE(voice(kAnnouncementVoice).active);
    EXPECT_EQ(voices().closeFile(kAnnouncementVoice), 0);
    EXPECT_FALSE(voice(kAnnouncementVoice).active);
}

// A new file on a voice that is already playing resets the cursor and the time to 0 and refills
// from the new file's first byte. patternBytes is never 0, so the 0 at byte 5000 is the silence
// that follows.
TEST_F(Voices_, ANewFileOnAPlayingVoiceStartsFromItsFirstByte) {
    files.put("long", patternBytes(200000, 1));
    files.put("next", patternBytes(5000, 2));
    voices().playFile("long", 0, 8);
    step(20000);
    ASSERT_GT(voice(8).time.load(), 0);
    voices().playFile("next", 0, 8);
    uint32_t cursor = 1;
    buffer(8).getCurrentPosition(&cursor, nullptr);
    // The cursor starts at 1, so reading 0 proves the call wrote it.
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(voice(8).time.load(), 0);
    const std::vector<uint8_t> now = contents(8);
    const std::vector<uint8_t> next = patternBytes(5000, 2);
    EXPECT_TRUE(std::equal(next.begin(), next.end(), now.begin()));
    EXPECT_EQ(now[5000], 0);
}

// A WAV header is not skipped: the whole file, "RIFF" header included, is copied into the buffer
// from byte 0.
TEST_F(Voices_, AHeaderedFileIsPlayedFromByteZero) {
    const std::vector<uint8_t> wav = samplegen::makeWav(samplegen::sine(2000, 440, 8000), {1, 16, 44100});
    files.put("wav", wav);
    voices().playFile("wav", 0, 9);
    const std::vector<uint8_t> now = contents(9);
    EXPECT_TRUE(std::equal(wav.begin(), wav.end(), now.begin()));
    EXPECT_EQ(std::string(now.begin(), now.begin() + 4), "RIFF");
}

// Turns on recording of the device output, so tests can compare what was actually heard.
class VoicesHeard : public VoiceFixture {
    snd::VirtualConfig config() override {
        snd::VirtualConfig c = VoiceFixture::config();
        c.recordOutput = true;
        return c;
    }
};

TEST_F(VoicesHeard, AHeaderedFileReachesTheOutputFromItsFirstByteThenSilence) {
    const std::vector<uint8_t> wav = samplegen::makeWav(samplegen::sine(1000, 440, 8000), {1, 16, 44100});
    files.put("wav", wav);
    voices().playFile("wav", 0, 8);
    // Ten steps of 441 frames give 4410 output frames, each a left and a right int16.
    for (int i = 0; i < 10; ++i) step(441);
    const std::vector<int16_t> out = snd::virtualBackend().takeRecorded();
    ASSERT_EQ(out.size(), size_t(4410) * 2);
    // The header is heard as well, so its bytes count among the expected samples, and zeros follow
    // after the file.
    const size_t samples = wav.size() / 2;
    for (size_t i = 0; i < 4410; ++i) {
        int16_t expected = 0;
        if (i < samples) std::memcpy(&expected, wav.data() + 2 * i, 2);
        ASSERT_EQ(out[2 * i], expected) << i;  // the mono voice, centred, at full volume
        ASSERT_EQ(out[2 * i + 1], expected) << i;
    }
}

// The engine thread refills a playing voice once per wait it chooses while a voice plays: a
// looping file is heard whole, sample after sample, with the refills that far apart, and with
// a pass that comes twice as late.
TEST_F(VoicesHeard, ALoopingFileRefilledAtTheEnginesPaceIsHeardWhole) {
    // 200000 bytes make 100000 mono samples. Three seconds are 132300 frames, so the loop wraps at
    // least once within the part that is checked.
    const std::vector<uint8_t> sound = patternBytes(200000);
    files.put("loop", sound);
    const size_t loopSamples = sound.size() / 2;
    constexpr size_t kHeardFrames = 3 * 44100;
    ASSERT_EQ(voices().playFile("loop", 1, 8), 1);
    // This is the wait the engine thread would choose between refills while a voice plays. The
    // loop below steps the device clock by that wait, and then by twice that wait.
    const int64_t paceMs = engine.refillWaitMs();
    EXPECT_GE(paceMs, 8);
    for (const int64_t apartMs : {paceMs, 2 * paceMs}) {
        SCOPED_TRACE(apartMs);
        ASSERT_EQ(voices().playFile("loop", 1, 8), 1);  // from the first byte again
        (void)snd::virtualBackend().takeRecorded();
        // At a 10 ms pace, for example, this is 441 frames per refill. The last step may overshoot
        // kHeardFrames, which is why the size check below is a lower bound.
        const uint32_t frames = uint32_t(44100 * apartMs / 1000);
        for (size_t heard = 0; heard < kHeardFrames; heard += frames) step(frames);
        const std::vector<int16_t> out = snd::virtualBackend().takeRecorded();
        ASSERT_GE(out.size(), kHeardFrames * 2);
        for (size_t i = 0; i < kHeardFrames; ++i) {
            int16_t expected = 0;
            std::memcpy(&expected, sound.data() + 2 * (i % loopSamples), 2);
            ASSERT_EQ(out[2 * i], expected) << i;
        }
    }
}

// For a missing name MemoryFiles::map returns null, and for an empty file too. playFile then
// answers 0 and stops the voice that was still playing "good".
TEST_F(Voices_, MissingOrEmptyFileFailsAndStopsTheVoice) {
    files.put("good", patternBytes(10000));
    files.put("empty", {});
    for (const char* bad : {"missing", "empty"}) {
        SCOPED_TRACE(bad);
        ASSERT_EQ(voices().playFile("good", 0, 8), 1);
        ASSERT_TRUE(voice(8).active);
        EXPECT_EQ(voices().playFile(bad, 0, 8), 0);
        EXPECT_FALSE(voice(8).active);
        EXPECT_EQ(voices().checkFile(8), 0);
    }
}

// The first pass runs in export mode and the second in record-only mode. In both, playFile answers
// 1 but starts no voice and opens no device, and update answers 1.
TEST_F(Voices_, ExportAndRecordOnlyModesRefuseFiles) {
    files.put("good", patternBytes(10000));
    bool exporting = false;
    voices().seams().exportMode = [&] { return exporting; };
    for (int mode = 0; mode < 2; ++mode) {
        exporting = mode == 0;
        voices().setRecordOnly(mode == 1);
        EXPECT_EQ(voices().playFile("good", 0, 8), 1);
        EXPECT_FALSE(voice(8).active);
        EXPECT_EQ(voices().update(), 1);
        EXPECT_EQ(snd::virtualBackend().devicesOpen(), 0);
    }
    // Puts both seams back, so the fixture's TearDown ends an engine in its normal mode.
    voices().seams().exportMode = [] { return false; };
    voices().setRecordOnly(false);
}

// An engine that never ran init has no locks, and every export then answers 0.
TEST_F(Voices_, ExportsWithoutLocksAnswerTheirFailure) {
    testing::FakePlatform p;
    Engine bare(p);  // never initialised: no locks
    EXPECT_EQ(bare.voices().playFile("x", 0, 8), 0);
    EXPECT_EQ(bare.voices().update(), 0);
    EXPECT_EQ(bare.voices().closeFile(8), 0);
    EXPECT_EQ(bare.voices().closeAll(), 0);
    EXPECT_EQ(bare.voices().playedBytes(1), 0);
}

TEST(VoicesOnDisk, AFileRewrittenWhilePlayingNeverCutsTheVoice) {
    // The test configures a real root under the temp folder, named by the process id, so the voice
    // maps the file through the system layer.
    const auto root = std::filesystem::temp_directory_path() / ("zul32d5_voices_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ASSERT_TRUE(sys::configureRoot(root.string()));
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(snd::virtualBackend().reset());
    const std::vector<uint8_t> before = patternBytes(200000, 1), after = patternBytes(3000, 2);
    ASSERT_TRUE(sys::writeFileAtomic("c:\\pad.raw", before.data(), before.size()));
    {
        testing::FakePlatform platform;
        Engine engine(platform);  // the system's file mapping
        engine.init(1, false);
        Voices& v = engine.voices();
        ASSERT_EQ(v.playFile("c:\\pad.raw", 1, 8), 1);
        // A save while the voice maps the file is renamed over it; the voice keeps playing the
        // old contents and never sees a file cut under its mapping.
        EXPECT_TRUE(sys::writeFileAtomic("c:\\pad.raw", after.data(), after.size()));
        // 200 steps of 1500 mono frames play 600000 bytes. That is far past the 200000-byte file,
        // so the looping voice has wrapped several times.
        for (int i = 0; i < 200; ++i) {
            snd::virtualBackend().advanceFrames(1500);
            v.update();
        }
        const int64_t written = v.voice(8).writePos;
        ASSERT_GT(written, 200000);
        snd::LockRegions r;
        // Locks the whole 151200-byte buffer. Each checked byte must equal the old file at the
        // same looped position, p mod 200000.
        ASSERT_EQ(v.voice(8).buffer->lock(0, 151200, r), snd::Result::Ok);
        const uint8_t* held = static_cast<const uint8_t*>(r.ptr1);
        for (int64_t p = written - 100000; p < written; p += 997) EXPECT_EQ(held[p % 151200], before[size_t(p % 200000)]);
        snd::LockRegions none;
        none.ptr1 = r.ptr1;
        v.voice(8).buffer->unlock(none);
        // Closed and started again, the voice maps the new file.
        EXPECT_EQ(v.closeFile(8), 0);
        // After the voice was closed, a new play maps the file afresh. A source length of 3000
        // shows the voice now sees the new contents.
        ASSERT_TRUE(sys::writeFileAtomic("c:\\pad.raw", after.data(), after.size()));
        ASSERT_EQ(v.playFile("c:\\pad.raw", 0, 8), 1);
        EXPECT_EQ(v.voice(8).srcLength, 3000);
        engine.end();
    }
    // Removal with an error_code so that a failed cleanup never throws.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// ---------------------------------------------------------------- position

TEST_F(Voices_, PositionCountsWrapsAndNeverGoesBack) {
    struct Case { std::vector<uint32_t> cursors; std::vector<int32_t> times; };
    // In each case the cursors are set in turn on voice 8, whose buffer is 151200 bytes. The wrap
    // cases show a drop of more than 46000 bytes counting as one wrap, and the last case wraps
    // twice: 150000, then 151200 + 2000, 151200 + 150000 and 2 × 151200 + 2000. Times are rounded
    // down to a multiple of 4, so 1002 gives 1000.
    const std::vector<Case> cases = {
        {{100000, 54000}, {100000, 100000}},                   // a drop of 46000 is no wrap
        {{100000, 53996}, {100000, 151200 + 53996}},           // a drop of 46004 is one
        {{1002, 1006, 3000}, {1000, 1004, 3000}},              // multiples of 4
        {{40000, 0, 40000}, {40000, 40000, 40000}},            // a cursor of 0 keeps the time
        {{150000, 2000, 150000, 2000}, {150000, 153200, 301200, 304400}},
    };
    files.put("long", patternBytes(400000));
    for (const Case& c : cases) {
        // Each case plays the file from its start again, so the time begins at 0.
        voices().playFile("long", 1, 8);
        for (size_t i = 0; i < c.cursors.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(buffer(8).setCurrentPosition(c.cursors[i]), snd::Result::Ok);
            EXPECT_EQ(voices().voicePosition(8), c.times[i]);
        }
    }
    voices().closeFile(8);
    EXPECT_EQ(voices().voicePosition(8), 0);  // an inactive voice has played nothing
}

TEST_F(Voices_, PlayedBytesByVoiceHostFedAndSelfPlaying) {
    std::vector<uint8_t> ring = patternBytes(907200);
    int32_t measured = -1;
    // Whatever playPosition returns is the answer for voice 0; takeMeasuredPosition records
    // whether a measured cursor was handed on.
    voices().seams().playPosition = [] { return 777; };
    voices().seams().takeMeasuredPosition = [&](int32_t t) { measured = t; };
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    files.put("f", patternBytes(100000));
    voices().playFile("f", 1, 8);
    voices().setHostPlayTime(123456);
    // 1000 frames move the stereo ring voice's cursor by 4000 bytes and the mono voice 8 by 2000.
    snd::virtualBackend().advanceFrames(1000);
    // Host-fed: voice 1 is the host's time, 111 the ring voice's own cursor.
    EXPECT_EQ(voices().playedBytes(kRingVoice), 123456);
    // kRingCursorQuery answers the ring voice's own cursor and keeps it as ringMeasured. In
    // host-fed mode it is not passed to takeMeasuredPosition.
    EXPECT_EQ(voices().playedBytes(kRingCursorQuery), 4000);
    EXPECT_EQ(voices().ringMeasured(), 4000);
    EXPECT_EQ(measured, -1);
    EXPECT_EQ(voices().playedBytes(0), 777);
    EXPECT_EQ(voice(8).time.load(), 2000);  // voice 0 brought the others up to date
    EXPECT_EQ(voices().playedBytes(8), 2000);
    // Self-playing: the measured cursor is voice 1's answer and becomes the play position.
    engine.setParam(kParamSelfRender, 1);
    snd::virtualBackend().advanceFrames(1000);
    EXPECT_EQ(voices().playedBytes(kRingVoice), 8000);
    EXPECT_EQ(measured, 8000);
    engine.setParam(kParamSelfRender, 0);
}

// ---------------------------------------------------------------- pitch, fader, pan

TEST_F(Voices_, PitchAppliesToPlayingVoicesAndLaterStarts) {
    bool stretch = false;
    voices().seams().stretchMode = [&] { return stretch; };
    for (int v : {1, 4, 8}) voices().start(v);
    // The rate is 37800 Hz plus the pitch value, so 0 gives 37800 and 6300 gives 44100. 200000 -
    // 37800, as used on the SDL test, gives 200000 Hz.
    EXPECT_EQ(voices().setPitch(0), 1);
    for (int v : {1, 4, 8}) EXPECT_EQ(buffer(v).frequency(), 37800u);
    files.put("f", patternBytes(10000));
    voices().playFile("f", 0, 12);
    EXPECT_EQ(buffer(12).frequency(), 37800u);  // kept for new voices
    stretch = true;
    voices().setPitch(6300);
    for (int v : {1, 8, 12}) EXPECT_EQ(buffer(v).frequency(), 44100u);
    EXPECT_EQ(buffer(4).frequency(), 37800u);  // the stretching player keeps its rate
    voices().playFile("f", 0, 28);
    EXPECT_EQ(buffer(28).frequency(), 44100u);
}

TEST(VoiceTable, FaderLevels) {
    struct Case { int32_t level, hundredths; };
    // Levels up to 10, and negative ones, give 0. From there the attenuation grows, reaching -833
    // at 16384, and every level from 30000 up gives -4000 hundredths.
    for (const Case c : {Case{0, 0}, Case{5, 0}, Case{-3, 0}, Case{10, 0}, Case{100, -5}, Case{16384, -833}, Case{29999, -1525},
                         Case{30000, -4000}, Case{32767, -4000}}) {
        EXPECT_EQ(Voices::faderOfLevel(c.level), c.hundredths) << c.level;
    }
}

// A fader level reaches the ring voice at once, and every later start of that voice applies it
// again.
TEST_F(Voices_, FaderReachesTheRingVoiceNowAndAtEveryStart) {
    std::vector<uint8_t> ring = patternBytes(907200);
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    EXPECT_EQ(voices().setFader(16384), 1);
    EXPECT_EQ(buffer(kRingVoice).volume(), -833);
    voices().stopVoice(kRingVoice);
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    EXPECT_EQ(buffer(kRingVoice).volume(), -833);
    voices().setFader(0);
    EXPECT_EQ(buffer(kRingVoice).volume(), 0);
}

TEST(VoiceTable, PanOfPlacementBytes) {
    struct Case { int32_t p, pan; };
    // Placements 120 to 136 are centred and 0 to 9 are fully left. 246 and above are fully right,
    // and the values between are graded.
    for (const Case c : {Case{128, 0}, Case{120, 0}, Case{136, 0}, Case{0, -10000}, Case{9, -10000},
                         Case{10, -5733}, Case{60, -3283}, Case{119, -392}, Case{137, 490}, Case{200, 3577},
                         Case{245, 5782}, Case{246, 10000}, Case{250, 10000}}) {
        EXPECT_EQ(Voices::panToDirectSound(c.p), c.pan) << c.p;
    }
}

// Before any placement is set, pad 0 gets placement 0 and so plays fully left. Afterwards each
// pad's pan comes from the padPlacement seam at the moment it starts.
TEST_F(Voices_, PadVoicePanComesFromItsPlacement) {
    files.put("pad", patternBytes(3000));
    voices().playFile("pad", 0, kFirstPadVoice);
    EXPECT_EQ(buffer(kFirstPadVoice).pan(), -10000);  // placement 0 after start-up: left
    voices().seams().padPlacement = [](int pad) { return pad == 5 ? 200 : 128; };
    voices().playFile("pad", 0, kFirstPadVoice + 5);
    EXPECT_EQ(buffer(kFirstPadVoice + 5).pan(), 3577);
    voices().playFile("pad", 0, kFirstPadVoice);
    EXPECT_EQ(buffer(kFirstPadVoice).pan(), 0);
}

// ---------------------------------------------------------------- refill by kind

// Keeps, per voice, the written amounts of every refill and checks the gap.
struct RefillWatch {
    // Write amounts of the refills that wrote something; steps that wrote nothing are left out.
    std::vector<int64_t> steps;
    void check(VoiceRecord& r, int64_t before) {
        const int64_t delta = r.writePos - before;
        if (delta) steps.push_back(delta);
        // The writer must always stay at least kVoiceGap bytes behind the play cursor plus one
        // buffer length, or it would overwrite audio still to be played.
        EXPECT_LE(r.writePos, int64_t(r.time.load()) + r.bufferSize - kVoiceGap);
    }
};

TEST_F(Voices_, RingVoiceStaysBehindItsPlayLimit) {
    std::vector<uint8_t> ring = patternBytes(907200);  // exactly the ring: any read past it is caught
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    // The first fill is the 302400-byte buffer less the 9240-byte gap, that is 293160 bytes.
    EXPECT_EQ(voice(kRingVoice).writePos, 302400 - kVoiceGap);
    RefillWatch w;
    int32_t limit = kRingWindow;
    for (int i = 0; i < 400; ++i) {
        if (i % 7 == 0) limit += 30000 + (i % 3) * 1500;  // the renderer releases in steps
        voices().setRingPlayLimit(limit);
        const int64_t before = voice(kRingVoice).writePos;
        step(1100 + (i % 5) * 300);
        w.check(voice(kRingVoice), before);
        // Writing never passes the limit the renderer released. The only exception is the first
        // fill, which is already longer than the initial limit.
        EXPECT_LE(voice(kRingVoice).writePos, std::max<int64_t>(limit, 302400 - kVoiceGap));
    }
    ASSERT_GT(w.steps.size(), 20u);
    // Small refills are held back until more than kRingMinStep bytes can be written in one go.
    for (int64_t s : w.steps) EXPECT_GT(s, kRingMinStep);
    // Past the ring's end the voice wrapped onto its start: the buffer holds ring bytes in order.
    const int64_t written = voice(kRingVoice).writePos;
    ASSERT_GT(written, 907200);
    const std::vector<uint8_t> now = contents(kRingVoice);
    // A stride of 997 bytes spreads the checks over many buffer and ring offsets.
    for (int64_t p = written - 50000; p < written; p += 997) {
        EXPECT_EQ(now[size_t(p % 302400)], ring[size_t(p % 907200)]) << p;
    }
}

TEST_F(Voices_, FileVoicesRefillInStepsAboveTwoKilobytes) {
    const std::vector<uint8_t> sound = patternBytes(500000);
    files.put("f", sound);
    voices().playFile("f", 1, 8);  // looping: wraps at the file's length
    RefillWatch w;
    for (int i = 0; i < 600; ++i) {
        const int64_t before = voice(8).writePos;
        // Steps of 700 to 1300 frames vary the free space, so the minimum step is tested under
        // different amounts of room.
        step(700 + (i % 4) * 200);
        w.check(voice(8), before);
    }
    for (int64_t s : w.steps) EXPECT_GT(s, kFileMinStep);
    const int64_t written = voice(8).writePos;
    ASSERT_GT(written, 500000);
    const std::vector<uint8_t> now = contents(8);
    // Past the file's end, the buffer holds the file looped, at position p mod 500000.
    for (int64_t p = written - 60000; p < written; p += 1009) EXPECT_EQ(now[size_t(p % 151200)], sound[size_t(p % 500000)]);
}

TEST_F(Voices_, PlayerVoiceFeedsThroughItsRingAndKeepsThePeak) {
    const int32_t ringSize = engine.sizes().barFrames();  // 75600 bytes
    std::vector<uint8_t> ring(size_t(ringSize) + 64, 0);
    // Each sample's value depends only on its index in the ring, so any byte in the voice can be
    // checked against its ring position.
    auto value = [](int64_t sampleIndex) { return int16_t((sampleIndex * 37) % 30000 - 15000); };
    std::vector<std::pair<int32_t, int32_t>> feeds;
    int mappings = 0;
    VoiceSeams& s = voices().seams();
    s.playerRing = [&]() -> std::span<uint8_t> { return {ring.data(), size_t(ringSize)}; };
    s.effectMapping = [&] { ++mappings; };
    s.playerFeed = [&](int32_t bytes, int32_t at) {
        feeds.emplace_back(bytes, at);
        for (int32_t i = 0; i < bytes; i += 2) {
            // The feed writes at offset (at + i) mod ringSize, so a feed that runs past the ring's
            // end continues from its start.
            const int32_t o = (at + i) % ringSize;
            const int16_t v = value(o / 2);
            std::memcpy(ring.data() + o, &v, 2);
        }
    };
    // Started as the sample player starts its voice.
    voices().stopVoice(kPlayerVoice);
    voices().start(kPlayerVoice);
    VoiceRecord& r = voice(kPlayerVoice);
    r.srcBase = ring.data();
    r.kind = kKindPlayer;
    // The priming fill is capped by both the free buffer space and the ring, at most 75600 bytes.
    const int32_t first = std::min(r.bufferSize - kVoiceGap, ringSize);
    s.playerFeed(first, 0);
    voices().prepareVoice(ring.data(), first, 1, kPlayerVoice);
    voices().startVoice(kPlayerVoice);
    // Clears the priming feed, so that only refills are compared with the write steps below.
    feeds.clear();
    RefillWatch w;
    for (int i = 0; i < 300; ++i) {
        const int64_t before = r.writePos;
        step(150 + (i % 3) * 60);
        w.check(r, before);
    }
    ASSERT_GT(feeds.size(), 20u);
    // Each refill calls the effect mapping once and the feed once, with the feed's size equal to
    // that refill's write amount.
    EXPECT_EQ(size_t(mappings), feeds.size());
    for (size_t i = 0; i < feeds.size(); ++i) {
        EXPECT_GT(feeds[i].first, kPlayerMinStep);
        EXPECT_EQ(int64_t(feeds[i].first), w.steps[i]);
    }
    int32_t peak = 0;
    const int64_t played = r.time.load();
    // The peak is the largest absolute value among 16 samples spaced 32 bytes apart, starting at
    // the played position, wrapping at the ring.
    for (int k = 0; k < 16; ++k) peak = std::max(peak, std::abs(int32_t(value(((played + 32 * k) % ringSize) / 2))));
    EXPECT_EQ(voices().playerPeak(), peak);
    // What the voice holds is what the feed produced, wrapping at the ring's end.
    const std::vector<uint8_t> now = contents(kPlayerVoice);
    // The stride of 202 bytes is even, so each check reads a whole 16-bit sample.
    for (int64_t p = r.writePos - 20000; p < r.writePos; p += 2 * 101) {
        int16_t got;
        std::memcpy(&got, now.data() + p % r.bufferSize, 2);
        EXPECT_EQ(got, value((p % ringSize) / 2)) << p;
    }
}

TEST_F(Voices_, DrumVoiceWritesOneWholeBlockPerStep) {
    const std::span<uint8_t> drum = voices().seams().drumBuffer();
    const int32_t block = voices().seams().drumBlock();
    ASSERT_EQ(drum.size(), 302400u);
    // The drum buffer holds 302400 / 18900 = 16 blocks.
    ASSERT_EQ(block, 18900);
    std::vector<std::pair<int32_t, int32_t>> renders;
    bool exporting = false;
    voices().seams().exportMode = [&] { return exporting; };
    voices().seams().renderDrum = [&](int32_t bytes, int32_t position) {
        renders.emplace_back(bytes, position);
        std::memset(drum.data() + position % drum.size(), uint8_t(renders.size()), size_t(bytes));
    };
    // Started as the drum machine starts its voice: whole blocks first.
    voices().stopVoice(kDrumVoice);
    voices().start(kDrumVoice);
    VoiceRecord& r = voice(kDrumVoice);
    r.srcBase = drum.data();
    r.srcLength = int32_t(drum.size());
    r.kind = kKindDrum;
    // (302400 - 9240) / 18900 = 15 whole blocks, which makes 283500 bytes.
    const int32_t first = (r.bufferSize - kVoiceGap) / block * block;
    EXPECT_EQ(first, 283500);
    voices().seams().renderDrum(first, 0);
    voices().prepareVoice(drum.data(), first, 1, kDrumVoice);
    voices().startVoice(kDrumVoice);
    renders.clear();
    struct Case { uint32_t frames; bool exporting; int blocks; };
    // 18900 bytes are 4725 stereo frames.
    const std::vector<Case> cases = {{1000, false, 0}, {4000, false, 1}, {200, false, 0}, {2000, false, 1},
                                     {9450, false, 1}, {4725, false, 1}, {4725, true, 0}, {4725, false, 1}};
    for (const Case& c : cases) {
        exporting = c.exporting;
        const size_t before = renders.size();
        const int64_t written = r.writePos;
        step(c.frames);
        EXPECT_EQ(int(renders.size() - before), c.blocks);
        EXPECT_EQ(r.writePos - written, int64_t(c.blocks) * block);
        if (c.blocks) {
            EXPECT_EQ(renders.back(), std::make_pair(block, int32_t(written)));
        }
        EXPECT_LE(r.writePos, int64_t(r.time.load()) + r.bufferSize - kVoiceGap);
    }
    // The last block reached the voice from the drum buffer.
    const std::vector<uint8_t> now = contents(kDrumVoice);
    // The fill value is the render count, so the last written byte names the render that produced
    // it.
    EXPECT_EQ(now[size_t((r.writePos - 1) % r.bufferSize)], uint8_t(renders.size()));
}

// ---------------------------------------------------------------- pad level ring

TEST_F(Voices_, PadLevelRingTakesPeaksAndClearsWhatTimePassed) {
    // The first call sets the time origin of the level ring at 10000 ms.
    platform.clockMs = 10000;
    EXPECT_EQ(voices().padLevelNow(), 0);  // the first use sets the time origin
    const auto pad = [](int16_t amplitude) { return bytesOf(samplegen::square(5000, 441, amplitude)); };
    files.put("loud", pad(30000));
    files.put("pad", pad(20000));
    // For 733 ms this gives 733 × 7 / 4 = 1282, then 1282 × 63 / 200 = 403, before the modulo.
    const auto cellAt = [](int64_t ms) { return int(((ms * 7 / 4) * 63 / 200) % kPadLevelCells); };
    const int64_t ms = 733;
    platform.clockMs = 10000 + ms;
    const int present = cellAt(ms);
    ASSERT_EQ(voices().padLevelPresentCell(), present);
    voices().playFile("pad", 0, kFirstPadVoice);
    EXPECT_EQ(buffer(kFirstPadVoice).pan(), -10000);
    // A square wave of 5000 samples is 10000 bytes, and (10000 - 10 + 159) / 160 = 63 cells.
    const int cells = (10000 - 10 + 159) / 160;  // one per 160 bytes of the first count less 10
    for (int i = 0; i < cells; ++i) EXPECT_EQ(voices().padLevelCell((present + i) % kPadLevelCells), 20000) << i;
    EXPECT_EQ(voices().padLevelCell((present + cells) % kPadLevelCells), 0);
    EXPECT_EQ(voices().padLevelCell((present + kPadLevelCells - 1) % kPadLevelCells), 0);
    // A louder pad a few cells later raises, a quieter one keeps the larger values.
    platform.clockMs = 10000 + ms + 5;
    const int later = cellAt(ms + 5);
    ASSERT_GT(later, present);
    voices().playFile("loud", 0, kFirstPadVoice + 1);
    voices().playFile("pad", 0, kFirstPadVoice + 2);
    // 5 ms later the present cell moves from 403 to 406, and cells 403 to 405, which time has
    // passed, are cleared.
    for (int c = present; c < later; ++c) EXPECT_EQ(voices().padLevelCell(c), 0);  // passed: cleared
    EXPECT_EQ(voices().padLevelCell(later), 30000);
    EXPECT_EQ(voices().padLevelCell(later + cells - 1), 30000);
    EXPECT_EQ(voices().padLevelCell(later + cells), 0);
    EXPECT_EQ(voices().padLevelNow(), 30000);
    // More than a bar later everything is cleared, however the cells line up.
    platform.clockMs = 10000 + ms + 5 + 3 * 1714;
    voices().padLevelNow();
    for (int i = 0; i < kPadLevelCells; ++i) ASSERT_EQ(voices().padLevelCell(i), 0) << i;
}

// ---------------------------------------------------------------- pause, ring start

TEST_F(Voices_, PauseKeepsEveryCursorAndResumeLoopsOnFromIt) {
    files.put("f", patternBytes(300000));
    // The active voices include stereo voice 2 alongside the mono voices 8, 12 and 27.
    const std::vector<int> active = {2, 8, 12, 27};
    for (int v : active) voices().playFile("f", 1, v);
    step(3000);
    EXPECT_EQ(voices().pauseAll(), 1);
    std::vector<uint32_t> cursors;
    for (int v : active) {
        uint32_t c = 0;
        buffer(v).getCurrentPosition(&c, nullptr);
        cursors.push_back(c);
        EXPECT_EQ(buffer(v).status() & snd::kStatusPlaying, 0u);
    }
    // While paused, the device clock moves 5000 frames but no cursor moves.
    snd::virtualBackend().advanceFrames(5000);
    for (size_t i = 0; i < active.size(); ++i) {
        uint32_t c = 0;
        buffer(active[i]).getCurrentPosition(&c, nullptr);
        EXPECT_EQ(c, cursors[i]);
    }
    EXPECT_EQ(voices().resumeAll(), 1);
    snd::virtualBackend().advanceFrames(100);
    for (size_t i = 0; i < active.size(); ++i) {
        const int v = active[i];
        EXPECT_EQ(buffer(v).status(), uint32_t(snd::kStatusPlaying | snd::kStatusLooping));
        uint32_t c = 0;
        buffer(v).getCurrentPosition(&c, nullptr);
        // After resuming, 100 frames move a stereo voice (2) by 400 bytes and a mono voice by 200,
        // starting from the cursor kept at the pause.
        EXPECT_EQ(c, cursors[i] + 100 * (v <= 3 ? 4u : 2u));
    }
}

TEST_F(Voices_, PlayBufferFirstCountIsTheBufferLessTheGapAtMostWindowAndLength) {
    struct Case { int32_t length, window; int64_t first; };
    std::vector<uint8_t> ring = patternBytes(907200);
    // The first count is the smallest of three values: the buffer less the gap (293160), the
    // window, and the length. 100000 wins the second case, 50000 the third and 20000 the last.
    for (const Case c : {Case{907200, kRingWindow, 293160}, Case{100000, kRingWindow, 100000},
                         Case{907200, 50000, 50000}, Case{30000, 20000, 20000}}) {
        voices().playBufferOnVoice(ring.data(), c.length, c.window, 1, kRingVoice);
        EXPECT_EQ(voice(kRingVoice).writePos, c.first);
        EXPECT_EQ(voice(kRingVoice).loopLength, c.length);
        // Each play sets the ring play limit back to the window.
        EXPECT_EQ(voices().ringPlayLimit(), c.window);
        EXPECT_NE(buffer(kRingVoice).status() & snd::kStatusLooping, 0u);
    }
}

TEST_F(Voices_, PlayBufferWithDuplexArmedStartsTheMetronome) {
    std::vector<uint8_t> ring = patternBytes(907200);
    // State 1 is the armed state. A play starts the metronome and moves the state to 2, so the
    // next play starts nothing.
    int32_t state = 1;
    int metronomes = 0;
    voices().seams().duplexState = [&] { return state; };
    voices().seams().setDuplexState = [&](int32_t s) { state = s; };
    voices().seams().startMetronome = [&] { ++metronomes; };
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    EXPECT_EQ(metronomes, 1);
    EXPECT_EQ(state, 2);
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    EXPECT_EQ(metronomes, 1);  // armed once, started once
}

TEST_F(Voices_, DrumPreloadStartsRingAndDrumVoicesOnTheSameFrame) {
    std::vector<uint8_t> ring = patternBytes(907200);
    voices().seams().drumPreload = [] { return true; };
    voices().start(kDrumVoice);
    voices().prepareVoice(ring.data(), 10000, 1, kDrumVoice);  // prepared, not started
    snd::virtualBackend().advanceFrames(777);
    EXPECT_EQ(buffer(kDrumVoice).status(), 0u);
    // The fader is set before the play, so the ring voice's start applies -833.
    voices().setFader(16384);
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    EXPECT_EQ(buffer(kRingVoice).volume(), -833);
    // With the drum voice held back, the ring play starts both voices together, so after 1234
    // stereo frames both cursors stand at 4936 bytes.
    snd::virtualBackend().advanceFrames(1234);
    uint32_t a = 0, b = 0;
    buffer(kRingVoice).getCurrentPosition(&a, nullptr);
    buffer(kDrumVoice).getCurrentPosition(&b, nullptr);
    EXPECT_EQ(a, 1234u * 4);
    EXPECT_EQ(a, b);
}

// ---------------------------------------------------------------- voice recording

TEST_F(Voices_, RecordedVoiceBytesReachTheSinkAsWritten) {
    const std::vector<uint8_t> sound = patternBytes(120000);
    files.put("f", sound);
    std::vector<uint8_t> sink;
    // The recordedVoice seam picks voice 8, so voice 9, playing at the same time, never reaches
    // the sink.
    voices().seams().recordedVoice = [] { return 8; };
    voices().seams().recordSink = [&](std::span<const uint8_t> b) { sink.insert(sink.end(), b.begin(), b.end()); };
    voices().clearRecordedBytes();
    files.put("other", patternBytes(50000, 3));
    voices().playFile("other", 0, 9);  // not recorded
    voices().playFile("f", 0, 8);
    for (int i = 0; i < 100; ++i) step(1500);
    // The one-shot file's data went out, then silence, which is not data.
    ASSERT_EQ(sink.size(), sound.size());
    EXPECT_EQ(sink, sound);
    EXPECT_EQ(voices().recordedBytes(), int64_t(sound.size()));
}

TEST_F(Voices_, RingVoiceIsRecordedThroughTheStreamEncoder) {
    std::vector<uint8_t> ring = patternBytes(907200);
    std::vector<uint8_t> sink;
    voices().seams().recordedVoice = [] { return kRingVoice; };
    voices().seams().recordSink = [&](std::span<const uint8_t> b) { sink.insert(sink.end(), b.begin(), b.end()); };
    // The shared stream encoder is reset, so its output can be compared with a fresh reference
    // encoder.
    engine.voiceStream().reset();
    voices().clearRecordedBytes();
    voices().setRingPlayLimit(2000000);
    voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    // playBufferOnVoice sets the play limit back to the window, so the limit is raised again after
    // the play to let the ring voice write freely.
    voices().setRingPlayLimit(2000000);
    for (int i = 0; i < 60; ++i) step(2048);  // even frame counts: every chunk is whole frame pairs
    const int64_t written = voice(kRingVoice).writePos;
    EXPECT_EQ(voices().recordedBytes(), written);
    std::vector<int16_t> frames(size_t(written) / 2);
    for (size_t i = 0; i < frames.size(); ++i) std::memcpy(&frames[i], ring.data() + (i * 2) % 907200, 2);
    ZulVoiceStreamEncoder reference;
    std::vector<uint8_t> expected;
    reference.encode(frames, expected);
    // The encoder turns every 4 bytes of ring audio into one byte.
    EXPECT_EQ(sink.size(), size_t(written) / 4);
    EXPECT_EQ(sink, expected);
}

// ---------------------------------------------------------------- lock order and logging

std::atomic<int> g_voiceLockViolations{0};
// Handler for the lock-order check; each violation it is told of adds one to the counter.
void countViolation(LockId, LockId) { g_voiceLockViolations.fetch_add(1); }

TEST_F(Voices_, EveryPathKeepsTheLockOrder) {
    // The previous handler is kept and put back at the end, so other tests see their own handler.
    const LockOrderHandler old = setLockOrderHandler(&countViolation);
    g_voiceLockViolations = 0;
    std::vector<uint8_t> ring = patternBytes(907200);
    files.put("f", patternBytes(30000));
    {
        // Paths entered with outer locks held, as the renderer and the transport do.
        EngineLockGuard mix(engine.lock(LockId::Mix));
        // The ring voice starts while the Mix lock is held, so its locks are taken inside an outer
        // one.
        voices().playBufferOnVoice(ring.data(), 907200, kRingWindow, 1, kRingVoice);
    }
    for (int v = 2; v <= kLastVoice; ++v) voices().playFile("f", 0, v);
    for (int i = 0; i < 20; ++i) {
        step(3000);
        voices().playedBytes(0);
        voices().playedBytes(kRingCursorQuery);
        voices().checkFile(6);
    }
    voices().setPitch(6300);
    voices().setFader(20000);
    voices().pauseAll();
    voices().resumeAll();
    engine.stop();  // no engine thread: the stop stays pending
    engine.end();   // the end stops the ring voice and releases the device
    EXPECT_EQ(g_voiceLockViolations.load(), 0);
    EXPECT_FALSE(voices().running());
    setLockOrderHandler(old);
}

// Each of the five pitch calls fails on both voices, yet the log gets one line per voice and kind,
// and the voices play on.
TEST_F(Voices_, AFailedCallIsLoggedOncePerVoiceAndKind) {
    files.put("f", patternBytes(30000));
    voices().playFile("f", 0, 8);
    voices().playFile("f", 0, 9);
    // Frequencies beyond the device's range fail; the operation goes on.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(voices().setPitch(500000), 1);
    auto count = [&](const std::string& what) {
        int n = 0;
        for (const std::string& l : platform.logLines()) n += l.find(what) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("voice 8: frequency failed"), 1);
    EXPECT_EQ(count("voice 9: frequency failed"), 1);
    step(3000);
    EXPECT_GT(voice(8).time.load(), 0);  // still playing
}

}  // namespace
}  // namespace yx::engine
