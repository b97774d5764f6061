// The tool switch in the running program: "hyper on" creates the Hyper module of the staged
// module library once, starts it inside its form on the main window, ticks it; a "close"
// from the module switches it off; the shut-down ends and releases it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/animator_dispatch.h"
#include "app/core/command_words.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_program.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/com/classes.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;

// Shared between a test's hooks: `checked` lets the checks run on a single pass, `first` keeps the
// first Hyper object so a later reopen can be compared with it, and `tools` keeps the switch so
// the after-run hook can still look at it once the program has ended.
struct HyperRun {
    bool checked = false;
    com::Ref<com::Object> first;
    playback::ToolSwitch* tools = nullptr;
};

// Opens Hyper by the switch's command, checks its module, its active flag and its form's
// parenting, ticks it once, closes it from the module's side and opens it again. A failed ASSERT
// here leaves only this function, so the caller still goes on to end the program.
void driveHyper(ui::StartContext& k, HyperRun& run) {
    auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
    ASSERT_NE(binding, nullptr);
    playback::ToolSwitch& sw = binding->tools().tools();
    run.tools = &sw;
    // The command is expected to take effect before it returns: the module is looked for straight
    // afterwards.
    k.playbackServices->WerkzeugBefehl(core::tool_word::HyperOn);
    ASSERT_TRUE(sw.module(Tool::Hyper)) << "the Hyper module was not created";
    // Kept for the reopen below, which must hand back this same object.
    run.first = sw.module(Tool::Hyper);
    EXPECT_TRUE(k.tools.active(Tool::Hyper));
    EXPECT_TRUE(k.tools[Tool::Hyper].objectCreated());
    EXPECT_EQ(k.mainWindow->handle(), sw.form(ToolForm::Hyper).parent());
    com::Value h;
    ASSERT_TRUE(
        playback::ToolSwitch::call(sw.module(Tool::Hyper), playback::module_member::GetHwnd, {}, &h).isOk());
    kit::Long hwnd = 0;
    (void)h.variant().toLong(hwnd);
    // A zero handle (none given, or a value that did not convert) skips the parent check.
    if (hwnd != 0) {
        EXPECT_EQ(sw.form(ToolForm::Hyper).hWnd(), gui::getParent(hwnd));
    }
    // One tick as the main loop would give the shown Hyper.
    k.playbackServices->MainLoop(Tool::Hyper);  // the tick's call

    // The module's way back: a "close" switches the Hyper off; the object stays.
    std::string b = "YaxoBefehl", v1 = "close", v2;
    // The three strings are the command word, its value "close" and an empty third.
    ASSERT_TRUE(com::callName(sw.form(ToolForm::Hyper), "EventFunction", nullptr, b, v1, v2).isOk());
    EXPECT_FALSE(sw.state().hyperShown);
    EXPECT_FALSE(k.tools.active(Tool::Hyper));
    // Once closed, the form hangs on no window (parent 0) rather than on the main window.
    EXPECT_EQ(0, sw.form(ToolForm::Hyper).parent());
    // Reopening must reuse the object created the first time and show the Hyper again.
    k.playbackServices->WerkzeugBefehl(core::tool_word::HyperOn);
    EXPECT_TRUE(sw.module(Tool::Hyper) == run.first) << "a second object was created";
    EXPECT_TRUE(sw.state().hyperShown);
}

