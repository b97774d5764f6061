/*
 * Tests a registry kept in files, one per hive under registry/ in the configured root, whose key
 * and value names match without regard to case. regReload throws away what the process holds and
 * reads the files again, so checks made after it prove what was saved. The tests cover round trips
 * of strings and dwords, deletes that take whole subtrees, one registry per root, hive files with
 * damaged lines or no hive in them at all, and saves that fail. Forked processes, ordered by Baton
 * pipes, check that writes from two processes are merged, and that a RegChangeSet is seen whole or
 * not at all. A child reports what it found through its exit code, which exitCodeOf reads back.
 */
#include "platform/sys/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using RegistryTest = testing::TestRootFixture;

// Key path with backslash separators; later lookups spell it in other letter cases.
constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Yaxo";

TEST_F(RegistryTest, RoundTripThroughTheHiveFile) {
    // Every byte value, blanks, separators and escapes survive in names and values.
    std::string allBytes;
    // Byte 1 through 255 gives a value holding newlines, blanks, percent signs and backslashes,
    // all of which must survive the hive file's encoding.
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "DisplayName", "Yaxo 3 \xB0 Studio"));
    ASSERT_TRUE(
        regSetString(Hive::LocalMachine, kUninstall, "UninstallString", "c:\\Yaxo\\Yaxo\\uninst.exe /s %1"));
    // The empty value name stands for the key's default value.
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "", "default value"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "odd name = %20 \n", allBytes));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "Empty", ""));
    // The largest 32-bit value shows that dwords are neither cut short nor read back as signed.
    ASSERT_TRUE(regSetDword(Hive::LocalMachine, kUninstall, "Version", 0xFFFFFFFFu));
    ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\MarineCat\\GOGO_DLL", "Flags", 7));
    ASSERT_TRUE(regSetString(Hive::CurrentUser, "Software\\MarineCat\\GOGO_DLL", "INSTPATH", "c:\\gogo\\"));
    // A key that holds no values must still be written to the file, as regKeyExists shows after
    // the reload.
    ASSERT_TRUE(regCreateKey(Hive::LocalMachine, "Software\\Empty\\Key"));

    EXPECT_TRUE(std::filesystem::exists(root_.native("registry/HKLM")));
    EXPECT_TRUE(std::filesystem::exists(root_.native("registry/HKCU")));
    regReload();  // everything below comes from the files

    // The same key as kUninstall, spelled in other letter cases.
    const std::string key = "SOFTWARE\\microsoft\\windows\\currentversion\\uninstall\\YAXO";
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "displayname"), "Yaxo 3 \xB0 Studio");
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "UninstallString"), "c:\\Yaxo\\Yaxo\\uninst.exe /s %1");
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, ""), "default value");
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "ODD NAME = %20 \n"), allBytes);
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "Empty"), "");
    EXPECT_EQ(regGetDword(Hive::LocalMachine, key, "Version"), 0xFFFFFFFFu);
    // A value read as the wrong type gives nullopt and is not converted, in either direction.
    EXPECT_EQ(regGetDword(Hive::LocalMachine, key, "DisplayName"), std::nullopt) << "wrong type";
    EXPECT_EQ(regGetString(Hive::LocalMachine, key, "Version"), std::nullopt);
    EXPECT_EQ(regValueType(Hive::LocalMachine, key, "version"), RegType::Dword);
    EXPECT_EQ(regValueType(Hive::LocalMachine, key, "missing"), RegType::None);
    EXPECT_EQ(regGetDword(Hive::CurrentUser, "software\\marinecat\\gogo_dll", "flags"), 7u);
    EXPECT_EQ(regGetString(Hive::CurrentUser, "Software\\MarineCat\\GOGO_DLL", "INSTPATH"), "c:\\gogo\\");
    EXPECT_FALSE(regGetString(Hive::LocalMachine, "Software\\MarineCat\\GOGO_DLL", "INSTPATH"))
        << "hives are apart";
    EXPECT_TRUE(regKeyExists(Hive::LocalMachine, "software\\empty\\key"));
    // Names come back in their stored spelling, sorted without regard to case; plain byte order
    // would put "odd name" after "UninstallString" and "Version", because lowercase letters sort
    // after capitals.
    EXPECT_EQ(regValueNames(Hive::LocalMachine, kUninstall),
              (std::vector<std::string>{"", "DisplayName", "Empty", "odd name = %20 \n", "UninstallString",
                                        "Version"}));
    // Only the direct children of Software are listed; Windows and deeper keys are not.
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, "Software"), (std::vector<std::string>{"Empty", "Microsoft"}));
    // The empty path names the hive's top level.
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, ""), (std::vector<std::string>{"Software"}));
}

