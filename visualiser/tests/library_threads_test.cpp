// The built library as the visualiser front uses it: loaded by path, its exports bound by
// name, fed by a real output stage playing a sine on the virtual sound device, drawing into
// a headless window.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "controls/endstufe/output_stage.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/clock.h"
#include "platform/sys/library.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/avi/avi_reader.h"
#include "visualiser/avi/tests/ffprobe_support.h"
#include "visualiser/include/animation_exports.h"
#include "visualiser/tests/loaded_library.h"
#include "visualiser/tests/process_threads.h"

namespace {

using yx::testing::eventually;
using yx::vis::testing::renderThreads;

// The front's callbacks read what the host last handed over; here the stage itself.
std::atomic<yx::ctl::OutputStage*> gStage{nullptr};
// Hands the library the stage's animator buffer while a stage is published in gStage, and 0 once
// the test has cleared it; the size and play-time callbacks follow the same rule.
intptr_t soundPointer() {
    auto* s = gStage.load();
    return s ? s->animatorBuffer() : 0;
}
// The size is the stage's fixed ring size, not a measured amount; 0 when no stage is published.
int32_t soundSize() { return gStage.load() ? yx::ctl::OutputStage::kRingBytes : 0; }
int32_t playTime() {
    auto* s = gStage.load();
    // Integer division of the stage's play time by 176, so 1760 becomes 10 and anything below 176
    // becomes 0.
    return s ? s->playTime() / 176 : 0;
}
// The host never offers further sound data here; the library sees 0 on every call.
int32_t nextSoundData() { return 0; }

// Frames in each half the stage plays; each frame holds two int16 samples, so the part vector
// holds 17640 values.
constexpr int32_t kPartFrames = 8820;

// Every name the library must export, including those LoadedLibrary does not bind; the test below
// checks both the count and each lookup.
const char* const kAllExports[] = {
    "animationGetLastError", "animationSetSoundPointerCallback", "animationSetSoundSizeCallback",
    "animationSetGetPlayTimeCallback", "animationSetNextSoundDataCallback", "animationStartup", "animationStart",
    "animationStop", "animationSetPause", "animationKill", "animationUpdateWindow", "animationSetWindow",
    "animationSetDimension", "animationSetBackground", "animationSetBlendMap", "animationFullscreen",
    "animationQuitFullscreen", "animationMouse", "animationKeys", "animationClearPictures", "animationNewPicture",
    "animationClearColorTable", "animationAddColorTable", "animationSetKey", "animationSetPace", "animationSetFade",
    "animationSetDimmer", "animationSetLightPace", "animationStartExport", "animationStartWavExport",
    "animationCancelExport", "animationGetExportStatus", "animationGetExportResult", "animationSetSongInfo", "animationCheckForSonginfo",
    "animationStartRecord", "animationStopRecord", "animationDeleteRecord", "animationMergeRecordFiles",
    "animationIsRunning", "animationIsFullscreen", "animationIsStateChanged", "animationIsMotionChanged",
    "animationIsColorChanged", "animationIsStyleChanged", "animationIsAutoChanged", "animationGetAutoState",
    "animationIsGridChanged", "animationIsStereoscopeChanged", "animationIsFadeChanged", "animationIsPaceChanged",
    "animationIsLightChanged", "animationIsDimmerChanged", "animationIsLightPaceChanged",
    "animationIsFullscreenChanged", "animationIsVolumeRightChanged", "animationIsVolumeLeftChanged"};

TEST(Animation2Library, ExportsAllFiftySevenNames) {
    yx::sys::SharedLibrary lib;
    ASSERT_TRUE(lib.load(ANIMATION2_PATH)) << lib.error();
    EXPECT_EQ(std::size(kAllExports), 57u);
    for (const char* name : kAllExports) EXPECT_NE(lib.symbol(name), nullptr) << name;
    // Bound through the declared type; right after loading, before any call could fail, the last
    // error is the empty string.
    auto lastError = lib.function<decltype(&animationGetLastError)>("animationGetLastError");
    EXPECT_STREQ(lastError(), "");
}

// Drives the whole chain: a stage fed by its own finished-buffer event, the virtual device
// advanced by hand, the library's render thread drawing into a headless window, then stop and kill
// with no thread left behind.
TEST(Animation2Library, AnimatesTheOutputStagesSoundIntoAWindowAndLeavesNoThread) {
    namespace gui = yx::gui;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    yx::snd::selectBackend(yx::snd::BackendKind::Virtual);
    auto& device = yx::snd::virtualBackend();
    ASSERT_TRUE(device.reset());

    // The host's play ring: a 441 Hz sine, handed over half by half.
    std::vector<int16_t> part(size_t(kPartFrames) * 2);
    // A sine with a period of 100 frames at amplitude 12000, written identically to both channels
    // of each frame.
    for (int32_t f = 0; f < kPartFrames; ++f) {
        const auto v = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * f / 100.0));
        part[size_t(2 * f)] = part[size_t(2 * f + 1)] = v;
    }
    auto stage = std::make_unique<yx::ctl::OutputStage>();
    // Each finished buffer is answered by queueing the same part again, so the sine keeps playing
    // for as long as the subscription lives.
    yx::kit::Subscription feeding =
        stage->onBufferFinished([&] { stage->addPlaybackBuffer(reinterpret_cast<intptr_t>(part.data())); });
    ASSERT_EQ(stage->setPlaybackBufferlen(kPartFrames), 1);
    ASSERT_EQ(stage->playbackStart(), 1);
    // Published only once playback has started, so the library's first callback already sees a
    // running stage.
    gStage.store(stage.get());

    gui::CreateParams p;
    p.rect = {0, 0, 200, 150};
    p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
    const gui::HWND target = gui::createWindow(p);
    // A blue background makes pixels outside the output rectangle distinguishable from the
    // library's frames.
    gui::setBackColor(target, 0x0000FF);
    gui::updateWindow(target);

    {
        yx::vis::testing::LoadedLibrary lib;
        ASSERT_EQ(lib.load(ANIMATION2_PATH), "");
        // As the front binds the library.
        lib.setCallbacks(soundPointer, soundSize, playTime, nextSoundData);
        // Startup runs with no window and a 1 x 2 dimension; the real window and rectangle are set
        // only afterwards, just before start.
        lib.animationSetWindow(0);
        lib.animationSetDimension(0, 0, 1, 2);
        ASSERT_EQ(lib.animationStartup(), 0);
        // As the front starts the animation.
        lib.animationSetWindow(target);
        lib.animationSetDimension(20, 10, 120, 90);
        ASSERT_EQ(lib.animationStart(), 0);

        auto play = [&] {
            gui::pumpOnce();
            // The device advances 441 frames only while more than 17640 bytes are queued, so it
            // never runs ahead of what the stage holds.
            if (stage->queuedBytes() > 4 * 4410) device.advanceFrames(441);
        };
        auto shown = [&](int32_t x, int32_t y) {
            gui::composeFrame(target);
            gui::pumpOnce();
            auto f = gui::headless::presentedFrame(target);
            // 0xFFFFFFFF is returned when nothing has been presented or the point lies outside the
            // frame, and it matches neither expected colour.
            return f && f->contains(x, y) ? f->getColor(x, y) : 0xFFFFFFFFu;
        };
        // Before the library draws anything, the window shows its own blue.
        EXPECT_TRUE(eventually([&] { return shown(5, 5) == 0x0000FFu; }));
        // The frames replace the window's own picture inside the output rectangle only.
        EXPECT_TRUE(eventually([&] {
            play();
            return shown(40, 40) == 0u;
        }));
        EXPECT_EQ(shown(5, 5), 0x0000FFu);
        EXPECT_EQ(lib.animationIsRunning(), 1);
        // Exactly one render thread exists while the animation runs.
        EXPECT_EQ(renderThreads(), 1);
        // The highest left level seen across polls; the check passes once it rises above -1100 +
        // 300 = -800.
        int32_t level = -1;
        EXPECT_TRUE(eventually([&] {
            play();
            level = std::max(level, lib.animationIsVolumeLeftChanged());
            return level > -1100 + 300;
        })) << level;
        EXPECT_EQ(lib.animationStop(), 0);
        EXPECT_EQ(lib.animationKill(), 0);
    }
    // Cleared before the stage stops and is destroyed, so any later callback gets 0 instead of
    // reaching a stage that is going away.
    gStage.store(nullptr);
    stage->playbackStop();
    stage.reset();
    // Counted after kill and after the stage is gone: the library must have ended its render
    // thread.
    EXPECT_EQ(renderThreads(), 0);
    gui::shutdown();
    device.reset();
}

