// While the render thread reads a colour set that the song's record names, the host's record
// exports go ahead: the render thread reads no file while it holds the records.
//
// The test holds the render thread inside the read of one colour file. This program puts its
// own `read` before the C library's (the file services call it through the dynamic linker);
// it passes every call on, and stops only a read of that file while the test arms it.
#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/engine.h"
#include "visualiser/core/records.h"

namespace {

constexpr std::string_view kHeldFile = "slow_oszi.act";
std::atomic<bool> gArmed{false}, gHeld{false}, gRelease{false};

// Whether descriptor fd is open on a file whose name ends in kHeldFile.
bool isHeldFile(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 && std::string_view(target, size_t(n)).ends_with(kHeldFile);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t n) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (gArmed.load(std::memory_order_acquire) && isHeldFile(fd)) {
        gHeld.store(true, std::memory_order_release);
        while (!gRelease.load(std::memory_order_acquire)) sched_yield();
    }
    return next(fd, buffer, n);
}

namespace yx::vis {
namespace {

int32_t songTime() { return 100; }

TEST(RecordFilesWhileRendering, TheHostsRecordExportsGoAheadWhileAColourSetOfTheRecordIsRead) {
    sys::testing::ScopedTestRoot root;
    RecordValues v;
    v.colourKey = 'X';
    root.writeNative("song.yxa", formatRecordEntry(0, v));
    root.writeNative("anim/slow_spec.act", std::string(768, '\x20'));
    root.writeNative("anim/slow_oszi.act", std::string(300, '\x40'));

    AnimatorEngine e(3);
    e.setPlayTimeCallback(songTime);
    e.setDimension(0, 0, 48, 32);
    e.addColorTable("c:\\anim\\slow", 'X');
    ASSERT_EQ(e.setSongInfo("c:\\song"), 0);  // the record opens: automatic mode plays it
    gArmed.store(true);
    ASSERT_EQ(e.start(), 0);
    ASSERT_TRUE(yx::testing::eventually([] { return gHeld.load(); })) << "the record's colour set was not read";

    std::atomic<bool> done{false};
    std::thread host([&] {
        EXPECT_EQ(e.checkForSongInfo("c:\\song"), 1);
        EXPECT_EQ(e.setSongInfo("c:\\song"), 0);
        EXPECT_EQ(e.startRecord("c:\\take"), 0);
        EXPECT_EQ(e.stopRecord(), 0);
        done.store(true);
    });
    const bool wentAhead = yx::testing::eventually([&] { return done.load(); });
    gRelease.store(true);
    gArmed.store(false);
    host.join();
    EXPECT_TRUE(wentAhead) << "the host waited for the render thread's file read";
    ASSERT_EQ(e.stop(), 0);
    EXPECT_EQ(e.scene()->colours.oscilloscope.count, 100);  // the set arrived
}

}  // namespace
}  // namespace yx::vis
