/*
 * Drives AviWriter into an in-memory sink, then parses the bytes with readAvi and checks them
 * against what was written. MemoryFile holds the file's bytes and can be told to refuse writes
 * past an offset. The frame and sound generators make data whose every byte is predictable, so a
 * round trip can be compared exactly. The cases cover header fields, row padding, Motion JPEG
 * quality, splitting into RIFF segments, closing after any number of frames, failures at many
 * offsets, rejected formats and creating a real file by path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/avi/avi_reader.h"
#include "visualiser/avi/avi_writer.h"
#include "visualiser/avi/riff_bytes.h"

namespace yx::avi {
namespace {

// A file in memory; writes at or past `failAt` fail.
struct MemoryFile {
    // Grows to cover the furthest byte written; holes left by a write past the end are zero.
    std::vector<uint8_t> bytes;
    std::optional<uint64_t> failAt;
    WriteAt sink() {
        return [this](uint64_t offset, const void* data, size_t n) {
            // A write that ends exactly at failAt succeeds; one that crosses it fails whole and
            // leaves the buffer untouched.
            if (failAt && offset + n > *failAt) return false;
            // Writes inside the buffer overwrite earlier bytes, as patched sizes need.
            if (bytes.size() < offset + n) bytes.resize(offset + n);
            std::memcpy(bytes.data() + offset, data, n);
            return true;
        };
    }
    CutAt cut() {
        return [this](uint64_t size) {
            // Shrinks or grows the buffer to size and never fails, even while failAt is set.
            bytes.resize(size);
            return true;
        };
    }
};

// A frame whose every pixel differs from its neighbours and from the same pixel of other frames.
std::vector<uint32_t> patternFrame(int32_t w, int32_t h, int n) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    // Blue, green and red each wrap at 256 and shift with n; pixel (1, 0) of frame 0 is 0x010007.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = uint32_t((x * 7 + n * 31) & 255) | uint32_t((y * 5 + n) & 255) << 8 |
                                                    uint32_t((x + y + n * 3) & 255) << 16;
    return px;
}

// Smooth shading, as the visualiser's frames mostly are.
std::vector<uint32_t> smoothFrame(int32_t w, int32_t h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Each channel stays within 7 to 247, so the casts below keep it in one byte.
            const double r = 127 + 120 * std::sin(x * 0.11), g = 127 + 120 * std::cos(y * 0.09);
            const double b = 127 + 120 * std::sin((x + y) * 0.05);
            px[size_t(y) * size_t(w) + size_t(x)] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
        }
    return px;
}

std::vector<uint8_t> soundBytes(size_t bytes, int seed) {
    std::vector<uint8_t> s(bytes);
    // Byte i is i * 13 + seed * 101 modulo 256, so chunks with different seeds differ.
    for (size_t i = 0; i < bytes; ++i) s[i] = uint8_t(i * 13 + size_t(seed) * 101);
    return s;
}

// Empty string on success, otherwise the reader's complaint.
std::string read(const MemoryFile& f, AviContents& out) { return readAvi(f.bytes, out); }

TEST(AviWriter, UncompressedFramesCarryTheirHeadersAndReadBackByteEqual) {
    MemoryFile file;
    AviWriter w;
    ASSERT_TRUE(w.start(file.sink(), file.cut(), {64, 48, 25, VideoCodec::Uncompressed}).isOk());
    std::vector<std::vector<uint32_t>> frames;
    std::vector<uint8_t> sound;
    for (int n = 0; n < 3; ++n) {
        frames.push_back(patternFrame(64, 48, n));
        ASSERT_TRUE(w.writeFrame(frames.back().data(), 64).isOk());
        // 7056 bytes are 1764 stereo frames, one video frame's worth at 25 fps.
        const auto s = soundBytes(7056, n);
        ASSERT_TRUE(w.writeAudio(s.data(), s.size()).isOk());
        sound.insert(sound.end(), s.begin(), s.end());
    }
    ASSERT_TRUE(w.close().isOk());

    AviContents avi;
    ASSERT_EQ(read(file, avi), "");
    // 1000000 / 25 microseconds per frame.
    EXPECT_EQ(avi.microSecPerFrame, 40000u);
    EXPECT_EQ(avi.streams, 2u);
    EXPECT_EQ(avi.width, 64u);
    EXPECT_EQ(avi.height, 48u);
    EXPECT_EQ(avi.segments, 1);
    // One idx1 entry per chunk: three frames and three sound chunks.
    EXPECT_EQ(avi.idx1Entries, 6u);
    EXPECT_EQ(avi.totalFrames, 3u);
    EXPECT_EQ(avi.frameChunkId, fourcc("00db"));

    EXPECT_EQ(avi.video.handler, 0u);
    EXPECT_EQ(avi.video.scale, 1u);
    EXPECT_EQ(avi.video.rate, 25u);
    EXPECT_EQ(avi.video.length, 3u);
    // 48 rows of 64 × 3 = 192 bytes, already a multiple of four.
    EXPECT_EQ(avi.video.suggestedBuffer, 9216u);
    EXPECT_EQ(avi.video.frame[2], 64);
    EXPECT_EQ(avi.video.frame[3], 48);
    const uint8_t* bi = avi.video.format.data();
    // BITMAPINFOHEADER: 40 bytes long, one plane, 24 bits, compression 0 (BI_RGB), 9216 image
    // bytes and 2834 pixels per metre both ways.
    EXPECT_EQ(load32(bi), 40u);
    EXPECT_EQ(int32_t(load32(bi + 4)), 64);
    EXPECT_EQ(int32_t(load32(bi + 8)), 48);  // positive: rows bottom-up
    EXPECT_EQ(load16(bi + 12), 1);
    EXPECT_EQ(load16(bi + 14), 24);
    EXPECT_EQ(load32(bi + 16), 0u);
    EXPECT_EQ(load32(bi + 20), 9216u);
    EXPECT_EQ(load32(bi + 24), 2834u);
    EXPECT_EQ(load32(bi + 28), 2834u);

    // Audio counts 4-byte blocks: rate / scale = 44100 blocks per second, and length is 3 × 1764
    // blocks.
    EXPECT_EQ(avi.audioStream.scale, 4u);
    EXPECT_EQ(avi.audioStream.rate, 176400u);
    EXPECT_EQ(avi.audioStream.sampleSize, 4u);
    EXPECT_EQ(avi.audioStream.length, 3u * 1764);
    const uint8_t* wf = avi.audioStream.format.data();
    // WAVEFORMATEX: PCM tag 1, two channels, 44100 Hz, 176400 bytes per second, block align 4, 16
    // bits and no extra bytes.
    EXPECT_EQ(load16(wf), 1);
    EXPECT_EQ(load16(wf + 2), 2);
    EXPECT_EQ(load32(wf + 4), 44100u);
    EXPECT_EQ(load32(wf + 8), 176400u);
    EXPECT_EQ(load16(wf + 12), 4);
    EXPECT_EQ(load16(wf + 14), 16);
    EXPECT_EQ(load16(wf + 16), 0);

    ASSERT_EQ(avi.frames.size(), 3u);
    // decodeFrame must turn the stored rows back into exactly the top-down 0x00RRGGBB words that
    // were written.
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(decodeFrame(avi, n), frames[n]) << n;
    // Bottom-up rows, blue first: the first stored byte is the bottom-left pixel's blue.
    EXPECT_EQ(avi.frames[0][0], uint8_t(frames[0][size_t(47) * 64]));
    EXPECT_EQ(avi.audio, sound);
}

TEST(AviWriter, OddWidthsPadRowsToFourBytes) {
    MemoryFile file;
    AviWriter w;
    ASSERT_TRUE(w.start(file.sink(), file.cut(), {5, 3, 10, VideoCodec::Uncompressed}).isOk());
    const auto px = patternFrame(5, 3, 1);
    ASSERT_TRUE(w.writeFrame(px.data(), 5).isOk());
    ASSERT_TRUE(w.close().isOk());
    AviContents avi;
    ASSERT_EQ(read(file, avi), "");
    // Each 5-pixel row is 15 bytes padded to 16, so three rows take 48.
    EXPECT_EQ(avi.frames[0].size(), 3u * 16);
    EXPECT_EQ(decodeFrame(avi, 0), px);
}

TEST(AviWriter, MotionJpegFramesDecodeCloseToTheirSource) {
    MemoryFile file;
    AviWriter w;
    ASSERT_TRUE(w.start(file.sink(), file.cut(), {160, 120, 25, VideoCodec::MotionJpeg}).isOk());
    const auto px = smoothFrame(160, 120);
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(w.writeFrame(px.data(), 160).isOk());
    ASSERT_TRUE(w.close().isOk());
    AviContents avi;
    ASSERT_EQ(read(file, avi), "");
    EXPECT_EQ(avi.video.handler, fourcc("MJPG"));
    EXPECT_EQ(load32(&avi.video.format[16]), fourcc("MJPG"));
    // The declared image size is 160 × 120 × 3 = 57600 bytes, the uncompressed size, even for JPEG
    // data.
    EXPECT_EQ(load32(&avi.video.format[20]), 160u * 120 * 3);
    EXPECT_EQ(avi.frameChunkId, fourcc("00dc"));
    const auto back = decodeFrame(avi, 1);
    ASSERT_EQ(back.size(), px.size());
    double squares = 0;
    for (size_t i = 0; i < px.size(); ++i)
        for (int c = 0; c < 24; c += 8) {
            const double d = double((px[i] >> c) & 255) - double((back[i] >> c) & 255);
            squares += d * d;
        }
    // PSNR over all 160 × 120 × 3 channel samples is 10 log10(255² / mean squared error); 30 dB
    // allows a root mean square error near 8.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / double(px.size() * 3)));
    EXPECT_GE(psnr, 30.0);
}

TEST(AviWriter, LongFilesSpanSegmentsWhoseIndexesAgree) {
    MemoryFile file;
    AviWriter w;
    const uint64_t limit = 1u << 20;
    // 1 MiB segments against about 237000 bytes per frame with its sound, so each RIFF holds only
    // a few frames; at most 64 segments.
    ASSERT_TRUE(w.start(file.sink(), file.cut(), {320, 240, 25, VideoCodec::Uncompressed}, {limit, 64}).isOk());
    std::vector<uint8_t> sound;
    for (int n = 0; n < 40; ++n) {
        const auto px = patternFrame(320, 240, n);
        ASSERT_TRUE(w.writeFrame(px.data(), 320).isOk()) << n;
        const auto s = soundBytes(7056, n);
        ASSERT_TRUE(w.writeAudio(s.data(), s.size()).isOk());
        sound.insert(sound.end(), s.begin(), s.end());
    }
    ASSERT_TRUE(w.close().isOk());
    AviContents avi;
    ASSERT_EQ(read(file, avi), "");
    EXPECT_GE(avi.segments, 5);
    EXPECT_EQ(avi.segments, w.segments());
    EXPECT_EQ(avi.totalFrames, 40u);
    // The first RIFF's header counts only its own frames, while totalFrames is all 40.
    EXPECT_LT(avi.firstRiffFrames, 40u);
    // One super index entry per segment.
    EXPECT_EQ(avi.video.superIndexEntries, uint32_t(avi.segments));
    EXPECT_EQ(avi.audio, sound);
    EXPECT_EQ(decodeFrame(avi, 39), patternFrame(320, 240, 39));
    // Every RIFF keeps within the limit.
    for (uint64_t at = 0; at < file.bytes.size();) {
        const uint64_t riff = 8 + uint64_t(load32(&file.bytes[at + 4]));
        EXPECT_LE(riff, limit);
        at += riff;
    }
}

TEST(AviWriter, ClosingAtAnyPointLeavesAValidFile) {
    // Small segments so that the closes fall before, on and after segment ends.
    for (int frames = 0; frames <= 12; ++frames) {
        MemoryFile file;
        AviWriter w;
        // A 40000-byte limit fits about two 9216-byte frames with sound per segment; sound is
        // skipped every third frame, so segments end on differing chunk orders.
        ASSERT_TRUE(w.start(file.sink(), file.cut(), {64, 48, 24, VideoCodec::Uncompressed}, {40000, 32}).isOk());
        for (int n = 0; n < frames; ++n) {
            const auto px = patternFrame(64, 48, n);
            ASSERT_TRUE(w.writeFrame(px.data(), 64).isOk());
            if (n % 3 != 2) {
                // 7352 bytes are 1838 stereo frames, about one 24 fps frame's worth.
                const auto s = soundBytes(7352, n);
                ASSERT_TRUE(w.writeAudio(s.data(), s.size()).isOk());
            }
        }
        ASSERT_TRUE(w.close().isOk());
        EXPECT_TRUE(w.close().isOk());  // a second close does nothing
        AviContents avi;
        ASSERT_EQ(read(file, avi), "") << frames << " frames";
        EXPECT_EQ(avi.frames.size(), size_t(frames));
    }
}

TEST(AviWriter, AFailedWriteIsReportedAndLaterCallsFail) {
    // Fail in the header, in the first frame, in the first sound chunk, and at a segment end.
    struct Case {
        uint64_t failAt;
        bool startFails;
    };
    // At 100 the headers themselves fail, so start reports it; the other offsets fall after start
    // has succeeded.
    std::vector<Case> cases = {{100, true}, {5000, false}, {20000, false}, {60000, false}};
    // And a sweep across chunk headers, chunk data, indexes and segment headers.
    for (uint64_t at = 9000; at < 90000; at += 1733) cases.push_back({at, false});
    for (const Case c : cases) {
        MemoryFile file;
        file.failAt = c.failAt;
        AviWriter w;
        const kit::Status started = w.start(file.sink(), file.cut(), {64, 48, 25, VideoCodec::Uncompressed}, {40000, 32});
        EXPECT_EQ(started.isFailed(), c.startFails) << c.failAt;
        kit::Status st = started;
        // Ten frames with sound run past 160000 bytes, beyond every failAt here, so each case
        // meets a failed write.
        for (int n = 0; n < 10 && st.isOk(); ++n) {
            const auto px = patternFrame(64, 48, n);
            st = w.writeFrame(px.data(), 64);
            const auto s = soundBytes(7056, n);
            if (st.isOk()) st = w.writeAudio(s.data(), s.size());
        }
        EXPECT_EQ(st.reason(), kWriteFailed) << c.failAt;
        const auto px = patternFrame(64, 48, 0);
        if (c.startFails) {
            // Without its headers the writer holds nothing to finish.
            EXPECT_FALSE(w.isOpen());
            // A failed start leaves no writer to fail, so later calls report kNotOpen instead.
            EXPECT_EQ(w.writeFrame(px.data(), 64).reason(), kNotOpen);
            continue;
        }
        EXPECT_EQ(w.failure().reason(), kWriteFailed);
        // Calls after a failure return the first failure's reason.
        EXPECT_EQ(w.writeFrame(px.data(), 64).reason(), kWriteFailed);
        // Once the sink takes bytes again, the close still leaves a valid file up to the
        // last whole chunk.
        file.failAt.reset();
        // Close still reports the earlier failure, yet it must leave sizes and indexes that the
        // reader accepts.
        EXPECT_EQ(w.close().reason(), kWriteFailed);
        AviContents avi;
        EXPECT_EQ(read(file, avi), "") << c.failAt;
    }
}

TEST(AviWriter, RefusesSizesAndRatesOutsideItsRange) {
    // Width 1 is under kMinSide, height 8193 is over kMaxSide, and fps 0 and 121 fall outside 1 to
    // 120.
    for (const VideoFormat f : {VideoFormat{1, 48, 25}, VideoFormat{64, 8193, 25}, VideoFormat{64, 48, 0},
                                VideoFormat{64, 48, 121}}) {
        MemoryFile file;
        AviWriter w;
        EXPECT_EQ(w.start(file.sink(), file.cut(), f).reason(), kBadFormat);
        // A rejected format writes no byte at all.
        EXPECT_TRUE(file.bytes.empty());
    }
}

TEST(AviWriter, CreatesItsFileThroughThePathService) {
    sys::testing::ScopedTestRoot root;
    AviWriter w;
    // Default limits apply: 1 GiB segments.
    ASSERT_TRUE(w.create("c:\\clip.avi", {64, 48, 25, VideoCodec::Uncompressed}).isOk());
    const auto px = patternFrame(64, 48, 0);
    ASSERT_TRUE(w.writeFrame(px.data(), 64).isOk());
    ASSERT_TRUE(w.close().isOk());
    const auto bytes = sys::readWholeFile("c:\\clip.avi");
    ASSERT_TRUE(bytes);
    AviContents avi;
    EXPECT_EQ(readAvi(*bytes, avi), "");
    EXPECT_EQ(avi.frames.size(), 1u);
    // This path can't be created, and create reports kCantCreate.
    EXPECT_EQ(w.create("q:\\nowhere\\clip.avi", {64, 48, 25}).reason(), kCantCreate);
}

}  // namespace
}  // namespace yx::avi