// The song's sound as the host exports it: the output stage writes the WAV, then the library
// turns it into an AVI on its export thread while the host polls.
TEST(Animation2Library, ExportsTheOutputStagesWavAsAnAvi) {
    namespace gui = yx::gui;
    // The "c:\" paths below land in the scoped test root, which root.native turns into real file
    // paths for ffprobe.
    yx::sys::testing::ScopedTestRoot root;
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    gui::headless::clearRecords();
    yx::snd::selectBackend(yx::snd::BackendKind::Virtual);
    auto& device = yx::snd::virtualBackend();
    ASSERT_TRUE(device.reset());

    auto stage = std::make_unique<yx::ctl::OutputStage>();
    ASSERT_EQ(stage->exportFileStart("c:\\song.wav", true), 1);
    std::vector<int16_t> piece(size_t(4410) * 2);
    for (int n = 0; n < 30; ++n) {  // 3 s
        for (size_t f = 0; f < 4410; ++f) {
            // The phase runs on across pieces through n x 4410 + f, so the 30 pieces form one
            // unbroken sine of period 150 frames; the right channel is the left one negated.
            const auto v = static_cast<int16_t>(9000.0 * std::sin(2.0 * M_PI * double(size_t(n) * 4410 + f) / 150.0));
            piece[2 * f] = v;
            piece[2 * f + 1] = static_cast<int16_t>(-v);
        }
        // The length is passed as a count of int16 values, 8820 per piece.
        ASSERT_EQ(stage->exportFileNext(reinterpret_cast<intptr_t>(piece.data()), int32_t(piece.size())), 1);
    }
    const auto wav = yx::sys::readWholeFile("c:\\song.wav");
    ASSERT_TRUE(wav);
    // 30 pieces x 8820 values x 2 bytes = 529200 = 3 x 176400 data bytes, after a 44-byte header.
    ASSERT_EQ(wav->size(), 44u + 3 * 176400);
    gStage.store(stage.get());
    {
        yx::vis::testing::LoadedLibrary lib;
        ASSERT_EQ(lib.load(ANIMATION2_PATH), "");
        lib.setCallbacks(soundPointer, soundSize, playTime, nextSoundData);
        // 1000 is reported before any export has started; the poll below waits for that same value
        // to come back.
        EXPECT_EQ(lib.animationGetExportStatus(), 1000);
        // Sets 0 as the headless answer to a choice the export may ask for.
        gui::headless::answerChoice(0);
        ASSERT_EQ(lib.animationStartWavExport("c:\\song.avi", 64, 48, 25, 1, "c:\\song.wav"), 0);
        // The export runs on the library's thread, so the test only polls, allowing up to 120 s.
        EXPECT_TRUE(eventually([&] { return lib.animationGetExportStatus() == 1000; }, std::chrono::milliseconds(120000)));
        // On a failing result the library's last error is printed alongside.
        EXPECT_EQ(lib.animationGetExportResult(), 0) << lib.animationGetLastError();
    }
    gStage.store(nullptr);
    stage.reset();

    const auto avi = yx::sys::readWholeFile("c:\\song.avi");
    ASSERT_TRUE(avi);
    yx::avi::AviContents contents;
    ASSERT_EQ(yx::avi::readAvi(*avi, contents), "");
    EXPECT_NEAR(double(contents.frames.size()), 75.0, 1.0);
    // The AVI's audio may fall short of the WAV data by at most 7056 bytes, which is 176400 / 25.
    ASSERT_GE(contents.audio.size(), wav->size() - 44 - 7056);
    const size_t common = std::min(contents.audio.size(), wav->size() - 44);
    // Whatever audio the AVI holds must match the WAV data byte for byte, starting just past its
    // 44-byte header.
    EXPECT_TRUE(std::equal(contents.audio.begin(), contents.audio.begin() + long(common), wav->begin() + 44));
    // The ffprobe checks run only where ffprobe is found.
    if (const auto ffprobe = yx::avi::testing::findFfprobe()) {
        auto info = yx::avi::testing::probe(*ffprobe, root.native("song.avi"), root.native("probe.txt"));
        EXPECT_EQ(info["streams.stream.0.codec_name"], "rawvideo");
        EXPECT_EQ(info["streams.stream.0.nb_read_frames"], std::to_string(contents.frames.size()));
        EXPECT_EQ(info["streams.stream.1.codec_name"], "pcm_s16le");
        // An empty duration is read as 0, so the expectation fails instead of std::stod throwing.
        EXPECT_NEAR(std::stod(info["format.duration"].empty() ? "0" : info["format.duration"]), 3.0, 0.05);
    }
    gui::shutdown();
    device.reset();
}

