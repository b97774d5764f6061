// An exported video shows what the page shows at the same song time: the same style, colour
// set, overlay and picture, changed along the song by its record.
//
// The page is played here as the program plays it, one frame at a time with the song's sound
// in its ring: before each frame the ring holds the next ring's length of the song from the
// play position (as the output stage keeps it), the play time is the song's position and the
// clock moves by the export's pause. The export runs on its own thread from the song's WAV on
// the same clock. Frames at three song times are compared pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "content/visualiser/visual_content.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"
#include "visualiser/avi/avi_reader.h"
#include "visualiser/avi/tests/ffprobe_support.h"
#include "visualiser/core/avi_export.h"
#include "visualiser/core/engine.h"
#include "visualiser/core/records.h"
#include "visualiser/tests/ring_fixture.h"

namespace yx::vis {
namespace {

constexpr int32_t kWidth = 160, kHeight = 120, kFps = 25;
constexpr double kSongSeconds = 3.0;
// The song times compared, in ms: under the first entry's look, the second's and the third's.
constexpr int64_t kComparedMs[] = {800, 1800, 2600};

// The host side of both engines: one ring each (plain callbacks reach them through globals).
testing::FakeRing* gPageRing = nullptr;
testing::FakeRing* gExportRing = nullptr;
std::atomic<int32_t> gPageTime{-1}, gExportHostTime{-1};

// The song: a chord that changes every half second, loud and steady, stereo.
std::vector<int16_t> songFrames() {
    const auto frames = size_t(kSongSeconds * 44100);
    std::vector<int16_t> s(frames * 2);
    const double periods[][2] = {{100, 150}, {37, 23}, {60, 90}, {140, 47}, {29, 71}, {80, 33}};
    for (size_t f = 0; f < frames; ++f) {
        const auto& p = periods[(f / 22050) % 6];
        s[2 * f] = int16_t(11000 * std::sin(2 * M_PI * double(f) / p[0]));
        s[2 * f + 1] = int16_t(11000 * std::sin(2 * M_PI * double(f) / p[1] + 1.0));
    }
    return s;
}

class ExportMatchesPage : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::clearRecords();
        for (const std::string& set : {std::string("red_room"), std::string("frozen_land")})
            for (const content::ContentFile& f : content::colourSetFiles(set))
                root_.writeNative("animator/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
        root_.writeNative("animator/gold.bmp", picture());
        song_ = songFrames();
        const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), uint32_t(song_.size() * 2));
        std::string wavFile(h.begin(), h.end());
        wavFile.append(reinterpret_cast<const char*>(song_.data()), song_.size() * 2);
        root_.writeNative("song.wav", wavFile);
        // The song's record: a look at the start, a picture and another style at 1.2 s,
        // another colour set and motion at 2.2 s.
        RecordValues v;
        v.style = 2;
        v.colourKey = 'X';
        v.stereoscope = true;
        v.motion = 2;
        std::string record = formatRecordEntry(0, v);
        v.style = 3;
        v.picture = "c:\\animator\\gold.bmp";
        record += formatRecordEntry(1200, v);
        v.picture.clear();
        v.colourKey = 'C';
        v.style = 7;
        v.motion = 5;
        record += formatRecordEntry(2200, v);
        root_.writeNative("song.yxa", record);
        gPageRing = &pageRing_;
        gExportRing = &exportRing_;
    }
    void TearDown() override {
        exporter_.endExports();
        gPageRing = gExportRing = nullptr;
        gui::shutdown();
    }
    // A 64 x 48 picture, bright yellow on dark blue.
    static std::string picture() {
        constexpr int w = 64, h = 48;
        std::string f(54 + size_t(w) * h * 3, '\0');
        const auto put = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
        f[0] = 'B', f[1] = 'M';
        put(2, uint32_t(f.size())), put(10, 54), put(14, 40), put(18, w), put(22, h);
        f[26] = 1, f[28] = 24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool disc = (x - 32) * (x - 32) + (y - 24) * (y - 24) < 300;
                char* px = &f[54 + (size_t(y) * w + size_t(x)) * 3];
                px[0] = char(disc ? 0x20 : 0x60), px[1] = char(disc ? 0xF0 : 0x10), px[2] = char(disc ? 0xF0 : 0x10);
            }
        return f;
    }
    // Both engines as the page has them before the song: the registered colour sets and
    // picture, one frame to take them in, then the song's record.
    void prepare(AnimatorEngine& e) {
        e.addColorTable("c:\\animator\\red_room", 'X');
        e.addColorTable("c:\\animator\\frozen_land", 'C');
        e.newPicture("c:\\animator\\gold.bmp", 'U');
        e.setDimension(0, 0, kWidth, kHeight);
        e.setKey('X');
        ASSERT_TRUE(e.stepFrame());
        ASSERT_EQ(e.stop(), 0);
        ASSERT_EQ(e.setSongInfo("c:\\song"), 0);
    }
    // The song's stereo frames from `from` on, one ring's length, into the page's ring.
    void fillPageRing(int64_t fromByte) {
        const int64_t n = pageRing_.bytes();
        for (int64_t s = fromByte; s < fromByte + n; s += 4) {
            const size_t f = size_t(s / 4);
            const bool inSong = 2 * f + 1 < song_.size();
            pageRing_.setFrame(int32_t((s % n) / 4), inSong ? song_[2 * f] : 0, inSong ? song_[2 * f + 1] : 0);
        }
        pageRing_.setPosition(int32_t(fromByte % n));
    }
    static std::vector<uint32_t> shownPixels(const Scene& scene) {
        std::vector<uint32_t> out(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[size_t(y) * kWidth + size_t(x)] = scene.displayed().pixels[size_t(y) * size_t(scene.bufferWidth) + size_t(x)] & 0xFFFFFF;
        return out;
    }

    std::vector<int16_t> song_;
    testing::FakeRing pageRing_, exportRing_;
    AnimatorEngine page_{11}, exporter_{11};
};

