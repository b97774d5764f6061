// The real backend under SDL's dummy audio driver: no sound card is needed, but the SDL
// code paths (open, callback mixing, capture, probing) all run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/sound/backend.h"
#include "platform/sound/device.h"
#include "platform/sound/mixer_lines.h"
#include "platform/sound/system_sound.h"
#include "platform/sound/wave_io.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/eventually.h"

namespace yx::snd {
namespace {

using yx::testing::eventually;

// Every test of the fixture runs on the real backend with SDL's dummy driver, and TearDown puts
// the selection back to Virtual; the driver variable itself is left as set.
class SdlSound : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        selectBackend(BackendKind::Real);
    }
    void TearDown() override { selectBackend(BackendKind::Virtual); }
};

// Missing, empty, non-numeric, trailing-junk, negative or too-large text gives 256; otherwise the
// number rounds up to a power of two (200→256, 257→512) within 64..4096, so 1 gives 64 and 5000
// gives 4096.
TEST(CallbackFrames, SettingIsAWholeNumberLimitedAndRoundedToAPowerOfTwo) {
    const struct {
        const char* text;
        uint32_t frames;
    } cases[] = {{nullptr, 256}, {"", 256},     {"abc", 256},  {"256x", 256}, {"-5", 256},    {"256", 256},
                 {"128", 128},   {"200", 256},  {"257", 512},  {"1", 64},     {"64", 64},     {"4096", 4096},
                 {"5000", 4096}, {"99999999999", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EXPECT_EQ(callbackFramesSetting(c.text), c.frames);
    }
}

// The output asks for YX_AUDIO_FRAMES frames per callback (256 when unset) and reports what
// the device gave; nothing is reported once it is closed.
TEST_F(SdlSound, OutputReportsItsCallbackFrames) {
    // Runs once with YX_AUDIO_FRAMES unset and once with 128; the inner block closes the device so
    // the 0 after it reflects a closed output.
    for (const char* setting : {static_cast<const char*>(nullptr), "128"}) {
        if (setting) setenv("YX_AUDIO_FRAMES", setting, 1);
        else unsetenv("YX_AUDIO_FRAMES");
        {
            std::unique_ptr<Device> dev;
            ASSERT_EQ(createDevice(dev), Result::Ok);
            EXPECT_EQ(outputCallbackFrames(), setting ? 128u : 256u);
        }
        EXPECT_EQ(outputCallbackFrames(), 0u);
    }
    // The variable is cleared so later tests get the default again.
    unsetenv("YX_AUDIO_FRAMES");
}

TEST_F(SdlSound, OpensAndPlaysABuffer) {
    std::unique_ptr<Device> dev;
    ASSERT_EQ(createDevice(dev), Result::Ok);
    WaveFormat f;
    ASSERT_EQ(dev->getPrimaryFormat(f), Result::Ok);
    EXPECT_EQ(f, pcmFormat(44100, 2, 16));
    // The real output only takes 44.1 kHz stereo 16-bit: forcing it again is Ok, while a valid
    // 22050 Hz mono 8-bit format is Unsupported.
    ASSERT_EQ(dev->setCooperativeLevel(0, CooperativeLevel::Priority), Result::Ok);
    EXPECT_EQ(dev->setPrimaryFormat(pcmFormat(44100, 2, 16)), Result::Ok);
    EXPECT_EQ(dev->setPrimaryFormat(pcmFormat(22050, 1, 8)), Result::Unsupported);

    BufferDesc d;
    d.format = pcmFormat(44100, 1, 16);
    // 88200 bytes is one second of mono 16-bit at 44100 Hz: 44100 frames × 2 bytes.
    d.bytes = 88200;
    std::shared_ptr<Buffer> b;
    ASSERT_EQ(dev->createBuffer(d, b), Result::Ok);
    LockRegions r;
    ASSERT_EQ(b->lock(0, d.bytes, r), Result::Ok);
    std::memset(r.ptr1, 0x11, r.bytes1);
    ASSERT_EQ(b->unlock(r), Result::Ok);
    ASSERT_EQ(b->setFrequency(37800 + 6300), Result::Ok);
    ASSERT_EQ(b->setVolume(-600), Result::Ok);
    ASSERT_EQ(b->play(true), Result::Ok);
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(eventually([&] { return b->getCurrentPosition(&play, &write) == Result::Ok && play > 0; }));
    // Frames are 2 bytes, so the play cursor must land on an even byte.
    EXPECT_EQ(play % 2, 0u);
    EXPECT_GT(dev->frameClock(), 0);
    EXPECT_GT(b->consumedBytes(), 0u);
    ASSERT_EQ(b->stop(), Result::Ok);
    // After stop the cursor must not move across 30 ms, and the status word must be 0.
    uint32_t stopped = 0, later = 0;
    ASSERT_EQ(b->getCurrentPosition(&stopped, nullptr), Result::Ok);
    sys::sleepMs(30);
    ASSERT_EQ(b->getCurrentPosition(&later, nullptr), Result::Ok);
    EXPECT_EQ(stopped, later);
    EXPECT_EQ(b->status(), 0u);
}

TEST_F(SdlSound, DevicesShareOneOutputClock) {
    std::unique_ptr<Device> a, b;
    ASSERT_EQ(createDevice(a), Result::Ok);
    ASSERT_EQ(createDevice(b), Result::Ok);
    // Both devices wait until more than 1024 frames have passed; a is read before b, so ta ≤ tb,
    // and the gap must stay under 44100 frames, one second at 44100 Hz.
    ASSERT_TRUE(eventually([&] { return a->frameClock() > 1024; }));
    const int64_t ta = a->frameClock(), tb = b->frameClock();
    EXPECT_LE(ta, tb);
    EXPECT_LT(tb - ta, 44100);
}

TEST_F(SdlSound, CapturesIntoQueuedHeaders) {
    ASSERT_GE(inputDeviceCount(), 1);
    std::unique_ptr<WaveIn> in;
    ASSERT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in), Result::Ok);
    // Two headers of 882 bytes each, 441 mono 16-bit frames, are queued before start.
    std::vector<uint8_t> storage(2 * 882);
    WaveHeader h[2];
    for (int i = 0; i < 2; ++i) {
        h[i].data = storage.data() + 882 * i;
        h[i].bufferLength = 882;
        ASSERT_EQ(in->prepare(h[i]), Result::Ok);
        ASSERT_EQ(in->add(h[i]), Result::Ok);
    }
    ASSERT_EQ(in->start(), Result::Ok);
    ASSERT_TRUE(eventually([&] { return (h[0].flags.load(std::memory_order_acquire) & kHeaderDone) != 0; }));
    EXPECT_EQ(h[0].bytesRecorded.load(), 882u);
    // The first header must fill completely; reset then hands back the second one, marked done, so
    // both can be unprepared.
    ASSERT_EQ(in->reset(), Result::Ok);
    EXPECT_TRUE(h[1].flags.load() & kHeaderDone);
    for (auto& x : h) EXPECT_EQ(in->unprepare(x), Result::Ok);
}

