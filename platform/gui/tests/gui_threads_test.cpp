#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gui/layer.h"

#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/clock.h"

namespace yx::gui {
namespace {

using testing::HeadlessGui;
using UiThread = HeadlessGui;

TEST_F(UiThread, SendFromAWorkerIsServedInsideAModalMessageBox) {
    std::atomic<int> handled{0};
    HWND w = topLevel({0, 0, 100, 100}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == WM_USER + 1) {
            handled.fetch_add(1, std::memory_order_relaxed);
            return wp * 2;
        }
        return defaultProc(h, m, wp, lp);
    });
    headless::setDrawnDialogs(true);
    std::atomic<intptr_t> result{0};
    std::thread worker([&] {
        result.store(sendMessage(w, WM_USER + 1, 21, 0), std::memory_order_release);
        headless::pressKey(VK_RETURN);  // closes the box once the send has been answered
    });
    int r = messageBox(w, "Busy", "Yx", MB_OK);
    worker.join();
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(result.load(std::memory_order_acquire), 42);
    EXPECT_EQ(handled.load(), 1);
}

TEST_F(UiThread, TimerFiresInAModalLoopOnTheVirtualClock) {
    sys::VirtualClock clock(1000);
    std::vector<int64_t> fired;
    HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == WM_TIMER && wp == 5) fired.push_back(sys::nowMs());
        return defaultProc(h, m, wp, lp);
    });
    ASSERT_TRUE(setTimer(w, 5, 80));
    pumpOnce();
    std::thread driver([&] {
        for (int i = 0; i < 3; ++i) {
            clock.waitForSleepers(1);
            clock.advance(80);
        }
    });
    EXPECT_TRUE(runModal([&] { return fired.size() >= 3; }));
    driver.join();
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], 1080);
    EXPECT_EQ(fired[2], 1240);
    EXPECT_TRUE(killTimer(w, 5));
    EXPECT_FALSE(killTimer(w, 5));
}

// The main loop's wait at rest: it lasts until the next window timer is due, or until input
// arrives from another thread, whichever comes first; a long bound never delays either.
TEST_F(UiThread, AWaitForInputEndsAtTheNextTimerOrAtInputFromAnotherThread) {
    struct Case {
        const char* what;
        bool timer;  // else a key from another thread ends the wait
        int64_t endsAt;
    };
    for (const Case& c : {Case{"timer", true, 1080}, Case{"key", false, 1000}}) {
        SCOPED_TRACE(c.what);
        sys::VirtualClock clock(1000);
        int timers = 0, keys = 0;
        HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
            if (m == WM_TIMER) ++timers;
            if (m == WM_KEYDOWN) ++keys;
            return defaultProc(h, m, wp, lp);
        });
        setFocus(w);
        if (c.timer) {
            ASSERT_TRUE(setTimer(w, 5, 80));
        }
        pumpOnce();
        std::thread driver([&] {
            clock.waitForSleepers(1);
            if (c.timer)
                clock.advance(80);
            else
                headless::pressKey('A');
        });
        waitForInput(60'000);
        EXPECT_EQ(sys::nowMs(), c.endsAt);
        pumpOnce();  // a key from another thread waits until the pump has taken it
        driver.join();
        EXPECT_EQ(timers, c.timer ? 1 : 0);
        EXPECT_EQ(keys, c.timer ? 0 : 1);
        if (c.timer) killTimer(w, 5);
        destroyWindow(w);
    }
}

// A display that refreshes every 17 ms: a window changing on every pass gets one frame per
// period, and the change made right after a frame is shown once its period has passed.
TEST_F(UiThread, ARefreshPeriodPacesTheFramesAndAWaitingLoopWakesForTheNext) {
    sys::VirtualClock clock(1000);
    headless::setRefreshPeriod(17);
    HWND top = topLevel({0, 0, 64, 48});
    pumpOnce();
    int frames = headless::presentCount(top);
    for (int ms = 0; ms < 170; ++ms) {
        gdi::fillSolid(screenDC(top), {0, 0, 4, 4}, gdi::rgb(uint8_t(ms), 0, 0));
        pumpOnce();
        clock.advance(1);
    }
    frames = headless::presentCount(top) - frames;
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 10) << "at most one frame each 17 ms";
    // The change lands between two frames: a loop waiting for input sleeps only until the
    // display takes the next frame.
    pumpOnce();
    gdi::fillSolid(screenDC(top), {0, 0, 4, 4}, gdi::rgb(0, 255, 0));
    pumpOnce();
    const int before = headless::presentCount(top);
    std::thread driver([&] {
        clock.waitForSleepers(1);
        clock.advance(17);
    });
    EXPECT_TRUE(runModal([&] { return headless::presentCount(top) > before; }));
    driver.join();
    EXPECT_EQ(headless::presentedFrame(top)->getColor(1, 1), gdi::rgb(0, 255, 0));
}