TEST(ToolProgram, HyperIsCreatedOnceStartedClosedByItsModuleAndEndedAtShutDown) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    HyperRun run;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // StartFertig is false until the start-up has finished, and everyPass fires on every pass:
        // `checked` lets the body run only once.
        if (run.checked || !k.startup.StartFertig) return;
        run.checked = true;
        driveHyper(k, run);
        // The other editions' route: the same class from its own build, as current as its file.
        com::Ref<com::Object> other;
        // The same class under another library name, created directly rather than through the
        // switch.
        ASSERT_TRUE(com::createObject("Yaxo_m.Yaxo_main", other).isOk());
        com::Value v;
        ASSERT_TRUE(playback::ToolSwitch::call(other, playback::module_member::Version, {}, &v).isOk());
        kit::Long version = 0;
        (void)v.variant().toLong(version);
        EXPECT_FALSE(com::fileIsNewer(version, "c:\\Yaxo\\Yaxo\\Yaxo_m.dll", playback::kModuleVersionFloor));
        // Ends the program, so stage.run returns; the after-run hook then sees the state after
        // shut-down.
        ui::Schluss(k);
    });
    hooks.afterRun.subscribe([&](ui::StartContext&) {
        // Null when the pass hook never reached driveHyper; this guard keeps the dereference below
        // from running.
        ASSERT_NE(run.tools, nullptr);
        EXPECT_FALSE(run.tools->module(Tool::Hyper)) << "released after the engine's end";
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(run.checked);
}

TEST(ToolProgram, AModuleWhoseClassIsNotRegisteredIsRegisteredAnewAndCreated) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    HyperRun run;
    ProgramHooks hooks;
    // Runs before the start-up, so the class is missing both during the start-up and at the first
    // HyperOn.
    hooks.beforeStart.subscribe([](ui::StartContext& k) {
        // A loaded machine may take long to run the tool: the test waits for it, generously.
        dynamic_cast<PlaybackBinding&>(*k.playbackServices).tools().tools().setRegistrationTimeoutMs(120000);
        ASSERT_TRUE(com::unregisterLibrary("c:\\Yaxo\\Yaxo\\Yaxo_m01.dll").isOk());
        ASSERT_FALSE(com::findClass("Yaxo_m01.Yaxo_main"));
    });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (run.checked || !k.startup.StartFertig) return;
        run.checked = true;
        // The start-up must leave the class unregistered, so finding it later proves that the
        // Hyper opening registered it.
        EXPECT_FALSE(com::findClass("Yaxo_m01.Yaxo_main")) << "the start-up registered it already";
        driveHyper(k, run);
        EXPECT_TRUE(com::findClass("Yaxo_m01.Yaxo_main"));
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(run.checked);
}

// A stage as it is built has no data folder: the first start makes it. The Disk group's
// explorer opens in the user's home folder (here an empty one, so it lists nothing).
TEST(ToolProgram, TheFirstStartMakesTheDataFolderAndTheExplorerShowsTheHome) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    const std::filesystem::path dataFolder = stage.root() + "/d_yaxo3";
    // Must be absent beforehand, so finding it later proves the run created it.
    ASSERT_FALSE(std::filesystem::exists(dataFolder));
    // Points HOME at an empty folder under the stage root for the test's whole scope; its
    // destructor puts HOME back and removes the folder.
    const testing::OwnHome home(stage.root() + "/home");
    bool checked = false;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (checked || !k.startup.StartFertig) return;
        checked = true;
        EXPECT_TRUE(std::filesystem::is_directory(dataFolder));
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ASSERT_NE(binding, nullptr);
        playback::ToolSwitch& sw = binding->tools().tools();
        k.playbackServices->WerkzeugBefehl(core::tool_word::ExplorerOn);
        ASSERT_TRUE(sw.hostedControl(ToolForm::Ex)) << "no explorer";
        com::Value path, count;
        ASSERT_TRUE(com::getProperty(*sw.hostedControl(ToolForm::Ex), "Path", path).isOk());
        std::string folder;
        (void)path.variant().toText(folder);
        EXPECT_TRUE(kit::equalText(folder, sys::homeFolder())) << folder;
        ASSERT_TRUE(com::getProperty(*sw.hostedControl(ToolForm::Ex), "ItemCount", count).isOk());
        // Starts at -1, so a count that does not convert cannot pass as 0.
        kit::Long items = -1;
        (void)count.variant().toLong(items);
        EXPECT_EQ(0, items);
        k.playbackServices->WerkzeugBefehl(core::tool_word::ExplorerOff);
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(checked);
    // Checked after stage.run has returned, that is, after the program ended.
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder)) << "the folder stays after the program ends";
}