TEST_F(RegistryTest, DeleteValuesAndKeysWithSubkeys) {
    ASSERT_TRUE(regSetString(Hive::LocalMachine, kUninstall, "DisplayName", "x"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, std::string(kUninstall) + "\\Sub\\Deeper", "v", "y"));
    ASSERT_TRUE(regSetString(Hive::LocalMachine, "Software\\Other", "keep", "z"));
    // The delete matches the name in any letter case; the second delete gives false because the
    // value is already gone.
    EXPECT_TRUE(regDeleteValue(Hive::LocalMachine, kUninstall, "DISPLAYNAME"));
    EXPECT_FALSE(regDeleteValue(Hive::LocalMachine, kUninstall, "DisplayName"));
    EXPECT_TRUE(regKeyExists(Hive::LocalMachine, kUninstall)) << "a key without values stays";
    // Deleting Software\Microsoft also takes Uninstall\Yaxo and its Sub\Deeper; the hive's top,
    // the empty path, cannot be deleted.
    EXPECT_TRUE(regDeleteKey(Hive::LocalMachine, "software\\microsoft"));
    EXPECT_FALSE(regDeleteKey(Hive::LocalMachine, "software\\microsoft"));
    EXPECT_FALSE(regDeleteKey(Hive::LocalMachine, ""));
    regReload();
    // After the reload, the subtree is also gone from the file, while the sibling Software\Other
    // is untouched.
    EXPECT_FALSE(regKeyExists(Hive::LocalMachine, std::string(kUninstall) + "\\Sub\\Deeper"));
    EXPECT_FALSE(regKeyExists(Hive::LocalMachine, "Software\\Microsoft"));
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Other", "keep"), "z");
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, "Software"), std::vector<std::string>{"Other"});
}

TEST_F(RegistryTest, EachRootHasItsOwnRegistry) {
    ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\Yaxo", "Runs", 1));
    {
        // While other is alive, registry calls go to a fresh root, which sees none of the first
        // root's keys.
        testing::ScopedTestRoot other;
        EXPECT_FALSE(regKeyExists(Hive::CurrentUser, "Software\\Yaxo"));
        ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\Yaxo", "Runs", 2));
    }
    // This points the registry back at the fixture's root. Reading 1 rather than 2 shows that the
    // write made under the other root went to that root's files.
    ASSERT_TRUE(configureRoot(root_.root()));
    EXPECT_EQ(regGetDword(Hive::CurrentUser, "Software\\Yaxo", "Runs"), 1u);
}

TEST_F(RegistryTest, DamagedHiveFilesLoseOnlyTheDamagedLines) {
    // The header comes first, then lines tagged K (key), S (string) and D (dword). The bad escape
    // %G1, the number 12x, the unknown tag Q, and a K or S with no name are each dropped. The
    // values after a nameless K do not join Software\A. Software\B, with its broken escape, never
    // appears.
    root_.writeNative("registry/HKLM",
                      "YXREG 1\nK Software\\A\nS good value%20one\nS bad%G1 x\nD num 12x\nD num2 42\n"
                      "Q junk\nK\nS rootval 1\nS\n\nK Software\\B%\nS lost x\n");
    // %20 in the file decodes to a blank.
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\A", "good"), "value one");
    EXPECT_FALSE(regGetDword(Hive::LocalMachine, "Software\\A", "num"));
    EXPECT_EQ(regGetDword(Hive::LocalMachine, "Software\\A", "num2"), 42u);
    EXPECT_EQ(regValueNames(Hive::LocalMachine, "Software\\A"), (std::vector<std::string>{"good", "num2"}));
    EXPECT_EQ(regSubkeys(Hive::LocalMachine, "Software"), std::vector<std::string>{"A"});
    EXPECT_TRUE(regHiveStatus(Hive::LocalMachine)) << "damaged lines are skipped, the hive is usable";
    // A save after a damaged load keeps the good lines it read, so num2 is still 42.
    EXPECT_TRUE(regSetString(Hive::LocalMachine, "Software\\A", "more", "y"));
    EXPECT_EQ(regGetDword(Hive::LocalMachine, "Software\\A", "num2"), 42u);
}