TEST_F(ExportMatchesPage, ThreeFramesOfTheVideoAreThePagesFramesAtTheSameSongTimes) {
    std::vector<int64_t> comparedFrames;
    for (int64_t ms : kComparedMs) comparedFrames.push_back(ms * kFps / 1000);

    // The export, on its own thread, each frame's pause passing on the clock.
    exporter_.setSoundPointerCallback(+[] { return reinterpret_cast<intptr_t>(gExportRing->data()); });
    exporter_.setSoundSizeCallback(+[] { return gExportRing->bytes(); });
    exporter_.setPlayTimeCallback(+[] { return gExportHostTime.load(); });
    exporter_.setNextSoundDataCallback(+[]() -> int32_t { return 0; });
    exporter_.setFreeSpaceQuery([](std::string_view) -> std::optional<uint64_t> { return uint64_t(1) << 40; });
    prepare(exporter_);
    {
        sys::VirtualClock clock(5000);
        gui::headless::answerChoice(0);  // uncompressed
        ASSERT_EQ(exporter_.startWavExport("c:\\clip.avi", kWidth, kHeight, kFps, 1, "c:\\song.wav"), 0);
        while (exporter_.exportStatus() != kExportFinished)
            if (clock.waitForSleepers(1, 50)) clock.advance(kExportFramePauseMs);
    }
    ASSERT_EQ(exporter_.exportResult(), 0) << exporter_.lastError();
    const auto file = sys::readWholeFile("c:\\clip.avi");
    ASSERT_TRUE(file);
    avi::AviContents avi;
    ASSERT_EQ(avi::readAvi(*file, avi), "");
    ASSERT_GT(avi.frames.size(), size_t(comparedFrames.back()));

    // The page, frame by frame on the same clock.
    page_.setSoundPointerCallback(+[] { return reinterpret_cast<intptr_t>(gPageRing->data()); });
    page_.setSoundSizeCallback(+[] { return gPageRing->bytes(); });
    page_.setPlayTimeCallback(+[] { return gPageTime.load(); });
    prepare(page_);
    page_.setDimension(0, 0, kWidth, kHeight);  // the page starts again: a new set-up
    std::vector<std::vector<uint32_t>> pageFrames;
    {
        sys::VirtualClock clock(5000);
        int64_t position = 0;
        for (int64_t k = 0; k <= comparedFrames.back(); ++k) {
            fillPageRing(position);
            gPageTime = int32_t(position / 2 * 5 / 441);
            clock.advance(kExportFramePauseMs);
            ASSERT_TRUE(page_.stepFrame());
            if (std::find(comparedFrames.begin(), comparedFrames.end(), k) != comparedFrames.end())
                pageFrames.push_back(shownPixels(*page_.scene()));
            position += 4 * soundFramesOfVideoFrame(k, kFps);
        }
    }

    for (size_t i = 0; i < comparedFrames.size(); ++i) {
        SCOPED_TRACE("at " + std::to_string(kComparedMs[i]) + " ms");
        const std::vector<uint32_t> video = avi::decodeFrame(avi, size_t(comparedFrames[i]));
        ASSERT_EQ(video.size(), pageFrames[i].size());
        int64_t difference = 0;
        size_t coloured = 0;
        for (size_t p = 0; p < video.size(); ++p) {
            const uint32_t a = video[p], b = pageFrames[i][p];
            difference += std::abs(redOfPixel(a) - redOfPixel(b)) + std::abs(greenOfPixel(a) - greenOfPixel(b)) +
                          std::abs(blueOfPixel(a) - blueOfPixel(b));
            const int r = redOfPixel(a), g = greenOfPixel(a), bl = blueOfPixel(a);
            if (std::max({r, g, bl}) - std::min({r, g, bl}) > 32) ++coloured;
        }
        EXPECT_LT(double(difference) / double(video.size() * 3), 1.0) << "mean difference per channel";
        EXPECT_GT(coloured, video.size() / 50) << "no colour in the video";
    }

    if (const auto ffprobe = avi::testing::findFfprobe()) {
        auto info = avi::testing::probe(*ffprobe, root_.native("clip.avi"), root_.native("probe.txt"));
        EXPECT_EQ(info["streams.stream.0.codec_name"], "rawvideo");
        EXPECT_EQ(info["streams.stream.0.width"], std::to_string(kWidth));
        EXPECT_EQ(info["streams.stream.0.height"], std::to_string(kHeight));
        EXPECT_EQ(info["streams.stream.0.nb_read_frames"], std::to_string(avi.frames.size()));
        EXPECT_EQ(info["streams.stream.1.codec_name"], "pcm_s16le");
    }
}

}  // namespace
}  // namespace yx::vis
