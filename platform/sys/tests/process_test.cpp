// Starting programs, the desktop opener, memory figures and the single-instance guard.
#include "platform/sys/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using testing::ScopedTestRoot;

// Reads the whole file in binary into a string; when the file cannot be opened, nothing is copied
// and the result is empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on NUL bytes and keeps empty pieces, so "a\0\0b\0" gives "a", "" and "b". Text after the
// last NUL is dropped, so every argument must be written with its terminating NUL.
std::vector<std::string> splitNul(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            out.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// The probe's "argv" command gets an output file and then the arguments, and writes them back
// NUL-separated. Comparing with args shows none was split, expanded, unquoted or dropped, the
// empty one and the one with a newline included.
TEST(Spawn, ArgumentsArriveExactlyAsGiven) {
    ScopedTestRoot root;
    const std::string out = root.native("argv.bin");
    // Everything a shell would split, expand or strip.
    const std::vector<std::string> args = {
        "two words",
        "  leading and trailing  ",
        "\"double quoted\"",
        "it's",
        "$HOME",
        "*.wav",
        "a;b|c&d",
        "back\\slash\\",
        "",
        "-s",
        "/u",
        "line\nbreak",
        "tab\there",
        "c:\\Program Files\\Yaxo\\Yaxo_m01.dll",
        "\xB0\xFC",
    };
    std::vector<std::string> argv = {"argv", out};
    argv.insert(argv.end(), args.begin(), args.end());
    // Wait returns only after the child has ended, so the output file is complete when it is read.
    SpawnResult r = spawnProgram(YX_PROBE_PROGRAM, argv, SpawnMode::Wait);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(splitNul(readFile(out)), args);
}

TEST(Spawn, ReportsExitCodesWorkingFolderAndFailures) {
    // Exit codes come back unchanged, up to 255, the largest a process can report.
    for (int code : {0, 1, 42, 255}) {
        SpawnResult r = spawnProgram(YX_PROBE_PROGRAM, {"exit", std::to_string(code)}, SpawnMode::Wait);
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitCode, code);
    }

    ScopedTestRoot root;
    std::filesystem::create_directories(root.native("work dir"));
    // The last argument is the child's working folder, which the probe writes out. The parent's
    // current path is then checked to be different from it.
    SpawnResult r = spawnProgram(YX_PROBE_PROGRAM, {"cwd", root.native("cwd.txt")}, SpawnMode::Wait,
                                 root.native("work dir"));
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(readFile(root.native("cwd.txt")), root.native("work dir"));
    EXPECT_NE(std::filesystem::current_path().string(), root.native("work dir"))
        << "our folder never changes";

    // A program that does not exist gives started false with its path in the error. An empty
    // program name fails in the same way with the default mode.
    SpawnResult missing = spawnProgram(root.native("no-such-program"), {}, SpawnMode::Wait);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("no-such-program"), std::string::npos);
    EXPECT_FALSE(spawnProgram("", {}).started);
}

// NoWait gives a positive pid, and exitCode stays -1 because no exit status is part of the result.
TEST(Spawn, NoWaitStartsAndReturnsAtOnce) {
    ScopedTestRoot root;
    SpawnResult r = spawnProgram(YX_PROBE_PROGRAM, {"exit", "0"}, SpawnMode::NoWait);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_GT(r.pid, 0);
    EXPECT_EQ(r.exitCode, -1);
}

// A Windows program name maps to the native file in any case and with or without .exe. A plain
// text file there gives nullopt, as does a missing one.
TEST(Spawn, ResolvesWindowsProgramNamesWithOrWithoutExe) {
    ScopedTestRoot root;
    std::filesystem::create_directories(root.native("Yaxo/Yaxo"));
    std::filesystem::copy_file(YX_PROBE_PROGRAM, root.native("Yaxo/Yaxo/r_yaxo3d"));
    EXPECT_EQ(resolveProgram("c:\\YAXO\\yaxo\\R_YAXO3D.EXE"), root.native("Yaxo/Yaxo/r_yaxo3d"));
    EXPECT_EQ(resolveProgram("c:\\Yaxo\\Yaxo\\r_yaxo3d"), root.native("Yaxo/Yaxo/r_yaxo3d"));
    root.writeNative("Yaxo/Yaxo/readme.txt", "not a program");
    EXPECT_EQ(resolveProgram("c:\\Yaxo\\Yaxo\\readme.txt"), std::nullopt);
    EXPECT_EQ(resolveProgram("c:\\Yaxo\\Yaxo\\missing.exe"), std::nullopt);
}

// Headless mode is set before each test. The tests read accepted targets back through
// recordedOpenRequests, which is cleared before and after each test so every list belongs to one
// test.
class DesktopOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        setHeadless(true);
        clearRecordedOpenRequests();
    }
    void TearDown() override { clearRecordedOpenRequests(); }
    ScopedTestRoot root_;
};

