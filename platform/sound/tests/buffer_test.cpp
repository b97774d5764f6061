// Buffers on the virtual device: exact output, cursors, resampling, gains and saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "platform/sound/tests/sound_fixture.h"

namespace yx::snd::testing {
namespace {

// Sample i is start + i * step. With the defaults, 1000 samples run from -15000 to 13971, inside
// the 16-bit range.
std::vector<int16_t> ramp(size_t n, int start = -15000, int step = 29) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(start + static_cast<int>(i) * step);
    return v;
}

using Buffers = VirtualSound;

// A mono 16-bit buffer of 1000 samples, mixed over 1500 frames in four uneven blocks. The mixer's
// output is stereo, and the mono sample appears on both channels.
TEST_F(Buffers, OneShotMonoPlaysExactSamplesOnBothChannelsThenSilence) {
    const auto src = ramp(1000);
    auto b = makeBuffer(src);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->play(false), Result::Ok);
    // Uneven blocks: the block boundaries must not show in the output.
    std::vector<int16_t> out;
    for (uint32_t n : {333u, 1u, 700u, 466u}) {
        const auto part = mix(n);
        out.insert(out.end(), part.begin(), part.end());
    }
    const auto left = channel(out, 0), right = channel(out, 1);
    ASSERT_EQ(left.size(), 1500u);
    for (size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(left[i], src[i]) << "frame " << i;
        ASSERT_EQ(right[i], src[i]) << "frame " << i;
    }
    // OR-ing the two channels gives zero only when both are zero.
    for (size_t i = 1000; i < 1500; ++i) ASSERT_EQ(left[i] | right[i], 0) << "frame " << i;
    EXPECT_EQ(b->status(), 0u);
    EXPECT_EQ(playCursor(*b), 0u);  // a finished one-shot reads 0
    // Counts only the bytes that were played, 1000 samples times 2, and not the 500 silent frames
    // mixed after the end.
    EXPECT_EQ(b->consumedBytes(), 2000u);
    // Played again, it starts from the top.
    ASSERT_EQ(b->play(false), Result::Ok);
    EXPECT_EQ(channel(mix(3), 0), (std::vector<int16_t>{src[0], src[1], src[2]}));
}

TEST_F(Buffers, LoopingCursorWrapsAtBufferSize) {
    // 200 interleaved samples make 100 stereo frames of 4 bytes each, 400 bytes in all.
    const auto src = ramp(200, 100, 3);  // stereo: 100 frames
    auto b = makeBuffer(src, 2);
    ASSERT_EQ(b->play(true), Result::Ok);
    EXPECT_EQ(b->status(), kStatusPlaying | kStatusLooping);
    struct Step {
        uint32_t frames;
        uint32_t cursor;  // bytes after the step
    };
    uint32_t total = 0;
    // Trace of the cursor: 99 frames give 396; one more reaches 400, which wraps to 0; 150 frames
    // land on frame 50 (byte 200); 1000 frames are ten whole laps and stay at 200; 51 frames from
    // frame 50 reach 101, which is frame 1 (byte 4).
    for (const Step& s : {Step{0, 0}, Step{99, 396}, Step{1, 0}, Step{150, 200}, Step{1000, 200}, Step{51, 4}}) {
        const auto out = mix(s.frames);
        for (uint32_t i = 0; i < s.frames; ++i) {
            const uint32_t f = (total + i) % 100;
            ASSERT_EQ(out[2 * i], src[2 * f]);
            ASSERT_EQ(out[2 * i + 1], src[2 * f + 1]);
        }
        total += s.frames;
        EXPECT_EQ(playCursor(*b), s.cursor) << "after " << total << " frames";
    }
    // Unlike the cursor, the byte count keeps growing across wraps: 1301 frames times 4 is 5204.
    EXPECT_EQ(b->consumedBytes(), uint64_t{total} * 4);
}

