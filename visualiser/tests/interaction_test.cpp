// Playing the visualiser: key commands, keyboard polling, automatic mode, the mouse, record
// files through the exports and full screen, one frame at a time on the headless screen.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/engine.h"
#include "visualiser/core/fullscreen_copy.h"
#include "visualiser/core/records.h"
#include "visualiser/tests/small_bitmap.h"

namespace yx::vis {
namespace {

using Changed = AnimatorEngine::Changed;
namespace headless = gui::headless;

std::atomic<int32_t> gPlayTime{-1};
int32_t playTimeNow() { return gPlayTime.load(); }

class Playing : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::CreateParams p;
        p.rect = {0, 0, 200, 150};
        p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
        window_ = gui::createWindow(p);
        gui::setFocus(window_);
        gPlayTime = -1;
        e_.setPlayTimeCallback(playTimeNow);
        e_.setWindow(window_);
        e_.setDimension(0, 0, 64, 48);
        e_.startup();
        frame();  // the first frame asks for the window facts
    }
    void TearDown() override {
        e_.stop();
        for (int vk = 1; vk < 256; ++vk) headless::keyUp(vk);
        gui::shutdown();
        gui::clearQuit();
    }
    static void pump() {
        for (int i = 0; i < 20 && gui::pumpOnce() > 0; ++i) {
        }
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            pump();
            ASSERT_TRUE(e_.stepFrame());
            pump();
        }
    }
    void tap(int vk) {
        headless::keyDown(vk);
        frame();
        headless::keyUp(vk);
        frame();
    }
    int32_t style() { return e_.style(); }
    void clearFlags() {
        for (int c = 0; c < int(Changed::Count); ++c) e_.changed(Changed(c));
    }

    AnimatorEngine e_{7};
    gui::HWND window_ = 0;
};

TEST_F(Playing, KeyCommandsRequestWhatTheirKeyMeans) {
    e_.newPicture("c:\\pic.bmp", 113);
    e_.addColorTable("", 'M');
    struct Case {
        int key;
        int motion, lights;
        bool stereoscope;
    } cases[] = {{'0', 0, 0, false}, {'9', 9, 0, false}, {'Y', 10, 0, false}, {'T', 10, 0, true}, {116, 10, 1, true},
                 {119, 10, 9, true}, {'#', 10, 9, true}};
    for (const Case& c : cases) {
        clearFlags();
        EXPECT_EQ(e_.setKey(c.key), 0);
        frame(2);  // the drawing takes the state at the next frame
        EXPECT_EQ(e_.motion(), c.motion) << c.key;
        EXPECT_EQ(e_.scene()->drawing.lightMask, c.lights) << c.key;
        EXPECT_EQ(e_.scene()->drawing.stereoscope, c.stereoscope) << c.key;
        // A command suppresses one frame of polling and reports a state change; an unknown
        // key changes nothing and leaves polling on.
        EXPECT_EQ(e_.changed(Changed::State), c.key == '#' ? 0 : 1) << c.key;
    }
    // A colour key is a colour request even though it is a style letter elsewhere; a
    // picture key wins over the light toggle it shares.
    e_.setKey('M');
    frame();
    EXPECT_EQ(e_.changed(Changed::Color), 'M');
    e_.setKey(113);
    frame();
    EXPECT_EQ(e_.changed(Changed::Light), -1);
    // 'A' switches automatic mode on; a following style key switches it off with style 1.
    e_.setKey('W');
    frame();
    e_.setKey('A');
    frame();
    EXPECT_EQ(e_.autoState(), 1);
    e_.setKey('Q');
    frame(2);
    EXPECT_EQ(e_.autoState(), 0);
    EXPECT_EQ(style(), 1);
}

// The seven wave-style buttons send "QWERASD"; the front hands "A" on as "F". Each chooses
// its own style (the sixth the discs) and none switches automatic mode on.
TEST_F(Playing, EachWaveStyleButtonsKeyChoosesItsStyleAndNeverTheAutomaticMode) {
    static constexpr char kKeysFromTheFront[] = "QWERFSD";
    for (int i = 0; i < 7; ++i) {
        e_.setKey(kKeysFromTheFront[i]);
        frame(2);
        EXPECT_EQ(style(), i + 1) << kKeysFromTheFront[i];
        EXPECT_EQ(e_.autoState(), 0) << kKeysFromTheFront[i];
    }
    e_.setKey('A');  // the automatic mode's own key
    frame();
    ASSERT_EQ(e_.autoState(), 1);
    e_.setKey('S');
    frame(2);
    EXPECT_EQ(style(), 6);
    EXPECT_EQ(e_.autoState(), 0) << "a chosen style ends the automatic mode";
}