TEST_F(RegistryTest, AHiveThatCannotBeReadIsReportedAndLeftAlone) {
    // Written by someone else, not a hive at all: it reads as empty, and no change replaces
    // it with an empty hive.
    ASSERT_TRUE(regSetString(Hive::CurrentUser, "Software\\Yaxo", "Path", "old"));
    // The length 27 is given so that the leading NUL byte is kept. The string contains a K line,
    // but without the header none of it is read.
    const std::string garbage("\0\xFF garbage\nK Software\\Yaxo\n", 27);
    root_.writeNative("registry/HKCU", garbage);
    EXPECT_EQ(regHiveStatus(Hive::CurrentUser).reason(), kRegHiveDamaged);
    EXPECT_EQ(regSubkeys(Hive::CurrentUser, ""), std::vector<std::string>{});
    EXPECT_FALSE(regSetString(Hive::CurrentUser, "K", "v", "x"));
    EXPECT_FALSE(regCreateKey(Hive::CurrentUser, "K"));
    EXPECT_FALSE(regDeleteKey(Hive::CurrentUser, "Software\\Yaxo"));
    // The refused changes left the file byte for byte as it was.
    EXPECT_EQ(root_.readNative("registry/HKCU"), garbage);
    EXPECT_TRUE(regHiveStatus(Hive::LocalMachine)) << "the other hives are not affected";
    EXPECT_TRUE(regSetString(Hive::LocalMachine, "K", "v", "x"));

    // A folder where the hive file should be cannot be read either.
    std::filesystem::create_directories(root_.native("registry/HKCR/sub"));
    // A directory in the hive file's place is unreadable rather than damaged. The refused write
    // leaves the directory in place.
    EXPECT_EQ(regHiveStatus(Hive::ClassesRoot).reason(), kRegHiveUnreadable);
    EXPECT_FALSE(regSetString(Hive::ClassesRoot, "CLSID", "", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(root_.native("registry/HKCR/sub")));

    // Once the file is mended the hive is read again and takes changes.
    root_.writeNative("registry/HKCU", "YXREG 1\nK Software\\Yaxo\nS Path mended\n");
    EXPECT_TRUE(regHiveStatus(Hive::CurrentUser));
    EXPECT_EQ(regGetString(Hive::CurrentUser, "Software\\Yaxo", "Path"), "mended");
    EXPECT_TRUE(regSetString(Hive::CurrentUser, "K", "v", "x"));
    EXPECT_EQ(regGetString(Hive::CurrentUser, "Software\\Yaxo", "Path"), "mended");
}

// A pipe that carries one byte at a time between two processes.
struct Baton {
    // fds[0] is the read end and fds[1] the write end. take blocks until a pass on the other side
    // has put a byte in.
    int fds[2] = {-1, -1};
    Baton() { EXPECT_EQ(pipe(fds), 0); }
    ~Baton() {
        close(fds[0]);
        close(fds[1]);
    }
    bool pass() { return write(fds[1], "x", 1) == 1; }
    bool take() {
        char c;
        return read(fds[0], &c, 1) == 1;
    }
};

// Runs child in a forked process; its result becomes the exit code.
pid_t forkChild(const std::function<int()>& child) {
    // The child leaves through _exit, which skips atexit handlers and static destructors, so the
    // copied test state is not torn down twice. Only the low 8 bits of the result reach the
    // parent.
    pid_t pid = fork();
    if (pid == 0) _exit(child());
    return pid;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    // -1 stands for a failed wait or a child ended by a signal; a real exit status is always 0 to
    // 255.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The two processes write in turn, with no regReload between rounds, so each one must pick up the
// other's saves by itself.
TEST_F(RegistryTest, TwoProcessesWritingInTurnLoseNothing) {
    constexpr int kRounds = 20;
    ASSERT_TRUE(regSetDword(Hive::CurrentUser, "Software\\Parent", "start", 1));  // both hold a copy
    Baton toChild, toParent;
    pid_t child = forkChild([&] {
        int wrong = 0;
        for (int i = 0; i < kRounds; ++i) {
            // 100 and 101 mark pipe failures. With 20 rounds, a count of wrong values never
            // reaches them.
            if (!toChild.take()) return 100;
            // The parent's write of this round is seen without any reload.
            if (regGetDword(Hive::CurrentUser, "Software\\Parent", "v" + std::to_string(i)) != uint32_t(i))
                ++wrong;
            if (!regSetDword(Hive::CurrentUser, "Software\\Child", "v" + std::to_string(i), i)) ++wrong;
            if (!toParent.pass()) return 101;
        }
        return wrong;
    });
    ASSERT_GT(child, 0);
    int wrong = 0;
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_TRUE(regSetDword(Hive::CurrentUser, "Software\\Parent", "v" + std::to_string(i), i));
        // The parent hands the round to the child, then waits until the child has written before
        // it checks the child's value.
        ASSERT_TRUE(toChild.pass());
        ASSERT_TRUE(toParent.take());
        if (regGetDword(Hive::CurrentUser, "Software\\Child", "v" + std::to_string(i)) != uint32_t(i))
            ++wrong;
    }
    EXPECT_EQ(exitCodeOf(child), 0) << "the child missed writes of the parent";
    EXPECT_EQ(wrong, 0) << "the parent missed writes of the child";
    regReload();
    // Software\Parent holds "start" plus v0 to v19, which makes 21 values; Software\Child holds
    // 20.
    EXPECT_EQ(regValueNames(Hive::CurrentUser, "Software\\Parent").size(), kRounds + 1u);
    EXPECT_EQ(regValueNames(Hive::CurrentUser, "Software\\Child").size(), size_t{kRounds});
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 40;
    Baton go;
    auto writer = [&](const std::string& key) {
        int failed = 0;
        for (int i = 0; i < kWrites; ++i)
            if (!regSetString(Hive::LocalMachine, key, "v" + std::to_string(i), std::to_string(i))) ++failed;
        return failed;
    };
    // The child blocks on go until the parent is ready, so the two write loops overlap.
    pid_t child = forkChild([&] { return go.take() ? writer("Software\\Child") : 100; });
    ASSERT_GT(child, 0);
    ASSERT_TRUE(go.pass());
    EXPECT_EQ(writer("Software\\Parent"), 0);
    EXPECT_EQ(exitCodeOf(child), 0);
    // All 80 values must be there, so neither process's save overwrote the other's.
    for (const char* key : {"Software\\Parent", "Software\\Child"}) {
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(regGetString(Hive::LocalMachine, key, "v" + std::to_string(i)), std::to_string(i))
                << key;
    }
}

// A registration's values are written together: another process (the next start) sees none
// of them while the set is open and all of them after.
TEST_F(RegistryTest, AChangeSetIsSeenWholeByTheNextStart) {
    constexpr int kValues = 24;
    ASSERT_TRUE(regSetString(Hive::ClassesRoot, "Before", "", "kept"));
    Baton toChild, toParent;
    // The other process counts the set's values it finds, once while the set is open and once
    // after it was written: 0 and kValues make exit code 0.
    pid_t child = forkChild([&] {
        // seen gives -1 when "Before" has gone missing, which turns into exit code 1.
        auto seen = [] {
            regReload();  // the hive as the file holds it
            int n = 0;
            for (int i = 0; i < kValues; ++i)
                if (regGetString(Hive::ClassesRoot, "CLSID\\{" + std::to_string(i) + "}", "") == "class") ++n;
            return regGetString(Hive::ClassesRoot, "Before", "") == "kept" ? n : -1;
        };
        if (!toChild.take()) return 100;
        // The parent has already written all 24 values inside the open set when this count is
        // taken.
        const int during = seen();
        if (!toParent.pass() || !toChild.take()) return 101;
        const int after = seen();
        return during == 0 && after == kValues ? 0 : 1;
    });
    ASSERT_GT(child, 0);
    {
        // Until commit, the writes to ClassesRoot stay in this process; this process sees them,
        // but the file does not get them.
        RegChangeSet changes(Hive::ClassesRoot);
        for (int i = 0; i < kValues; ++i)
            ASSERT_TRUE(regSetString(Hive::ClassesRoot, "CLSID\\{" + std::to_string(i) + "}", "", "class"));
        EXPECT_EQ(regGetString(Hive::ClassesRoot, "CLSID\\{3}", ""), "class") << "this thread sees its changes";
        // The child counts while the set is open. Only after the child answers does the parent
        // commit, and it then signals the child to count again.
        ASSERT_TRUE(toChild.pass());
        ASSERT_TRUE(toParent.take());
        EXPECT_TRUE(changes.commit());
        ASSERT_TRUE(toChild.pass());
    }
    EXPECT_EQ(exitCodeOf(child), 0) << "the other process saw part of the set, or not all of it after";
    regReload();
    // There are 24 CLSID subkeys, one for each value of the set.
    EXPECT_EQ(regSubkeys(Hive::ClassesRoot, "CLSID").size(), size_t{kValues});
}

// A process that dies within a change set leaves the hive as the last write left it, and
// its lock goes with it.
TEST_F(RegistryTest, ACrashWithinAChangeSetLosesNoEarlierValue) {
    ASSERT_TRUE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "first"));
    ASSERT_TRUE(regSetDword(Hive::LocalMachine, "Software\\Yaxo", "Runs", 1));
    pid_t child = forkChild([]() -> int {
        // A set opened in the child and never committed or destroyed.
        RegChangeSet changes(Hive::LocalMachine);
        const bool ok = regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "second") &&
                        regDeleteValue(Hive::LocalMachine, "Software\\Yaxo", "Runs") &&
                        regSetString(Hive::LocalMachine, "Software\\Half", "v", "x");
        _exit(ok ? 0 : 1);  // the crash: no destructor, no write
    });
    // Exit code 0 means all three changes were accepted inside the set, so anything missing
    // afterwards is due to the set never being saved.
    ASSERT_EQ(exitCodeOf(child), 0);
    regReload();
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Yaxo", "Path"), "first");
    EXPECT_EQ(regGetDword(Hive::LocalMachine, "Software\\Yaxo", "Runs"), 1u);
    EXPECT_FALSE(regKeyExists(Hive::LocalMachine, "Software\\Half"));
    EXPECT_TRUE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "third")) << "the lock died with it";
    regReload();
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Yaxo", "Path"), "third");
}