TEST_F(SdlSound, ProbesDevicesVolumeAndMixerLines) {
    ASSERT_GE(outputDeviceCount(), 1);
    OutputDeviceCaps caps;
    ASSERT_EQ(outputDeviceCaps(0, caps), Result::Ok);
    EXPECT_EQ(caps.formats & kFormat44S16, uint32_t{kFormat44S16});
    EXPECT_EQ(queryOutputFormat(0, pcmFormat(44100, 2, 16)), Result::Ok);
    std::unique_ptr<WaveOut> out;
    ASSERT_EQ(openWaveOut(kWaveMapper, pcmFormat(44100, 2, 16), out), Result::Ok);
    ASSERT_EQ(out->setVolume(0x80008000), Result::Ok);
    uint32_t v = 0;
    ASSERT_EQ(out->getVolume(v), Result::Ok);
    EXPECT_EQ(v, 0x80008000u);
    ASSERT_EQ(out->setVolume(0xFFFFFFFF), Result::Ok);

    std::unique_ptr<MixerDevice> mixer;
    ASSERT_EQ(openMixer(0, mixer), Result::Ok);
    MixerLineInfo speakers, wave;
    ASSERT_EQ(mixer->destination(LineType::DstSpeakers, speakers), Result::Ok);
    ASSERT_EQ(mixer->source(speakers, 0, wave), Result::Ok);
    EXPECT_EQ(wave.type, LineType::SrcWaveOut);
    VolumeControlInfo vol;
    ASSERT_EQ(mixer->volumeControl(wave.lineId, vol), Result::Ok);
    const uint32_t full[] = {vol.maximum, vol.maximum};
    EXPECT_EQ(mixer->setValues(vol.controlId, full), Result::Ok);
}

TEST_F(SdlSound, SystemSoundPlaysToItsEnd) {
    std::vector<uint8_t> w{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                           1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    // The loop writes n as the four-byte data length, low byte first, and the zero bytes after it
    // are the silence played.
    const uint32_t n = 4410 * 2;  // 0.1 s
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(n >> (8 * i)));
    w.resize(w.size() + n, 0);
    ASSERT_EQ(playSystemSound(w), Result::Ok);
    EXPECT_TRUE(eventually([] { return !systemSoundPlaying(); }));
    stopSystemSound();
}

// Runs last: every device above is closed, so SDL starts again with the bad driver.
// The real devices live in a library of their own loaded at the first use (the fixture's tests
// open them from it); where it is missing there is no device, never a crash.
TEST(DeviceLibrary, AMissingOneGivesNoDevice) {
    // deviceBackend loads the device library from this path; a missing file still yields a usable
    // Backend that lists no devices and opens none, leaving out empty.
    detail::Backend& none = detail::deviceBackend("/nonexistent/libyx_sound_sdl.so");
    EXPECT_EQ(none.outputDeviceCount(), 0);
    EXPECT_EQ(none.inputDeviceCount(), 0);
    std::shared_ptr<detail::Output> out;
    EXPECT_EQ(none.openOutput(out), Result::NoDevice);
    EXPECT_FALSE(out);
}

TEST_F(SdlSound, AnUnusableDriverGivesNoDeviceNotACrash) {
    // An unknown driver name makes every entry point report NoDevice or a count of 0 instead of
    // failing harder.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<Device> dev;
    EXPECT_EQ(createDevice(dev), Result::NoDevice);
    EXPECT_FALSE(dev);
    std::unique_ptr<WaveIn> in;
    EXPECT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in), Result::NoDevice);
    EXPECT_EQ(outputDeviceCount(), 0);
    EXPECT_EQ(mixerCount(), 0);
    EXPECT_EQ(playSystemSound(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't',
                                                   ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2,
                                                   0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 0, 2, 0}),
              Result::NoDevice);
    // TearDown only restores the backend selection, so the dummy driver is set back here for
    // whatever runs next.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace yx::snd
