// Self-registration, the class registry, creation by ProgID from component libraries, the
// registration tool, version checks and the component-folder rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/com/classes.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/com/tests/testctrl/testctrl.h"
#include "platform/sys/library.h"
#include "platform/sys/process.h"
#include "platform/sys/registry.h"

namespace yx::com {
namespace {

using testing::ComRoot;

class Registration : public ComRoot {
  protected:
    int32_t add(Object& obj, int a) {
        Value r;
        EXPECT_TRUE(callName(obj, "Add", &r, a).isOk());
        return r.variant().longOr(-1);
    }
    int32_t versionOf(Object& obj) {
        Value r;
        EXPECT_TRUE(callName(obj, "Version", &r).isOk());
        return r.variant().longOr(-1);
    }
    int runTool(std::vector<std::string> args) {
        args.insert(args.begin(), "/root=" + sys::configuredRoot());
        auto r = sys::spawnProgram(YX_REGSVR32_PROGRAM, args, sys::SpawnMode::Wait);
        EXPECT_TRUE(r.started) << r.error;
        sys::regReload();
        return r.exitCode;
    }
};

TEST_F(Registration, RegisterServerWritesTheClassAndCreationLoadsTheLibrary) {
    std::string lib = place(YX_TESTCTRL_LIBRARY, sys::programFolder(), "yx_testctrl");
    Ref<Object> obj;
    EXPECT_EQ(createObject(test::kTestProgId, obj).reason(), kClassNotRegistered);

    ASSERT_TRUE(registerLibrary(lib).isOk());
    auto cls = findClass("yxtest.testctrl.1");
    ASSERT_TRUE(cls.has_value());
    EXPECT_EQ(cls->classId, test::kTestClassId);
    EXPECT_TRUE(sys::namesEqualNoCase(cls->library, lib)) << cls->library;
    EXPECT_EQ(cls->typeLibName, "YXTESTLib");
    EXPECT_EQ(cls->dispatchName, "_DTestCtrl");
    EXPECT_EQ(cls->eventsName, "_DTestCtrlEvents");
    EXPECT_EQ(sys::regGetString(sys::Hive::ClassesRoot, std::string("CLSID\\") + test::kTestClassId + "\\ProgID", ""),
              test::kTestProgId);
    bool listed = false;
    for (const RegisteredClass& c : listClasses()) listed = listed || c.progId == test::kTestProgId;
    EXPECT_TRUE(listed);

    ASSERT_TRUE(createObject(test::kTestProgId, obj).isOk());
    EXPECT_EQ(add(*obj, 5), 15);
    EXPECT_EQ(versionOf(*obj), 1002280);
    Ref<Object> byId;
    ASSERT_TRUE(createObject(test::kTestClassId, byId).isOk());
    EXPECT_NE(byId.get(), obj.get());

    // The library's object answers a form of this program by name, across the boundary.
    auto form = makeRef<test::HostForm>();
    ASSERT_TRUE(callName(*obj, "SetComForm", nullptr, Ref<Object>(form)).isOk());
    ASSERT_TRUE(callName(*obj, "EventAusl\xF6sen", nullptr, "YaxoKeyCode", "27", "").isOk());
    EXPECT_EQ(form->calls, std::vector<std::string>{"YaxoKeyCode|27|"});
    ASSERT_TRUE(callName(*obj, "SetComForm", nullptr, Value()).isOk());

    ASSERT_TRUE(unregisterLibrary(lib).isOk());
    EXPECT_FALSE(findClass(test::kTestProgId).has_value());
    EXPECT_EQ(createObject(test::kTestProgId, byId).reason(), kClassNotRegistered);
    EXPECT_EQ(add(*obj, 1), 11) << "objects already made keep working";
}

TEST_F(Registration, TheToolRegistersSilentlyAndUnregistersWithU) {
    // A component folder with spaces: the tool gets the path as one argument.
    std::string folder = "c:\\Program Files\\Yx Components\\";
    addComponentFolder(folder);
    std::string lib = place(YX_TESTCTRL_LIBRARY, folder, "yx_testctrl");

    EXPECT_EQ(runTool({"/s", lib}), 0);
    Ref<Object> obj;
    ASSERT_TRUE(createObject(test::kTestProgId, obj).isOk());
    EXPECT_EQ(add(*obj, 1), 11);

    EXPECT_EQ(runTool({"/s", "/u", lib}), 0);
    Ref<Object> again;
    EXPECT_EQ(createObject(test::kTestProgId, again).reason(), kClassNotRegistered);

    // Failures come back as the tool's exit codes, never as a crash.
    EXPECT_EQ(runTool({"/s", "c:\\Program Files\\Yx Components\\missing.ocx"}), 3);
    EXPECT_EQ(runTool({"/s"}), 1);
    EXPECT_EQ(runTool({"/x", lib}), 1);

    // The program's helper starts the tool the same way and can wait for it.
    auto r = runRegistrationTool(YX_REGSVR32_PROGRAM, lib, false, true, true);
    EXPECT_EQ(r.exitCode, 0) << r.error;
    sys::regReload();
    EXPECT_TRUE(findClass(test::kTestProgId).has_value());
}

TEST_F(Registration, TheProgramsLaterWritesKeepWhatTheToolRegistered) {
    std::string lib = place(YX_TESTCTRL_LIBRARY, sys::programFolder(), "yx_testctrl");
    ASSERT_TRUE(sys::regSetString(sys::Hive::ClassesRoot, "Yaxo.Before", "", "program"));
    auto r = runRegistrationTool(YX_REGSVR32_PROGRAM, lib, false, true, true);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // No reload: the program sees the tool's keys and its next write keeps them.
    EXPECT_TRUE(findClass(test::kTestProgId).has_value());
    ASSERT_TRUE(sys::regSetString(sys::Hive::ClassesRoot, "Yaxo.After", "", "program"));
    sys::regReload();
    EXPECT_TRUE(findClass(test::kTestProgId).has_value());
    EXPECT_EQ(sys::regGetString(sys::Hive::ClassesRoot, "Yaxo.Before", ""), "program");
    EXPECT_EQ(sys::regGetString(sys::Hive::ClassesRoot, "Yaxo.After", ""), "program");
}

TEST_F(Registration, ANewerLibraryVersionIsDetectedByItsVersionRecord) {
    std::string lib = place(YX_TESTCTRL_LIBRARY, sys::programFolder(), "yx_testctrl");
    ASSERT_TRUE(registerLibrary(lib).isOk());
    Ref<Object> obj;
    ASSERT_TRUE(createObject(test::kTestProgId, obj).isOk());
    int32_t objectVersion = versionOf(*obj);
    auto v = libraryFileVersion(lib);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(versionNumber(*v), 1002280);
    EXPECT_FALSE(fileIsNewer(objectVersion, lib)) << "same version: no re-registration";

    // The installation replaces the file with a newer build.
    place(YX_TESTCTRL2_LIBRARY, sys::programFolder(), "yx_testctrl");
    EXPECT_EQ(versionNumber(*libraryFileVersion(lib)), 1002300);
    EXPECT_TRUE(fileIsNewer(objectVersion, lib));

    // A file without a version record compares against the floor.
    std::filesystem::path plain = native(sys::programFolder()) + "/libplain.so";
    { std::ofstream(plain) << "no record here"; }
    EXPECT_FALSE(libraryFileVersion("c:\\Yaxo\\Yaxo\\plain.dll").has_value());
    EXPECT_TRUE(fileIsNewer(1002279, "c:\\Yaxo\\Yaxo\\plain.dll", 1002280));
    EXPECT_FALSE(fileIsNewer(1002280, "c:\\Yaxo\\Yaxo\\plain.dll", 1002280));
    EXPECT_EQ(versionNumber(sys::Version{1, 2, 0, 391}), 1002391);
}

TEST_F(Registration, OnlyLibrariesInTheComponentFoldersLoad) {
    // Registered where it lies, outside the program's component folders.
    std::string elsewhere = place(YX_TESTCTRL_LIBRARY, "c:\\Downloads\\", "yx_testctrl");
    ASSERT_TRUE(registerLibrary(elsewhere).isOk());
    Ref<Object> obj;
    EXPECT_EQ(createObject(test::kTestProgId, obj).reason(), kLibraryNotAllowed);
    EXPECT_FALSE(obj);

    // The program's own call of the entries refuses it too; the tool, told explicitly, does not.
    EXPECT_EQ(callRegisterEntry(elsewhere, false).reason(), kLibraryNotAllowed);

    // A link from the program folder to it does not count as inside.
    std::filesystem::create_symlink(native(elsewhere.substr(0, elsewhere.rfind('\\') + 1)) + "/libyx_testctrl.so",
                                    native(sys::programFolder()) + "/liblinked.so");
    EXPECT_FALSE(isInComponentFolder(native(sys::programFolder()) + "/liblinked.so"));

    // Registered in the program folder, then moved away.
    std::string lib = place(YX_TESTCTRL_LIBRARY, sys::programFolder(), "yx_testctrl");
    ASSERT_TRUE(callRegisterEntry(lib, false).isOk());
    std::filesystem::rename(native(sys::programFolder()) + "/libyx_testctrl.so",
                            native(sys::programFolder()) + "/libmoved.so");
    EXPECT_EQ(createObject(test::kTestProgId, obj).reason(), kLibraryNotFound);
    EXPECT_EQ(createObject("Nobody.Home", obj).reason(), kClassNotRegistered);
    EXPECT_EQ(createObject("", obj).reason(), kClassNotRegistered);
}

TEST_F(Registration, RegisteringWithoutAHostFailsCleanly) {
    // Called straight through the loader, as a careless caller might: no host attached.
    sys::SharedLibrary lib;
    ASSERT_TRUE(lib.load(YX_TESTCTRL2_LIBRARY)) << lib.error();
    auto reg = lib.function<RegisterServerFn>("DllRegisterServer");
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg(), kSelfRegClass);
    auto get = lib.function<GetClassObjectFn>("DllGetClassObject");
    ClassFactory* f = nullptr;
    EXPECT_EQ(get("{00000000-0000-0000-0000-000000000000}", &f), kClassNotAvailable);
    EXPECT_EQ(f, nullptr);
    EXPECT_FALSE(findClass(test::kTestProgId).has_value());
}

TEST_F(Registration, ForeignProgIdsMapToStandInLibraries) {
    ASSERT_TRUE(registerStandIns(sys::systemFolder()).isOk());
    for (const StandIn& s : knownStandIns()) {
        auto cls = findClass(s.progId);
        ASSERT_TRUE(cls.has_value()) << s.progId;
        EXPECT_EQ(cls->library, sys::systemFolder() + std::string(s.library));
        EXPECT_EQ(cls->classId, derivedGuid(s.progId));
    }
    EXPECT_TRUE(findClass("MICROSOFT.XMLDOM").has_value()) << "ProgIDs compare without case";
    Ref<Object> obj;
    EXPECT_EQ(createObject("microsoft.xmldom", obj).reason(), kLibraryNotFound) << "stand-in not installed";
}

}  // namespace
}  // namespace yx::com
