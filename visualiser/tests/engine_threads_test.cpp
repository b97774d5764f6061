// The render thread: one per start, its pacing on the virtual clock, bounded stops, the
// window facts from the user-interface thread, and the host calling in while it renders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/engine.h"
#include "visualiser/tests/process_threads.h"
#include "visualiser/tests/ring_fixture.h"

namespace yx::vis {
namespace {

using yx::testing::eventually;
using testing::renderThreads;
using Changed = AnimatorEngine::Changed;

// The ring the callbacks hand out (callbacks are plain functions).
testing::FakeRing* gRing = nullptr;
intptr_t ringPointer() { return gRing ? reinterpret_cast<intptr_t>(gRing->data()) : 0; }
int32_t ringSize() { return gRing ? gRing->bytes() : 0; }

class RenderThread : public ::testing::Test {
  protected:
    void SetUp() override {
        ring_.fillSine(120.0, 12000.0);
        ring_.setPosition(4000);
        gRing = &ring_;
        engine_.setSoundPointerCallback(ringPointer);
        engine_.setSoundSizeCallback(ringSize);
        engine_.setDimension(0, 0, 64, 48);
    }
    void TearDown() override {
        engine_.stop();
        gRing = nullptr;
    }
    // Advances the clock in 1 ms steps, each once the render thread sleeps, until done().
    template <class Done>
    void driveUntil(sys::VirtualClock& clock, Done done) {
        while (!done()) {
            ASSERT_TRUE(clock.waitForSleepers(1, 30000));
            if (done()) break;
            clock.advance(1);
        }
    }

