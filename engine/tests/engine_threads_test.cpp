// The engine with its real thread: start, stop, exit and end cycles, and ends while the
// thread is busy. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "content/samplegen/signals.h"
#include "content/samplegen/wav_writer.h"
#include "engine/engine.h"
#include "platform/sys/files.h"
#include "engine/tests/fake_platform.h"
#include "engine/zul32d5.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"

namespace yx::engine {
namespace {

using testing::FakePlatform;

using yx::testing::eventually;

// Counts the engine thread's starts and refills.
struct PassCounter : PassObserver {
    void transportStarted(int32_t) override { starts.fetch_add(1, std::memory_order_relaxed); }
    void streamRefilled() override { refills.fetch_add(1, std::memory_order_relaxed); }
    void transportStopped() override {}
    void renderWorkerRan() override {}
    std::atomic<int> starts{0};
    std::atomic<int> refills{0};
};

TEST(EngineThread, StartStopExitEndCycles) {
    for (int cycle = 0; cycle < 5; ++cycle) {
        FakePlatform p;
        p.realThreads = true;
        PassCounter passes;
        Engine e(p, &passes);
        ASSERT_EQ(e.init(0), 0);
        ASSERT_EQ(p.threadsStarted.load(), 1);
        e.start(44100 * 4);
        ASSERT_TRUE(eventually([&] { return !e.startPending() && e.streamingActive(); }));
        ASSERT_TRUE(eventually([&] { return passes.refills.load() > 3; }));
        for (int i = 0; i < 50; ++i) e.setRenderLimit(44100 * 4 + i * 4);  // APos while the thread reads it
        e.stop();
        ASSERT_TRUE(eventually([&] { return !e.stopPending(); }));
        EXPECT_FALSE(e.streamingActive());
        EXPECT_EQ(e.exitThread(), 1);
        EXPECT_EQ(e.end(), e.status());
        EXPECT_FALSE(e.threadRunning());
        EXPECT_FALSE(e.initialised());
        EXPECT_EQ(passes.starts.load(), 1);
    }
}

TEST(EngineThread, EndWhileStreamingAndDestroyWhileRunning) {
    FakePlatform p;
    p.realThreads = true;
    {
        Engine e(p);
        e.init(0);
        e.start(1000);
        ASSERT_TRUE(eventually([&] { return e.streamingActive(); }));
        EXPECT_EQ(e.end(), 0);  // stops, ends the thread, frees
        EXPECT_FALSE(e.threadRunning());
        e.init(0);  // a new start after a full end
        EXPECT_TRUE(e.threadRunning());
        e.start(1000);
    }  // destroyed with the thread running: the same orderly end
    EXPECT_EQ(p.threadsStarted.load(), 2);
}

TEST(EngineThread, ExportsOnTheSystemPlatform) {
    const auto root = std::filesystem::temp_directory_path() / ("zul32d5_threads_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ASSERT_TRUE(sys::configureRoot(root.string()));
    EXPECT_EQ(ATyp(4), 1);
    const int32_t status = AInit(0);
    EXPECT_EQ(status & kStatusNoBuffers, 0);
    char name[220];
    AGetString(name, 0);
    EXPECT_NE(std::string(name).find("zul32pa.tmp"), std::string::npos);
    EXPECT_EQ(ASetPfad("c:\\work\\"), 0);
    // Real files: a generated WAV converted and measured through the exports.
    const auto wav = samplegen::makeWav(samplegen::sine(22050, 440, 12000), {1, 16, 22050});
    ASSERT_TRUE(sys::writeFileAtomic("c:\\In.wav", wav.data(), wav.size()));
    EXPECT_EQ(W2Z("c:\\in.wav", "c:\\out.zul"), 1);
    EXPECT_EQ(AWaveDauer("C:\\IN.WAV"), 176400);  // one second as 44100 Hz stereo bytes
    EXPECT_EQ(AWaveDauer("c:\\out.zul"), 176400);  // one second as 44100 Hz stereo bytes
    EXPECT_EQ(W2Z("c:\\missing.wav", "c:\\out2.zul"), 0);
    EXPECT_FALSE(sys::fileExists("c:\\out2.zul"));
    const sys::FileHandle archive = sys::fileOpen("c:\\out.zul", sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    ASSERT_NE(archive, 0);
    sys::fileSeek(archive, 7, sys::SeekFrom::Begin);
    EXPECT_EQ(BWaveDauer(archive, 0, 0), 176400);  // one second as 44100 Hz stereo bytes
    EXPECT_EQ(sys::fileTell(archive).value_or(0), 7u);
    sys::fileClose(archive);
    EXPECT_EQ(ARegUnIn("c:\\Yaxo\\remove.exe", "Yaxo"), 1);
    EXPECT_EQ(ARegDelete(), 1);
    EXPECT_EQ(AStop(), 1);
    AStart(176223600);
    EXPECT_EQ(APos(176223600 + 4), 1);
    EXPECT_EQ(AStop(), 1);
    EXPECT_EQ(AExit(), 1);
    AEnd();
    AInit(0);
    AStart(1000);
    onLibraryUnload();  // unloading with a running engine ends it
    EXPECT_FALSE(processEngine().threadRunning());
    EXPECT_FALSE(processEngine().initialised());
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// Joins its threads when it goes; declared before a virtual clock, it outlives the clock,
// whose end releases any wait still open, so a failed check cannot leave a thread behind.
struct Joiner {
    std::vector<std::thread> threads;
    ~Joiner() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
};

// The system platform's waits for the engine thread end on its notices, not on their time:
// under a virtual clock that nobody advances a wait can end no other way.
TEST(EngineThread, TheSystemPlatformsWaitsEndOnTheirNotices) {
    EnginePlatform& p = systemPlatform();
    p.sleepUntilWoken(0);  // takes a wake an earlier engine left behind
    Joiner joiner;
    sys::VirtualClock clock;
    std::atomic<bool> taken{false}, waitEnded{false}, waitResult{false};
    joiner.threads.emplace_back([&] {
        waitResult = p.waitForEngine([&] { return taken.load(); }, 60'000, kPollMs);
        waitEnded = true;
    });
    ASSERT_TRUE(clock.waitForSleepers(1, 30'000));
    taken = true;
    p.requestsTaken();
    ASSERT_TRUE(eventually([&] { return waitEnded.load(); }));
    EXPECT_TRUE(waitResult.load());

    // A wait whose condition never comes ends when its time has passed on the clock.
    waitEnded = false;
    joiner.threads.emplace_back([&] {
        waitResult = p.waitForEngine([] { return false; }, 100, kPollMs);
        waitEnded = true;
    });
    ASSERT_TRUE(clock.waitForSleepers(1, 30'000));
    p.requestsTaken();  // a notice without the condition does not end it
    clock.advance(99);
    EXPECT_FALSE(waitEnded.load());
    clock.advance(1);
    ASSERT_TRUE(eventually([&] { return waitEnded.load(); }));
    EXPECT_FALSE(waitResult.load());

    // The idle wait ends on a wake.
    std::atomic<bool> slept{false};
    joiner.threads.emplace_back([&] {
        p.sleepUntilWoken(60'000);
        slept = true;
    });
    ASSERT_TRUE(clock.waitForSleepers(1, 30'000));
    p.wakeSleeper();
    EXPECT_TRUE(eventually([&] { return slept.load(); }));
    EXPECT_EQ(clock.now(), 100);
}

// A start and a stop return as soon as the engine thread has taken them: with the clock
// standing still, the idle thread is woken by the request and the caller by the thread.
TEST(EngineThread, StartAndStopReturnWhenTheThreadHasTakenThem) {
    const auto root = std::filesystem::temp_directory_path() / ("zul32d5_handshake_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ASSERT_TRUE(sys::configureRoot(root.string()));
    // An engine of its own on the system platform, watched through its passes.
    PassCounter passes;
    Engine engine(systemPlatform(), &passes);
    ASSERT_EQ(engine.init(0) & kStatusNoBuffers, 0);
    std::atomic<bool> started{false}, stopped{false};
    {
        Joiner joiner;
        sys::VirtualClock clock;
        EXPECT_TRUE(clock.waitForSleepers(1, 30'000));  // the engine thread in its idle wait
        joiner.threads.emplace_back([&] {
            engine.start(1000);
            started = !engine.startPending() && engine.streamingActive();
            engine.stop();
            stopped = !engine.stopPending() && !engine.streamingActive();
        });
        EXPECT_TRUE(eventually([&] { return stopped.load(); }));
        EXPECT_TRUE(started.load());
        EXPECT_EQ(passes.starts.load(), 1);
        EXPECT_EQ(clock.now(), 0);
    }  // a wait still open is released here as timed out
    EXPECT_EQ(engine.exitThread(), 1);
    engine.end();
    EXPECT_FALSE(engine.threadRunning());
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace yx::engine