TEST_F(Buffers, SetCurrentPositionWhilePlayingMovesTheNextMixedFrame) {
    const auto src = ramp(1000);
    auto b = makeBuffer(src);
    ASSERT_EQ(b->play(true), Result::Ok);
    mix(10);
    // Byte 1000 of a mono 16-bit buffer is frame 500.
    ASSERT_EQ(b->setCurrentPosition(500 * 2), Result::Ok);
    EXPECT_EQ(playCursor(*b), 1000u);
    auto out = channel(mix(3), 0);
    EXPECT_EQ(out, (std::vector<int16_t>{src[500], src[501], src[502]}));
    // 3 frames after frame 500 is frame 503, which is byte 1006.
    EXPECT_EQ(playCursor(*b), 503u * 2);
    // An odd byte offset is rounded down to the frame; beyond the end is refused.
    ASSERT_EQ(b->setCurrentPosition(21), Result::Ok);
    EXPECT_EQ(channel(mix(1), 0).front(), src[10]);
    // An offset equal to the buffer's size (2000 bytes) already counts as beyond the end.
    EXPECT_EQ(b->setCurrentPosition(2000), Result::InvalidParam);
}

TEST_F(Buffers, StopKeepsTheCursorAndPlayResumesThere) {
    const auto src = ramp(1000);
    auto b = makeBuffer(src);
    ASSERT_EQ(b->play(true), Result::Ok);
    mix(100);
    ASSERT_EQ(b->stop(), Result::Ok);
    EXPECT_EQ(b->status(), 0u);
    // While the buffer is stopped, mixing gives silence and the cursor stays at byte 200 (frame
    // 100).
    const auto silent = mix(50);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(playCursor(*b), 200u);
    ASSERT_EQ(b->play(true), Result::Ok);
    EXPECT_EQ(channel(mix(2), 0), (std::vector<int16_t>{src[100], src[101]}));
}

// A on the left only, B on the right only: equal channels mean sample-aligned playback.
class AlignedPair : public VirtualSound {
protected:
    // Both buffers hold the same ramp and are panned fully to opposite sides, so each output
    // channel carries exactly one buffer.
    void SetUp() override {
        VirtualSound::SetUp();
        src_ = ramp(997, -20000, 37);
        a_ = makeBuffer(src_);
        b_ = makeBuffer(src_);
        ASSERT_EQ(a_->setPan(kPanLeft), Result::Ok);
        ASSERT_EQ(b_->setPan(kPanRight), Result::Ok);
    }
    void expectInStep(uint32_t frames) {
        const auto out = mix(frames);
        ASSERT_EQ(channel(out, 0), channel(out, 1));
    }
    std::vector<int16_t> src_;
    std::shared_ptr<Buffer> a_, b_;
};

TEST_F(AlignedPair, CopyingOneCursorToAnotherGivesSampleAlignedOutput) {
    ASSERT_EQ(a_->play(true), Result::Ok);
    mix(137);
    ASSERT_EQ(b_->play(true), Result::Ok);
    mix(59);  // now B runs 137 frames behind
    // Moving B to A's cursor is expected to bring B back into step with A, so both channels then
    // match frame for frame.
    ASSERT_EQ(b_->setCurrentPosition(playCursor(*a_)), Result::Ok);
    expectInStep(3000);
}

TEST_F(AlignedPair, BuffersStartedBackToBackStayInStep) {
    ASSERT_EQ(a_->play(true), Result::Ok);
    ASSERT_EQ(b_->play(true), Result::Ok);
    expectInStep(2500);
    // The same frequency change on both keeps them together.
    ASSERT_EQ(a_->setFrequency(37800 + 117), Result::Ok);
    ASSERT_EQ(b_->setFrequency(37800 + 117), Result::Ok);
    expectInStep(2500);
}

TEST_F(Buffers, HalfRatePlaysEachSourceFrameTwiceAsLong) {
    std::vector<int16_t> src(400, 0);
    for (size_t i = 0; i < src.size(); i += 10) src[i] = 16000;
    auto b = makeBuffer(src);
    // At 22050 Hz each output frame advances half a source frame, so 400 source frames last 800
    // output frames.
    ASSERT_EQ(b->setFrequency(22050), Result::Ok);
    ASSERT_EQ(b->play(false), Result::Ok);
    const auto out = channel(mix(900), 0);
    for (size_t k = 0; k < 800; ++k) {
        // Even output frames land on source frames; odd ones halfway between.
        const int expected = k % 2 == 0 ? src[k / 2] : (src[k / 2] + (k / 2 + 1 < 400 ? src[k / 2 + 1] : 0)) / 2;
        ASSERT_EQ(out[k], expected) << "frame " << k;
    }
    // The impulses come every 20 frames instead of 10.
    for (size_t k = 0; k < 800; ++k) EXPECT_EQ(out[k] == 16000, k % 20 == 0) << "frame " << k;
    for (size_t k = 800; k < 900; ++k) ASSERT_EQ(out[k], 0);
    EXPECT_EQ(b->status(), 0u);
    // 400 source samples times 2 bytes, even though 800 frames were mixed.
    EXPECT_EQ(b->consumedBytes(), 800u);
}