TEST_F(Playing, PollingActsOnHeldKeysAndPressesWithoutTouchingThePressedSinceBits) {
    frame();
    headless::keyDown('4');
    frame();
    EXPECT_EQ(e_.motion(), 4);
    headless::keyUp('4');
    headless::keyDown(gui::VK_NUMPAD0 + 7);
    frame();
    EXPECT_EQ(e_.motion(), 7);
    headless::keyUp(gui::VK_NUMPAD0 + 7);
    headless::keyDown('A');  // the polled A is style 5
    frame(2);
    EXPECT_EQ(style(), 5);
    headless::keyUp('A');
    // F toggles on the press only.
    headless::keyDown('F');
    frame(3);
    EXPECT_TRUE(e_.scene()->drawing.stereoscope);
    headless::keyUp('F');
    // Held P raises the fade 20 host units a frame up to 1000.
    e_.setFade(950);
    frame();
    headless::keyDown('P');
    std::vector<int32_t> fades;
    for (int i = 0; i < 4; ++i) {
        frame();
        fades.push_back(hostFade(e_.fade()));
    }
    headless::keyUp('P');
    // Each step goes through the internal units and back: 950 -> 968 -> 987 -> 1000.
    EXPECT_EQ(fades, (std::vector<int32_t>{968, 987, 1000, 1000}));
    // At pace 0, K changes nothing.
    e_.setPace(0);
    frame();
    clearFlags();
    headless::keyDown('K');
    frame();
    headless::keyUp('K');
    EXPECT_EQ(hostPace(e_.pace()), 0);
    // Z toggles automatic mode, Ctrl+Z does not; F9 + F10 + F11 toggle light 8 once.
    tap('Z');
    EXPECT_EQ(e_.autoState(), 1);
    headless::keyDown(gui::VK_CONTROL);
    tap('Z');
    headless::keyUp(gui::VK_CONTROL);
    frame();
    EXPECT_EQ(e_.autoState(), 1);
    tap('Z');
    EXPECT_EQ(e_.autoState(), 0);
    headless::keyDown(gui::VK_F1 + 8);
    headless::keyDown(gui::VK_F1 + 9);
    headless::keyDown(gui::VK_F1 + 10);
    frame(3);
    EXPECT_EQ(e_.scene()->drawing.lightMask & 8, 8);
    // Polling read only the held bits: the pressed-since bits are still there.
    EXPECT_EQ(gui::getAsyncKeyState(gui::VK_F1 + 9) & 1, 1);
    EXPECT_EQ(gui::getAsyncKeyState('4') & 1, 1);
    // Enter does nothing outside full screen.
    tap(gui::VK_RETURN);
    EXPECT_EQ(e_.isFullscreen(), 0);
}

TEST_F(Playing, KeysTypedWhileAnotherWindowIsInFrontAreNotPolled) {
    gui::CreateParams p;
    p.rect = {300, 300, 100, 100};
    p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
    const gui::HWND dialog = gui::createWindow(p);
    gui::setFocus(dialog);
    frame();
    headless::keyDown('5');
    headless::keyDown('E');
    frame(2);
    EXPECT_EQ(e_.motion(), 1);
    EXPECT_EQ(style(), 1);
}

