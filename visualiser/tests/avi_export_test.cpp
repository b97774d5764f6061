// The AVI export on the caller's thread: the codec question, the frames and sound it writes,
// and how it ends.
#include <gtest/gtest.h>

#include "platform/gui/headless.h"
#include "visualiser/avi/riff_bytes.h"
#include "visualiser/core/codec_choice.h"
#include "visualiser/tests/export_fixture.h"

namespace yx::vis {
namespace {

using testing::ExportHost;
namespace headless = gui::headless;

// At 25 frames a second 44100 / 25 = 1764 divides evenly. At 24 it is 1837.5, so frame 0 takes
// 1838 and frame 1 takes 1837. For every rate from 1 to 120, the shares over one second add up to
// exactly 44100, and over a minute they add up to 60 times that, so no rounding drift builds up.
TEST(ExportSound, EveryVideoFrameCarriesItsExactShareOfASecond) {
    for (int64_t n = 0; n < 100; ++n) EXPECT_EQ(soundFramesOfVideoFrame(n, 25), 1764) << n;
    EXPECT_EQ(soundFramesOfVideoFrame(0, 24), 1838);
    EXPECT_EQ(soundFramesOfVideoFrame(1, 24), 1837);
    for (int32_t fps = 1; fps <= 120; ++fps) {
        int64_t second = 0, minute = 0;
        for (int64_t n = 0; n < fps; ++n) second += soundFramesOfVideoFrame(n, fps);
        for (int64_t n = 0; n < 60 * fps; ++n) minute += soundFramesOfVideoFrame(n, fps);
        EXPECT_EQ(second, 44100) << fps;
        EXPECT_EQ(minute, 60 * 44100) << fps;
    }
}

TEST_F(ExportHost, WritesOneFramePerCallAndTheRingSliceBehindEach) {
    headless::answerChoice(0);
    framesToGo_ = 4;  // a frame follows each yes
    ring_.setPosition(5000);
    // With the folder absent, the export fails with kErrorCantOpenFile. Once the folder is
    // created, the same path succeeds.
    ASSERT_EQ(engine_.startExport("c:\\sub\\song.avi", 64, 48, 25, 1), -1);  // the folder is missing
    EXPECT_STREQ(engine_.lastError(), kErrorCantOpenFile);
    ASSERT_TRUE(sys::createFolder("c:\\sub"));
    // Resetting the counter makes the count checked below cover only the second, successful
    // export.
    calls_ = 0;
    headless::answerChoice(0);
    ASSERT_EQ(engine_.startExport("c:\\sub\\song.avi", 64, 48, 25, 1), 0);
    EXPECT_EQ(engine_.exportResult(), 0);
    EXPECT_EQ(engine_.exportStatus(), 1000);
    // Four frames take five calls: four yeses, each followed by a frame, and the closing no that
    // ends the export.
    EXPECT_EQ(calls_.load(), 5);
    // The folder handed to the fixture keeps its trailing backslash.
    EXPECT_EQ(askedFolder_, "c:\\sub\\");

    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\sub\\song.avi", avi), "");
    EXPECT_EQ(avi.frames.size(), 4u);
    EXPECT_EQ(avi.width, 64u);
    EXPECT_EQ(avi.video.rate, 25u);
    // The position starts at 0 and moves 7056 bytes a frame.
    EXPECT_EQ(avi.audioChunkBytes, std::vector<size_t>(4, 7056));
    // Each chunk is 1764 sound frames of 4 bytes each, which gives 7056. The sound is taken in
    // order from the ring's start, even though the position was set to 5000 before the export.
    EXPECT_EQ(avi.audio, ringBytes(0, 4 * 7056));
    // After four chunks the ring position is 28224.
    EXPECT_EQ(ringPosition(), 4 * 7056);
    // The rectangle is the host's again: a start sets up a 300 x 200 scene.
    ASSERT_EQ(engine_.start(), 0);
    EXPECT_EQ(engine_.scene()->width, 300);
    engine_.stop();
}

TEST_F(ExportHost, TheSoundWrapsAtTheRingsEnd) {
    headless::answerChoice(0);
    // One second at 24 frames a second reads 176400 bytes.
    framesToGo_ = 24;  // one second at 24 frames a second: past the ring's end
    ASSERT_EQ(engine_.startExport("c:\\wrap.avi", 32, 24, 24, 1), 0);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\wrap.avi", avi), "");
    ASSERT_EQ(avi.audioChunkBytes.size(), 24u);
    // The first chunk is 4 × 1838 = 7352 bytes, the larger share that frame 0 gets at 24 frames a
    // second.
    EXPECT_EQ(avi.audioChunkBytes[0], 4u * 1838);
    EXPECT_EQ(avi.audio.size(), 4u * 44100);
    EXPECT_EQ(avi.audio, ringBytes(0, 4 * 44100));
    // The final position is the byte count taken modulo the ring's size, so the read carried on
    // from the ring's start after passing its end.
    EXPECT_EQ(ringPosition(), 4 * 44100 % testing::kRingBytes);
}

TEST_F(ExportHost, WithoutSoundTheAudioStreamIsThereAndEmpty) {
    headless::answerChoice(0);
    // A last argument of 0 exports without sound. The file still declares an "auds" stream, but
    // that stream holds no data.
    ASSERT_EQ(engine_.startExport("c:\\quiet.avi", 64, 48, 25, 0), 0);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\quiet.avi", avi), "");
    EXPECT_EQ(avi.frames.size(), 4u);
    EXPECT_EQ(avi.audioStream.type, avi::fourcc("auds"));
    EXPECT_TRUE(avi.audio.empty());
}

// The codec dialog drawn and answered by keys, as a user answers it.
struct DrawnDialogs {
    // The dialog is drawn for as long as this object lives. The destructor switches drawing off
    // again, even when an assertion leaves the scope early.
    DrawnDialogs() { headless::setDrawnDialogs(true); }
    ~DrawnDialogs() { headless::setDrawnDialogs(false); }
};

TEST_F(ExportHost, ACancelledCodecQuestionLeavesTheOldTargetUntouched) {
    root_.writeNative("old.avi", "the user's own file");
    {
        DrawnDialogs drawn;
        headless::pressKey(gui::VK_ESCAPE);
        // Escape cancels the codec question before anything is written. The existing file keeps
        // its contents, and the frame callback is never called.
        EXPECT_EQ(engine_.startExport("c:\\old.avi", 64, 48, 25, 1), -1);
    }
    EXPECT_STREQ(engine_.lastError(), kErrorExportCancelled);
    EXPECT_EQ(engine_.exportResult(), -1);
    EXPECT_EQ(root_.readNative("old.avi"), "the user's own file");
    EXPECT_EQ(calls_.load(), 0);
    // The dialog asked its question with both choices; Escape cancelled it.
    const auto shown = headless::shownChoices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, kCodecQuestion);
    EXPECT_EQ(shown[0].choices, (std::vector<std::string>{kCodecUncompressed, kCodecMotionJpeg}));
    EXPECT_EQ(shown[0].result, -1);
    // Without the layer's dialog (no answer) it is cancelled as well.
    EXPECT_EQ(engine_.startExport("c:\\old.avi", 64, 48, 25, 1), -1);
    EXPECT_EQ(root_.readNative("old.avi"), "the user's own file");
}

TEST_F(ExportHost, TheCodecDialogSelectsTheRememberedChoiceAndReturnTakesIt) {
    struct Case {
        int remembered;
        std::vector<int> keys;
        bool motionJpeg;
    };
    // The rows cover: Return accepts the preselected choice, Down moves from 0 to 1, and Up moves
    // from 1 to 0.
    const Case cases[] = {
        {1, {gui::VK_RETURN}, true},
        {0, {gui::VK_RETURN}, false},
        {0, {gui::VK_DOWN, gui::VK_RETURN}, true},
        {1, {gui::VK_UP, gui::VK_RETURN}, false},
    };
    for (const Case& c : cases) {
        // The choice made last time ...
        headless::clearRecords();
        headless::answerChoice(c.remembered);
        // This export only stores the choice that the next dialog preselects.
        ASSERT_EQ(engine_.startExport("c:\\before.avi", 64, 48, 25, 1), 0);
        calls_ = 0;
        // ... is selected in the next dialog.
        {
            DrawnDialogs drawn;
            for (int k : c.keys) headless::pressKey(k);
            ASSERT_EQ(engine_.startExport("c:\\clip.avi", 64, 48, 25, 1), 0) << c.remembered;
        }
        const auto shown = headless::shownChoices();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].preselected, c.remembered);
        avi::AviContents avi;
        ASSERT_EQ(readBack("c:\\clip.avi", avi), "");
        EXPECT_EQ(avi.video.handler == avi::fourcc("MJPG"), c.motionJpeg) << c.remembered << " and " << c.keys.size() << " keys";
    }
}

