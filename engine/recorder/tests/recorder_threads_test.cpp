// While a stop writes the take to the disk, the rest of the sound path goes on: the
// recording position is read, the engine is stopped by another caller, and the take still
// comes out whole.
#include <atomic>
#include <functional>
#include <thread>

#include "content/samplegen/signals.h"
#include "engine/recorder/tests/recorder_fixture.h"
#include "platform/sys/tests/eventually.h"

namespace yx::engine::testing {
namespace {

class RecorderThreadsTest : public RecorderFixture {};

// Each case holds the stop inside its final disk write, runs the case's action on another thread,
// and only releases the write once that action has finished or the wait for it gave up.
TEST_F(RecorderThreadsTest, TheSoundPathGoesOnWhileAStopWritesTheTake) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"the play time is read during a recording",
         [this] {
             engine.renderer().seams().recordPosition();
             engine.renderer().getTime(0);
         }},
        {"another caller stops the engine", [this] { engine.stop(); }},
    };
    const auto captured = samplegen::ramp(3072 * 4, -28000, 28000);
    for (const Case& c : cases) {
        std::atomic<bool> writing{false}, letGo{false};
        // The hook marks that the write has begun and then spins until letGo, so the stopper
        // thread stays parked inside the disk write.
        rec().writeFinal = [&](sys::FileHandle h, const void* data, size_t n) {
            writing.store(true, std::memory_order_release);
            while (!letGo.load(std::memory_order_acquire)) std::this_thread::yield();
            return sys::fileWrite(h, data, n);
        };
        startRecording(final_);
        capture(bytesOf(captured));
        // The stop runs on its own thread because the hook blocks it.
        std::thread stopper([this] { rec().stop(); });
        // Waiting for the write to begin keeps the action from finishing before the stop reaches
        // the disk.
        ASSERT_TRUE(yx::testing::eventually([&] { return writing.load(std::memory_order_acquire); })) << c.name;

        std::atomic<bool> done{false};
        std::thread other([&] {
            c.meanwhile();
            done.store(true, std::memory_order_release);
        });
        // Taken before letGo is set, so an action that waits on the write makes this time out and
        // return false instead of hanging.
        const bool wentAhead = yx::testing::eventually([&] { return done.load(std::memory_order_acquire); });
        letGo.store(true, std::memory_order_release);
        other.join();
        stopper.join();
        EXPECT_TRUE(wentAhead) << c.name << " waited for the take's disk work";

        const auto out = fileBytes(final_);
        // The take must still hold every captured sample, unchanged, after its first 44 bytes.
        ASSERT_GE(out.size(), 44u) << c.name;
        EXPECT_EQ(samplesOf(out, 44), captured) << c.name;
        EXPECT_FALSE(rec().recording()) << c.name;
    }
}

}  // namespace
}  // namespace yx::engine::testing
