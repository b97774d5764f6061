// Wave input on the virtual device: scripted data, done flags, byte counts, stop and reset.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "platform/sound/tests/sound_fixture.h"
#include "platform/sound/wave_io.h"

namespace yx::snd::testing {
namespace {

// Four 100-byte headers added to an open, mono 16-bit 44100 Hz input.
class WaveInput : public VirtualSound {
protected:
    void SetUp() override {
        // The base SetUp runs first so the backend is reset before the input is opened.
        VirtualSound::SetUp();
        ASSERT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in_), Result::Ok);
        for (size_t i = 0; i < headers_.size(); ++i) {
            // Each header points at its own 100 bytes and is prepared and then added, so they
            // queue in order 0 to 3.
            headers_[i].data = storage_[i].data();
            headers_[i].bufferLength = 100;
            ASSERT_EQ(in_->prepare(headers_[i]), Result::Ok);
            ASSERT_EQ(in_->add(headers_[i]), Result::Ok);
        }
    }
    void TearDown() override {
        // The input is closed before the base teardown so it does not outlive the test.
        in_.reset();
        VirtualSound::TearDown();
    }
    bool done(size_t i) const { return headers_[i].flags.load(std::memory_order_acquire) & kHeaderDone; }
    uint32_t recorded(size_t i) const { return headers_[i].bytesRecorded.load(); }

    std::unique_ptr<WaveIn> in_;
    // Zero-filled, so bytes no capture reaches read as 0.
    std::array<std::array<uint8_t, 100>, 4> storage_{};
    std::array<WaveHeader, 4> headers_;
};

TEST_F(WaveInput, ScriptedDataFillsTheHeadersInOrder) {
    std::vector<uint8_t> script(350);
    // The values 1 to 350 in a uint8_t wrap past 255 back to 0.
    std::iota(script.begin(), script.end(), uint8_t{1});
    virtualBackend().scriptCapture(script);
    // Bytes captured before start still consume the script, so the first byte recorded is
    // script[10], as the loop below checks.
    virtualBackend().captureBytes(10);  // not started: these ten bytes are lost
    EXPECT_EQ(recorded(0), 0u);
    virtualBackend().scriptCapture(std::vector<uint8_t>(10, 0xEE));  // after the script
    ASSERT_EQ(in_->start(), Result::Ok);
    // Three hundred bytes fill headers 0 to 2 and the last 40 go into header 3; this uses up the
    // first script.
    virtualBackend().captureBytes(340);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(done(i)) << i;
        EXPECT_EQ(recorded(i), 100u) << i;
        EXPECT_FALSE(headers_[i].flags & kHeaderInQueue);
    }
    EXPECT_FALSE(done(3));
    EXPECT_EQ(recorded(3), 40u);
    for (size_t k = 0; k < 340; ++k) EXPECT_EQ(storage_[k / 100][k % 100], script[k + 10]) << k;
    uint32_t pos = 0;
    ASSERT_EQ(in_->position(pos), Result::Ok);
    EXPECT_EQ(pos, 340u);

    // Of these 20 bytes the queued ten 0xEE come first at offsets 40 to 49, then silence from 50.
    virtualBackend().captureBytes(20);  // the scripted tail, then silence
    EXPECT_EQ(storage_[3][40], 0xEE);
    EXPECT_EQ(storage_[3][49], 0xEE);
    EXPECT_EQ(storage_[3][50], 0);
    // Stop hands back the partly filled header as done with its 60 bytes; the later unprepares
    // succeed because nothing is queued any more.
    ASSERT_EQ(in_->stop(), Result::Ok);  // the partly filled header comes back
    EXPECT_TRUE(done(3));
    EXPECT_EQ(recorded(3), 60u);
    for (auto& h : headers_) EXPECT_EQ(in_->unprepare(h), Result::Ok);
}

TEST_F(WaveInput, ResetReturnsEveryQueuedHeaderDone) {
    ASSERT_EQ(in_->start(), Result::Ok);
    virtualBackend().captureBytes(10);
    // A header still in the queue cannot be unprepared.
    EXPECT_EQ(in_->unprepare(headers_[0]), Result::StillPlaying);
    ASSERT_EQ(in_->reset(), Result::Ok);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(done(i)) << i;
    EXPECT_EQ(recorded(0), 10u);
    EXPECT_EQ(recorded(1), 0u);
    // Starts at 1 so the check sees that position really writes 0 after reset.
    uint32_t pos = 1;
    ASSERT_EQ(in_->position(pos), Result::Ok);
    EXPECT_EQ(pos, 0u);
    virtualBackend().captureBytes(10);  // stopped: nothing more arrives
    EXPECT_EQ(recorded(0), 10u);
}

TEST_F(WaveInput, StopKeepsEmptyHeadersQueuedAndRequeueWorks) {
    ASSERT_EQ(in_->start(), Result::Ok);
    ASSERT_EQ(in_->stop(), Result::Ok);
    // Stopping with nothing recorded returns nothing; header 0 stays queued.
    EXPECT_FALSE(done(0));  // nothing recorded: the header stays queued
    ASSERT_EQ(in_->start(), Result::Ok);
    virtualBackend().captureBytes(100);
    ASSERT_TRUE(done(0));
    // The caller's collect step: unprepare, prepare and add again at the back.
    ASSERT_EQ(in_->unprepare(headers_[0]), Result::Ok);
    ASSERT_EQ(in_->prepare(headers_[0]), Result::Ok);
    // Re-added at the back, header 0 now comes after 1 to 3, so the next 300 bytes fill those
    // three and leave it empty.
    ASSERT_EQ(in_->add(headers_[0]), Result::Ok);
    EXPECT_FALSE(done(0));
    EXPECT_EQ(recorded(0), 0u);
    virtualBackend().captureBytes(300);
    EXPECT_TRUE(done(1) && done(2) && done(3));
    EXPECT_FALSE(done(0));
}

TEST_F(VirtualSound, WaveInputRefusesBadHeadersAndMissingDevices) {
    std::unique_ptr<WaveIn> in;
    ASSERT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in), Result::Ok);
    WaveHeader h;
    // A default header has no data pointer; a header never prepared is refused by add.
    EXPECT_EQ(in->prepare(h), Result::InvalidParam);  // no data
    uint8_t data[8];
    h.data = data;
    h.bufferLength = sizeof data;
    EXPECT_EQ(in->add(h), Result::NotPrepared);
    in.reset();

    // Only device index 0 exists in the default config, and 12 bits is neither 8 nor 16.
    EXPECT_EQ(openWaveIn(1, pcmFormat(44100, 1, 16), in), Result::NoDevice);
    EXPECT_EQ(openWaveIn(0, pcmFormat(44100, 1, 12), in), Result::InvalidParam);
    VirtualConfig none;
    none.inputDevices = 0;
    SetUpWith(none);
    EXPECT_EQ(inputDeviceCount(), 0);
    EXPECT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in), Result::NoDevice);
    EXPECT_FALSE(in);
}

TEST_F(VirtualSound, WaveInputCanBeBusyWhileOutputIsOpen) {
    VirtualConfig cfg;
    cfg.inputBusyWhileOutput = true;
    SetUpWith(cfg);
    // Opening the output device is what makes the input report Busy under this config.
    device();
    std::unique_ptr<WaveIn> in;
    EXPECT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in), Result::Busy);
    device_.reset();  // the caller releases its output and tries again
    EXPECT_EQ(openWaveIn(0, pcmFormat(44100, 1, 16), in), Result::Ok);
}

}  // namespace
}  // namespace yx::snd::testing