TEST_F(ExportHost, MotionJpegIsChosenAndRemembered) {
    headless::answerChoice(1);
    ASSERT_EQ(engine_.startExport("c:\\mjpeg.avi", 64, 48, 25, 1), 0);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\mjpeg.avi", avi), "");
    EXPECT_EQ(avi.video.handler, avi::fourcc("MJPG"));
    // Frame 3 of the Motion JPEG file decodes to 64 × 48 = 3072 pixels.
    EXPECT_EQ(avi::decodeFrame(avi, 3).size(), 64u * 48);
    calls_ = 0;
    headless::answerChoice(0);
    ASSERT_EQ(engine_.startExport("c:\\plain.avi", 64, 48, 25, 1), 0);
    const auto shown = headless::shownChoices();
    ASSERT_EQ(shown.size(), 2u);
    // The second question preselects 1, the choice made for the previous export.
    EXPECT_EQ(shown[1].preselected, 1);
}

TEST_F(ExportHost, LittleFreeSpaceStopsAfterTheFirstFrameWithAValidFile) {
    // At 99 MiB free, the export writes one frame and its 7056 bytes of sound. It then stops with
    // kErrorDiskFull, and the file is still readable.
    freeBytes_ = 99ull << 20;
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startExport("c:\\full.avi", 64, 48, 25, 1), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorDiskFull);
    EXPECT_EQ(engine_.exportResult(), -1);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\full.avi", avi), "");
    EXPECT_EQ(avi.frames.size(), 1u);
    EXPECT_EQ(avi.audio.size(), 7056u);
    // Free space that cannot be found counts as none.
    freeBytes_.reset();
    calls_ = 0;
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startExport("c:\\full.avi", 64, 48, 25, 1), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorDiskFull);
    // At 100 MiB (104857600 bytes) free, this 64 × 48 export runs to its end.
    freeBytes_ = 100ull << 20;
    calls_ = 0;
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startExport("c:\\full.avi", 64, 48, 25, 1), 0);
}