// Web addresses are recorded as given, including the scheme's case and spaces, while a Windows
// document path is recorded as the resolved native file.
TEST_F(DesktopOpener, RecordsWebAddressesAndDocumentsInHeadlessMode) {
    root_.writeNative("Yaxo/Help/Yaxo.htm", "<html></html>");
    std::string error;
    EXPECT_TRUE(openWithDesktop("http://www.example.com/yaxo", &error)) << error;
    EXPECT_TRUE(openWithDesktop("HTTPS://example.com/a b", &error)) << error;
    EXPECT_TRUE(openWithDesktop("c:\\YAXO\\help\\yaxo.HTM", &error)) << error;
    EXPECT_EQ(recordedOpenRequests(),
              (std::vector<std::string>{"http://www.example.com/yaxo", "HTTPS://example.com/a b",
                                        root_.native("Yaxo/Help/Yaxo.htm")}));
}

// Refused targets: empty text, other schemes, file URLs, a missing or unmapped file, an address
// with a line break, an executable script and a desktop entry file. Each refusal fills the error,
// and nothing is recorded.
TEST_F(DesktopOpener, RefusesWhatIsNotAnAddressOrAnExistingDocument) {
    root_.writeNative("Yaxo/setup.sh", "#!/bin/sh\n");
    std::filesystem::permissions(root_.native("Yaxo/setup.sh"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    root_.writeNative("Yaxo/start.desktop", "[Desktop Entry]\n");
    for (const char* target : {"", "javascript:alert(1)", "smb://host/share", "file:///bin/sh",
                               "c:\\Yaxo\\missing.htm", "http://example.com/\nsecond line",
                               "q:\\unmapped.txt", "c:\\Yaxo\\setup.sh", "c:\\Yaxo\\START.DESKTOP"}) {
        std::string error;
        EXPECT_FALSE(openWithDesktop(target, &error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    EXPECT_TRUE(recordedOpenRequests().empty());
}

TEST(UserAndMemory, UserNameIsKnown) {
    EXPECT_FALSE(userName().empty());
}

// Figures in kB are multiplied by 1024, and load is (total − available) / total = (8000000 −
// 2000000) / 8000000 = 75%. The page file total is CommitLimit, and its available part is
// CommitLimit − Committed_AS = 2000000 kB.
TEST(UserAndMemory, MemInfoFiguresAndLoad) {
    const char* meminfo =
        "MemTotal:        8000000 kB\n"
        "MemFree:          500000 kB\n"
        "MemAvailable:    2000000 kB\n"
        "SwapTotal:       1000000 kB\n"
        "CommitLimit:     5000000 kB\n"
        "Committed_AS:    3000000 kB\n";
    auto m = parseMemInfo(meminfo);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->totalPhysical, 8000000ull * 1024);
    EXPECT_EQ(m->availablePhysical, 2000000ull * 1024);
    EXPECT_EQ(m->loadPercent, 75u);
    EXPECT_EQ(m->totalPageFile, 5000000ull * 1024);
    EXPECT_EQ(m->availablePageFile, 2000000ull * 1024);

    // Older kernels: no MemAvailable, no commit figures.
    auto old = parseMemInfo(
        "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 100 kB\nSwapTotal: 24 kB\n");
    // Without MemAvailable, available is MemFree + Buffers + Cached = 250 kB, so load is (1000 −
    // 250) / 1000 = 75%. Without CommitLimit, the page file total is MemTotal + SwapTotal = 1024
    // kB.
    ASSERT_TRUE(old);
    EXPECT_EQ(old->availablePhysical, 250ull * 1024);
    EXPECT_EQ(old->loadPercent, 75u);
    EXPECT_EQ(old->totalPageFile, 1024ull * 1024);

    // Empty input, a zero MemTotal and a key that only begins with MemTotal all give no result.
    EXPECT_FALSE(parseMemInfo(""));
    EXPECT_FALSE(parseMemInfo("MemTotal: 0 kB\n"));
    EXPECT_FALSE(parseMemInfo("MemTotalX: 5 kB\n"));

    // memoryStatus reads the live machine, so only ranges are checked; available virtual space
    // must be strictly below its total.
    auto live = memoryStatus();
    ASSERT_TRUE(live);
    EXPECT_GT(live->totalPhysical, 0u);
    EXPECT_LE(live->availablePhysical, live->totalPhysical);
    EXPECT_LE(live->loadPercent, 100u);
    EXPECT_GT(live->availableVirtual, 0u);
    EXPECT_LT(live->availableVirtual, live->totalVirtual);
}

// The guard's runtime folder is a private folder of the test; the probe program inherits it.
class SingleInstanceGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp creates a private folder by filling in XXXXXX in place. Whether XDG_RUNTIME_DIR
        // was set is saved so TearDown can restore or unset it exactly.
        std::string tmpl = (std::filesystem::temp_directory_path() / "yx-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        hadOld_ = std::getenv("XDG_RUNTIME_DIR") != nullptr;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        // The guard is released before the folder holding its files is removed.
        releaseSingleInstance();
        if (hadOld_)
            setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Runs the probe's "instance" command for a name and returns its exit code. The tests expect 2
    // when the probe found a running instance and reached it, and 0 when the name was free.
    int probe(const std::string& name) {
        SpawnResult r = spawnProgram(YX_PROBE_PROGRAM, {"instance", name}, SpawnMode::Wait);
        EXPECT_TRUE(r.started) << r.error;
        return r.exitCode;
    }
    std::string folder_, saved_;
    bool hadOld_ = false;
};

// Each second instance is refused and leaves a raise request. pollRaiseRequest reports it once,
// and two requests made before one poll come through as a single true.
TEST_F(SingleInstanceGuard, SecondInstanceIsRefusedAndItsRaiseRequestArrives) {
    EXPECT_EQ(runtimeFolder(), folder_);
    ASSERT_EQ(acquireSingleInstance("Yaxo"), InstanceState::First);
    EXPECT_FALSE(pollRaiseRequest());

    EXPECT_EQ(probe("Yaxo"), 2) << "another process must see us running and reach us";
    EXPECT_TRUE(pollRaiseRequest());
    EXPECT_FALSE(pollRaiseRequest()) << "a request is taken once";

    EXPECT_EQ(probe("Yaxo"), 2);
    EXPECT_EQ(probe("Yaxo"), 2);
    EXPECT_TRUE(pollRaiseRequest()) << "several requests come forward as one";
    EXPECT_FALSE(pollRaiseRequest());

    EXPECT_EQ(probe("OtherProgram"), 0) << "the guard is per program name";
}

// requestRaise is false while nobody holds the guard, and a probe's lock ends with its process.
// Acquiring twice in one process keeps First, and after release a new process gets the name.
TEST_F(SingleInstanceGuard, ReleasedOrAbsentInstanceLetsTheNextOneStart) {
    EXPECT_FALSE(requestRaise("Yaxo")) << "nobody listens yet";
    EXPECT_EQ(probe("Yaxo"), 0) << "the lock of an ended process is free again";
    ASSERT_EQ(acquireSingleInstance("Yaxo"), InstanceState::First);
    EXPECT_EQ(acquireSingleInstance("Yaxo"), InstanceState::First) << "asking again keeps the lock";
    releaseSingleInstance();
    EXPECT_EQ(probe("Yaxo"), 0);
    EXPECT_FALSE(requestRaise("Yaxo"));
}

// The probe lists its open descriptors, and none may refer to the lock file, the raise file or the
// file opened here without close-on-exec.
TEST_F(SingleInstanceGuard, ProgramsWeStartInheritNoOpenFiles) {
    // Otherwise a program we start would keep the guard locked after we end, or hold our
    // files open.
    ASSERT_EQ(acquireSingleInstance("Yaxo"), InstanceState::First);
    const std::string other = folder_ + "/inheritable.txt";
    const int fd = open(other.c_str(), O_WRONLY | O_CREAT, 0600);  // deliberately without close-on-exec
    ASSERT_GE(fd, 0);
    const std::string list = folder_ + "/fds.txt";
    SpawnResult child = spawnProgram(YX_PROBE_PROGRAM, {"fds", list}, SpawnMode::Wait);
    ASSERT_TRUE(child.started) << child.error;
    ASSERT_EQ(child.exitCode, 0);
    const std::string fds = readFile(list);
    EXPECT_NE(fds.find("/proc/"), std::string::npos) << "the probe lists its own descriptors";
    EXPECT_EQ(fds.find("Yaxo.lock"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("Yaxo.raise"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("inheritable.txt"), std::string::npos) << fds;
    close(fd);
    struct stat st {};
    ASSERT_EQ(stat((folder_ + "/Yaxo.lock").c_str(), &st), 0);
    // The mode bits for group and other must all be zero.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the lock file is the user's own";
}

// Each "/" in the name becomes "_", so "../../escape" becomes .._.._escape.lock inside the runtime
// folder. While that guard is held, a second name in the same process gives Failed.
TEST_F(SingleInstanceGuard, NamesCannotLeaveTheRuntimeFolder) {
    ASSERT_EQ(acquireSingleInstance("../../escape"), InstanceState::First);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/.._.._escape.lock"));
    EXPECT_EQ(acquireSingleInstance("another"), InstanceState::Failed) << "one guard per process";
}

}  // namespace
}  // namespace yx::sys
