/*
 * Drives the engine through its start-up, sizing, pan, temp-file, request and pass logic on a fake
 * platform with no real sound thread, so each runPass call stands in for one pass of the engine
 * thread. A StepLog observer records the transport steps, refills and renders that each pass
 * performs. The fake's sleep count and millisecond clock show how long a pass waited. The fixture
 * builds the platform and the log before the engine, which is given both. Tests call init, typ,
 * start and stop first, then runPass shows their effect. Lock-order checks run only in builds with
 * debug checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tests/fake_platform.h"

namespace yx::engine {
namespace {

using testing::FakePlatform;

// The transport steps and refills of the passes, in the order they ran.
struct StepLog : PassObserver {
    // Each stop and start is logged as text, with the start's render limit, so a test can compare
    // the whole order with one vector.
    void transportStopped() override { steps.push_back("stop"); }
    void transportStarted(int32_t limit) override { steps.push_back("start " + std::to_string(limit)); }
    void streamRefilled() override { ++refills; }
    void renderWorkerRan() override { ++renders; }
    std::vector<std::string> steps;
    // Counters only, since the tests check how many refills and renders a pass made, not when.
    int refills = 0;
    int renders = 0;
};

class EngineFrame : public ::testing::Test {
protected:
    // Declared before the engine so it is built first and destroyed last.
    FakePlatform platform;
    StepLog log;  // outlives the engine, which ends in its destructor
    Engine engine{platform, &log};
};

// Each case applies its codes in order to fresh sizes. The expected ring is three times the fast
// table's last entry (3 × 302400 = 907200) or twice the slow one's (2 × 470400 = 940800). 210 sets
// the larger ring whether or not a 4 follows, but the slow table appears only when 4 comes after
// it. 220 raises the tracks from 32 to 48, and 150, 199, 300 and 1000 change nothing.
TEST(EngineSizes, TypeCodesInOrder) {
    struct Case { std::vector<int32_t> codes; NoteLengthTable lengths; int tracks; int32_t ring; };
    const NoteLengthTable fast = {4725, 4725, 4725, 9450, 9450, 9450, 18900, 75600, 151200, 302400};
    const NoteLengthTable slow = {7350, 7350, 7350, 14700, 14700, 14700, 29400, 117600, 235200, 470400};
    const std::vector<Case> cases = {
        {{}, fast, 32, 907200},
        {{210, 4}, slow, 32, 940800},
        {{4, 210}, fast, 32, 940800},  // the table is rebuilt only by a mix-mode code
        {{220, 4}, fast, 48, 907200},
        {{4, 150, 199, 300, 1000}, fast, 32, 907200},
        {{210, 4, 150, 300}, slow, 32, 940800},
    };
    for (const Case& c : cases) {
        EngineSizes s;
        for (int32_t code : c.codes) s.applyTypeCode(code);
        EXPECT_EQ(s.noteLengths, c.lengths);
        EXPECT_EQ(s.trackCount(), c.tracks);
        EXPECT_EQ(s.ringSize(), c.ring);
    }
    // Codes 3 and 0 give different stream windows on the same sizes, and the later code replaces
    // the earlier.
    EngineSizes s;
    s.applyTypeCode(3);
    EXPECT_EQ(s.streamWindow(), 104456);
    s.applyTypeCode(0);
    EXPECT_EQ(s.streamWindow(), 147456);
}

// With 48 tracks the stream buffer holds 48 windows of 104456 bytes plus 200. Track 47's window
// starts 7920 bytes into its slice, at 47 × 104456 + 7920, and ends 32 bytes before the slice's
// end.
TEST_F(EngineFrame, TwentyTwoHundredGivesFortyEightTracksAndWindows) {
    engine.typ(220);
    engine.typ(4);
    engine.init(1);
    ASSERT_TRUE(engine.initialised());
    EXPECT_EQ(engine.trackCount(), 48);
    EXPECT_EQ(engine.buffers().streamBytes, size_t(48) * 104456 + 200);
    EXPECT_EQ(engine.track(47).windowStart, 47 * 104456 + 7920);
    EXPECT_EQ(engine.track(47).windowEnd, 48 * 104456 - 32);
}

// Tracks 49 and −1 are refused with 0, while track 48 is accepted below. Track 0's pan is reset to
// 99 each round so no value is left over from the round before. The cases show the mapping: 117 to
// 139 store 0, below 15 stores 1, above 240 stores 2, and 15, 116, 140 and 240 are kept as given.
TEST_F(EngineFrame, PanTable) {
    EXPECT_EQ(engine.setPan(49, 128), 0);
    EXPECT_EQ(engine.setPan(-1, 128), 0);
    struct Case { int32_t pan; int16_t stored; };
    for (Case c : {Case{128, 0}, {10, 1}, {250, 2}, {116, 116}, {117, 0}, {139, 0}, {140, 140}, {15, 15}, {14, 1},
                   {240, 240}, {241, 2}}) {
        engine.track(0).pan = 99;
        EXPECT_EQ(engine.setPan(0, c.pan), 1);
        EXPECT_EQ(engine.track(0).pan, c.stored) << c.pan;
    }
    EXPECT_EQ(engine.setPan(48, 200), 1);
    EXPECT_EQ(engine.track(48).pan, 200);
}

// After init the ring block is the ring plus 512 bytes, and the ring starts 44 bytes into the
// block. Every 12 pitch-table steps halve the value (32768, 16384, 8192), and each track starts
// with gain 65536 and endPosition at kEndOfSample.
TEST_F(EngineFrame, StartUpSetsMarkerRingAndTables) {
    EXPECT_EQ(engine.end(), 0);  // before init: only the status
    EXPECT_EQ(engine.initMarker(), 0);
    EXPECT_EQ(engine.init(7), 0);
    EXPECT_EQ(engine.initMarker(), kInitMarker);
    EXPECT_EQ(engine.windowHandle(), 7);
    const EngineBuffers& b = engine.buffers();
    EXPECT_EQ(b.ringBlockBytes, size_t(907200 + 512));
    EXPECT_EQ(b.ring(), b.ringBlock.get() + 44);
    EXPECT_EQ(engine.param(19), 32767);
    EXPECT_EQ(engine.param(50), 0);
    EXPECT_EQ(engine.pitchTable()[0], 32768);
    EXPECT_EQ(engine.pitchTable()[12], 16384);
    EXPECT_EQ(engine.pitchTable()[24], 8192);
    EXPECT_EQ(b.deltaTable[255], 2 * 12633);
    EXPECT_EQ(engine.track(3).gain, 65536);
    EXPECT_EQ(engine.track(3).endPosition, kEndOfSample);
    EXPECT_TRUE(engine.locksExist());
}

// Code 210 followed by 4 gives the 940800-byte ring, with the same 512 extra bytes in its block.
TEST_F(EngineFrame, SlowTempoRingIsLarger) {
    engine.typ(210);
    engine.typ(4);
    engine.init(0);
    EXPECT_EQ(engine.buffers().ringBlockBytes, size_t(940800 + 512));
}

// Each failing allocation number gets its own platform with real threads, so a thread that was
// never started shows up in the count. The status takes kStatusNoBuffers, no marker, locks or ring
// remain, and end hands back the status that init returned.
TEST_F(EngineFrame, AllocationFailureLeavesTheEngineInert) {
    for (int failing : {0, 1, 4}) {
        FakePlatform p;
        p.realThreads = true;
        p.failAllocationNumber = failing;
        Engine e(p);
        const int32_t status = e.init(0);
        EXPECT_EQ(status & kStatusNoBuffers, kStatusNoBuffers) << failing;
        EXPECT_EQ(e.initMarker(), 0) << failing;
        EXPECT_EQ(p.threadsStarted.load(), 0) << failing;
        EXPECT_FALSE(e.locksExist());
        EXPECT_EQ(e.buffers().ringBlock, nullptr);
        const int sleepsBefore = p.sleeps.load();
        e.runPass();  // uninitialised pass: one 40 ms sleep, nothing else
        EXPECT_EQ(p.sleeps.load(), sleepsBefore + 1);
        EXPECT_EQ(e.end(), status);
    }
}

// A second init returns the current status and keeps the first call's ring, the parameter changed
// in between, and the first window handle.
TEST_F(EngineFrame, SecondInitChangesNothing) {
    engine.init(1);
    const uint8_t* ring = engine.buffers().ringBlock.get();
    engine.setParam(19, 5);
    const int32_t status = engine.status();
    EXPECT_EQ(engine.init(2), status);
    EXPECT_EQ(engine.buffers().ringBlock.get(), ring);
    EXPECT_EQ(engine.param(19), 5);
    EXPECT_EQ(engine.windowHandle(), 1);
}

// Code 210 given after init does not resize the running engine.
TEST_F(EngineFrame, TypeCodesWaitWhileTheEngineRuns) {
    engine.init(0);
    engine.typ(210);
    engine.stop();
    engine.runPass();  // clears the ring with the size it was allocated with
    EXPECT_EQ(engine.sizes().ringSize(), 907200);
}

// Five slots get a one-byte file each. end removes every one except kThird's, then drops the
// marker and the ring.
TEST_F(EngineFrame, EndDeletesTheTempFilesButTheThird) {
    engine.init(0);
    std::vector<std::string> names;
    for (auto slot : {EngineTempFiles::kRecord, EngineTempFiles::kPlayer, EngineTempFiles::kMetronome,
                      EngineTempFiles::kThird, EngineTempFiles::kLast}) {
        names.push_back(engine.tempFiles().name(slot));
        platform.putFile(names.back(), {1});
    }
    EXPECT_EQ(names[0], "c:\\tmp\\private\\zul32pa.tmp");
    EXPECT_EQ(names[4], "c:\\tmp\\private\\zul32pz.tmp");
    engine.end();
    EXPECT_FALSE(platform.hasFile(names[0]));
    EXPECT_FALSE(platform.hasFile(names[1]));
    EXPECT_FALSE(platform.hasFile(names[2]));
    EXPECT_TRUE(platform.hasFile(names[3]));
    EXPECT_FALSE(platform.hasFile(names[4]));
    EXPECT_EQ(engine.initMarker(), 0);
    EXPECT_EQ(engine.buffers().ringBlock, nullptr);
    EXPECT_EQ(engine.end(), engine.status());  // idempotent
}

// With writes failing, init still completes, logs that the folder is not writable, and keeps the
// record name in the private temp folder.
TEST_F(EngineFrame, TempFolderThatTakesNoFileIsLogged) {
    platform.failWrites = true;
    engine.init(0);
    EXPECT_TRUE(engine.initialised());
    bool logged = false;
    for (const auto& l : platform.logLines()) logged |= l.find("temp folder not writable") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(engine.tempFiles().name(EngineTempFiles::kRecord).rfind("c:\\tmp\\private\\", 0), 0u);
}

// With no engine thread to answer, stop polls through 21 sleeps and returns 1, and start polls
// through 51 and returns the status. Both requests stay pending until one pass, which runs the
// stop before the start and takes the start's limit of 5000.
TEST_F(EngineFrame, HandshakeWithoutThreadGivesUpAfterItsPollsAndRunsLaterStopFirst) {
    engine.init(0);  // the fake starts no thread: runPass stands in for it
    int before = platform.sleeps.load();
    EXPECT_EQ(engine.stop(), 1);
    EXPECT_EQ(platform.sleeps.load() - before, 21);
    before = platform.sleeps.load();
    EXPECT_EQ(engine.start(5000), engine.status());
    EXPECT_EQ(platform.sleeps.load() - before, 51);
    EXPECT_TRUE(engine.stopPending());
    EXPECT_TRUE(engine.startPending());
    EXPECT_TRUE(log.steps.empty());

    engine.runPass();
    EXPECT_EQ(log.steps, (std::vector<std::string>{"stop", "start 5000"}));
    EXPECT_FALSE(engine.stopPending());
    EXPECT_FALSE(engine.startPending());
    EXPECT_EQ(engine.renderLimit(), 5000);
    EXPECT_TRUE(engine.streamingActive());
}

// Requests queued between passes are merged: a later stop drops an earlier start, a later start
// replaces an earlier one, and a stop followed by a start keeps both in that order. The
// self-render parameter stays 0 throughout.
TEST_F(EngineFrame, RequestsAreNeverLostOrReordered) {
    engine.init(0);
    std::vector<std::string>& order = log.steps;
    // A start, then a stop: the stop cancels the earlier start.
    engine.start(100);
    engine.stop();
    engine.runPass();
    EXPECT_EQ(order, (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(engine.streamingActive());
    // Two starts: the newer replaces the older.
    order.clear();
    engine.start(100);
    engine.start(200);
    engine.runPass();
    EXPECT_EQ(order, (std::vector<std::string>{"start 200"}));
    // A stop between them: stop, then the later start.
    order.clear();
    engine.stop();
    engine.start(300);
    engine.runPass();
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "start 300"}));
    EXPECT_TRUE(engine.streamingActive());
    EXPECT_EQ(engine.param(kParamSelfRender), 0);
}

// Each case gives the work folder's drive d its own free space and the temp drive c 10 MB. 100 MB
// gives a budget of 82 MiB, 20 gives 2 MiB and 19 gives none. A fresh start clears kStatusLate,
// while a start during streaming keeps the bit but takes the new render limit.
TEST_F(EngineFrame, FreshStartClearsLatenessAndSetsTheRecordingBudget) {
    struct Case { int32_t freeMb; int64_t budget; };
    for (Case c : {Case{100, int64_t(82) * 1048576}, {19, 0}, {20, int64_t(2) * 1048576}}) {
        FakePlatform p;
        Engine e(p);
        p.freeMb[3] = c.freeMb;
        p.freeMb[2] = 10;
        e.init(0);
        e.setWorkFolder("d:\\work");
        e.setStatusBits(kStatusLate);
        e.start(1000);
        e.runPass();
        EXPECT_EQ(e.status() & kStatusLate, 0) << c.freeMb;
        EXPECT_EQ(e.recordBudget(), c.budget) << c.freeMb;
        // A start that is not fresh keeps the budget and the bit.
        e.setStatusBits(kStatusLate);
        e.start(2000);
        e.runPass();
        EXPECT_EQ(e.status() & kStatusLate, kStatusLate);
        EXPECT_EQ(e.renderLimit(), 2000);
    }
}

// The fake clock shows each wait: an idle pass rests 1000 ms, a streaming pass with nothing to
// refill waits 50 ms, and with self-rendering on it waits 8 ms and renders once per pass.
TEST_F(EngineFrame, PassRefillsOnlyWhileStreaming) {
    engine.init(0);
    // Nothing streams, plays or renders: a pass rests a second (a request or a voice ends it).
    const auto passTakes = [this] {
        const int64_t before = platform.clockMs.load();
        engine.runPass();
        return platform.clockMs.load() - before;
    };
    EXPECT_EQ(passTakes(), 1000);
    EXPECT_EQ(log.refills, 0);
    engine.start(1);
    engine.runPass();  // the start itself
    // No track needs data and no voice plays: the refill waits 50 ms (the mix's wake for a
    // drained window or a due sample ends it).
    EXPECT_EQ(passTakes(), 50);
    EXPECT_EQ(log.refills, 1);
    EXPECT_EQ(log.renders, 0);
    // The engine's own rendering is served by the pass: the refill waits 8 ms.
    engine.setParam(kParamSelfRender, 1);
    engine.runPass();  // the switch's wake ends the first wait
    EXPECT_EQ(log.renders, 1);
    EXPECT_EQ(passTakes(), 8);
    EXPECT_EQ(log.renders, 2);
}

// A resting engine thread takes up its own rendering at once when it is switched on, and then
// passes every 6 ms while it renders by itself.
TEST_F(EngineFrame, SwitchingSelfRenderOnEndsTheRest) {
    engine.init(0);
    const auto passTakes = [this] {
        const int64_t before = platform.clockMs.load();
        engine.runPass();
        return platform.clockMs.load() - before;
    };
    EXPECT_EQ(passTakes(), 1000);
    engine.setParam(kParamSelfRender, 1);
    // Zero, because the switch ends the 1000 ms rest at once and the pass renders.
    EXPECT_EQ(passTakes(), 0);
    EXPECT_EQ(log.renders, 1);
    EXPECT_EQ(passTakes(), 6);
}

// After a started pass, exitThread returns 1 and end finishes without the thread, clearing
// initialisation, streaming and the locks.
TEST_F(EngineFrame, ExitStopsThePassesAndEndFinishesWithoutThread) {
    engine.init(0);
    engine.start(10);
    engine.runPass();
    EXPECT_EQ(engine.exitThread(), 1);
    EXPECT_EQ(engine.end(), engine.status());
    EXPECT_FALSE(engine.initialised());
    EXPECT_FALSE(engine.streamingActive());
    EXPECT_FALSE(engine.locksExist());
}

#if defined(YX_DEBUG_CHECKS)
// Collects each reported (held, wanted) pair so the test can check exactly which nestings were
// reported.
std::vector<std::pair<LockId, LockId>> g_violations;
void recordViolation(LockId held, LockId wanted) { g_violations.emplace_back(held, wanted); }

// Refill before Mix, VoiceStream before Sound and Position before Sound are accepted, as is taking
// Refill again while holding it. Only the two reversed nestings are reported, in the order they
// happened. The old handler is restored before the assertion, so a failed check cannot leave the
// recorder installed.
TEST_F(EngineFrame, LockOrderIsCheckedInDebugBuilds) {
    g_violations.clear();
    const LockOrderHandler old = setLockOrderHandler(&recordViolation);
    {
        EngineLockGuard refill(engine.lock(LockId::Refill));
        EngineLockGuard mix(engine.lock(LockId::Mix));
        EngineLockGuard again(engine.lock(LockId::Refill));  // re-entry
    }
    {
        EngineLockGuard voice(engine.lock(LockId::VoiceStream));
        EngineLockGuard sound(engine.lock(LockId::Sound));
    }
    {
        EngineLockGuard position(engine.lock(LockId::Position));
        EngineLockGuard sound(engine.lock(LockId::Sound));
    }
    EXPECT_TRUE(g_violations.empty());
    {
        EngineLockGuard mix(engine.lock(LockId::Mix));
        EngineLockGuard refill(engine.lock(LockId::Refill));
    }
    {
        EngineLockGuard sound(engine.lock(LockId::Sound));
        EngineLockGuard voice(engine.lock(LockId::VoiceStream));
    }
    setLockOrderHandler(old);
    ASSERT_EQ(g_violations.size(), 2u);
    EXPECT_EQ(g_violations[0], std::make_pair(LockId::Mix, LockId::Refill));
    EXPECT_EQ(g_violations[1], std::make_pair(LockId::Sound, LockId::VoiceStream));
}
#endif

}  // namespace
}  // namespace yx::engine