TEST_F(UiThread, PostedMessagesFromWorkersArriveInOrderAndQuitEndsModalLoops) {
    std::vector<intptr_t> got;
    HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == WM_USER + 2) got.push_back(wp);
        return defaultProc(h, m, wp, lp);
    });
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) postMessage(w, WM_USER + 2, i, 0);
        postQuitMessage(3);
    });
    EXPECT_FALSE(runModal([] { return false; }));
    worker.join();
    pumpAll();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);
    EXPECT_EQ(quitCode(), 3);
}

// A sound thread tells the window of a finished block while the user-interface thread
// composes a frame under the window tree's lock: its post returns while the lock is still
// held, and the window sees the message on the next pump.
TEST_F(UiThread, PostFromASoundThreadReturnsWhileTheUiHoldsTheWindowLock) {
    constexpr uint32_t kBlockDone = WM_USER + 3;
    constexpr intptr_t kBlock = 7;
    std::vector<intptr_t> got;
    HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == kBlockDone) got.push_back(lp);
        return defaultProc(h, m, wp, lp);
    });
    std::mutex m;
    std::condition_variable cv;
    bool returned = false, accepted = false, returnedUnderLock = false;
    std::thread sound;
    {
        std::lock_guard<std::recursive_mutex> composing(detail::treeLock());
        sound = std::thread([&] {
            const bool ok = postMessage(w, kBlockDone, 0, kBlock);
            std::lock_guard<std::mutex> g(m);
            returned = true;
            accepted = ok;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> l(m);
        // Bounded, so a post that waits for the lock fails the test instead of hanging it.
        returnedUnderLock = cv.wait_for(l, std::chrono::seconds(60), [&] { return returned; });
    }
    sound.join();
    EXPECT_TRUE(returnedUnderLock) << "the post waited for the lock the user-interface thread held";
    EXPECT_TRUE(accepted);
    pumpAll();
    EXPECT_EQ(got, std::vector<intptr_t>{kBlock});
}

// A sound thread's posts wake the user-interface thread from its idle wait by themselves: on a
// virtual clock that never moves, every block's message arrives, in order, each ending a wait
// that only a timer far ahead would otherwise end.
TEST_F(UiThread, PostsEndTheUisIdleWaitWhileTheClockStandsStill) {
    sys::VirtualClock clock(1000);
    constexpr uint32_t kBlockDone = WM_USER + 6;
    constexpr int kBlocks = 50;
    constexpr uint32_t kFarTimer = 9;
    std::vector<intptr_t> got;
    HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == kBlockDone) got.push_back(lp);
        return defaultProc(h, m, wp, lp);
    });
    // The idle wait has a time-out, so the waiting thread counts as a sleeper of the clock.
    ASSERT_TRUE(setTimer(w, kFarTimer, 1000000));
    std::atomic<int> accepted{0};
    std::thread sound([&] {
        for (int i = 0; i < kBlocks; ++i) {
            (void)clock.waitForSleepers(1);  // the user-interface thread asleep again, as a rule
            accepted.fetch_add(postMessage(w, kBlockDone, 0, i) ? 1 : 0, std::memory_order_relaxed);
        }
    });
    EXPECT_TRUE(runModal([&] { return got.size() == size_t(kBlocks); }));
    sound.join();
    EXPECT_EQ(accepted.load(), kBlocks);
    ASSERT_EQ(got.size(), size_t(kBlocks));
    for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(got[size_t(i)], i);
    EXPECT_EQ(clock.now(), 1000) << "a wait ended only by its time-out";
}

