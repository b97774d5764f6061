// The visualiser front over the fake library: the key, colour and motion mappings, the life
// cycle with its window events, the members without a library or without some exports, the
// checks on the library path, and the placeholder it paints.
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "controls/animocx/animocx_dispatch.h"
#include "controls/animocx/tests/animator_front_fixture.h"
#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"

namespace yx::ctl {
namespace {

using testing::AnimatorFront;
using testing::callsInOrder;

// Handles pending window messages until a round reports nothing handled, stopping after 1000
// rounds so a window that keeps posting cannot hang the test.
void pumpWindows() {
    for (int i = 0; i < 1000 && gui::pumpOnce() > 0; ++i) {
    }
}

// The fake's most recent recorded call, or "" when it recorded none, so a comparison fails plainly
// instead of reading from an empty list.
std::string lastCall(const testing::FakeAnimation& f) {
    auto c = f.calls();
    return c.empty() ? std::string() : c.back();
}

// Every test on this fixture starts with the fake loaded and the animation running, so each
// mapping goes through a live library.
class FrontMappings : public AnimatorFront {
  protected:
    void SetUp() override {
        AnimatorFront::SetUp();
        loadFake(YX_FAKE_ANIMATION);
        ASSERT_TRUE(front_->startAnimation().value);
    }
};

// The front remaps four letters in a cycle (A to F, F to T, T to Z, Z to A) and passes every other
// key unchanged, as 'B' shows.
TEST_F(FrontMappings, KeysAreRemappedBeforeTheLibrarySeesThem) {
    struct Case {
        char in, out;
    };
    for (Case c : {Case{'A', 'F'}, Case{'F', 'T'}, Case{'T', 'Z'}, Case{'Z', 'A'}, Case{'B', 'B'}}) {
        SCOPED_TRACE(std::string(1, c.in));
        EXPECT_TRUE(front_->setKey(c.in).value);
        // int{} makes the expected text hold the key's character code rather than the character
        // itself, as the fake records it.
        EXPECT_EQ(lastCall(fake_), "animationSetKey(" + std::to_string(int{c.out}) + ")");
    }
    // Stopped, the key still reaches the library (it takes it at its next frame).
    ASSERT_TRUE(front_->stopAnimation().value);
    // Cleared so the one call left afterwards can only come from the setKey made while stopped.
    fake_.clear();
    EXPECT_TRUE(front_->setKey('A').value) << "not running";
    EXPECT_EQ(fake_.calls(), std::vector<std::string>{"animationSetKey(" + std::to_string(int{'F'}) + ")"});
}

// Each case scripts what one export reports next and reads the front's getter. Colour keys become
// small positions: 'X' gives 1 and ',' gives 7. A key outside the table ('-') and the library's -1
// both come back as -1. Motions exchange 0 and 10, and any other value such as 5 passes unchanged.
TEST_F(FrontMappings, ColourKeysBecomePositionsAndMotionsSwapZeroAndTen) {
    struct Case {
        const char* exportName;
        int32_t reported, expected;
        std::function<int32_t(AnimOcxCtrl&)> read;
    };
    // Two getters in lambdas let one table drive both mappings.
    auto colour = [](AnimOcxCtrl& f) { return f.getColorChange(); };
    auto motion = [](AnimOcxCtrl& f) { return f.getEffChange(); };
    const Case cases[] = {
        {"animationIsColorChanged", 'X', 1, colour},  {"animationIsColorChanged", ',', 7, colour},
        {"animationIsColorChanged", '-', -1, colour}, {"animationIsColorChanged", -1, -1, colour},
        {"animationIsMotionChanged", 0, 10, motion},  {"animationIsMotionChanged", 10, 0, motion},
        {"animationIsMotionChanged", 5, 5, motion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exportName) + " " + std::to_string(c.reported));
        fake_.script(c.exportName, c.reported);
        EXPECT_EQ(c.read(*front_), c.expected);
    }
}

// kOrder is the order the front asks the exports in. The first export reporting something other
// than -1 names the result, and its value is mapped as its own getter maps it. So 'C' from the
// colour export wins over a style change and comes back as 2, and a motion 0 comes back as 10.
TEST_F(FrontMappings, ExtendedStateNamesTheFirstSettingThatChanged) {
    const char* const kOrder[] = {"animationIsColorChanged", "animationIsStyleChanged",  "animationIsMotionChanged",
                                  "animationIsFadeChanged",  "animationIsPaceChanged",   "animationIsStereoscopeChanged",
                                  "animationIsAutoChanged"};
    struct Case {
        std::vector<std::pair<const char*, int32_t>> changed;
        bool result;
        std::string type;
        int32_t value;
    };
    // The last case has nothing changed: the call returns false, leaves the type text as it was,
    // and still writes -1 into the value.
    const Case cases[] = {
        {{{"animationIsColorChanged", 'C'}, {"animationIsStyleChanged", 3}}, true, "Color", 2},
        {{{"animationIsStyleChanged", 3}, {"animationIsFadeChanged", 9}}, true, "Wave", 3},
        {{{"animationIsMotionChanged", 0}}, true, "Effect", 10},
        {{{"animationIsFadeChanged", 250}, {"animationIsAutoChanged", 1}}, true, "Fade", 250},
        {{{"animationIsPaceChanged", 500}}, true, "Pace", 500},
        {{{"animationIsStereoscopeChanged", 0}}, true, "Stereoscope", 0},
        {{{"animationIsAutoChanged", 1}}, true, "Auto", 1},
        {{}, false, "before", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every export is first set back to -1 (no change), so the scripts of the previous case
        // cannot leak into this one.
        for (const char* name : kOrder) fake_.script(name, -1);
        for (auto [name, v] : c.changed) fake_.script(name, v);
        // Sentinels that show what the call writes and what it leaves alone.
        std::string type = "before";
        int32_t value = 12345;
        EXPECT_EQ(front_->isStateChangedExtended(type, value).value, c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(value, c.value);
    }
    // Through dispatch, both results come back by reference.
    fake_.script("animationIsPaceChanged", 640);
    // The two arguments are passed by reference through dispatch, so the test reads the results
    // back out of the args array and not from type and value.
    com::Value type(std::string("x")), value(int32_t{0}), result;
    com::Value args[2] = {type, value};
    ASSERT_TRUE(hosted_.host->invoke(ctl::animator::IsStateChangedExtended, args, &result).isOk());
    EXPECT_EQ(result.variant().longOr(0), 1);
    EXPECT_EQ(args[0].variant().textOr(""), "Pace");
    EXPECT_EQ(args[1].variant().longOr(0), 640);
}

// Loading hands over the four callbacks before anything else, then a window of 0 and a tiny
// dimension, then calls startup. Only startAnimation later gives the real window.
TEST_F(AnimatorFront, LifeCycleCallsTheLibraryInItsOrder) {
    loadFake(YX_FAKE_ANIMATION);
    EXPECT_TRUE(callsInOrder(fake_.calls(), {"animationSetSoundPointerCallback(fn)", "animationSetSoundSizeCallback(fn)",
                                             "animationSetGetPlayTimeCallback(fn)", "animationSetNextSoundDataCallback(fn)",
                                             "animationSetWindow(0)", "animationSetDimension(0,0,1,2)",
                                             "animationStartup()"}));

    // A failing dimension leaves it stopped.
    fake_.clear();
    // If either the dimension or the start fails, startAnimation returns false and the control
    // does not count as running.
    fake_.script("animationSetDimension", -1);
    EXPECT_FALSE(front_->startAnimation().value);
    EXPECT_FALSE(front_->running());
    fake_.script("animationSetDimension", 0);
    fake_.script("animationStart", -1);
    EXPECT_FALSE(front_->startAnimation().value);
    EXPECT_FALSE(front_->running());

    fake_.clear();
    ASSERT_TRUE(front_->startAnimation().value);
    EXPECT_TRUE(front_->running());
    // A real start passes the control's own window handle and its current bounds of 160 x 80 from
    // the fixture.
    EXPECT_EQ(fake_.calls(), (std::vector<std::string>{"animationSetWindow(" + std::to_string(front_->window()) + ")",
                                                        "animationSetDimension(0,0,160,80)", "animationStart()"}));
    fake_.clear();
    EXPECT_TRUE(front_->startAnimation().value);
    EXPECT_TRUE(fake_.calls().empty()) << "a second start while running calls nothing";

    // Full screen is a toggle, whatever the argument.
    for (int32_t arg : {0, -1}) EXPECT_TRUE(front_->setFullScreen(arg).value);
    EXPECT_EQ(fake_.calls(), (std::vector<std::string>{"animationFullscreen()", "animationFullscreen()"}));

    // The export result and the key state are passed through exactly as the library reports them.
    fake_.script("animationGetExportResult", -1);
    EXPECT_EQ(front_->getExportResult(), -1);
    // Whether the library's thread took the keys, as the library says it.
    for (int32_t taken : {0, 1}) {
        fake_.script("animationKeyRequestsTaken", taken);
        EXPECT_EQ(front_->keyRequestsTaken(), taken);
    }

    // Resizing while running restarts with the new size.
    fake_.clear();
    // Changing the bounds while running stops the library, sends the new size and starts it again.
    ASSERT_TRUE(front_->setBounds({0, 0, 300, 200}));
    EXPECT_TRUE(callsInOrder(fake_.calls(), {"animationStop()", "animationSetDimension(0,0,300,200)", "animationStart()"}));
    EXPECT_TRUE(front_->running());

    // The export event is declared for hosts to connect, though nothing raises it.
    EXPECT_TRUE(hosted_.host->on("ExportAVINextData", [](std::span<com::Value>) {}));

    // The window goes: the library stops.
    fake_.clear();
    // Destroying the host window must reach the library as a stop.
    hosted_.host->destroy();
    EXPECT_TRUE(callsInOrder(fake_.calls(), {"animationStop()"}));
}

// Freeing the first library waits on a running export: the front stops the animation, cancels the
// export and polls its status, and only then moves to the second library.
TEST_F(AnimatorFront, SecondLoadStopsAndCancelsBeforeFreeingTheFirst) {
    loadFake(YX_FAKE_ANIMATION);
    ASSERT_TRUE(front_->startAnimation().value);
    ASSERT_TRUE(front_->startWavExport("c:\\a.avi", 64, 48, 25, 1, "c:\\a.wav").value);
    fake_.clear();
    // The second library comes from the program folder and is an older build, so the two cannot
    // share a mapping.
    const std::string other = placeFake(YX_FAKE_ANIMATION_OLDER, sys::programFolder());
    ASSERT_TRUE(front_->loadAnimatorDll(other, "").value);
    EXPECT_EQ(fake_.calls(),
              (std::vector<std::string>{"animationStop()", "animationCancelExport()", "animationGetExportStatus()"}));
    EXPECT_FALSE(front_->running());
}

// A library is never unloaded under a thread of its own (no library is unmapped once loaded):
// one whose animation did not stop, or whose cancelled export has not ended within the bound,
// is given up only after the stop and cancel were asked, and stays mapped for the run.
TEST_F(AnimatorFront, ALibraryWhoseThreadMayStillRunIsNeverUnloaded) {
    // Going by the case names, a stop result of -1 means the animation did not stop, an export
    // status of 1000 counts as ended, and 500 as still running.
    struct Case {
        const char* name;
        int32_t stopResult, exportStatus;
    } cases[] = {
        {"stopped, no export running", 0, 1000},
        {"the animation did not stop", -1, 1000},
        {"the export did not end", 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own copy of the library, so a kept one stays out of the next.
        const std::string path =
            placeFake(YX_FAKE_ANIMATION, sys::programFolder() + "case" + std::to_string(&c - cases) + "\\");
        testing::FakeAnimation fake;
        ASSERT_TRUE(fake.open(path));
        ASSERT_TRUE(front_->loadAnimatorDll(path, "").value);
        ASSERT_TRUE(front_->startAnimation().value);
        ASSERT_TRUE(front_->startWavExport("c:\a.avi", 64, 48, 25, 1, "c:\a.wav").value);
        fake.script("animationStop", c.stopResult);
        fake.script("animationGetExportStatus", c.exportStatus);
        // The Windows path is resolved to its real native file so that dlopen can later tell
        // whether that exact file is still mapped.
        const std::optional<std::string> resolved = sys::resolveLibraryPath(path);
        ASSERT_TRUE(resolved);
        const std::string native = std::filesystem::canonical(*resolved).string();
        {
            // A second load (of a library that is not there) frees the first; the wait for
            // the export lets its whole bound pass on the clock.
            sys::VirtualClock clock(1000);
            std::atomic<bool> released{false};
            std::thread driver([&] {
                while (!released.load())
                    if (clock.waitForSleepers(1, 20)) clock.advance(100);
            });
            // The path does not exist, so this load fails, but the library loaded before it is
            // still released first.
            EXPECT_FALSE(front_->loadAnimatorDll("c:\\nothing\\animation2.dll", "").value);
            released.store(true);
            driver.join();
        }
        // When the stop fails, the front asks only for the cancel and never polls the export
        // status. It gives the library up at once instead of waiting.
        const std::vector<std::string> asked = c.stopResult == 0
            ? std::vector<std::string>{"animationStop()", "animationCancelExport()", "animationGetExportStatus()"}
            : std::vector<std::string>{"animationStop()", "animationCancelExport()"};
        EXPECT_TRUE(callsInOrder(fake.calls(), asked));
        EXPECT_FALSE(front_->libraryLoaded());
        fake.close();
        // RTLD_NOLOAD returns a handle only for a file that is already mapped. A non-null result
        // therefore shows the library was kept, and dlclose drops the extra reference that dlopen
        // took.
        void* still = dlopen(native.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(still, nullptr);
        if (still) dlclose(still);
    }
}

// With no library loaded, every member that returns a flag or a number must return 0.
TEST_F(AnimatorFront, WithoutLibraryEveryCallFailsOrReadsNothing) {
    std::string type = "kept";
    int32_t value = 0;
    const std::pair<const char*, std::function<int32_t()>> members[] = {
        {"StartAnimation", [&] { return int32_t{front_->startAnimation().value}; }},
        {"SetFullScreen", [&] { return int32_t{front_->setFullScreen(1).value}; }},
        {"SetKey", [&] { return int32_t{front_->setKey('A').value}; }},
        {"LoadPictureFile", [&] { return int32_t{front_->loadPictureFile("p.jpg", 'Q').value}; }},
        {"LoadColourTableFile", [&] { return int32_t{front_->loadColourTableFile("c", 'X').value}; }},
        {"SetPace", [&] { return int32_t{front_->setPace(500).value}; }},
        {"SetFade", [&] { return int32_t{front_->setFade(500).value}; }},
        {"StartRecord", [&] { return int32_t{front_->startRecord("r").value}; }},
        {"ExportAvi", [&] { return int32_t{front_->exportAvi("a.avi", 1, 1, 25, 0).value}; }},
        {"SetKeyReceive", [&] { return int32_t{front_->setKeyReceive(1).value}; }},
        {"ClearPictures", [&] { return int32_t{front_->clearPictures().value}; }},
        {"StopAnimation", [&] { return int32_t{front_->stopAnimation().value}; }},
        {"SetSongInfo", [&] { return int32_t{front_->setSongInfo("-").value}; }},
        {"DeleteRecord", [&] { return int32_t{front_->deleteRecord().value}; }},
        {"IsStateChanged", [&] { return int32_t{front_->isStateChanged().value}; }},
        {"GetColorChange", [&] { return front_->getColorChange(); }},
        {"GetWaveChange", [&] { return front_->getWaveChange(); }},
        {"GetEffChange", [&] { return front_->getEffChange(); }},
        {"GetFadeChange", [&] { return front_->getFadeChange(); }},
        {"GetPaceChange", [&] { return front_->getPaceChange(); }},
        {"GetStereoscopeChange", [&] { return front_->getStereoscopeChange(); }},
        {"GetAutoChange", [&] { return front_->getAutoChange(); }},
        {"IsStateChangedExtended", [&] { return int32_t{front_->isStateChangedExtended(type, value).value}; }},
        {"StopRecord", [&] { return int32_t{front_->stopRecord().value}; }},
        {"StartWavExport", [&] { return int32_t{front_->startWavExport("a", 1, 1, 1, 1, "w").value}; }},
        {"CancelExport", [&] { return int32_t{front_->cancelExport().value}; }},
        {"GetExportStatus", [&] { return front_->getExportStatus(); }},
        {"CheckForSongInfo", [&] { return front_->checkForSongInfo("r"); }},
        {"MergeRecordFiles", [&] { return int32_t{front_->mergeRecordFiles("a", "b", "c").value}; }},
        {"GetAutoState", [&] { return front_->getAutoState(); }},
        {"GetExportResult", [&] { return front_->getExportResult(); }},
    };
    for (const auto& [name, call] : members) EXPECT_EQ(call(), 0) << name;
    // keyRequestsTaken is the one exception: it reports -1, meaning no animation runs.
    EXPECT_EQ(front_->keyRequestsTaken(), -1) << "no animation runs";
    EXPECT_EQ(front_->getLastError(), "");
    // Without a library, isStateChangedExtended leaves its by-reference type untouched.
    EXPECT_EQ(type, "kept");
}

// A library without one of the exports every visualiser library has is refused when it loads,
// the export named in the debug log: nothing of it is called and no library is loaded.
TEST_F(AnimatorFront, ALibraryLackingAnExportIsRefusedNamingIt) {
    // The debug log is turned on only around this load, so the refusal is written to
    // c:\log\vdebug.txt, which is read below.
    sys::setDebugLog(true);
    const std::string path = placeFake(YX_FAKE_ANIMATION_PARTIAL, sys::systemFolder());
    ASSERT_TRUE(fake_.open(path));
    EXPECT_FALSE(front_->loadAnimatorDll(path, "").value);
    sys::setDebugLog(false);
    EXPECT_FALSE(front_->libraryLoaded());
    EXPECT_FALSE(front_->startAnimation().value);
    EXPECT_TRUE(fake_.calls().empty()) << fake_.calls().front();
    const auto log = sys::readWholeFile("c:\\log\\vdebug.txt");
    ASSERT_TRUE(log);
    // The partial fake lacks animationSetPace, and the log line must name that export.
    EXPECT_NE(std::string(log->begin(), log->end()).find("lacks the export animationSetPace"),
              std::string::npos);
}

// An older library without the later additions loads; their calls answer as such a library
// would and the others work.
TEST_F(AnimatorFront, AnOlderLibraryLoadsWithoutTheLaterExports) {
    // With the older library, the exports it lacks answer as fixed values: 0 for the export result
    // and -1 for the key state. The exports it has still reach it.
    loadFake(YX_FAKE_ANIMATION_OLDER);
    ASSERT_TRUE(front_->startAnimation().value);
    fake_.script("animationIsStyleChanged", 4);
    EXPECT_EQ(front_->getExportResult(), 0) << "the host then judges by status and file size";
    EXPECT_EQ(front_->keyRequestsTaken(), -1) << "as a library that runs no animation";
    EXPECT_TRUE(front_->setPace(500).value);
    EXPECT_EQ(front_->getWaveChange(), 4);
    EXPECT_EQ(front_->getLastError(), "fake error");
    EXPECT_TRUE(callsInOrder(fake_.calls(), {"animationSetPace(500)", "animationIsStyleChanged()"}));
}

// A name of 500 bytes ("c:\" is 3 bytes plus 497) is refused before the library is called;
// dropping one byte to 499 is accepted.
TEST_F(AnimatorFront, LongNamesAreRefusedWithoutCallingTheLibrary) {
    loadFake(YX_FAKE_ANIMATION);
    fake_.clear();
    const std::string longName = "c:\\" + std::string(497, 'n');  // 500 bytes
    EXPECT_FALSE(front_->loadPictureFile(longName, 'Q').value);
    EXPECT_FALSE(front_->startRecord(longName).value);
    EXPECT_FALSE(front_->mergeRecordFiles("a", longName, "c").value);
    EXPECT_EQ(front_->checkForSongInfo(longName), 0);
    EXPECT_TRUE(fake_.calls().empty());
    EXPECT_TRUE(front_->loadPictureFile(longName.substr(1), 'Q').value) << "499 bytes pass";
}

// ---- where the library may come from ----

bool stillMapped(const std::string& native) {
    // True only while the native file is already mapped in this process. The handle this check
    // takes is closed again at once.
    void* h = dlopen(native.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// The native file behind the Windows name animation2.dll is libanimation2.so. Each case prepares a
// path, and the load must succeed only for a file in the program or system folder with a known
// stem.
TEST_F(AnimatorFront, LibrariesLoadOnlyFromComponentFoldersAndByTheirName) {
    namespace fs = std::filesystem;
    const std::string outsideFolder = "c:\\Downloads\\";
    struct Case {
        const char* what;
        std::function<std::string()> prepare;  // returns the path handed to the front
        bool loads;
    };
    const Case cases[] = {
        {"program folder", [&] { return placeFake(YX_FAKE_ANIMATION, sys::programFolder()); }, true},
        {"system folder", [&] { return placeFake(YX_FAKE_ANIMATION, sys::systemFolder()); }, true},
        {"older name", [&] { return placeFake(YX_FAKE_ANIMATION, sys::systemFolder(), "Animation"); }, true},
        {"outside", [&] { return placeFake(YX_FAKE_ANIMATION, outsideFolder); }, false},
        {"link pointing outside",
         [&] {
             placeFake(YX_FAKE_ANIMATION, outsideFolder);
             // The link sits inside the program folder but points into the Downloads folder; the
             // load must be refused anyway.
             const std::string link = native(sys::programFolder()) + "/libanimation2.so";
             fs::remove(link);
             fs::create_symlink(native(outsideFolder) + "/libanimation2.so", link);
             return sys::programFolder() + "animation2.dll";
         },
         false},
        {"group-writable",
         [&] {
             const std::string p = placeFake(YX_FAKE_ANIMATION, sys::programFolder());
             // A library file that members of its group can write to is refused even in the
             // program folder.
             fs::permissions(native(sys::programFolder()) + "/libanimation2.so", fs::perms::group_write,
                             fs::perm_options::add);
             return p;
         },
         false},
        {"unknown name", [&] { return placeFake(YX_FAKE_ANIMATION, sys::programFolder(), "visual"); }, false},
        {"600-byte name", [&] { return sys::programFolder() + std::string(590, 'x') + ".dll"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good library first, so a refused one must also leave nothing loaded.
        ASSERT_TRUE(front_->loadAnimatorDll(placeFake(YX_FAKE_ANIMATION, sys::systemFolder(), "animation2"), "").value);
        const std::string path = c.prepare();
        EXPECT_EQ(front_->loadAnimatorDll(path, "").value, c.loads);
        EXPECT_EQ(front_->libraryLoaded(), c.loads);
        // startAnimation can succeed only while a library is loaded, so it must match the outcome
        // of the load.
        EXPECT_EQ(front_->startAnimation().value, c.loads);
        if (!c.loads) {
            // A refused library is never mapped (the good one before it is given up but stays
            // mapped, as every library the program loads does).
            EXPECT_FALSE(stillMapped(native(outsideFolder) + "/libanimation2.so"));
        }
        // Stopping is required only for the cases that loaded; a refused case passes whatever the
        // stop returns.
        ASSERT_TRUE(front_->stopAnimation().value || !c.loads);
        // Start each case from clean folders.
        fs::remove_all(native(sys::programFolder()));
        fs::remove_all(native(outsideFolder));
        fs::create_directories(native(sys::programFolder()));
    }
}

// ---- the placeholder ----

TEST_F(AnimatorFront, PaintsAGreyPlaceholderOnlyWhileNotRunning) {
    // Pixels are masked to their low 24 bits before being compared with the grey, so the top byte
    // is ignored.
    constexpr uint32_t kGrey = 0xC0C0C0;
    gui::refresh(front_->window());
    pumpWindows();
    gdi::SurfacePtr frame = gui::composeFrame(hosted_.form);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getRaw(2, 2) & 0xFFFFFF, kGrey);
    EXPECT_EQ(frame->getRaw(157, 77) & 0xFFFFFF, kGrey);
    int textPixels = 0;
    // Row 40 is the vertical middle of the 80-pixel-high control; every non-grey pixel on it is
    // counted as part of the text.
    for (int32_t x = 0; x < 160; ++x)
        if ((frame->getRaw(x, 40) & 0xFFFFFF) != kGrey) ++textPixels;
    EXPECT_GT(textPixels, 10) << "the centred text";
    // A grey pixel near the left edge on the text row shows the text is centred rather than drawn
    // from the left.
    EXPECT_EQ(frame->getRaw(5, 40) & 0xFFFFFF, kGrey) << "the text is centred, not at the left edge";

    loadFake(YX_FAKE_ANIMATION);
    ASSERT_TRUE(front_->startAnimation().value);
    // The window's background is set to blue. If the control painted its grey placeholder while
    // running, the corner read below would be grey instead.
    gui::setBackColor(front_->window(), gdi::rgb(0, 0, 255));  // what the library would have drawn
    gui::refresh(front_->window());
    pumpWindows();
    frame = gui::composeFrame(hosted_.form);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getRaw(2, 2) & 0xFFFFFF, 0x0000FFu) << "running, the control paints nothing";
}

}  // namespace
}  // namespace yx::ctl
