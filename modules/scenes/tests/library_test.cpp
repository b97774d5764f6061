// The three builds of the module library with their real scenes, created by ProgID and
// driven in the host's order against the fixture skin: the host sees each tool's scene in
// its window, a click runs the element's commands and is reported, and a scene shown in one
// build leaves the others untouched.
#include <gtest/gtest.h>

#include <filesystem>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/scenes/testing/fixture_skin.h"
#include "platform/com/classes.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scenes::testing {
namespace {

using com::Value;

class SceneLibraries : public sys::testing::TestRootFixture {
  protected:
    SceneLibraries() {
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        sys::regReload();
        com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
        // The program folder is created before the copy, because std::filesystem::copy_file throws
        // when the target folder does not exist.
        sys::createFolderTree(sys::programFolder());
        std::string folder = sys::toNative(sys::programFolder()).value_or("");
        std::filesystem::copy_file(YX_XMLDOM_LIBRARY, folder + "/libxmldom.so");
        EXPECT_TRUE(com::registerStandIns(sys::programFolder()).isOk());
    }
    // Shuts the headless GUI down and clears its quit state, so every test starts from a fresh
    // GUI.
    ~SceneLibraries() override {
        gui::shutdown();
        gui::clearQuit();
    }
    // The built file lands on disk as lib<name>.so, overwriting any earlier copy, while the
    // registration goes by the Windows-style path <program folder>\<name>.dll.
    void install(const char* built, const std::string& name) {
        std::string folder = sys::toNative(sys::programFolder()).value_or("");
        std::filesystem::copy_file(built, std::filesystem::path(folder) / ("lib" + name + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::string path = sys::withTrailingBackslash(sys::programFolder()) + name + ".dll";
        EXPECT_TRUE(com::registerLibrary(path).isOk()) << path;
    }
    // Records a failure that names the method but still returns the result, which is
    // default-constructed on failure, so a test goes on past one bad call.
    static Value call(com::Object& o, std::string_view name, std::initializer_list<Value> args) {
        std::vector<Value> a(args);
        Value r;
        EXPECT_TRUE(com::callByName(o, name, a, &r).isOk()) << name;
        return r;
    }
    // Runs at most 20 rounds of the message loop and stops at the first round that handles
    // nothing, so a source that keeps posting cannot hang the test.
    static void pump() {
        for (int i = 0; i < 20 && gui::pumpOnce() > 0; ++i) {
        }
    }
};

TEST_F(SceneLibraries, EachBuildShowsItsToolsSceneAndRunsClickedCommands) {
    const char* built[] = {YX_MODULE_M01, YX_MODULE_M02, YX_MODULE_M03};
    const char* modes[] = {"hyper", "robotvoice", "vocoder"};
    com::Ref<com::Object> objects[3];
    com::Ref<module::testing::FakeHostForm> forms[3];
    HWND hosts[3] = {};
    // Each build goes through the host's order: path, instance, ini, host form, start, then its
    // own window, sizes, "Visible" and one loop.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "Yaxo_m0" + std::to_string(i + 1);
        install(built[i], name);
        const std::string folder = "c:\\Tools\\" + name;
        writeFixtureSkin(folder, modes[i]);
        ASSERT_TRUE(com::createObject(name + ".Yaxo_main", objects[i]).isOk());
        com::Object& o = *objects[i];
        call(o, "SetPath", {Value(folder)});
        // The name is split into two literals because a hex escape takes every hex digit that
        // follows, so "\xDCb" would read the 'b' as part of the escape.
        call(o, "Instanz\xDC" "bergabe", {Value(objects[i])});
        call(o, "YaxoInit", {Value(folder + "\\Yaxo.ini")});
        forms[i] = com::makeRef<module::testing::FakeHostForm>();
        call(o, "SetComForm", {Value(com::Ref<com::Object>(forms[i]))});
        call(o, "YaxoStart", {});
        gui::CreateParams p;
        // Side by side, so scripted input reaches the first host only.
        p.rect = {700 * i, 0, 700 * i + 640, 480};
        p.style = gui::WS_VISIBLE;
        hosts[i] = gui::createWindow(p);
        call(o, "SetYaxoWindow", {Value(kit::Long{hosts[i]})});
        call(o, "FormVisible", {});
        // Each build reports the 400 x 200 size of the fixture skin for its own mode name.
        EXPECT_EQ(call(o, "GetSizeX", {Value(std::string(modes[i]))}).variant().longOr(-1), 400);
        EXPECT_EQ(call(o, "GetSizeY", {Value(std::string(modes[i]))}).variant().longOr(-1), 200);
        call(o, "ModulBefehl", {Value("Visible")});
        call(o, "YaxoLoop", {});
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The handle comes back as a long; 0 stands for a missing scene window.
        const HWND scene = static_cast<HWND>(call(*objects[i], "GetHwnd", {}).variant().longOr(0));
        ASSERT_NE(scene, 0);
        EXPECT_EQ(gui::getParent(scene), hosts[i]);
        // Pumping first lets the pending paint reach the presented frame before its colour is
        // read.
        pump();
        auto frame = gui::headless::presentedFrame(hosts[i]);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->getColor(20, 20), kOff);
    }
    // A click on the first build's toggle and its push button: reported to that host only.
    for (auto& f : forms) f->events.clear();
    // Each click is a move, press and release, a pump, then a YaxoLoop call as the host makes it.
    for (auto [x, y] : {std::pair{20, 20}, std::pair{220, 20}}) {
        gui::headless::mouseMove(x, y);
        gui::headless::mouseButton(1, true, x, y);
        gui::headless::mouseButton(1, false, x, y);
        pump();
        call(*objects[0], "YaxoLoop", {});
    }
    EXPECT_EQ(forms[0]->events, (std::vector<std::string>{"ButtonAktiv|toggle|active", "YaxoBefehl|pushbutton|push"}));
    EXPECT_TRUE(forms[1]->events.empty());
    EXPECT_TRUE(forms[2]->events.empty());
    pump();
    EXPECT_EQ(gui::headless::presentedFrame(hosts[0])->getColor(20, 20), kOn);
    EXPECT_EQ(gui::headless::presentedFrame(hosts[1])->getColor(20, 20), kOff);
    // After YaxoEnd the scene's handle no longer names a window; the reference is then dropped.
    for (int i = 0; i < 3; ++i) {
        call(*objects[i], "YaxoEnd", {});
        EXPECT_FALSE(gui::isWindow(static_cast<HWND>(call(*objects[i], "GetHwnd", {}).variant().longOr(0))));
        objects[i].reset();
    }
}

}  // namespace
}  // namespace yx::scenes::testing