TEST_F(Playing, AutomaticModeWaitsFiftyFramesAndWithoutBeatsGoesDarkAfterAHundredFifty) {
    EXPECT_EQ(autoChangeFor(19, 4).style, 2);
    EXPECT_EQ(autoChangeFor(19, 4).motion, 1);
    EXPECT_TRUE(autoChangeFor(19, 4).stereoscope);
    EXPECT_EQ(autoChangeFor(19, 4).fade, 3820);
    struct Case {
        int c, style, motion;
        bool stereoscope;
        int32_t fade;
    } table[] = {{1, 1, 1, false, 3805}, {10, 1, 1, true, 3805}, {22, 2, 7, false, 3805},
                 {23, 3, 0, false, 2804}, {31, 3, 8, false, 2804}, {32, 4, 1, true, 802}, {33, 4, 2, false, 802}};
    for (const Case& c : table) {
        const AutoChange a = autoChangeFor(c.c, 1);
        EXPECT_EQ(a.style, c.style) << c.c;
        EXPECT_EQ(a.motion, c.motion) << c.c;
        EXPECT_EQ(a.stereoscope, c.stereoscope) << c.c;
        EXPECT_EQ(a.fade, c.fade) << c.c;
    }
    sys::VirtualClock clock(1000);  // frames 40 ms apart, whatever the machine's load
    e_.stop();
    bool beat = false;  // the beat each frame's analysis reports, scripted
    e_.observeFrames([&beat](Scene& scene) { scene.sound.beat = beat; });
    e_.setKey('A');
    frame();
    std::vector<double> brightness;
    std::vector<int32_t> fades;
    for (int i = 0; i < 260; ++i) {
        clock.advance(40);
        frame();
        brightness.push_back(e_.scene()->drawing.brightness);
        fades.push_back(e_.fade());
    }
    // brightness[i] was set when frame first + 1 + i had been rendered.
    const int64_t first = e_.framesRendered() - 260;
    const auto afterFrame = [&](int64_t n) { return brightness[size_t(n - first - 1)]; };
    // The start phase: fade 4000, dimmed, until 50 frames; then last change = 50 / 4 = 12.
    EXPECT_DOUBLE_EQ(afterFrame(first + 1), 0.244140625);
    EXPECT_DOUBLE_EQ(afterFrame(49), 0.244140625);
    EXPECT_EQ(fades[size_t(49 - first - 1)], 4000);
    const auto at = [&](int64_t d) { return afterFrame(12 + d); };
    EXPECT_DOUBLE_EQ(at(140), (150.0 - 140.0) / 15.0);
    for (int64_t d = 150; d < 250; ++d) EXPECT_LE(at(d), 0.0) << d;
    // No beat: no change of style or motion.
    EXPECT_EQ(style(), 1);
    EXPECT_EQ(e_.motion(), 1);
    EXPECT_DOUBLE_EQ(at(50), 1.0);
    // A beat after 150 frames changes style and motion by the table and ramps up again.
    beat = true;
    clock.advance(40);
    frame();
    beat = false;
    const int64_t changedAt = e_.framesRendered();
    for (int i = 0; i < 5; ++i) {
        clock.advance(40);
        frame();
    }
    EXPECT_DOUBLE_EQ(e_.scene()->drawing.brightness, double(e_.framesRendered() - changedAt) / 15.0);
    EXPECT_EQ(e_.changed(Changed::Auto), 1);
    EXPECT_NE(e_.changed(Changed::Style), -1);
}

TEST_F(Playing, ALeftPressCentresAndSwirlsAndAHeldRightButtonRebuildsEachFrame) {
    const gui::Point client = gui::clientToScreen(window_, {16, 12});
    headless::mouseMove(client.x, client.y);
    frame();
    headless::keyDown(gui::VK_LBUTTON);
    frame();
    auto scene = e_.scene();
    EXPECT_EQ(scene->motion.centreX, 16 * 4096 / 64);
    EXPECT_EQ(scene->motion.centreY, 12 * 4096 / 48);
    frame();  // held: no second click
    headless::keyUp(gui::VK_LBUTTON);
    headless::keyDown(gui::VK_RBUTTON);
    for (int x : {10, 20, 40}) {
        const gui::Point p = gui::clientToScreen(window_, {x, 30});
        headless::mouseMove(p.x, p.y);
        frame(2);  // the cursor reaches the render thread with the next window facts
        EXPECT_EQ(scene->motion.centreX, x * 4096 / 64);
        EXPECT_EQ(scene->motion.centreY, 30 * 4096 / 48);
    }
    headless::keyUp(gui::VK_RBUTTON);
}