// The same with every lock of the window layer the user-interface thread may hold while it
// works on its queue: the window tree's and the queue's own.
TEST_F(UiThread, PostFromASoundThreadReturnsWhileTheUiHoldsItsQueueAndTreeLocks) {
    constexpr uint32_t kBlockDone = WM_USER + 4;
    constexpr int kBlocks = 64;
    std::vector<intptr_t> got;
    HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        if (m == kBlockDone) got.push_back(lp);
        return defaultProc(h, m, wp, lp);
    });
    std::mutex m;
    std::condition_variable cv;
    bool returned = false, returnedUnderLocks = false;
    int accepted = 0;
    std::thread sound;
    {
        std::lock_guard<std::recursive_mutex> composing(detail::treeLock());
        std::lock_guard<std::mutex> queueHeld(detail::uiQueue()->m);
        sound = std::thread([&] {
            int ok = 0;
            for (int i = 0; i < kBlocks; ++i) ok += postMessage(w, kBlockDone, 0, i) ? 1 : 0;
            std::lock_guard<std::mutex> g(m);
            returned = true;
            accepted = ok;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> l(m);
        // Bounded, so a post that waits for a lock fails the test instead of hanging it.
        returnedUnderLocks = cv.wait_for(l, std::chrono::seconds(60), [&] { return returned; });
    }
    sound.join();
    EXPECT_TRUE(returnedUnderLocks) << "a post waited for a lock the user-interface thread held";
    EXPECT_EQ(accepted, kBlocks);
    pumpAll();
    ASSERT_EQ(got.size(), size_t(kBlocks));
    for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(got[size_t(i)], i);
}

// Several threads post more than the queue's ring holds, while the window's thread is busy
// elsewhere or while it pumps: every message arrives, and each thread's in the order it posted.
TEST_F(UiThread, PostsBeyondTheRingArriveWholeAndInEachThreadsOrder) {
    constexpr uint32_t kNumbered = WM_USER + 5;
    constexpr int kPosters = 3;
    constexpr int kEach = 3 * int(detail::PostRing::kCapacity) + 17;
    for (const bool pumping : {false, true}) {
        SCOPED_TRACE(pumping ? "the window's thread pumps meanwhile" : "the window's thread is busy");
        std::vector<std::vector<intptr_t>> got(kPosters);
        size_t total = 0;
        HWND w = topLevel({0, 0, 50, 50}, [&](HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
            if (m == kNumbered) {
                got[size_t(wp)].push_back(lp);
                ++total;
            }
            return defaultProc(h, m, wp, lp);
        });
        std::atomic<int> refused{0};
        std::vector<std::thread> posters;
        for (int p = 0; p < kPosters; ++p)
            posters.emplace_back([&, p] {
                for (int i = 0; i < kEach; ++i)
                    if (!postMessage(w, kNumbered, p, i)) refused.fetch_add(1, std::memory_order_relaxed);
            });
        if (pumping) {
            EXPECT_TRUE(runModal([&] { return total == size_t(kPosters) * kEach; }));
        }
        for (std::thread& t : posters) t.join();
        pumpAll();
        EXPECT_EQ(refused.load(), 0);
        for (int p = 0; p < kPosters; ++p) {
            SCOPED_TRACE(p);
            ASSERT_EQ(got[size_t(p)].size(), size_t(kEach));
            for (int i = 0; i < kEach; ++i) ASSERT_EQ(got[size_t(p)][size_t(i)], i);
        }
        destroyWindow(w);
    }
}

TEST_F(UiThread, RenderThreadBlitsIntoTheWindowWhileTheUiComposes) {
    HWND w = topLevel({0, 0, 160, 120});
    setBackColor(w, 0);
    updateWindow(w);
    // The render thread's own frame buffer, copied to the window's screen each frame.
    gdi::DibInfo info;
    info.width = 64;
    info.height = 48;
    info.bitCount = 32;
    gdi::HBITMAP bmp = gdi::createDibSection(info);
    gdi::HDC mem = gdi::createCompatibleDC();
    gdi::selectObject(mem, bmp);
    gdi::HDC target = screenDC(w);
    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int frame = 0; frame < 200; ++frame) {
            gdi::fillSolid(mem, {0, 0, 64, 48}, gdi::rgb(frame & 255, 80, 160));
            gdi::bitBlt(target, 10, 20, 64, 48, mem, 0, 0, gdi::SRCCOPY);
        }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        pumpOnce();
        composeFrame(w);
    }
    render.join();
    // Whatever the loop composed last, the render thread's last blit marked the window again.
    pumpOnce();
    auto f = headless::presentedFrame(w);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getColor(20, 30), gdi::rgb(199, 80, 160));
    gdi::deleteDC(mem);
    gdi::deleteObject(bmp);
}

}  // namespace
}  // namespace yx::gui
