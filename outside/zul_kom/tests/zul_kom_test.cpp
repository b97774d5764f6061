// The decoder library on real MP3s made by the program's own encoding front: header sizes,
// length and likeness to the source, the forced output rate, and the start failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "outside/zul_kom/tests/mp3_maker.h"
#include "outside/zul_kom/zul_kom.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::zulkom {
namespace {

// The parsed header, the raw RIFF size field from bytes 4..7 (so tests can check it against the
// data size), and every 16-bit sample after the canonical header.
struct DecodedWav {
    wav::HeaderInfo info;
    std::vector<int16_t> samples;
    uint32_t riffSize = 0;
};

// On a missing file this returns a default DecodedWav with no samples, so the following header
// assertions fail rather than crash.
DecodedWav readWav(const std::string& path) {
    DecodedWav d;
    const auto bytes = sys::readWholeFile(path);
    if (!bytes) return d;
    d.info = wav::readHeader(std::span<const uint8_t>(*bytes));
    if (bytes->size() >= 8) std::memcpy(&d.riffSize, bytes->data() + 4, 4);
    if (bytes->size() > wav::kCanonicalHeaderBytes) {
        // Samples are taken after a canonical-size header whatever the parsed data offset says; an
        // odd trailing byte is dropped by the division.
        d.samples.resize((bytes->size() - wav::kCanonicalHeaderBytes) / 2);
        std::memcpy(d.samples.data(), bytes->data() + wav::kCanonicalHeaderBytes, d.samples.size() * 2);
    }
    return d;
}

// Steps the job to its end; the number of steps taken (bounded).
int decodeAll() {
    int steps = 0;
    while (SoundSchritt(0) < 1000 && steps < 10000) ++steps;
    // Finishing is what rewrites the header sizes, so reading the WAV before this call would see a
    // zero data length.
    SoundSchritt(1000);
    return steps;
}

// Compares only the first channel of each frame, sliding b later by 0..maxLag frames and taking
// the normalised cross-correlation (1 for identical shapes). The result stays -1 when no lag gave
// energy in both signals.
double bestCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int channels, int maxLag) {
    const size_t n = a.size() / static_cast<size_t>(channels), m = b.size() / static_cast<size_t>(channels);
    double best = -1;
    for (int lag = 0; lag <= maxLag; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < n && i + static_cast<size_t>(lag) < m; ++i) {
            const double x = a[i * static_cast<size_t>(channels)];
            const double y = b[(i + static_cast<size_t>(lag)) * static_cast<size_t>(channels)];
            xy += x * y, xx += x * x, yy += y * y;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

class ZulKomTest : public sys::testing::TestRootFixture {};

TEST_F(ZulKomTest, StereoMp3DecodesToAMatchingWaveWithExactHeaderSizes) {
    // Three seconds of stereo, so 132300 frames.
    const auto source = testing::tone(3 * 44100, 2, 44100);
    ASSERT_TRUE(testing::writeWav("c:\\src.wav", source, 2, 44100));
    ASSERT_TRUE(testing::encodeMp3("c:\\src.wav", "c:\\src.mp3"));

    ASSERT_EQ(SoundPlay("c:\\src.mp3", 0, "c:\\out.wav"), 1);
    int32_t last = 0, previous = 0;
    int steps = 0;
    // Progress must rise monotonically and reach 1000 within 100 steps; three seconds at about one
    // second per step needs at least two.
    while ((last = SoundSchritt(0)) < 1000 && steps < 100) {
        EXPECT_GE(last, previous) << "progress never goes back";
        previous = last;
        ++steps;
    }
    EXPECT_EQ(last, 1000);
    EXPECT_GE(steps, 2) << "a step decodes about one second, not the whole file";
    EXPECT_EQ(SoundSchritt(1000), 1000);
    EXPECT_EQ(SoundGetError(), kNone);

    const DecodedWav out = readWav("c:\\out.wav");
    ASSERT_EQ(out.info.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(out.info.format, wav::pcmFormat(44100, 2, 16));
    EXPECT_EQ(out.info.dataSize, out.samples.size() * 2);
    // With the 44-byte canonical header, the RIFF size is the data size plus the 36 header bytes
    // after the size field.
    EXPECT_EQ(out.riffSize, out.info.dataSize + 36);
    const size_t frames = out.samples.size() / 2;
    // At least the source's 132300 frames, and at most three MP3 frames of 1152 samples more for
    // the encoder's padding.
    EXPECT_GE(frames, 132300u);
    EXPECT_LE(frames, 132300u + 3 * 1152);
    // A lag of up to 3000 frames allows for the encoder's delay at the start of the stream.
    EXPECT_GE(bestCorrelation(source, out.samples, 2, 3000), 0.95);
}

TEST_F(ZulKomTest, MonoAt48kComesOutMonoAt44100) {
    // One second at 48000 Hz must come out as about 44100 frames at the fixed output rate.
    const auto source = testing::tone(48000, 1, 48000);
    ASSERT_TRUE(testing::writeWav("c:\\m48.wav", source, 1, 48000));
    ASSERT_TRUE(testing::encodeMp3("c:\\m48.wav", "c:\\m48.mp3", 128));
    ASSERT_EQ(SoundPlay("c:\\m48.mp3", 0, "c:\\m48out.wav"), 1);
    decodeAll();
    const DecodedWav out = readWav("c:\\m48out.wav");
    ASSERT_EQ(out.info.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(out.info.format, wav::pcmFormat(44100, 1, 16));
    // One second at the new rate, give or take the encoder's padding.
    EXPECT_NEAR(static_cast<double>(out.samples.size()), 44100.0, 3 * 1152.0);
}

TEST_F(ZulKomTest, StartFailuresAnswerZeroOr2000AndLeaveTheErrorToRead) {
    // Text bytes only, which the decoder is expected to reject as an MP3 stream.
    std::string text(600, 'x');
    text += "this is text, not sound\r\n";
    root_.writeNative("notes.mp3", text);
    EXPECT_EQ(SoundPlay("c:\\notes.mp3", 0, "c:\\n.wav"), 0);
    EXPECT_EQ(SoundGetError(), kUnreadableSource);
    EXPECT_EQ(SoundPlay("c:\\missing.mp3", 0, "c:\\n.wav"), 0);
    // After the failed starts no job is open, so a step answers 1000 at once.
    EXPECT_EQ(SoundSchritt(0), 1000) << "no job: nothing to step";

    ASSERT_TRUE(testing::writeWav("c:\\s.wav", testing::tone(11025, 2, 44100), 2, 44100));
    ASSERT_TRUE(testing::encodeMp3("c:\\s.wav", "c:\\s.mp3"));
    // The source is good but the destination folder is missing, so the answer is 2000 rather than
    // 0.
    EXPECT_EQ(SoundPlay("c:\\s.mp3", 0, "c:\\no such folder\\out.wav"), 2000);
    EXPECT_EQ(SoundGetError(), kDestNotCreated);

    // A good job after failures starts with a clean error.
    ASSERT_EQ(SoundPlay("c:\\s.mp3", 0, "c:\\s2.wav"), 1);
    EXPECT_EQ(SoundGetError(), kNone);
    decodeAll();
    EXPECT_EQ(SoundGetError(), kNone);
}

TEST_F(ZulKomTest, ATruncatedStreamStillEndsAndKeepsWhatDecoded) {
    ASSERT_TRUE(testing::writeWav("c:\\t.wav", testing::tone(2 * 44100, 2, 44100), 2, 44100));
    ASSERT_TRUE(testing::encodeMp3("c:\\t.wav", "c:\\t.mp3"));
    auto bytes = *sys::readWholeFile("c:\\t.mp3");
    // Half of the encoded bytes covers about one second of the two-second tone.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(sys::writeFileAtomic("c:\\half.mp3", bytes.data(), bytes.size()));
    ASSERT_EQ(SoundPlay("c:\\half.mp3", 0, "c:\\half.wav"), 1);
    decodeAll();
    const DecodedWav out = readWav("c:\\half.wav");
    ASSERT_EQ(out.info.status, wav::HeaderStatus::Ok);
    // 2 × 30000 samples is 30000 stereo frames, below the roughly 44100 the first half holds, so
    // most of the decodable part must be kept.
    EXPECT_GT(out.samples.size(), 2u * 30000);
    EXPECT_EQ(out.info.dataSize, out.samples.size() * 2);
}

}  // namespace
}  // namespace yx::zulkom
