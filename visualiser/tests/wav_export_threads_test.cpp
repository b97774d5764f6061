// The WAV-driven AVI export on its own thread: the WAV feeds the ring, the status and play
// time follow the WAV, the host's callbacks come back, and bad WAVs or a second start are
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/gui/headless.h"
#include "platform/sys/tests/eventually.h"
#include "visualiser/tests/export_fixture.h"

namespace yx::vis {
namespace {

using testing::ExportHost;
using yx::testing::eventually;
namespace headless = gui::headless;

constexpr std::chrono::milliseconds kExportWaitMs{120000};  // generous: sanitizer builds render slowly

class WavExport : public ExportHost {
  protected:
    bool finished() {
        return eventually([&] { return engine_.exportStatus() == kExportFinished; }, kExportWaitMs);
    }
    void expectHostCallbacksBack() {
        const auto cb = engine_.callbacks();
        EXPECT_EQ(cb.playTime, &ExportHost::hostPlayTime);
        ASSERT_NE(cb.nextSoundData, nullptr);
        calls_ = 0;
        framesToGo_ = 1;
        EXPECT_EQ(cb.nextSoundData(), 1);  // the host's own answer
        EXPECT_EQ(calls_.load(), 1);
    }
};

TEST_F(WavExport, TheWavFeedsTheRingAndDrivesStatusAndPlayTime) {
    const std::string wav = testing::exportWav(3.0);
    root_.writeNative("song.wav", wav);
    const int64_t dataBytes = int64_t(wav.size()) - 44;
    std::mutex m;
    std::vector<std::pair<int32_t, int32_t>> seen;  // play time and status at each frame
    engine_.observeFrames([&](Scene&) {
        const int32_t t = engine_.callbacks().playTime(), s = engine_.exportStatus();
        std::lock_guard lock(m);
        seen.emplace_back(t, s);
    });
    headless::answerChoice(0);
    ASSERT_EQ(engine_.startWavExport("c:\\song.avi", 64, 48, 25, 1, "c:\\song.wav"), 0);
    ASSERT_TRUE(finished());
    EXPECT_EQ(engine_.exportResult(), 0) << engine_.lastError();
    expectHostCallbacksBack();

    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\song.avi", avi), "");
    // The WAV's data in order, ending within a frame of the WAV's end (the feeder reads a
    // ring ahead of the play position and stops once the silence after the WAV reaches it).
    const int64_t common = std::min<int64_t>(dataBytes, int64_t(avi.audio.size()));
    EXPECT_LT(std::abs(int64_t(avi.audio.size()) - dataBytes), 7056);
    EXPECT_TRUE(std::equal(avi.audio.begin(), avi.audio.begin() + common, wav.begin() + 44,
                           [](uint8_t a, char b) { return a == uint8_t(b); }));
    EXPECT_TRUE(std::all_of(avi.audio.begin() + common, avi.audio.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(avi.audio.size(), avi.frames.size() * 7056);

    std::lock_guard lock(m);
    ASSERT_EQ(seen.size(), avi.frames.size());
    // Frame k comes after k + 1 calls of the feeder (a whole ring, then 7056 bytes a frame),
    // and its sound starts k x 7056 bytes into the song: the play time is that position, the
    // status what the feeder has read.
    for (size_t k = 0; k < seen.size(); ++k) {
        const int64_t consumed = std::min<int64_t>(dataBytes, testing::kRingBytes + 7056 * int64_t(k));
        EXPECT_EQ(seen[k].first, 7056 * int64_t(k) / 2 * 5 / 441) << k;
        EXPECT_EQ(seen[k].second, std::min<int64_t>(999, consumed * 1000 / dataBytes)) << k;
    }
    EXPECT_EQ(seen[25].first, 1000);  // one second of frames played
}

// Reads what a command prints; empty when it failed.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        if (::pclose(pipe) != 0) out.clear();
    }
    return out;
}

// The video lasts as long as its song, whatever place in the ring the song's end falls on:
// a song ending within a frame's sound before the ring's end once made the export run on
// without end. The song is made by sox and the video's frames counted by ffprobe.
TEST_F(WavExport, TheVideoLastsAsLongAsTheSongWhereverTheSongEnds) {
    if (std::system("sox --version > /dev/null 2>&1 && ffprobe -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox and ffprobe are needed";
    constexpr int64_t kRingFrames = testing::kRingBytes / 4;
    const struct {
        const char* name;
        int64_t soundFrames;
        int32_t fps;
    } cases[] = {
        {"one sample short of two rings", 2 * kRingFrames - 1, 25},
        {"one sample short of two rings at 24 frames a second", 2 * kRingFrames - 1, 24},
        {"half a frame short of three rings", 3 * kRingFrames - 882, 25},
        {"two whole rings", 2 * kRingFrames, 25},
        {"shorter than a ring", 20000, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = root_.native("song.wav"), avi = root_.native("song.avi");
        ASSERT_EQ(std::system(("sox -r 44100 -c 2 -n -b 16 '" + wav + "' synth " + std::to_string(c.soundFrames) +
                               "s sine 330 vol 0.5").c_str()),
                  0);
        const double seconds = std::stod(commandOutput("soxi -D '" + wav + "'"));
        headless::answerChoice(0);
        ASSERT_EQ(engine_.startWavExport("c:\\song.avi", 64, 48, c.fps, 1, "c:\\song.wav"), 0);
        ASSERT_TRUE(finished());
        ASSERT_EQ(engine_.exportResult(), 0) << engine_.lastError();
        const std::string frames = commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                 "stream=nb_read_frames -of csv=p=0 '" + avi + "'");
        ASSERT_FALSE(frames.empty());
        // Whole frames up to the song's end: the last one carries its last sound.
        EXPECT_EQ(std::stoll(frames), int64_t(std::ceil(seconds * c.fps - 1e-6)));
    }
}

TEST_F(WavExport, AWavThatIsNotStereoSixteenBitPcmLeavesNoAvi) {
    const std::string good = testing::exportWav(0.5);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"mono", testing::exportWav(0.5, false, 1)},
        {"eight bits", testing::exportWav(0.5, false, 2, 8)},
        {"truncated header", good.substr(0, 30)},
        {"no data", good.substr(0, 44)},
        {"not a wav", "RIFX" + good.substr(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root_.writeNative("bad.wav", c.bytes);
        headless::answerChoice(0);
        ASSERT_EQ(engine_.startWavExport("c:\\bad.avi", 64, 48, 25, 1, "c:\\bad.wav"), 0);
        ASSERT_TRUE(finished());
        EXPECT_EQ(engine_.exportResult(), -1);
        EXPECT_STREQ(engine_.lastError(), kErrorCantOpenFile);
        EXPECT_FALSE(sys::fileExists("c:\\bad.avi"));
        expectHostCallbacksBack();
    }
    headless::answerChoice(0);
    ASSERT_EQ(engine_.startWavExport("c:\\bad.avi", 64, 48, 25, 1, "c:\\missing.wav"), 0);
    ASSERT_TRUE(finished());
    EXPECT_STREQ(engine_.lastError(), kErrorCantOpenFile);
    EXPECT_FALSE(sys::fileExists("c:\\bad.avi"));
}

TEST_F(WavExport, ACancelledCodecQuestionStillEndsThroughTheThread) {
    root_.writeNative("song.wav", testing::exportWav(0.5));
    root_.writeNative("old.avi", "keep me");
    ASSERT_EQ(engine_.startWavExport("c:\\old.avi", 64, 48, 25, 1, "c:\\song.wav"), 0);
    ASSERT_TRUE(finished());
    EXPECT_EQ(engine_.exportResult(), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorExportCancelled);
    EXPECT_EQ(root_.readNative("old.avi"), "keep me");
    expectHostCallbacksBack();
}

TEST_F(WavExport, ASecondStartIsRefusedAndACancelEndsTheFirst) {
    root_.writeNative("song.wav", testing::exportWav(20.0, true));
    headless::answerChoice(0);
    ASSERT_EQ(engine_.startWavExport("c:\\long.avi", 64, 48, 25, 1, "c:\\song.wav"), 0);
    EXPECT_EQ(engine_.exportResult(), 1);
    EXPECT_EQ(engine_.startWavExport("c:\\other.avi", 64, 48, 25, 1, "c:\\song.wav"), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorInternal);
    EXPECT_EQ(engine_.startExport("c:\\other.avi", 64, 48, 25, 1), -1);
    EXPECT_EQ(engine_.start(), -1);  // the animation waits for the export
    EXPECT_EQ(headless::shownChoices().size(), 1u);
    EXPECT_FALSE(sys::fileExists("c:\\other.avi"));
    ASSERT_TRUE(eventually([&] { return engine_.framesRendered() >= 2; }, kExportWaitMs));
    EXPECT_EQ(engine_.cancelExport(), 0);
    ASSERT_TRUE(finished());
    EXPECT_EQ(engine_.exportResult(), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorExportCancelled);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\long.avi", avi), "");
    EXPECT_FALSE(avi.frames.empty());
    expectHostCallbacksBack();
    EXPECT_EQ(engine_.start(), 0);
    engine_.stop();
}

TEST_F(WavExport, AnEngineGoingAwayCancelsItsExport) {
    root_.writeNative("song.wav", testing::exportWav(20.0, true));
    {
        AnimatorEngine other(3);
        other.setSoundPointerCallback(engine_.callbacks().soundPointer);
        other.setSoundSizeCallback(engine_.callbacks().soundSize);
        other.setNextSoundDataCallback(engine_.callbacks().nextSoundData);
        headless::answerChoice(0);
        ASSERT_EQ(other.startWavExport("c:\\gone.avi", 64, 48, 25, 1, "c:\\song.wav"), 0);
        // One WAV export at a time in the process.
        EXPECT_EQ(engine_.startWavExport("c:\\second.avi", 64, 48, 25, 1, "c:\\song.wav"), -1);
    }
    avi::AviContents avi;
    EXPECT_EQ(readBack("c:\\gone.avi", avi), "");
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startWavExport("c:\\second.avi", 64, 48, 25, 0, "c:\\song.wav"), 0);
    engine_.cancelExport();
    ASSERT_TRUE(finished());
}

}  // namespace
}  // namespace yx::vis