TEST_F(Playing, ARecordMadeWhilePlayingReplaysItsChangesAtTheirTimes) {
    EXPECT_EQ(e_.stopRecord(), -1);
    EXPECT_STREQ(e_.lastError(), "no open file");
    EXPECT_EQ(e_.startRecord("c:\\missing\\song"), -1);
    EXPECT_STREQ(e_.lastError(), "can't open file");
    ASSERT_EQ(e_.startRecord("c:\\song"), 0);
    gPlayTime = 0;
    e_.setKey('3');
    frame();
    gPlayTime = 1000;
    e_.setKey('E');
    frame();
    gPlayTime = 2000;
    e_.setKey('6');
    frame();
    gPlayTime = 3000;
    ASSERT_EQ(e_.stopRecord(), 0);
    const auto entries = indexRecordText(root_.readNative("song.yxa"));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].time, 0);
    EXPECT_EQ(entries[1].body.substr(0, 18), "FX\n3\nStyle\nE\nStere");
    EXPECT_EQ(e_.checkForSongInfo("c:\\song"), 1);
    EXPECT_EQ(e_.checkForSongInfo("c:\\other"), 0);

    // Playback: the stop made it the song record; automatic mode plays it.
    e_.setKey('1');
    e_.setKey('Q');
    frame();
    ASSERT_EQ(e_.setSongInfo("c:\\song"), 0);
    EXPECT_EQ(e_.autoState(), 1);
    gPlayTime = 500;
    frame();
    EXPECT_EQ(e_.motion(), 3);
    EXPECT_EQ(style(), 1);
    gPlayTime = 1500;
    frame();
    EXPECT_EQ(style(), 3);
    EXPECT_EQ(e_.motion(), 3);
    gPlayTime = 2500;
    frame();
    EXPECT_EQ(e_.motion(), 6);
    // A jump back replays from the start within one frame.
    e_.setKey('A');  // off: change the state by hand, then on again
    e_.setKey('8');
    frame();
    e_.setKey('A');
    gPlayTime = 100;
    frame(2);  // on at the first frame's key step, played at the second
    EXPECT_EQ(e_.motion(), 3);
    // A name starting with '-' plays nothing; a deleted record is gone.
    ASSERT_EQ(e_.setSongInfo("-"), 0);
    EXPECT_EQ(e_.checkForSongInfo("c:\\song"), 0);  // still the selected name, but not open
    ASSERT_EQ(e_.setSongInfo("c:\\song"), 0);
    ASSERT_EQ(e_.deleteRecord(), 0);
    EXPECT_FALSE(root_.existsNative("song.yxa"));
}

TEST_F(Playing, RecordPlaybackStopsAtEndAndTakesTimeZeroWithoutRememberingIt) {
    RecordValues v;
    v.motion = 5;
    std::string text = formatRecordEntry(0, v);
    v.motion = 7;
    text += formatRecordEntry(1000, v) + "end\n";
    v.motion = 9;
    text += formatRecordEntry(1500, v);
    root_.writeNative("take.yxa", text);
    ASSERT_EQ(e_.setSongInfo("c:\\take"), 0);
    gPlayTime = 0;
    frame();
    EXPECT_EQ(e_.motion(), 5);
    gPlayTime = 2000;
    frame();
    EXPECT_EQ(e_.motion(), 7);  // nothing after "end"
    // Time 0 is not the last applied time: going back to 0 after it does not restart.
    e_.setKey('A');
    e_.setKey('2');
    frame();
    EXPECT_EQ(e_.motion(), 2);
}