TEST_F(RegistryTest, AFailedSaveChangesNothing) {
    ASSERT_TRUE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "old"));
    // The hive file turns read-only: saves fail, for a privileged process too.
    ASSERT_EQ(chmod(root_.native("registry/HKLM").c_str(), 0444), 0);
    // Both the set and the delete fail, and neither the memory nor the file takes the change.
    EXPECT_FALSE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "new"));
    EXPECT_FALSE(regDeleteKey(Hive::LocalMachine, "Software\\Yaxo"));
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Yaxo", "Path"), "old");
    EXPECT_EQ(root_.readNative("registry/HKLM").find("new"), std::string::npos);

    // A change set that cannot be saved keeps none of its changes.
    {
        RegChangeSet changes(Hive::LocalMachine);
        // Inside the set, writes report success because nothing is saved yet. The commit's failure
        // then rolls back the memory as well.
        EXPECT_TRUE(regSetString(Hive::LocalMachine, "Software\\Yaxo", "Path", "new"));
        EXPECT_TRUE(regSetString(Hive::LocalMachine, "Software\\Added", "v", "x"));
        EXPECT_FALSE(changes.commit());
        EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Yaxo", "Path"), "old");
        EXPECT_FALSE(regKeyExists(Hive::LocalMachine, "Software\\Added"));
    }
    // The reload confirms that neither the old value nor the missing key came only from memory.
    regReload();
    EXPECT_EQ(regGetString(Hive::LocalMachine, "Software\\Yaxo", "Path"), "old");
    EXPECT_FALSE(regKeyExists(Hive::LocalMachine, "Software\\Added"));
    EXPECT_EQ(root_.readNative("registry/HKLM").find("Added"), std::string::npos);
}

}  // namespace
}  // namespace yx::sys
