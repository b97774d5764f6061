// The drum machine with a second thread rendering: the host swaps and frees its matrix,
// and stops and starts the drum player, while the render runs.
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/drums/tests/drum_fixture.h"
#include "engine/engine_lock.h"
#include "platform/sys/tests/eventually.h"

namespace yx::engine::testing {
namespace {

class DrumThreadsTest : public DrumFixture {
protected:
    void SetUp() override {
        DrumFixture::SetUp();
        for (int k = 0; k < kPads; ++k) {
            putPad(k, samplegen::sine(9000, 220.0 + 40 * k, 8000));
            word("LautSprecher", 128, k);
        }
    }
    // Renders blocks as the ring pass does (under MixLock) until told to stop.
    std::thread ringPass(std::atomic<bool>& stop, std::atomic<int64_t>& blocks) {
        return std::thread([this, &stop, &blocks] {
            std::vector<int16_t> block(size_t(sixteenthBytes() / 2));
            int32_t position = 0;
            while (!stop.load(std::memory_order_acquire)) {
                {
                    EngineLockGuard mix(engine.lock(LockId::Mix));
                    drums().render(reinterpret_cast<uint8_t*>(block.data()), sixteenthBytes(), 0, sixteenthBytes(),
                                   position);
                }
                position = (position + sixteenthBytes()) % (64 * barBytes());
                blocks.fetch_add(1, std::memory_order_relaxed);
                // The ring pass renders once per tick, not back to back: leave the host room
                // to take the drum lock (a mutex is not fair). Pacing only, nothing is timed.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
};

TEST_F(DrumThreadsTest, TheHostFreesAnOldMatrixOnceTheSwitchReturns) {
    auto current = std::make_unique<std::vector<uint16_t>>(size_t(kMatrixRows) * kMatrixColumns, 0xFFFF);
    pointerWord("ADrum", current->data());
    word("DrumPlayStart");
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread t = ringPass(stop, blocks);
    // The swaps must overlap the render: wait for the first block before swapping, and keep
    // swapping until a few more have been rendered (a loaded machine may start the thread late).
    const bool rendering = yx::testing::eventually([&] { return blocks.load() > 0; });
    for (int i = 0; i < 300 || (rendering && blocks.load() < 4); ++i) {
        auto next = std::make_unique<std::vector<uint16_t>>(size_t(kMatrixRows) * kMatrixColumns, uint16_t(i * 7919));
        pointerWord("ADrum", i % 10 == 9 ? nullptr : next->data());
        current = std::move(next);  // the old array is freed here
        std::vector<int32_t> loops(100, 0);
        pointerWord("LDrum", loops.data());
        pointerWord("LDrum", nullptr);
    }
    stop.store(true, std::memory_order_release);
    t.join();
    EXPECT_TRUE(rendering);
    EXPECT_GE(blocks.load(), 4);
}

TEST_F(DrumThreadsTest, StopAndStartWhileTheRingPassRenders) {
    std::vector<uint16_t> m(size_t(kMatrixRows) * kMatrixColumns, 0x5555);
    pointerWord("ADrum", m.data());
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread t = ringPass(stop, blocks);
    std::thread refill([this, &stop] {
        while (!stop.load(std::memory_order_acquire)) {
            snd::virtualBackend().advanceFrames(512);
            engine.voices().update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < 40; ++i) {
        word(i % 2 ? "DrumPreload" : "DrumPlayStart");
        word("StartTakt", i);
        word("DrumPlayStop");
    }
    stop.store(true, std::memory_order_release);
    t.join();
    refill.join();
    EXPECT_FALSE(drums().running());
    EXPECT_FALSE(drums().padMapped(0));
}

}  // namespace
}  // namespace yx::engine::testing