TEST_F(ExportHost, ACancelDuringTheExportEndsItWithTheFramesSoFar) {
    engine_.observeFrames([this](Scene&) {
        // The observer cancels once three calls have been made. The file then holds exactly three
        // frames.
        if (calls_.load() == 3) engine_.cancelExport();
    });
    framesToGo_ = 1000;
    headless::answerChoice(0);
    // startExport still returns 0, but the export's result is -1 with kErrorExportCancelled.
    EXPECT_EQ(engine_.startExport("c:\\cut.avi", 64, 48, 25, 1), 0);
    EXPECT_EQ(engine_.exportResult(), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorExportCancelled);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\cut.avi", avi), "");
    EXPECT_EQ(avi.frames.size(), 3u);
}

TEST_F(ExportHost, RefusedArgumentsAndMissingPartsEndWithTheirErrors) {
    struct Size {
        int32_t w, h, fps;
    };
    // These are refused with kErrorInternal: a width of 1, a height of 8193, and frame rates of 0
    // and 121. Each is refused before any question is shown or any file is created.
    for (const Size s : {Size{1, 48, 25}, Size{64, 8193, 25}, Size{64, 48, 0}, Size{64, 48, 121}}) {
        EXPECT_EQ(engine_.startExport("c:\\bad.avi", s.w, s.h, s.fps, 1), -1);
        EXPECT_STREQ(engine_.lastError(), kErrorInternal);
    }
    EXPECT_TRUE(headless::shownChoices().empty());  // refused before the question
    EXPECT_FALSE(sys::fileExists("c:\\bad.avi"));

    // A missing sound callback is detected before the file is opened, so no file exists
    // afterwards.
    engine_.setNextSoundDataCallback(nullptr);
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startExport("c:\\bad.avi", 64, 48, 25, 1), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorCallbacksNotSet);
    EXPECT_FALSE(sys::fileExists("c:\\bad.avi"));

    engine_.setNextSoundDataCallback(+[]() -> int32_t { return 1; });
    // An empty ring is detected only after the file has been created. The export leaves that file
    // valid and without frames.
    ringBytes_ = 0;
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startExport("c:\\bad.avi", 64, 48, 25, 1), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorBufferNotSet);
    avi::AviContents avi;
    EXPECT_EQ(readBack("c:\\bad.avi", avi), "");  // created, empty and valid
    EXPECT_TRUE(avi.frames.empty());
}

TEST_F(ExportHost, ANoAtTheFirstCallEndsAtOnceWithAnEmptyFile) {
    // With framesToGo_ at 0, the first call answers no. The export ends with result 0 and a valid
    // file that holds no frames.
    framesToGo_ = 0;
    headless::answerChoice(0);
    EXPECT_EQ(engine_.startExport("c:\\none.avi", 64, 48, 25, 1), 0);
    EXPECT_EQ(engine_.exportResult(), 0);
    avi::AviContents avi;
    ASSERT_EQ(readBack("c:\\none.avi", avi), "");
    EXPECT_TRUE(avi.frames.empty());
}

}  // namespace
}  // namespace yx::vis
