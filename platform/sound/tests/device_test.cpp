// Opening the output: scripted failures, "no device", the primary format and its clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/sound/tests/sound_fixture.h"

namespace yx::snd::testing {
namespace {

using Devices = VirtualSound;

// Exactly two creations are scripted to fail, each returning NoDevice with d left empty; the third
// succeeds, and devicesOpen drops back to 0 once the unique_ptr is reset.
TEST_F(Devices, ScriptedFailuresMakeTheNextCreationsFail) {
    virtualBackend().failNextCreations(2);
    std::unique_ptr<Device> d;
    EXPECT_EQ(createDevice(d), Result::NoDevice);
    EXPECT_FALSE(d);
    EXPECT_EQ(createDevice(d), Result::NoDevice);
    EXPECT_EQ(createDevice(d), Result::Ok);  // the caller's third try works
    ASSERT_TRUE(d);
    EXPECT_EQ(virtualBackend().devicesOpen(), 1);
    d.reset();
    EXPECT_EQ(virtualBackend().devicesOpen(), 0);
}

// Without an output, creation reports NoDevice, and resultText must give this exact text for that
// code.
TEST_F(Devices, NoDeviceIsReportedAsDeviceCouldNotBeCreated) {
    VirtualConfig cfg;
    cfg.outputAvailable = false;
    SetUpWith(cfg);
    std::unique_ptr<Device> d;
    const Result r = createDevice(d);
    EXPECT_EQ(r, Result::NoDevice);
    EXPECT_EQ(std::string(resultText(r)), "device could not be created");
    EXPECT_FALSE(d);
}

TEST_F(Devices, PrimaryFormatStartsAsConfiguredAndIsForcedAtThePriorityLevel) {
    VirtualConfig cfg;
    cfg.initialPrimary = pcmFormat(22050, 1, 8);
    SetUpWith(cfg);
    WaveFormat f;
    ASSERT_EQ(device().getPrimaryFormat(f), Result::Ok);
    EXPECT_EQ(f, pcmFormat(22050, 1, 8));
    const WaveFormat wanted = pcmFormat(44100, 2, 16);
    EXPECT_EQ(device().setPrimaryFormat(wanted), Result::PriorityNeeded);
    ASSERT_EQ(device().setCooperativeLevel(0x1234, CooperativeLevel::Priority), Result::Ok);
    // A block alignment of 3 cannot hold a frame of two 16-bit channels, so it is rejected even at
    // the priority level.
    WaveFormat broken = wanted;
    broken.blockAlign = 3;
    EXPECT_EQ(device().setPrimaryFormat(broken), Result::InvalidParam);
    ASSERT_EQ(device().setPrimaryFormat(wanted), Result::Ok);
    ASSERT_EQ(device().setCooperativeLevel(0x1234, CooperativeLevel::Normal), Result::Ok);
    ASSERT_EQ(device().getPrimaryFormat(f), Result::Ok);
    EXPECT_EQ(f, wanted);
    EXPECT_EQ(virtualBackend().primaryFormat(), wanted);
}

// mix(1000) at 22050 Hz adds exactly 1000 to the device clock. The looping buffer moves twice as
// fast, 2000 of its frames, which at 2 bytes each put the play cursor at byte 4000.
TEST_F(Devices, BuffersAdvanceAtTheirRateOnTheDeviceClock) {
    VirtualConfig cfg;
    cfg.initialPrimary = pcmFormat(22050, 2, 16);
    SetUpWith(cfg);
    auto b = makeBuffer(std::vector<int16_t>(10000, 5));
    ASSERT_EQ(b->play(true), Result::Ok);
    const int64_t start = device().frameClock();
    mix(1000);
    EXPECT_EQ(device().frameClock() - start, 1000);
    EXPECT_EQ(virtualBackend().frameClock(), device().frameClock());
    EXPECT_EQ(playCursor(*b), 2000u * 2);  // 44100 Hz data on a 22050 Hz clock
}

// Two advances of 70 would make 140 frames, but only the 100-frame limit is kept: 200 samples, two
// per frame. The 50-sample buffer loops, so the last kept sample is still 3.
TEST_F(Devices, RecordingStopsGrowingAtItsLimit) {
    VirtualConfig cfg;
    cfg.recordLimitFrames = 100;
    SetUpWith(cfg);
    auto b = makeBuffer(std::vector<int16_t>(50, 3));
    ASSERT_EQ(b->play(true), Result::Ok);
    virtualBackend().advanceFrames(70);
    virtualBackend().advanceFrames(70);
    const auto kept = virtualBackend().takeRecorded();
    EXPECT_EQ(kept.size(), 200u);
    EXPECT_EQ(kept.back(), 3);
    EXPECT_EQ(mix(10).size(), 20u);  // a take makes room again
}

// The fixture holds its own reference in buffers_, so both it and b must go before the count
// reaches 0; the device is released too before reset is expected to succeed.
TEST_F(Devices, ResetIsRefusedWhileBuffersLive) {
    auto b = makeBuffer(std::vector<int16_t>(10, 0));
    EXPECT_EQ(virtualBackend().buffersAlive(), 1);
    EXPECT_FALSE(virtualBackend().reset());
    b.reset();
    buffers_.clear();
    EXPECT_EQ(virtualBackend().buffersAlive(), 0);
    device_.reset();
    EXPECT_TRUE(virtualBackend().reset());
}

TEST(SoundBackend, SelectionFollowsTheSetting) {
    selectBackend(BackendKind::Real);
    EXPECT_EQ(selectedBackend(), BackendKind::Real);
    selectBackend(BackendKind::Virtual);
    EXPECT_EQ(selectedBackend(), BackendKind::Virtual);
}

TEST(SoundFormats, FlagsAndValidity) {
    EXPECT_EQ(formatFlagOf(pcmFormat(44100, 2, 16)), uint32_t{kFormat44S16});
    EXPECT_EQ(formatFlagOf(pcmFormat(44100, 1, 16)), uint32_t{kFormat44M16});
    EXPECT_EQ(formatFlagOf(pcmFormat(44100, 1, 8)), uint32_t{kFormat44M08});
    EXPECT_EQ(formatFlagOf(pcmFormat(22050, 1, 8)), uint32_t{kFormat22M08});
    EXPECT_EQ(formatFlagOf(pcmFormat(48000, 2, 16)), 0u);
    // Validity does not need a flag: 37800 Hz mono 16-bit is valid, while 3 channels, 24 bits or
    // 50 Hz are not.
    EXPECT_TRUE(isValidPcm(pcmFormat(37800, 1, 16)));
    EXPECT_FALSE(isValidPcm(pcmFormat(44100, 3, 16)));
    EXPECT_FALSE(isValidPcm(pcmFormat(44100, 2, 24)));
    EXPECT_FALSE(isValidPcm(pcmFormat(50, 2, 16)));
    // Gain is in hundredths of a decibel: −2000 is −20 dB, and 10^(−20/20) = 0.1; at −10000 it
    // must be exactly 0 rather than 10^−5.
    EXPECT_FLOAT_EQ(gainOfHundredthsDb(-2000), 0.1f);
    EXPECT_EQ(gainOfHundredthsDb(-10000), 0.0f);
}

}  // namespace
}  // namespace yx::snd::testing
