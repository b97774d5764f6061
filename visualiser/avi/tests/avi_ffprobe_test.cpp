// The written files as an outside player sees them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sys/tests/testroot_support.h"
#include "visualiser/avi/avi_reader.h"
#include "visualiser/avi/avi_writer.h"
#include "visualiser/avi/tests/ffprobe_support.h"

namespace yx::avi {
namespace {

// One clip to write and the values ffprobe must report for it; segmentBytes goes into
// WriterLimits, so a small value forces OpenDML segments, and codecName is ffprobe's name for the
// video codec.
struct Clip {
    const char* name;
    VideoCodec codec;
    int32_t width, height, fps, frames;
    uint64_t segmentBytes;
    const char* codecName;
};

TEST(AviFfprobe, PlayersSeeTheStreamsSizesFramesAndDuration) {
    const auto ffprobe = testing::findFfprobe();
    // Without an ffprobe on this machine the test is skipped rather than failed.
    if (!ffprobe) GTEST_SKIP() << "ffprobe is not installed";
    sys::testing::ScopedTestRoot root;
    const Clip clips[] = {
        {"plain.avi", VideoCodec::Uncompressed, 64, 48, 25, 50, 1ull << 30, "rawvideo"},
        {"motion.avi", VideoCodec::MotionJpeg, 160, 120, 24, 48, 1ull << 30, "mjpeg"},
        {"segments.avi", VideoCodec::Uncompressed, 320, 240, 25, 40, 1u << 20, "rawvideo"},
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        AviWriter w;
        ASSERT_TRUE(w.create(std::string("c:\\") + c.name, {c.width, c.height, c.fps, c.codec}, {c.segmentBytes, 64}).isOk());
        std::vector<uint32_t> px(size_t(c.width) * size_t(c.height));
        int64_t samples = 0;
        for (int n = 0; n < c.frames; ++n) {
            for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 3 + size_t(n) * 40) & 0xFFFFFF;
            ASSERT_TRUE(w.writeFrame(px.data(), size_t(c.width)).isOk());
            // Cumulative samples due by the end of frame n, rounded up, so the audio keeps pace
            // with the video: at 24 fps, frame 0 needs ceil(44100 / 24) = 1838 samples.
            const int64_t next = ((n + 1) * 44100 + c.fps - 1) / c.fps;
            std::vector<int16_t> sound(size_t(next - samples) * 2);
            // Both channels of a stereo frame get the same sine value, since i / 2 indexes the
            // frame.
            for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t(1000 * std::sin(double(samples + int64_t(i / 2)) * 0.05));
            ASSERT_TRUE(w.writeAudio(sound.data(), sound.size() * 2).isOk());
            samples = next;
        }
        ASSERT_TRUE(w.close().isOk());
        // Only the 1 MiB clip is expected to span segments: its 40 frames of 230400 bytes each
        // make about 9 MB.
        if (c.segmentBytes < (1u << 30)) {
            EXPECT_GT(w.segments(), 2);
        }

        auto info = testing::probe(*ffprobe, root.native(c.name), root.native("probe.txt"));
        ASSERT_FALSE(info.empty());
        EXPECT_EQ(info["format.nb_streams"], "2");
        EXPECT_EQ(info["streams.stream.0.codec_type"], "video");
        EXPECT_EQ(info["streams.stream.0.codec_name"], c.codecName);
        EXPECT_EQ(info["streams.stream.0.width"], std::to_string(c.width));
        EXPECT_EQ(info["streams.stream.0.height"], std::to_string(c.height));
        EXPECT_EQ(info["streams.stream.0.nb_read_frames"], std::to_string(c.frames));
        EXPECT_EQ(info["streams.stream.0.r_frame_rate"], std::to_string(c.fps) + "/1");
        EXPECT_EQ(info["streams.stream.1.codec_type"], "audio");
        EXPECT_EQ(info["streams.stream.1.codec_name"], "pcm_s16le");
        EXPECT_EQ(info["streams.stream.1.sample_rate"], "44100");
        EXPECT_EQ(info["streams.stream.1.channels"], "2");
        const double seconds = double(c.frames) / c.fps;
        // The video stream's duration must be exact, while the container's may differ from it by
        // up to one frame period.
        EXPECT_NEAR(std::stod(info["streams.stream.0.duration"]), seconds, 1e-6);
        EXPECT_NEAR(std::stod(info["format.duration"]), seconds, 1.0 / c.fps);
    }
}

}  // namespace
}  // namespace yx::avi