// An independent reference: linear interpolation in double precision.
double resampled(const std::vector<int16_t>& s, double pos) {
    // Indices wrap modulo the length, as the looping buffer does.
    const size_t n = s.size();
    const size_t i = static_cast<size_t>(pos);
    const double f = pos - static_cast<double>(i);
    return s[i % n] + (s[(i + 1) % n] - s[i % n]) * f;
}

TEST_F(Buffers, ResampledToneIsContinuousAcrossBlockBoundaries) {
    const size_t n = 1000;  // ten periods of a 441 Hz tone at 44100
    std::vector<int16_t> tone(n);
    for (size_t i = 0; i < n; ++i) tone[i] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * i / 100.0)));
    auto b = makeBuffer(tone);
    // At 37937 Hz each output frame steps about 0.86 source frames.
    const uint32_t rate = 37800 + 137;
    ASSERT_EQ(b->setFrequency(rate), Result::Ok);
    ASSERT_EQ(b->play(true), Result::Ok);
    std::vector<int16_t> out;
    for (uint32_t block : {1u, 7u, 512u, 333u, 1024u, 1500u, 99u, 2048u}) {
        const auto part = channel(mix(block), 0);
        out.insert(out.end(), part.begin(), part.end());
    }
    const double step = rate / 44100.0;
    double maxStep = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        // The tolerance allows for rounding of the interpolated value to an integer sample.
        ASSERT_NEAR(out[k], resampled(tone, k * step), 1.01) << "frame " << k;
        if (k) maxStep = std::max(maxStep, std::abs(double(out[k]) - out[k - 1]));
    }
    // The steepest slope of the tone at this rate, plus rounding.
    EXPECT_LE(maxStep, 12000 * 2 * M_PI / 100.0 * step + 2);
}

TEST_F(Buffers, FrequencyChangeWhilePlayingDoesNotJump) {
    std::vector<int16_t> src(4000);
    // src[i] is -2000 + i, so each frame changes the value by exactly 1.
    std::iota(src.begin(), src.end(), int16_t{-2000});  // a slope: a jump would show
    auto b = makeBuffer(src);
    ASSERT_EQ(b->play(true), Result::Ok);
    auto before = channel(mix(100), 0);
    ASSERT_EQ(b->setFrequency(22050), Result::Ok);
    EXPECT_EQ(b->frequency(), 22050u);
    auto after = channel(mix(10), 0);
    EXPECT_EQ(before.back(), src[99]);
    // The new rate starts where the old one stopped: 100, 100.5, 101, ...
    for (size_t k = 0; k < after.size(); ++k) EXPECT_NEAR(after[k], src[100] + k * 0.5, 0.51) << k;
    // 100 frames at the original rate and 10 frames at half rate move 105 source frames, which is
    // 210 bytes.
    EXPECT_EQ(playCursor(*b), 105u * 2);
    ASSERT_EQ(b->setFrequency(kFrequencyOriginal), Result::Ok);
    EXPECT_EQ(b->frequency(), 44100u);
}

// Volume and pan are in hundredths of a decibel. For example, -600 gives 10^(-6/20), which is
// 10^-0.3. Pan 3000 cuts the left side by 30 dB, and ±10000 silences one side. In the last case
// the left side gets the volume and pan cuts together, 10^-1.8.
struct GainCase {
    int32_t volume, pan;
    double left, right;  // expected linear gains
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << "volume " << c.volume << " pan " << c.pan; }

class Gains : public VirtualSound, public ::testing::WithParamInterface<GainCase> {};