// A render thread that does not stop (here: stuck in the host's sound callback): the stop
// reports the failure, and the library stays mapped after the host lets it go, so the thread
// finishes in code that is still there. (The library then stays loaded in this process.)
TEST(Animation2Library, AStuckRenderThreadFailsTheStopAndKeepsTheLibraryLoaded) {
    // Static because the callback below is a captureless lambda turned into a plain function
    // pointer with +; both flags are reset for each run.
    static std::atomic<bool> entered{false}, release{false};
    entered = false;
    release = false;
    // The stop's timed wait sleeps on this virtual clock, so the 5000 ms pass only when the driver
    // thread advances it.
    yx::sys::VirtualClock clock(1000);
    yx::vis::testing::LoadedLibrary lib;
    ASSERT_EQ(lib.load(ANIMATION2_PATH), "");
    lib.setCallbacks(
        +[]() -> intptr_t {
            entered = true;
            while (!release.load()) std::this_thread::yield();
            return 0;
        },
        soundSize, playTime, nextSoundData);
    lib.animationSetWindow(0);
    lib.animationSetDimension(0, 0, 32, 24);
    ASSERT_EQ(lib.animationStart(), 0);
    // The stop must begin only once the thread is really stuck in the callback.
    ASSERT_TRUE(eventually([] { return entered.load(); }));
    // The stop's bound (5000 ms) passes on the clock while it waits for the thread.
    std::thread driver([&] {
        // Waits up to 30000 for one sleeper, the stop's wait, then moves the clock past its 5000
        // ms bound.
        if (clock.waitForSleepers(1, 30000)) clock.advance(5000);
    });
    EXPECT_EQ(lib.animationStop(), -1);
    EXPECT_STREQ(lib.animationGetLastError(), "internal error");
    driver.join();
    // Resolved before freeing, because RTLD_NOLOAD below finds an already loaded library by its
    // path.
    const std::string native = std::filesystem::canonical(ANIMATION2_PATH).string();
    lib.library.free();
    // RTLD_NOLOAD returns a handle only if the library is still mapped and never loads it anew.
    void* still = dlopen(native.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr) << "unloaded under its own thread";
    // Released only after the unload check, so the thread leaves the callback into code that is
    // still mapped.
    release = true;
    EXPECT_TRUE(eventually([] { return renderThreads() == 0; }));
    // Drops the extra reference the RTLD_NOLOAD lookup took.
    if (still) dlclose(still);
}

}  // namespace
