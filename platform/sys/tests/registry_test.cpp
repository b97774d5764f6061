#include "platform/sys/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using RegistryTest = testing::TestRootFixture;

constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Yaxo";

TEST_F(RegistryTest, RoundTripThroughTheHiveFile) {
    // Every byte value, blanks, separators and escapes survive in names and values.
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "DisplayName", "Yaxo 3 \xB0 Studio"));
    ASSERT_TRUE(
        regSetString(Hive::LocalMachine, kUninstall, "UninstallString", "c:\\Yaxo\\Yaxo\\uninst.exe /s %1"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "", "default value"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "odd name = %20 \n", allBytes));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "Empty", ""));
    ASSERT_TRUE(regSetDword(Hive::LocalMachine, kUninstall, "Version", 0xFFFFFFFFu));
    ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\MarineCat\\GOGO_DLL", "Flags", 7));
    ASSERT_TRUE(regSetString(Hive::CurrentUser, "Software\\MarineCat\\GOGO_DLL", "INSTPATH", "c:\\gogo\\"));
    ASSERT_TRUE(regCreateKey(Hive::LocalMachine, "Software\\Empty\\Key"));

    EXPECT_TRUE(std::filesystem::exists(root_.native("registry/HKLM")));
    EXPECT_TRUE(std::filesystem::exists(root_.native("registry/HKCU")));
    regReload();  // everything below comes from the files

    const std::string key = "SOFTWARE\\microsoft\\windows\\currentversion\\uninstall\\YAXO";
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "displayname"), "Yaxo 3 \xB0 Studio");
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "UninstallString"), "c:\\Yaxo\\Yaxo\\uninst.exe /s %1");
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, ""), "default value");
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "ODD NAME = %20 \n"), allBytes);
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "Empty"), "");
    EXPECT_EQ(regGetDword(Hive::LocalMachine, key, "Version"), 0xFFFFFFFFu);
    EXPECT_EQ(regGetDword(Hive::LocalMachine, key, "DisplayName"), std::nullopt) << "wrong type";
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "Version"), std::nullopt);
    EXPECT_EQ(regValueType(Hive::LocalMachine, key, "version"), RegType::Dword);
    EXPECT_EQ(regValueType(Hive::LocalMachine, key, "missing"), RegType::None);
    EXPECT_EQ(regGetDword(Hive::CurrentUser, "software\\marinecat\\gogo_dll", "flags"), 7u);
    EXPECT_EQ(regGetString(Hive::CurrentUser, "Software\\MarineCat\\GOGO_DLL", "INSTPATH"), "c:\\gogo\\");
    EXPECT_FALSE(regGetString(Hive::LocalMachine, "Software\\MarineCat\\GOGO_DLL", "INSTPATH"))
        << "hives are apart";
    EXPECT_TRUE(regKeyExists(Hive::LocalMachine, "software\\empty\\key"));
    EXPECT_EQ(regValueNames(Hive::LocalMachine, kUninstall),
              (std::vector<std::string>{"", "DisplayName", "Empty", "odd name = %20 \n", "UninstallString",
                                        "Version"}));
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, "Software"), (std::vector<std::string>{"Empty", "Microsoft"}));
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, ""), (std::vector<std::string>{"Software"}));
}

TEST_F(RegistryTest, DeleteValuesAndKeysWithSubkeys) {
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "DisplayName", "x"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, std::string(kUninstall) + "\\Sub\\Deeper", "v", "y"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, "Software\\Other", "keep", "z"));
    EXPECT_TRUE(regDeleteValue(Hive::LocalMachine, kUninstall, "DISPLAYNAME"));
    EXPECT_FALSE(regDeleteValue(Hive::LocalMachine, kUninstall, "DisplayName"));
    EXPECT_TRUE(regKeyExists(Hive::LocalMachine, kUninstall)) << "a key without values stays";
    EXPECT_TRUE(regDeleteKey(Hive::LocalMachine, "software\\microsoft"));
    EXPECT_FALSE(regDeleteKey(Hive::LocalMachine, "software\\microsoft"));
    EXPECT_FALSE(regDeleteKey(Hive::LocalMachine, ""));
    regReload();
    EXPECT_FALSE(regKeyExists(Hive::LocalMachine, std::string(kUninstall) + "\\Sub\\Deeper"));
    EXPECT_FALSE(regKeyExists(Hive::LocalMachine, "Software\\Microsoft"));
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Other", "keep"), "z");
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, "Software"), std::vector<std::string>{"Other"});
}

TEST_F(RegistryTest, EachRootHasItsOwnRegistry) {
    ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\Yaxo", "Runs", 1));
    {
        testing::ScopedTestRoot other;
        EXPECT_FALSE(regKeyExists(Hive::CurrentUser, "Software\\Yaxo"));
        ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\Yaxo", "Runs", 2));
    }
    ASSERT_TRUE(configureRoot(root_.root()));
    EXPECT_EQ(regGetDword(Hive::CurrentUser, "Software\\Yaxo", "Runs"), 1u);
}

TEST_F(RegistryTest, DamagedHiveFilesLoseOnlyTheDamagedLines) {
    root_.writeNative("registry/HKLM",
                      "YXREG 1\nK Software\\A\nS good value%20one\nS bad%G1 x\nD num 12x\nD num2 42\n"
                      "Q junk\nK\nS rootval 1\nS\n\nK Software\\B%\nS lost x\n");
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\A", "good"), "value one");
    EXPECT_FALSE(regGetDword(Hive::LocalMachine, "Software\\A", "num"));
    EXPECT_EQ(regGetDword(Hive::LocalMachine, "Software\\A", "num2"), 42u);
    EXPECT_EQ(regValueNames(Hive::LocalMachine, "Software\\A"), (std::vector<std::string>{"good", "num2"}));
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, "Software"), std::vector<std::string>{"A"});
    // Not a hive at all: an empty hive, and the next save replaces the file.
    root_.writeNative("registry/HKCU", std::string("\0\xFF garbage", 10));
    EXPECT_EQ(regSubkeys(Hive::CurrentUser, ""), std::vector<std::string>{});
    EXPECT_TRUE(regSetString(Hive::CurrentUser, "K", "v", "x"));
    regReload();
    EXPECT_EQ(regGetString(Hive::CurrentUser, "k", "V"), "x");
}

TEST_F(RegistryTest, AFailedSaveChangesNothing) {
    ASSERT_TRUE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "old"));
    // The hive file turns read-only: saves fail, for a privileged process too.
    ASSERT_EQ(chmod(root_.native("registry/HKLM").c_str(), 0444), 0);
    EXPECT_FALSE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "new"));
    EXPECT_FALSE(regDeleteKey(Hive::LocalMachine, "Software\\Yaxo"));
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Yaxo", "Path"), "old");
    EXPECT_EQ(root_.readNative("registry/HKLM").find("new"), std::string::npos);
}

}  // namespace
}  // namespace yx::sys
