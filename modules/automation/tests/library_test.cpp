// The three builds of the module library, placed and registered the way the stage does,
// created by ProgID through the component model and driven in the host's order.
#include <gtest/gtest.h>

#include <filesystem>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "platform/com/classes.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::module::testing {
namespace {

using com::Value;

class ModuleLibraries : public sys::testing::TestRootFixture {
  protected:
    // Reloads the registry and points component lookup at the program and system folders before
    // the program folder is created, so libraries installed there afterwards are what createObject
    // finds by ProgID.
    ModuleLibraries() {
        sys::regReload();
        com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
        sys::createFolderTree(sys::programFolder());
    }
    // Copies a built library into the program folder as "<name>.dll" and registers it.
    std::string install(const char* built, const std::string& name) {
        // A program folder with no native form gives an empty folder here, so the copy then lands
        // on a relative path.
        std::string folder = sys::toNative(sys::programFolder()).value_or("");
        std::filesystem::copy_file(built, std::filesystem::path(folder) / ("lib" + name + ".so"),
                                   std::filesystem::copy_options::overwrite_existing);
        // The returned path is the one registered, and the test later passes it to
        // libraryFileVersion and fileIsNewer.
        std::string path = sys::withTrailingBackslash(sys::programFolder()) + name + ".dll";
        EXPECT_TRUE(com::registerLibrary(path).isOk()) << path;
        return path;
    }
    // The arguments go into a vector so callByName can work on by-reference values; a failed call
    // is reported with the member name but does not stop the test.
    static void call(com::Object& o, std::string_view name, std::initializer_list<Value> args, Value* r = nullptr) {
        std::vector<Value> a(args);
        EXPECT_TRUE(com::callByName(o, name, a, r).isOk()) << name;
    }
    // Reads a member's result as a long; a result that is not a number gives -1, so a failed
    // Version call shows up as -1 against the expected value.
    static long number(com::Object& o, std::string_view name) {
        Value r;
        call(o, name, {}, &r);
        return r.variant().longOr(-1);
    }
};

TEST_F(ModuleLibraries, ThreeBuildsRunSideBySideInTheHostsOrder) {
    // Index i ties one built library to one mode word and to the name Yaxo_m0<i+1>; for example, i
    // = 1 installs Yaxo_m02 with robotvoice as its mode.
    const char* built[] = {YX_MODULE_M01, YX_MODULE_M02, YX_MODULE_M03};
    const char* modes[] = {"hyper", "robotvoice", "vocoder"};
    com::Ref<com::Object> objects[3];
    com::Ref<FakeHostForm> forms[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::string name = "Yaxo_m0" + std::to_string(i + 1);
        std::string path = install(built[i], name);
        std::string ini = sys::withTrailingBackslash(sys::programFolder()) + name + ".ini";
        // The ini line holds mode, graphics folder, skin folder and prefix, separated by commas
        // and ended by CRLF, which is the layout the life-cycle tests parse.
        std::string text = std::string(modes[i]) + ",gfx,skins,x\r\n";
        ASSERT_TRUE(sys::writeFileAtomic(ini, text.data(), text.size()));

        // The ProgID is the library name plus the class name, so each object comes from its own
        // library.
        ASSERT_TRUE(com::createObject(name + ".Yaxo_main", objects[i]).isOk());
        com::Object& o = *objects[i];
        // The reported version is the file's record, so the host never registers it again.
        auto fileVersion = com::libraryFileVersion(path);
        ASSERT_TRUE(fileVersion.has_value());
        EXPECT_EQ(number(o, "Version"), com::versionNumber(*fileVersion));
        // The literal pins the number that Version builds from the compiled version constants, and
        // it is the same for all three builds.
        EXPECT_EQ(number(o, "Version"), 1002391);
        EXPECT_FALSE(com::fileIsNewer(static_cast<int32_t>(number(o, "Version")), path));

        forms[i] = com::makeRef<FakeHostForm>();
        // The object is handed itself, so its ModulInstanz is an object of the same library and
        // its events can be raised. The literal is split so the hex escape ends before "bergabe".
        call(o, "Instanz\xDC" "bergabe", {Value(objects[i])});
        // The calls follow the host's order: init with the ini, then the host form, start, window,
        // show, both sizes and a first tick.
        call(o, "YaxoInit", {Value(ini)});
        call(o, "SetComForm", {Value(com::Ref<com::Object>(forms[i]))});
        call(o, "YaxoStart", {});
        call(o, "SetYaxoWindow", {Value(kit::Long(5))});
        call(o, "FormVisible", {});
        call(o, "GetSizeX", {Value("x")});
        call(o, "GetSizeY", {Value("x")});
        call(o, "YaxoLoop", {});
        EXPECT_TRUE(forms[i]->events.empty()) << "events are off until the host shows the tool";
        // Visible switches events on, so the MixName command that follows reaches this build's
        // form.
        call(o, "ModulBefehl", {Value("Visible")});
        call(o, "ModulBefehl", {Value("MixName"), Value("Song " + std::to_string(i) + ".mix")});
    }
    // A close request in one build leaves the others untouched.
    call(*objects[1], "ModulBefehl", {Value("close")});
    Value r;
    for (int i = 0; i < 3; ++i) {
        call(*objects[i], "YaxoLoop", {}, &r);
        // Only build 1, the one that got close, answers its tick with -1, which is true; the
        // others answer 0.
        EXPECT_EQ(r.variant().longOr(0), i == 1 ? -1 : 0) << i;
    }
    // "Visible" is reported before it switches events on, so the first report is the mix name.
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> expected = {"YaxoBefehl|MixName|Song " + std::to_string(i) + ".mix"};
        if (i == 1) expected.push_back("YaxoBefehl|close|");
        EXPECT_EQ(forms[i]->events, expected) << "each build reports to its own host form only";
    }
    // The events are cleared so the next check sees only what happens after YaxoEnd.
    forms[0]->events.clear();
    call(*objects[0], "YaxoEnd", {});
    call(*objects[0], "ModulBefehl", {Value("resetbutton"), Value("PLAY")});
    // YaxoEnd switched events off in build 0, so its resetbutton reaches no form, while build 2,
    // still running, reports it.
    EXPECT_TRUE(forms[0]->events.empty());
    call(*objects[2], "ModulBefehl", {Value("resetbutton"), Value("PLAY")});
    EXPECT_EQ(forms[2]->events.back(), "YaxoBefehl|resetbutton|PLAY");
    // Every object is ended here, build 0 for a second time.
    for (auto& o : objects) call(*o, "YaxoEnd", {});
}

// Creating the object calls enableDebugLogIfMarker with the library's folder, so a file named
// yxlog there turns tracing on at creation, before any member is called.
TEST_F(ModuleLibraries, TheMarkerBesideTheLibrarySwitchesTracingOn) {
    // Tracing starts off so that only the marker can have turned it on.
    sys::setDebugLog(false);
    install(YX_MODULE_M01, "Yaxo_m01");
    std::string marker = sys::withTrailingBackslash(sys::programFolder()) + "yxlog";
    ASSERT_TRUE(sys::writeFileAtomic(marker, "", 0));
    com::Ref<com::Object> o;
    ASSERT_TRUE(com::createObject("Yaxo_m01.Yaxo_main", o).isOk());
    EXPECT_TRUE(sys::debugLogEnabled());
    call(*o, "YaxoInit", {});
    sys::setDebugLog(false);
    std::string text = root_.readNative("log/vdebug.txt");
    // The three names appear as consecutive CRLF lines, so YaxoInit's trace comes before
    // MainInit's, and MainInit's before the ini read.
    EXPECT_NE(text.find("YaxoInit\r\nMainInit\r\nReadApllicationIni\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace yx::module::testing