TEST_P(Gains, VolumeAndPanFollowTheDecibelLaw) {
    const GainCase c = GetParam();
    const int16_t level = 20000;
    auto b = makeBuffer(std::vector<int16_t>(100, level));
    ASSERT_EQ(b->setVolume(c.volume), Result::Ok);
    ASSERT_EQ(b->setPan(c.pan), Result::Ok);
    EXPECT_EQ(b->volume(), c.volume);
    EXPECT_EQ(b->pan(), c.pan);
    ASSERT_EQ(b->play(true), Result::Ok);
    const auto out = mix(50);
    for (int ch = 0; ch < 2; ++ch) {
        const double want = level * (ch == 0 ? c.left : c.right);
        // The tolerance is 1% of the expected value, but never less than one step of the sample.
        for (int16_t s : channel(out, ch)) ASSERT_NEAR(s, want, std::max(1.0, want * 0.01)) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DecibelLaw, Gains,
    ::testing::Values(GainCase{0, 0, 1, 1}, GainCase{-600, 0, std::pow(10, -0.3), std::pow(10, -0.3)},
                      GainCase{0, -10000, 1, 0}, GainCase{0, 10000, 0, 1},
                      GainCase{0, 3000, std::pow(10, -1.5), 1}, GainCase{0, -3000, 1, std::pow(10, -1.5)},
                      GainCase{-10000, 0, 0, 0}, GainCase{-600, 3000, std::pow(10, -1.8), std::pow(10, -0.3)}));

TEST_F(Buffers, SumSaturatesAtSixteenBits) {
    std::vector<int16_t> loud;
    // Two equal buffers are summed. 32767 + 32767 and 20000 + 20000 clip to 32767, and the
    // negative sums clip to -32768.
    for (int i = 0; i < 50; ++i) loud.insert(loud.end(), {32767, -32768, 20000, -20000});
    auto a = makeBuffer(loud);
    auto b = makeBuffer(loud);
    ASSERT_EQ(a->play(true), Result::Ok);
    ASSERT_EQ(b->play(true), Result::Ok);
    const auto out = channel(mix(8), 1);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32768, 32767, -32768, 32767, -32768}));
}

TEST_F(Buffers, ControlsOutOfRangeOrNotRequestedAreRefused) {
    auto b = makeBuffer(std::vector<int16_t>(100, 1));
    // Accepted ranges shown here: volume from -10000 to 0, pan from -10000 to 10000, frequency
    // from 100 to 200000 Hz.
    EXPECT_EQ(b->setVolume(1), Result::InvalidParam);
    EXPECT_EQ(b->setVolume(-10001), Result::InvalidParam);
    EXPECT_EQ(b->setPan(10001), Result::InvalidParam);
    EXPECT_EQ(b->setFrequency(99), Result::InvalidParam);
    EXPECT_EQ(b->setFrequency(200001), Result::InvalidParam);

    BufferDesc plain;
    plain.flags = 0;
    plain.bytes = 400;
    plain.format = pcmFormat(44100, 1, 16);
    std::shared_ptr<Buffer> p;
    ASSERT_EQ(device().createBuffer(plain, p), Result::Ok);
    // A buffer created with no flags has no volume, pan or frequency control.
    EXPECT_EQ(p->setVolume(-100), Result::Unsupported);
    EXPECT_EQ(p->setPan(100), Result::Unsupported);
    EXPECT_EQ(p->setFrequency(22050), Result::Unsupported);

    // For stereo 16-bit, 0 and 2 bytes are less than one 4-byte frame, 401 is not a whole number
    // of frames, and 0x10000000 is over the size limit. A refused creation leaves the output
    // pointer empty.
    for (uint32_t bytes : {0u, 2u, 401u, 0x10000000u}) {
        BufferDesc bad = plain;
        bad.format = pcmFormat(44100, 2, 16);
        bad.bytes = bytes;
        EXPECT_EQ(device().createBuffer(bad, p), Result::InvalidParam) << bytes;
        EXPECT_FALSE(p);
    }
    BufferDesc adpcm = plain;
    // Format tag 2 is not PCM, so the buffer is refused.
    adpcm.format.formatTag = 2;
    EXPECT_EQ(device().createBuffer(adpcm, p), Result::InvalidParam);
}