// A record holds full paths, and records are user data: a picture an entry names is taken
// by its file name from a folder the host's pictures lie in, so a path into any other folder
// (or climbing out of one) shows nothing.
TEST_F(Playing, ARecordsPictureComesOnlyFromTheHostsPictureFolder) {
    const std::string picture = testing::smallBitmap('\xC0');
    root_.writeNative("pics/shown.bmp", picture);
    root_.writeNative("elsewhere/secret.bmp", picture);
    e_.newPicture("c:\\pics\\shown.bmp", 'U');
    struct Case {
        const char* recorded;
        bool shown;
    } cases[] = {
        {"c:\\pics\\shown.bmp", true},           {"C:\\PICS\\SHOWN.BMP", true},
        {"d:\\moved\\shown.bmp", true},          // the name, in the picture folder
        {"c:\\elsewhere\\secret.bmp", false},    {"c:\\pics\\..\\elsewhere\\secret.bmp", false},
        {"c:\\pics\\..", false},                 {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        RecordValues v;
        v.picture = c.recorded;
        root_.writeNative("take.yxa", formatRecordEntry(0, v));
        ASSERT_EQ(e_.kill(), 0);  // a fresh scene: no picture from the case before
        ASSERT_EQ(e_.setSongInfo("c:\\take"), 0);
        gPlayTime = 10;
        frame();
        EXPECT_EQ(e_.scene()->picture.width > 0, c.shown);
    }
}

// A record's picture that is a link in the host's picture folder (or missing there) shows
// nothing; the link is handed to the host once for the user's message, however often the
// record names it, and a missing picture is no news.
TEST_F(Playing, ARecordsPictureThatIsALinkIsHandedToTheHostOnce) {
    namespace fs = std::filesystem;
    const std::string picture = testing::smallBitmap('\xC0');
    root_.writeNative("pics/shown.bmp", picture);
    root_.writeNative("home/mine.bmp", picture);
    fs::create_symlink(root_.native("home/mine.bmp"), root_.native("pics/linked.bmp"));
    e_.newPicture("c:\\pics\\shown.bmp", 'U');
    struct Case {
        const char* recorded;
        const char* told;  // nullptr: nothing waits for the host
    } cases[] = {
        {"c:\\pics\\linked.bmp", "c:\\pics\\linked.bmp"},
        {"d:\\elsewhere\\linked.bmp", nullptr},  // the same picture again: told before
        {"c:\\pics\\gone.bmp", nullptr},
        {"c:\\pics\\shown.bmp", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        RecordValues v;
        v.picture = c.recorded;
        root_.writeNative("take.yxa", formatRecordEntry(0, v));
        ASSERT_EQ(e_.kill(), 0);
        ASSERT_EQ(e_.setSongInfo("c:\\take"), 0);
        gPlayTime = 10;
        frame();
        EXPECT_EQ(e_.scene()->picture.width > 0, std::string(c.recorded).ends_with("shown.bmp"));
        EXPECT_STREQ(e_.takeRefusedPicture(), c.told ? c.told : "");
        EXPECT_STREQ(e_.takeRefusedPicture(), "") << "each once";
    }
    EXPECT_EQ(root_.readNative("home/mine.bmp"), picture);
}

// The host's own pictures lie in folders a user may copy files into: a picture chosen by its
// key that is a link there shows nothing and is handed to the host once, and the user's file
// it names stays as it was; a missing picture is no news. The folder the host names is the
// user's own choice and may itself be a link he made, except inside the program folder: there
// a link in any folder on the way (one that came with content copied in) is not followed.
TEST_F(Playing, AChosenPictureThatIsALinkIsHandedToTheHostOnce) {
    namespace fs = std::filesystem;
    const std::string picture = testing::smallBitmap('\xC0');
    root_.writeNative("pics/shown.bmp", picture);
    root_.writeNative("home/mine.bmp", picture);
    root_.writeNative("home/deeper/mine.bmp", picture);
    root_.writeNative("Yaxo/Yaxo/pics/own.bmp", picture);
    fs::create_symlink(root_.native("home/mine.bmp"), root_.native("pics/linked.bmp"));
    fs::create_directory_symlink(root_.native("home"), root_.native("mine"));
    fs::create_directory_symlink(root_.native("home"), root_.native("Yaxo/Yaxo/shipped"));
    constexpr int32_t kPictureKey = 'U';
    struct Case {
        const char* chosen;
        bool shown;
        const char* told;  // nullptr: nothing waits for the host
    } cases[] = {
        {"c:\\pics\\shown.bmp", true, nullptr},
        {"c:\\pics\\linked.bmp", false, "c:\\pics\\linked.bmp"},
        {"c:\\pics\\linked.bmp", false, nullptr},  // told before
        {"c:\\pics\\gone.bmp", false, nullptr},
        {"c:\\mine\\mine.bmp", true, nullptr},  // the folder named is a link the user made
        {"c:\\Yaxo\\Yaxo\\pics\\own.bmp", true, nullptr},
        // In the program folder: the folder named, or one on its way, a link out of it.
        {"c:\\Yaxo\\Yaxo\\shipped\\mine.bmp", false, "c:\\Yaxo\\Yaxo\\shipped\\mine.bmp"},
        {"c:\\yaxo\\YAXO\\shipped\\deeper\\mine.bmp", false, "c:\\yaxo\\YAXO\\shipped\\deeper\\mine.bmp"},
        // Told by the name it is opened by, the ".." folded.
        {"c:\\Yaxo\\Yaxo\\pics\\..\\shipped\\deeper\\mine.bmp", false, "c:\\Yaxo\\Yaxo\\shipped\\deeper\\mine.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ASSERT_EQ(e_.kill(), 0);  // a fresh scene: no picture from the case before
        e_.newPicture(c.chosen, kPictureKey);
        e_.setKey(kPictureKey);
        frame(2);
        EXPECT_EQ(e_.scene()->picture.width > 0, c.shown);
        EXPECT_STREQ(e_.takeRefusedPicture(), c.told ? c.told : "");
        EXPECT_STREQ(e_.takeRefusedPicture(), "") << "each once";
    }
    EXPECT_EQ(root_.readNative("home/mine.bmp"), picture);
}

// A record's picture is looked for in the folders of the host's pictures: in the program
// folder a link on the way to one of them is not followed either.
TEST_F(Playing, ARecordsPictureInTheProgramFolderIsNotReachedThroughALinkOnTheWay) {
    namespace fs = std::filesystem;
    const std::string picture = testing::smallBitmap('\xC0');
    root_.writeNative("home/pics/taken.bmp", picture);
    root_.writeNative("Yaxo/Yaxo/own/taken.bmp", picture);
    fs::create_directory_symlink(root_.native("home"), root_.native("Yaxo/Yaxo/shipped"));
    struct Case {
        const char* hostsPicture;  // the host's picture, whose folder the record's name is looked for in
        bool shown;
        const char* told;
    } cases[] = {
        {"c:\\Yaxo\\Yaxo\\own\\first.bmp", true, nullptr},
        {"c:\\Yaxo\\Yaxo\\shipped\\pics\\first.bmp", false, "c:\\Yaxo\\Yaxo\\shipped\\pics\\taken.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostsPicture);
        ASSERT_EQ(e_.clearPictures(), 0);
        e_.newPicture(c.hostsPicture, 'U');
        RecordValues v;
        v.picture = "d:\\anywhere\\taken.bmp";
        root_.writeNative("take.yxa", formatRecordEntry(0, v));
        ASSERT_EQ(e_.kill(), 0);
        ASSERT_EQ(e_.setSongInfo("c:\\take"), 0);
        gPlayTime = 10;
        frame();
        EXPECT_EQ(e_.scene()->picture.width > 0, c.shown);
        EXPECT_STREQ(e_.takeRefusedPicture(), c.told ? c.told : "");
    }
    EXPECT_EQ(root_.readNative("home/pics/taken.bmp"), picture);
}

TEST_F(Playing, MergeExportsReportTheirStepsCodesAndTexts) {
    root_.writeNative("early.yxa", formatRecordEntry(0, {}));
    root_.writeNative("late.yxa", formatRecordEntry(10, {}));
    EXPECT_EQ(e_.mergeRecordFiles("c:\\none.yxa", "c:\\late.yxa", "c:\\out.yxa"), -8);
    EXPECT_STREQ(e_.lastError(), "can't clean src_early");
    EXPECT_EQ(e_.mergeRecordFiles("c:\\early.yxa", "c:\\none.yxa", "c:\\out.yxa"), -9);
    EXPECT_STREQ(e_.lastError(), "can't clean src_late");
    EXPECT_EQ(e_.mergeRecordFiles("c:\\early.yxa", "c:\\late.yxa", "c:\\early.yxa"), -10);
    EXPECT_STREQ(e_.lastError(), "can't merge");
    EXPECT_EQ(e_.mergeRecordFiles("c:\\early.yxa", "c:\\late.yxa", "c:\\out.yxa"), 0);
    EXPECT_EQ(indexRecordText(root_.readNative("out.yxa")).size(), 2u);
}

// ---- full screen ----

uint32_t surfacePixel(const gdi::Surface& s, int x, int y) {
    const uint8_t* p = s.bits + size_t(y) * s.stride + size_t(x) * size_t(s.bitCount / 8);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

TEST(FullScreenCopy, CentresTheFrameByThePitchAtBothDepthsAndRefusesWhatCannotHoldIt) {
    std::vector<uint32_t> frame(640 * 360);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    for (int bits : {32, 24}) {
        for (int32_t extra : {0, 64}) {
            const int32_t pitch = (bits == 32 ? 640 * 4 : 1920) + extra;
            std::vector<uint8_t> surface(size_t(pitch) * 480, 0xAB);
            gui::FullScreenLock lock{surface.data(), pitch, 640, 480, bits};
            ASSERT_TRUE(copyFrameToSurface(frame.data(), 640, 360, 640, lock));
            int wrong = 0;
            for (int y = 0; y < 360; ++y) {
                for (int x = 0; x < 640; ++x) {
                    const uint8_t* p = surface.data() + size_t(60 + y) * size_t(pitch) + size_t(x) * size_t(bits / 8);
                    const uint32_t got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                    wrong += got != frame[size_t(y) * 640 + size_t(x)];
                }
            }
            EXPECT_EQ(wrong, 0) << bits << " bits, pitch " << pitch;
            EXPECT_EQ(surface[size_t(59) * size_t(pitch)], 0xAB);   // above the frame: untouched
            EXPECT_EQ(surface[size_t(420) * size_t(pitch)], 0xAB);  // below
        }
    }
    // Narrow frames at 24 bits: every width's pixels land, nothing is written beside them
    // (the wide copy stores more bytes than a group's pixels).
    for (int32_t width : {1, 4, 5, 6, 7, 9, 637}) {
        std::vector<uint8_t> surface(1920 * 480, 0xAB);
        ASSERT_TRUE(copyFrameToSurface(frame.data(), width, 360, 640, {surface.data(), 1920, 640, 480, 24}));
        const int32_t left = (640 - width) / 2;
        int wrong = 0;
        for (int y = 0; y < 360; ++y) {
            const uint8_t* row = surface.data() + size_t(60 + y) * 1920;
            for (int x = 0; x < 640; ++x) {
                const uint8_t* p = row + size_t(x) * 3;
                const uint32_t got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                const bool inside = x >= left && x < left + width;
                wrong += got != (inside ? frame[size_t(y) * 640 + size_t(x - left)] : 0xABABABu);
            }
        }
        EXPECT_EQ(wrong, 0) << width;
    }
    std::vector<uint8_t> small(1920 * 480);
    EXPECT_FALSE(copyFrameToSurface(frame.data(), 640, 360, 640, {small.data(), 1920, 640, 480, 32}));
    EXPECT_FALSE(copyFrameToSurface(frame.data(), 640, 360, 640, {small.data(), 1920, 640, 300, 24}));
    EXPECT_FALSE(copyFrameToSurface(frame.data(), 640, 360, 640, {small.data(), 1920, 640, 480, 16}));
}

TEST_F(Playing, EnterGoesFullScreenAtTheBestDepthAndLeavingRestoresTheWindow) {
    struct Case {
        std::vector<int> refused;
        int depth;  // 0: stays windowed
    } cases[] = {{{}, 32}, {{32}, 24}, {{32, 24}, 0}};
    for (const Case& c : cases) {
        headless::refuseFullScreenDepths(c.refused);
        e_.setKey(13);
        frame(3);
        ASSERT_EQ(e_.isFullscreen(), c.depth ? 1 : 0) << c.depth;
        if (!c.depth) {
            EXPECT_EQ(e_.scene()->width, 64);
            continue;
        }
        EXPECT_EQ(e_.scene()->width, 640);
        EXPECT_EQ(e_.scene()->height, 360);
        frame();
        auto shown = headless::presentedFullScreen();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->bitCount, c.depth);
        auto scene = e_.scene();
        const uint32_t* px = scene->displayed().pixels;
        int same = 0;
        for (int x = 0; x < 640; x += 7) same += surfacePixel(*shown, x, 60 + 100) == (px[100 * 640 + x] & 0xFFFFFF);
        EXPECT_EQ(same, (640 + 6) / 7);
        // Entering again changes nothing; Escape leaves at the host's rectangle.
        e_.fullscreen();
        frame(2);
        EXPECT_EQ(e_.isFullscreen(), 0);  // 13 toggles: the second command leaves
        e_.setKey(13);
        frame(3);
        EXPECT_EQ(e_.isFullscreen(), 1);
        tap(gui::VK_ESCAPE);
        EXPECT_EQ(e_.isFullscreen(), 0);
        EXPECT_EQ(e_.scene()->width, 64);
        EXPECT_EQ(e_.scene()->height, 48);
        EXPECT_EQ(e_.scene()->geometry.window, window_);
        EXPECT_FALSE(gui::fullScreenOpen());
    }
}

}  // namespace
}  // namespace yx::vis