    testing::FakeRing ring_;
    AnimatorEngine engine_{42};
};

TEST_F(RenderThread, StartTwiceRunsOneThreadAndStopEndsIt) {
    sys::VirtualClock clock(1000);
    ASSERT_EQ(engine_.start(), 0);
    ASSERT_EQ(engine_.start(), 0);
    ASSERT_TRUE(clock.waitForSleepers(1, 30000));
    // The thread names itself before its first frame.
    EXPECT_EQ(renderThreads(), 1);
    EXPECT_EQ(clock.sleepers(), 1);
    EXPECT_EQ(engine_.framesRendered(), 1);
    EXPECT_EQ(engine_.isRunning(), 1);
    EXPECT_EQ(engine_.changed(Changed::VolumeLeft), engine_.changed(Changed::VolumeRight));
    ASSERT_EQ(engine_.stop(), 0);
    EXPECT_FALSE(engine_.renderThreadRunning());
    EXPECT_TRUE(eventually([&] { return renderThreads() == 0; }));
    for (int c = 0; c < int(Changed::Count); ++c) {
        EXPECT_EQ(engine_.changed(Changed(c)), -1) << c;
        EXPECT_STREQ(engine_.lastError(), kErrorNotStarted);
    }
    // A new start needs no new set-up and renders again.
    auto scene = engine_.scene();
    ASSERT_EQ(engine_.start(), 0);
    EXPECT_EQ(engine_.scene(), scene);
    ASSERT_TRUE(clock.waitForSleepers(1, 30000));
    EXPECT_EQ(engine_.framesRendered(), 2);
}

TEST_F(RenderThread, FramesArePacedToFortyMillisecondsAndPausedWaitsFifty) {
    sys::VirtualClock clock(1000);
    std::mutex m;
    std::vector<int64_t> starts;
    auto frames = [&] {
        std::lock_guard lock(m);
        return starts.size();
    };
    engine_.observeFrames([&](Scene&) {
        size_t n;
        {
            std::lock_guard lock(m);
            starts.push_back(sys::nowMs());
            n = starts.size();
        }
        if (n == 1) clock.advance(50);  // a 50 ms frame: then a 3 ms wait
        if (n == 2) clock.advance(20);  // a 20 ms frame: then 20 ms
        if (n == 3) engine_.setPause(0);  // animate off after this frame
    });
    ASSERT_EQ(engine_.start(), 0);
    driveUntil(clock, [&] { return frames() >= 3; });
    // The paused thread waits 50 ms at a time: animating again from within such a wait
    // takes effect when it ends.
    int64_t third;
    {
        std::lock_guard lock(m);
        third = starts[2];
    }
    driveUntil(clock, [&] { return clock.now() >= third + 41; });
    engine_.setPause(1);
    driveUntil(clock, [&] { return frames() >= 4; });
    // The hook writes into this test's locals: the thread ends before they do.
    EXPECT_EQ(engine_.stop(), 0);
    std::lock_guard lock(m);
    EXPECT_EQ(starts[1] - starts[0], 53);
    EXPECT_EQ(starts[2] - starts[1], 40);
    EXPECT_EQ(starts[3] - starts[2], 40 + 50);
}

TEST_F(RenderThread, AStuckFrameIsAbandonedAfterItsBoundTheStopFailsAndStartsFailUntilItEnds) {
    sys::VirtualClock clock(1000);
    std::atomic<bool> entered{false}, release{false};
    engine_.observeFrames([&](Scene& scene) {
        entered.store(true);
        while (!release.load()) std::this_thread::yield();
        scene.bufferA()[0] = 0x123456;  // the scene is still alive after the stop gave up
    });
    ASSERT_EQ(engine_.start(), 0);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    std::thread driver([&] {
        if (clock.waitForSleepers(1, 30000)) clock.advance(kStopWaitMs);
    });
    EXPECT_EQ(engine_.stop(), -1);  // returns once the bound has passed on the clock, failed
    EXPECT_STREQ(engine_.lastError(), kErrorInternal);
    driver.join();
    EXPECT_FALSE(engine_.renderThreadRunning());
    EXPECT_EQ(engine_.start(), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorInternal);
    EXPECT_EQ(engine_.kill(), 0);  // frees nothing under the old thread
    release.store(true);
    engine_.stopObservingFrames();
    ASSERT_TRUE(eventually([&] { return engine_.start() == 0; }));
    EXPECT_TRUE(engine_.scene()->ready());  // the start after a kill set the scene up again
    ASSERT_TRUE(clock.waitForSleepers(1, 30000));
    EXPECT_EQ(engine_.stop(), 0);
}

TEST_F(RenderThread, TheHostCallsInWhileHundredsOfFramesRender) {
    sys::VirtualClock clock(1000);
    std::vector<uint8_t> background(64 * 48 * 3, 77);
    engine_.setBlendMap("c:\\masks\\mask.bmp");
    ASSERT_EQ(engine_.start(), 0);
    std::atomic<bool> done{false};
    std::thread driver([&] {
        while (engine_.framesRendered() < 300)
            if (clock.waitForSleepers(1, 100)) clock.advance(40);
        done.store(true);
    });
    const char keys[] = "0123456789YQWS";
    int32_t volume = -1;
    for (int i = 0; !done.load(); ++i) {
        engine_.setKey(keys[i % 14]);
        engine_.addColorTable("c:\\colours\\set", 'X' + i % 3);
        engine_.newPicture("c:\\pictures\\one.bmp", '1' + i % 3);
        engine_.setPace(i % 1001);
        engine_.setFade(i % 1001);
        engine_.setBackground(i % 2 ? background.data() : nullptr, 64, 0, 0);
        engine_.updateWindow();
        engine_.changed(Changed::Motion);
        engine_.changed(Changed::State);
        volume = std::max(volume, engine_.changed(Changed::VolumeLeft));
        engine_.isRunning();
        if (i % 50 == 0) engine_.clearPictures();
    }
    driver.join();
    EXPECT_EQ(engine_.stop(), 0);
    EXPECT_GE(engine_.framesRendered(), 300);
    EXPECT_GT(volume, kSilenceLevel / 10);  // the sine is louder than silence
}

TEST_F(RenderThread, MotionKeysRebuildTheMapsOnTheRenderThread) {
    sys::VirtualClock clock(1000);
    ASSERT_EQ(engine_.start(), 0);
    ASSERT_TRUE(clock.waitForSleepers(1, 30000));
    engine_.setKey('Y');
    driveUntil(clock, [&] { return engine_.framesRendered() >= 4; });
    ASSERT_EQ(engine_.stop(), 0);
    EXPECT_EQ(engine_.motion(), 10);
    const auto scene = engine_.scene();
    for (int32_t v : scene->maps.xMotion) ASSERT_EQ(v, 0);
    EXPECT_EQ(scene->rebuildCounter, 0);
    EXPECT_EQ(scene->maps.index[size_t(10 * 64 + 10)], 10 * 64 + 10);  // the index map followed
}

// A host that set keys can ask whether the render thread has taken them; once it has, the
// changed flags say what the keys did. Keys the engine does not know request nothing.
TEST_F(RenderThread, KeysCountAsTakenOnceAFrameTookThemAndTheirFlagsSayWhatTheyDid) {
    sys::VirtualClock clock(1000);
    EXPECT_EQ(engine_.keyRequestsTaken(), -1);
    EXPECT_STREQ(engine_.lastError(), kErrorNotStarted);
    ASSERT_EQ(engine_.start(), 0);
    ASSERT_TRUE(clock.waitForSleepers(1, 30000));  // between two frames until the clock moves
    EXPECT_EQ(engine_.keyRequestsTaken(), 1) << "no key set yet";
    const struct {
        char key;
        Changed flag;
        int32_t value;
    } cases[] = {{'W', Changed::Style, 2}, {'E', Changed::Style, 3}, {'T', Changed::Stereoscope, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine_.setKey(c.key);
        EXPECT_EQ(engine_.keyRequestsTaken(), 0) << "the thread waits for the clock";
        EXPECT_EQ(engine_.changed(c.flag), -1);
        driveUntil(clock, [&] { return engine_.keyRequestsTaken() == 1; });
        EXPECT_EQ(engine_.changed(Changed::State), 1);
        EXPECT_EQ(engine_.changed(c.flag), c.value);
        engine_.setKey('#');
        EXPECT_EQ(engine_.keyRequestsTaken(), 1) << "a key the engine does not know requests nothing";
    }
    ASSERT_EQ(engine_.stop(), 0);
    EXPECT_EQ(engine_.keyRequestsTaken(), -1);
}

// A host polls while the render thread runs its frames: whenever it finds the state flag up,
// the colour set it then reads is the one of the key it set last, never the one before (the
// flags go up only once the key step has applied the keys).
TEST_F(RenderThread, AHostPollingDuringTheFramesReadsTheColourOfItsLastKey) {
    sys::VirtualClock clock(1000);
    engine_.addColorTable("", 'C');
    engine_.addColorTable("", 'V');
    ASSERT_EQ(engine_.start(), 0);
    for (int i = 0; i < 200; ++i) {
        const char key = i % 2 ? 'V' : 'C';
        ASSERT_TRUE(clock.waitForSleepers(1, 30000));
        engine_.setKey(key);
        clock.advance(kFramePeriodMs);
        // Polled without a pause while the frame runs.
        int32_t colour = 0;
        const auto bound = std::chrono::steady_clock::now() + yx::testing::kEventuallyBound;
        while (colour == 0 && std::chrono::steady_clock::now() < bound)
            if (engine_.changed(Changed::State) == 1) colour = engine_.changed(Changed::Color);
        ASSERT_EQ(colour, key) << "key " << i;
    }
    ASSERT_EQ(engine_.stop(), 0);
}

class WindowFacts : public RenderThread {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        RenderThread::SetUp();
    }
    void TearDown() override {
        RenderThread::TearDown();
        gui::shutdown();
    }
};

TEST_F(WindowFacts, AHiddenTargetStopsDrawingAndStopNeedsNoMessagePump) {
    sys::VirtualClock clock(1000);
    gui::CreateParams p;
    p.rect = {10, 10, 210, 160};
    p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
    const gui::HWND target = gui::createWindow(p);
    engine_.startup();
    ASSERT_NE(engine_.messageWindow(), 0);
    engine_.setWindow(target);
    engine_.setDimension(8, 8, 64, 48);
    ASSERT_EQ(engine_.start(), 0);
    auto frame = [&] {
        gui::pumpOnce();
        if (clock.waitForSleepers(1, 10)) clock.advance(40);
    };
    ASSERT_TRUE(eventually([&] {
        frame();
        return engine_.framesRendered() >= 3;
    }));
    EXPECT_EQ(engine_.isRunning(), 1);
    gui::showWindow(target, gui::SW_HIDE);
    ASSERT_TRUE(eventually([&] {
        frame();
        return engine_.windowHidden();
    }));
    EXPECT_EQ(engine_.isRunning(), 0);
    const int64_t hiddenFrames = engine_.framesRendered();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(engine_.framesRendered(), hiddenFrames);
    gui::showWindow(target, gui::SW_SHOW);
    ASSERT_TRUE(eventually([&] {
        frame();
        return engine_.isRunning() == 1 && engine_.framesRendered() > hiddenFrames;
    }));
    // The stop never waits on this thread's message queue.
    EXPECT_EQ(engine_.stop(), 0);
    EXPECT_FALSE(engine_.renderThreadRunning());
}

// Keys the host registers reach the drawing: a style letter, a colour key with its set, a
// picture key with its picture; a mask that is not 24-bit switches blend off with its message.
TEST_F(RenderThread, KeysSwitchStyleColourSetAndPictureAndABadMaskSwitchesBlendOff) {
    sys::testing::ScopedTestRoot root;
    root.writeNative("anim/set_oszi.act", std::string(30, '\x40'));
    for (const char* light : {"anim/set_l0.act", "anim/set_l1.act", "anim/set_l2.act", "anim/set_l3.act"})
        root.writeNative(light, std::string(9, '\x10'));
    std::string picture(54 + 4 * 4 * 3, '\0');
    const auto put = [&](std::string& f, size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    picture[0] = 'B', picture[1] = 'M';
    put(picture, 10, 54), put(picture, 14, 40), put(picture, 18, 4), put(picture, 22, 4);
    picture[26] = 1, picture[28] = 24;
    std::fill(picture.begin() + 54, picture.end(), '\xC0');
    root.writeNative("anim/pic.bmp", picture);
    std::string mask = picture;
    mask[28] = 8;
    root.writeNative("anim/mask.bmp", mask);

    sys::VirtualClock clock(1000);
    engine_.addColorTable("c:\\anim\\set", 'X');
    engine_.newPicture("c:\\anim\\pic.bmp", 'U');
    ASSERT_EQ(engine_.start(), 0);
    engine_.setKey('W');
    engine_.setKey('X');
    engine_.setKey('U');
    engine_.setBlendMap("c:\\anim\\mask.bmp");
    driveUntil(clock, [&] { return engine_.framesRendered() >= 3; });
    EXPECT_EQ(engine_.changed(Changed::Style), 2);
    EXPECT_EQ(engine_.changed(Changed::Color), 'X');
    ASSERT_EQ(engine_.stop(), 0);
    const auto scene = engine_.scene();
    EXPECT_EQ(scene->colours.oscilloscope.count, 10);
    EXPECT_EQ(scene->colours.oscilloscope.entries[0], pixelOf(0x40, 0x40, 0x40));
    EXPECT_GT(scene->picture.width, 0);
    EXPECT_EQ(scene->message, kMessageMaskDepth);
    EXPECT_TRUE(scene->blendMask.empty());
}

}  // namespace
}  // namespace yx::vis