TEST_F(Buffers, LockSplitsAtTheEndAndUnlockPublishesWhatWasWritten) {
    auto b = makeBuffer(std::vector<int16_t>(100, 0));  // 200 bytes
    LockRegions r;
    // 100 bytes from offset 150 in a 200-byte buffer split into 50 bytes at the end and 50 bytes
    // from the start.
    ASSERT_EQ(b->lock(150, 100, r), Result::Ok);
    EXPECT_EQ(r.bytes1, 50u);
    EXPECT_EQ(r.bytes2, 50u);
    EXPECT_NE(r.ptr2, nullptr);
    std::vector<int16_t> a(25, 111), c(25, 222);
    std::memcpy(r.ptr1, a.data(), 50);
    std::memcpy(r.ptr2, c.data(), 50);
    LockRegions partial = r;
    partial.bytes2 = 20;  // only 10 samples of the second region count
    ASSERT_EQ(b->unlock(partial), Result::Ok);
    ASSERT_EQ(b->play(true), Result::Ok);
    const auto out = channel(mix(100), 0);
    for (size_t i = 0; i < 100; ++i) {
        // The second region wrote samples 0 to 24, but only its first 20 bytes, samples 0 to 9,
        // were published. The first region's samples 75 to 99 stay at 111, and the rest stay at 0.
        const int16_t want = i < 10 ? 222 : (i >= 75 ? 111 : 0);
        ASSERT_EQ(out[i], want) << i;
    }

    EXPECT_EQ(b->lock(200, 4, r), Result::InvalidParam);
    EXPECT_EQ(b->lock(0, 0, r), Result::InvalidParam);
    EXPECT_EQ(b->lock(0, 201, r), Result::InvalidParam);
    // With kLockEntireBuffer the offset and length are ignored, and the whole 200 bytes come back.
    ASSERT_EQ(b->lock(10, 0, r, kLockEntireBuffer), Result::Ok);
    EXPECT_EQ(r.bytes1 + r.bytes2, 200u);
    int16_t foreign[4] = {};
    // unlock refuses a pointer from outside the buffer, and a length that runs past the buffer.
    EXPECT_EQ(b->unlock(LockRegions{foreign, 8, nullptr, 0}), Result::InvalidParam);
    EXPECT_EQ(b->unlock(LockRegions{r.ptr1, 1000, nullptr, 0}), Result::InvalidParam);
}

// Writes that start and end anywhere inside the mixer's storage change exactly the
// samples written: the neighbours on either side keep their values.
TEST_F(Buffers, WritesOfAnyOffsetAndLengthChangeOnlyTheirSamples) {
    // model holds the 16-bit value each sample is expected to play. 8-bit writes map v to (v -
    // 128) * 256.
    for (const int bits : {16, 8}) {
        const uint32_t bytesPerSample = bits / 8;
        const uint32_t samples = 37;  // not a multiple of anything the layer groups by
        BufferDesc d;
        d.format = pcmFormat(44100, 1, bits);
        d.bytes = samples * bytesPerSample;
        std::shared_ptr<Buffer> b;
        ASSERT_EQ(device().createBuffer(d, b), Result::Ok);
        std::vector<int16_t> model(samples, 0);
        int16_t next = 1;
        // 81 overlapping writes, with offsets 0 to 8 and lengths 1 to 9, so later writes overwrite
        // earlier ones. None reaches past sample 16 of 37.
        for (uint32_t offset = 0; offset < 9; ++offset) {
            for (uint32_t count = 1; count <= 9; ++count) {
                LockRegions r;
                ASSERT_EQ(b->lock(offset * bytesPerSample, count * bytesPerSample, r), Result::Ok);
                for (uint32_t k = 0; k < count; ++k, ++next) {
                    const uint32_t at = offset + k;
                    if (bits == 8) {
                        const auto v = static_cast<uint8_t>(next % 256);
                        static_cast<uint8_t*>(r.ptr1)[k] = v;
                        model[at] = static_cast<int16_t>((v - 128) * 256);
                    } else {
                        const auto v = static_cast<int16_t>(next * 97);
                        std::memcpy(static_cast<uint8_t*>(r.ptr1) + 2 * k, &v, 2);
                        model[at] = v;
                    }
                }
                ASSERT_EQ(b->unlock(r), Result::Ok);
            }
        }
        // Rewinding and playing once lets exactly the 37 samples be heard.
        ASSERT_EQ(b->setCurrentPosition(0), Result::Ok);
        ASSERT_EQ(b->play(false), Result::Ok);
        const auto heard = channel(mix(samples), 0);
        for (uint32_t i = 0; i < samples; ++i) {
            // Samples never written play silence (8-bit ones were staged at their midpoint).
            ASSERT_EQ(heard[i], model[i]) << bits << "-bit sample " << i;
        }
    }
}