TEST(ToolProgram, ArchiveAndExplorerViewsShowTheirHostedControls) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    // The home folder with a take of the user's and a file the filters leave out.
    const testing::OwnHome home(stage.root() + "/home");
    // Each temporary stream is closed at the end of its statement, so both files exist before the
    // program starts.
    std::ofstream(home.folder() / "take.wav") << "x";
    std::ofstream(home.folder() / "notes.txt") << "x";
    bool checked = false;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (checked || !k.startup.StartFertig) return;
        checked = true;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ASSERT_NE(binding, nullptr);
        playback::ToolSwitch& sw = binding->tools().tools();
        k.playbackServices->WerkzeugBefehl(core::tool_word::ArchiveOn);
        // ArchiveOn is expected to create the hosted web view before it returns.
        ASSERT_TRUE(sw.hostedControl(ToolForm::Archiv)) << "no web view";
        com::Value text;
        ASSERT_TRUE(com::getProperty(*sw.hostedControl(ToolForm::Archiv), "Text", text).isOk());
        std::string shown;
        (void)text.variant().toText(shown);
        // Only the phrase is looked for; the whole text is printed when it is missing.
        EXPECT_NE(std::string::npos, shown.find("not configured")) << shown;
        EXPECT_EQ(k.mainWindow->handle(), sw.form(ToolForm::Archiv).parent());
        // The page loaded, so the browser moved in from outside the visible area; the form
        // took the view area's size in twips.
        EXPECT_EQ(0, sw.archive().browserLeft());
        EXPECT_GT(sw.form(ToolForm::Archiv).Height(), 0);
        // A height converted from whole pixels at 15 twips each leaves no remainder: 40 pixels
        // give 600 twips.
        EXPECT_EQ(0, sw.form(ToolForm::Archiv).Height() % 15);
        k.playbackServices->WerkzeugBefehl(core::tool_word::ArchiveOff);
        // Switching the archive off unloads its form rather than only hiding it.
        EXPECT_FALSE(sw.form(ToolForm::Archiv).loaded());

        k.playbackServices->WerkzeugBefehl(core::tool_word::ExplorerOn);
        ASSERT_TRUE(sw.hostedControl(ToolForm::Ex)) << "no explorer";
        com::Value path;
        ASSERT_TRUE(com::getProperty(*sw.hostedControl(ToolForm::Ex), "Path", path).isOk());
        std::string folder;
        (void)path.variant().toText(folder);
        EXPECT_TRUE(kit::equalText(folder, sys::homeFolder())) << folder << " / " << sys::homeFolder();
        com::Value count, first;
        ASSERT_TRUE(com::getProperty(*sw.hostedControl(ToolForm::Ex), "ItemCount", count).isOk());
        kit::Long items = 0;
        (void)count.variant().toLong(items);
        // Only take.wav passes the filters, so the home lists exactly one item and notes.txt is
        // left out.
        EXPECT_EQ(1, items);
        // Index 0 is that single item.
        ASSERT_TRUE(com::callName(*sw.hostedControl(ToolForm::Ex), "Item", &first, 0).isOk());
        std::string name;
        (void)first.variant().toText(name);
        EXPECT_EQ("take.wav", name);
        k.playbackServices->WerkzeugBefehl(core::tool_word::ExplorerOff);

        // The visualiser library lies in the system folder under both names.
        k.playbackServices->WerkzeugBefehl(core::tool_word::AnimatorInit);
        ASSERT_TRUE(sw.hostedControl(ToolForm::Animator)) << "no visualiser front";
        // Both names must load from the system folder; a zero result fails for the name given.
        for (const char* name : {"animation2.dll", "animation.dll"}) {
            com::Value loaded;
            ASSERT_TRUE(com::call(*sw.hostedControl(ToolForm::Animator), core::animator::LoadAnimatorDll, &loaded,
                                  k.svc->SystemOrdner + name, std::string("vimsa"))
                            .isOk());
            kit::Long ok = 0;
            (void)loaded.variant().toLong(ok);
            EXPECT_NE(0, ok) << name;
        }
        k.playbackServices->WerkzeugBefehl(core::tool_word::AnimatorOn);
        // The on and off commands are seen through playbackState.AnimatorAn, and while it is on,
        // the form sits on the main window.
        EXPECT_TRUE(k.playbackState.AnimatorAn);
        EXPECT_EQ(k.mainWindow->handle(), sw.form(ToolForm::Animator).parent());
        k.playbackServices->WerkzeugBefehl(core::tool_word::AnimatorOff);
        EXPECT_FALSE(k.playbackState.AnimatorAn);
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace yx::app
