/*
 * Exercises the file layer from several threads at once: positional reads sharing one handle,
 * delete retries paced by a virtual clock, share-mode opens, lookups racing folder growth, a
 * rename cache facing changes made with plain system calls, and registry writers. Workers either
 * report mismatches through atomic counters that the main thread checks after joining, or block in
 * sleeps that the main thread releases by advancing a VirtualClock. Paths are handed in
 * drive-letter form, often in a different case from the native file, so each test also checks that
 * case-blind lookup resolves to the spelling on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/lookup_cache.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::sys {
namespace {

using FilesThreadsTest = testing::TestRootFixture;

// Gives each offset its own byte, so a read served from the wrong offset shows up as a byte
// mismatch rather than passing by chance.
uint8_t patternAt(uint64_t i) {
    return static_cast<uint8_t>((i * 2654435761u) >> 13);
}

TEST_F(FilesThreadsTest, TwoThreadsReadOneHandleAtPositions) {
    const size_t size = 1 << 20;
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = patternAt(i);
    ASSERT_TRUE(writeFileAtomic("c:\\archive.zul", data.data(), data.size()));
    FileHandle h = fileOpen("c:\\ARCHIVE.ZUL", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(h, 0);

    // Counts reads that came back short or with bytes from the wrong place; the workers only
    // count, and the assertion is made once both have joined.
    std::atomic<int> wrong{0};
    auto reader = [&](unsigned seed) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> buf(4096);
        for (int k = 0; k < 2000; ++k) {
            uint64_t off = rng() % size;
            size_t n = 1 + rng() % buf.size();
            int64_t got = fileReadAt(h, off, buf.data(), n);
            // Reads near the end are clipped: with size 1048576, off 1048570 and n 100, only 6
            // bytes can come back.
            size_t expect = std::min<size_t>(n, size - off);
            if (got != static_cast<int64_t>(expect)) {
                wrong.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            for (size_t i = 0; i < expect; ++i)
                if (buf[i] != patternAt(off + i)) {
                    wrong.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
        }
    };
    std::thread a(reader, 1u), b(reader, 2u);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    // The checks above prove the reads can run in parallel; this one proves fileReadAt leaves the
    // shared handle's position untouched.
    EXPECT_EQ(fileTell(h), 0u) << "positional reads never move the handle";
    fileClose(h);
}

TEST_F(FilesThreadsTest, DeleteRetriesUntilTheFileIsClosed) {
    ASSERT_TRUE(writeFileAtomic("c:\\busy.tmp", "x", 1));
    FileHandle h = fileOpen("c:\\busy.tmp", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(h, 0);

    // While a clock is alive, deleteFileRetry sleeps on it, so waitForSleepers tells the test when
    // an attempt has failed and the worker is waiting.
    VirtualClock clock;
    std::atomic<int> result{-1};
    std::thread deleter([&] { result.store(deleteFileRetry("c:\\BUSY.TMP", 10, 80) ? 1 : 0); });
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(80);  // the second attempt fails too: still open
    ASSERT_TRUE(clock.waitForSleepers(1));
    // The worker is still sleeping after two failed attempts, so no result has been stored yet.
    EXPECT_EQ(result.load(), -1);
    fileClose(h);
    // This wakes the third attempt, which now finds the file closed and deletes it.
    clock.advance(80);
    deleter.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(root_.existsNative("busy.tmp"));

    // A file that stays open: every attempt fails and the file stays.
    ASSERT_TRUE(writeFileAtomic("c:\\locked.tmp", "x", 1));
    // Even with read and write sharing, the open handle blocks deletion, so each of the three
    // attempts fails.
    h = fileOpen("c:\\locked.tmp", kRead, kShareReadWrite, Disposition::OpenExisting);
    std::thread giveUp([&] { result.store(deleteFileRetry("c:\\locked.tmp", 3, 100) ? 1 : 0); });
    // Three attempts have only two sleeps between them; after the last failure the worker returns
    // without sleeping.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(clock.waitForSleepers(1));
        clock.advance(100);
    }
    giveUp.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(root_.existsNative("locked.tmp"));
    fileClose(h);
}

// Runs deleteFileRetry on a worker while this thread answers each of its sleeps by moving
// the virtual clock on; counts the sleeps.
struct RetryRun {
    kit::Status status;
    // Each sleep the worker entered and the main thread released by advancing the clock.
    int sleeps = 0;
};
RetryRun runDeleteRetry(VirtualClock& clock, const std::string& path, int attempts, int64_t ms) {
    RetryRun r;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        r.status = deleteFileRetry(path, attempts, ms);
        done.store(true, std::memory_order_release);
    });
    // Spins until the worker finishes; any sleeper it sees is woken at once by advancing exactly
    // the delay it asked for.
    while (!done.load(std::memory_order_acquire)) {
        if (clock.sleepers() > 0) {
            ++r.sleeps;
            clock.advance(ms);
        } else {
            std::this_thread::yield();
        }
    }
    worker.join();
    return r;
}

// Only a sharing conflict is retried, so with 5 attempts such a path gets 4 sleeps. Every other
// outcome, whether success, an already missing file, a folder or a refusal, returns after one
// attempt without sleeping.
TEST_F(FilesThreadsTest, DeleteRetryWaitsOnlyForASharingConflict) {
    root_.writeNative("plain.txt", "x");
    root_.writeNative("readonly.txt", "x");
    ASSERT_EQ(chmod(root_.native("readonly.txt").c_str(), 0444), 0);
    root_.writeNative("busy.txt", "x");
    root_.writeNative("mapped.bin", "mapped");
    root_.writeNative("Folder/inside.txt", "x");
    root_.writeNative("target.txt", "x");
    ASSERT_EQ(symlink(root_.native("target.txt").c_str(), root_.native("link").c_str()), 0);
    ASSERT_EQ(symlink(root_.native("gone.txt").c_str(), root_.native("dangling").c_str()), 0);
    FileHandle busy = fileOpen("c:\\busy.txt", kRead, kShareRead, Disposition::OpenExisting);
    ASSERT_NE(busy, 0);
    Mapping mapped = mapReadWrite("c:\\mapped.bin", 6, false);
    // A writable mapping must hold the file just as an open handle does.
    ASSERT_NE(mapped.id, 0);

    VirtualClock clock;
    struct Case {
        const char* path;
        std::string_view reason;  // empty: succeeds
        int sleeps;
        const char* gone;  // native name that no longer exists afterwards, or null
    } cases[] = {
        {"c:\\plain.txt", "", 0, "plain.txt"},
        {"c:\\READONLY.TXT", "", 0, "readonly.txt"},  // the read-only bit is cleared first
        {"c:\\missing.txt", "", 0, nullptr},          // nothing to delete
        {"c:\\no folder\\missing.txt", "", 0, nullptr},
        {"c:\\link", "", 0, "link"},  // the link goes, what it names stays
        {"c:\\dangling", "", 0, "dangling"},
        {"c:\\busy.txt", kFileInUse, 4, nullptr},    // held by a handle: every attempt is made
        {"c:\\mapped.bin", kFileInUse, 4, nullptr},  // held by a writable mapping
        {"c:\\Folder", kIsAFolder, 0, nullptr},
        {"z:\\proc\\version", kAccessDenied, 0, nullptr},  // refused even to a privileged process
    };
    for (const auto& c : cases) {
        RetryRun r = runDeleteRetry(clock, c.path, 5, 1000);
        EXPECT_EQ(r.status.reason(), c.reason) << c.path;
        EXPECT_EQ(r.sleeps, c.sleeps) << c.path;
        if (c.gone) {
            // symlink_status is used so a dangling link still counts as present until it is
            // removed.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root_.native(c.gone))))
                << c.path;
        }
    }
    // These checks confirm that the failed cases left their files in place and that deleting a
    // link left its target alone.
    EXPECT_TRUE(root_.existsNative("target.txt"));
    EXPECT_TRUE(root_.existsNative("busy.txt"));
    EXPECT_TRUE(root_.existsNative("mapped.bin"));
    EXPECT_TRUE(root_.existsNative("Folder/inside.txt"));

    fileClose(busy);
    unmap(mapped);
    // Once the handle and the mapping are released, the same calls succeed on the first attempt.
    EXPECT_TRUE(runDeleteRetry(clock, "c:\\busy.txt", 5, 1000).status);
    EXPECT_TRUE(runDeleteRetry(clock, "c:\\mapped.bin", 5, 1000).status);
    EXPECT_FALSE(root_.existsNative("busy.txt"));
    EXPECT_FALSE(root_.existsNative("mapped.bin"));
}

TEST_F(FilesThreadsTest, ConcurrentOpensKeepTheShareRules) {
    ASSERT_TRUE(writeFileAtomic("c:\\shared.bin", "abc", 3));
    // Writers that refuse each other: at no moment do two hold the file.
    std::atomic<int> holders{0}, overlap{0};
    auto worker = [&] {
        for (int k = 0; k < 500; ++k) {
            FileHandle h = fileOpen("c:\\shared.bin", kReadWrite, kShareNone, Disposition::OpenExisting);
            // A refused open is the expected result while another worker holds the file, so it is
            // skipped, not counted.
            if (!h) continue;
            // fetch_add returns the count before this worker joined; a nonzero value means another
            // worker held the file at the same moment.
            if (holders.fetch_add(1, std::memory_order_acq_rel) != 0)
                overlap.fetch_add(1, std::memory_order_relaxed);
            char c = 0;
            fileReadAt(h, 0, &c, 1);
            holders.fetch_sub(1, std::memory_order_acq_rel);
            fileClose(h);
        }
    };
    std::thread a(worker), b(worker), c(worker);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(overlap.load(), 0);
}

TEST_F(FilesThreadsTest, LookupsFindFilesAddedWhileOthersLook) {
    ASSERT_TRUE(createFolder("c:\\grow"));
    constexpr int kCount = 300;
    std::atomic<int> created{0}, wrong{0};
    std::thread maker([&] {
        for (int i = 0; i < kCount; ++i) {
            root_.writeNative("grow/n" + std::to_string(i) + ".txt", "x");
            // The count is published only after the file exists, so a looker only asks for names
            // already on disk.
            created.store(i + 1, std::memory_order_release);
        }
    });
    auto looker = [&] {
        for (int k = 0; k < 2000; ++k) {
            int n = created.load(std::memory_order_acquire);
            if (n == 0) continue;
            // With n 5 and k 7, i is 4 - 2 = 2; as k rises the index walks down from the newest
            // name and wraps.
            int i = n - 1 - k % n;  // recent names most of the time
            // The lookup is made in upper case to force a case-blind match against the lower-case
            // file the maker wrote.
            auto p = toNative("c:\\GROW\\N" + std::to_string(i) + ".TXT");
            if (!p || *p != root_.native("grow/n" + std::to_string(i) + ".txt"))
                wrong.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread a(looker), b(looker);
    maker.join();
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// What a fresh read of the folder finds for `name`: the exact spelling when present, else the
// smallest name equal to it without regard to case, else nothing.
std::optional<std::string> foundInFolder(const std::string& folder, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Sorting makes the case-blind fallback pick the smallest matching name, whatever order the
    // folder listing returns.
    std::sort(names.begin(), names.end());
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    for (const auto& n : names)
        if (namesEqualNoCase(n, name)) return n;
    return std::nullopt;
}

// Another thread changes the folder with plain system calls right after each of our own
// changes, in the work-file rotation's folder: our next lookups, existence checks and renames
// see its change at once, with the folder watched and without a watch.
TEST_F(FilesThreadsTest, ChangesByAnotherThreadRightAfterOurOwnAreSeen) {
    struct Step {
        const char* what;
        std::function<bool()> own;
        std::function<bool(const std::string& dir)> foreign;
    };
    const auto create = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        return fd >= 0 && ::close(fd) == 0;
    };
    const Step steps[] = {
        {"work file to backup, then a work file created in another case",
         [] { return renameFile("c:\\temp\\Work.tmp", "c:\\temp\\Backup.tmp", true); },
         [&](const std::string& d) { return create(d + "/WORK.TMP"); }},
        {"new copy onto it, then that work file deleted",
         [] { return renameFile("c:\\temp\\New.tmp", "c:\\temp\\work.tmp", true); },
         [](const std::string& d) { return ::unlink((d + "/WORK.TMP").c_str()) == 0; }},
        {"backup deleted, then another file renamed to its name",
         [] { return deleteFile("c:\\temp\\BACKUP.TMP"); },
         [](const std::string& d) { return ::rename((d + "/Other.tmp").c_str(), (d + "/backup.TMP").c_str()) == 0; }},
        {"a new copy created, then renamed to the work file",
         [] { return writeFileAtomic("c:\\temp\\New.tmp", "n", 1); },
         [](const std::string& d) { return ::rename((d + "/New.tmp").c_str(), (d + "/Work.Tmp").c_str()) == 0; }},
        {"the work file to a new name, then the old name made again",
         [] { return renameFile("c:\\temp\\WORK.tmp", "c:\\temp\\Moved.tmp"); },
         [&](const std::string& d) { return create(d + "/work.tmp"); }},
    };
    const char* names[] = {"Work.tmp", "Backup.tmp", "New.tmp", "Other.tmp", "Moved.tmp"};
    // Both rounds run the same script, one with folder watches and one without, so neither mode
    // can mask a stale cache.
    for (const bool watches : {true, false}) {
        SCOPED_TRACE(watches ? "folder watched" : "no folder watch");
        allowFolderWatches(watches);
        // Each round starts from the same four files, because the previous round renamed and
        // deleted them.
        std::filesystem::remove_all(root_.native("temp"));
        for (const char* name : {"Work.tmp", "Backup.tmp", "New.tmp", "Other.tmp"}) root_.writeNative(std::string("temp/") + name, name);
        const std::string dir = root_.native("temp");
        ASSERT_FALSE(fileExists("c:\\temp\\none"));  // the listing is read
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            ASSERT_TRUE(step.own());
            bool changed = false;
            std::thread other([&] { changed = step.foreign(dir); });
            // The foreign change is complete before any check runs, so a check that misses it
            // points to a stale cache, not a race.
            other.join();
            ASSERT_TRUE(changed);
            for (const char* name : names) {
                for (const std::string& spelling : {std::string(name), kit::ucase(name)}) {
                    const auto found = foundInFolder(dir, spelling);
                    EXPECT_EQ(fileExists("c:\\temp\\" + spelling), found.has_value()) << spelling;
                    // When no entry matches, the path keeps the spelling that was asked for;
                    // otherwise it must use the spelling that exists on disk.
                    EXPECT_EQ(toNative("c:\\temp\\" + spelling), dir + "/" + found.value_or(spelling)) << spelling;
                }
            }
        }
        // A rename onto a name made behind the cache replaces it instead of adding a second one.
        ASSERT_TRUE(renameFile("c:\\temp\\moved.tmp", "c:\\temp\\WORK.TMP", true));
        // After the steps, Moved.tmp holds the content "n" that step four wrote. The rename
        // replaces the work.tmp created with plain calls and keeps that spelling instead of adding
        // WORK.TMP beside it.
        EXPECT_EQ(foundInFolder(dir, "Work.tmp"), "work.tmp");
        EXPECT_EQ(root_.readNative("temp/work.tmp"), "n") << "the last new copy";
        EXPECT_FALSE(foundInFolder(dir, "Moved.tmp"));
    }
    // Puts watches back on so later tests run in the default mode.
    allowFolderWatches(true);
}

TEST_F(FilesThreadsTest, RegistryWritersOnSeveralThreadsLoseNothing) {
    // Odd threads write theirs as one change set, as a registration does, among the others.
    auto writer = [](int t) {
        std::optional<RegChangeSet> changes;
        // The change set lives until the lambda ends, so the odd threads' writes stay grouped
        // inside it while the even threads write directly.
        if (t % 2 == 1) changes.emplace(Hive::LocalMachine);
        for (int i = 0; i < 25; ++i)
            regSetDword(Hive::LocalMachine, "Software\\T" + std::to_string(t), "v" + std::to_string(i),
                        static_cast<uint32_t>(t * 100 + i));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(writer, t);
    for (auto& th : threads) th.join();
    // The values are read back after a reload, so they must have reached the stored registry, not
    // just memory. Keys and value names are read in a different case; for example, thread 3's
    // value v24 is read as software\t3 and V24, and must be 324.
    regReload();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(
                regGetDword(Hive::LocalMachine, "software\\t" + std::to_string(t), "V" + std::to_string(i)),
                static_cast<uint32_t>(t * 100 + i));
}

}  // namespace
}  // namespace yx::sys