// write() is a lock, copy and unlock in one: it wraps at the end, completes a cut 16-bit
// sample from what the buffer held, and a later lock() shows what it wrote.
TEST_F(Buffers, WriteWrapsCompletesCutSamplesAndIsSeenByTheNextLock) {
    auto b = makeBuffer(std::vector<int16_t>(10, 5));  // 20 bytes
    const std::vector<int16_t> v = {101, 102, 103, 104};
    // 8 bytes from offset 16 of a 20-byte buffer fill bytes 16 to 19 (samples 8 and 9), then wrap
    // to bytes 0 to 3 (samples 0 and 1).
    ASSERT_EQ(b->write(16, v.data(), 8), Result::Ok);  // samples 8, 9, then 0, 1
    const int16_t cut = 0x1234;
    // An odd length: only the low byte of sample 4 is written, its high byte stays 0x00.
    ASSERT_EQ(b->write(8, &cut, 1), Result::Ok);
    // Refused: an offset equal to the size, a length larger than the buffer, and a null source.
    EXPECT_EQ(b->write(20, v.data(), 2), Result::InvalidParam);
    EXPECT_EQ(b->write(0, v.data(), 22), Result::InvalidParam);
    EXPECT_EQ(b->write(0, nullptr, 2), Result::InvalidParam);
    ASSERT_EQ(b->play(false), Result::Ok);
    const std::vector<int16_t> want = {103, 104, 5, 5, 0x0034, 5, 5, 5, 101, 102};
    EXPECT_EQ(channel(mix(10), 0), want);

    LockRegions r;
    ASSERT_EQ(b->lock(0, 20, r), Result::Ok);
    std::vector<int16_t> seen(10);
    std::memcpy(seen.data(), r.ptr1, 20);
    EXPECT_EQ(seen, want);
    // An empty region set is accepted as an unlock.
    ASSERT_EQ(b->unlock(LockRegions{}), Result::Ok);

    // Eight-bit buffers read back the bytes written.
    BufferDesc d;
    d.format = pcmFormat(44100, 1, 8);
    d.bytes = 6;
    std::shared_ptr<Buffer> e;
    ASSERT_EQ(device().createBuffer(d, e), Result::Ok);
    const uint8_t bytes[3] = {0, 255, 140};
    // Bytes 0 and 255 land at offsets 4 and 5, and 140 wraps to offset 0. The unwritten bytes read
    // back as the 8-bit midpoint, 128.
    ASSERT_EQ(e->write(4, bytes, 3), Result::Ok);
    ASSERT_EQ(e->lock(0, 6, r), Result::Ok);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(r.ptr1), static_cast<uint8_t*>(r.ptr1) + 6),
              (std::vector<uint8_t>{140, 128, 128, 128, 0, 255}));
}

TEST_F(Buffers, WritingAheadOfTheWriteCursorWhilePlayingIsHeard) {
    auto b = makeBuffer(std::vector<int16_t>(1000, 0));
    ASSERT_EQ(b->play(true), Result::Ok);
    mix(300);
    LockRegions r;
    // After 300 mixed frames, offset 0 relative to the write cursor is the very next frame mixed,
    // so the 10 written samples are heard at once.
    ASSERT_EQ(b->lock(0, 20, r, kLockFromWriteCursor), Result::Ok);
    std::vector<int16_t> v(10, 777);
    std::memcpy(r.ptr1, v.data(), 20);
    ASSERT_EQ(b->unlock(r), Result::Ok);
    const auto out = channel(mix(12), 0);
    EXPECT_EQ(out, (std::vector<int16_t>{777, 777, 777, 777, 777, 777, 777, 777, 777, 777, 0, 0}));
}

TEST_F(Buffers, EightBitBuffersPlayCentredOnZero) {
    BufferDesc d;
    d.format = pcmFormat(44100, 1, 8);
    d.bytes = 4;
    std::shared_ptr<Buffer> b;
    ASSERT_EQ(device().createBuffer(d, b), Result::Ok);
    LockRegions r;
    ASSERT_EQ(b->lock(0, 4, r), Result::Ok);
    const uint8_t v[4] = {128, 255, 0, 192};
    std::memcpy(r.ptr1, v, 4);
    ASSERT_EQ(b->unlock(r), Result::Ok);
    ASSERT_EQ(b->play(false), Result::Ok);
    // 128 maps to 0, 255 to 127 * 256, 0 to -128 * 256 and 192 to 64 * 256. The fifth frame falls
    // after the one-shot's end and is silent.
    EXPECT_EQ(channel(mix(5), 0), (std::vector<int16_t>{0, 127 * 256, -128 * 256, 64 * 256, 0}));
}

}  // namespace
}  // namespace yx::snd::testing
