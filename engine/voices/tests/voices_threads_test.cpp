// The engine thread's and the host's refills of 28 voices at once, with files started
// and closed by the host and positions read from a third thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/voices/tests/voice_fixture.h"
#include "platform/sys/tests/eventually.h"

namespace yx::engine {
namespace {

using testing::patternBytes;

TEST(VoicesThreads, EngineAndHostRefillAllVoicesWhileTheHostRestartsPads) {
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(snd::virtualBackend().reset());
    testing::FakePlatform platform;
    platform.realThreads = true;
    testing::MemoryFiles files;
    files.put("loop", patternBytes(200000));
    files.put("pad", patternBytes(30000, 2));
    std::vector<uint8_t> ring = patternBytes(907200 + 512);
    std::atomic<int> drumBlocks{0}, playerFeeds{0};
    {
        Engine engine(platform);
        Voices& v = engine.voices();
        v.seams().mapFile = [&](std::string_view n) { return files.map(n); };
        v.seams().renderDrum = [&](int32_t, int32_t) { drumBlocks.fetch_add(1, std::memory_order_relaxed); };
        v.seams().playerFeed = [&](int32_t, int32_t) { playerFeeds.fetch_add(1, std::memory_order_relaxed); };
        ASSERT_EQ(engine.init(1) & kStatusNoBuffers, 0);
        ASSERT_TRUE(engine.threadRunning());

        // Every voice active: ring, drum and player voices as their areas start them, files on the rest.
        v.setRingPlayLimit(1 << 30);
        EXPECT_EQ(testing::startEveryVoice(engine, ring.data(),
                                           [](int k) { return k >= kFirstPadVoice ? "pad" : "loop"; }),
                  std::vector<int>{});
        for (int k = 1; k <= kLastVoice; ++k) ASSERT_TRUE(v.voice(k).active) << k;

        std::atomic<bool> done{false};
        std::thread clock([&] {
            while (!done.load(std::memory_order_acquire)) {
                snd::virtualBackend().advanceFrames(256);
                std::this_thread::sleep_for(std::chrono::microseconds(500));  // keeps the refills' work small
            }
        });
        std::atomic<int> torn{0}, backwards{0};
        std::thread reader([&] {
            std::vector<int32_t> last(kVoiceCount, 0);
            while (!done.load(std::memory_order_acquire)) {
                v.playedBytes(0);
                for (int k : {2, 5, 6, 7, 8, 9, kRingCursorQuery}) {
                    const int32_t t = v.playedBytes(k);
                    const int slot = k == kRingCursorQuery ? 0 : k;
                    if (t % 4) torn.fetch_add(1);
                    if (t < last[size_t(slot)]) backwards.fetch_add(1);
                    last[size_t(slot)] = t;
                }
            }
        });
        // The host: its own refills, and pads started and closed over and over.
        for (int i = 0; i < 120; ++i) {
            EXPECT_EQ(v.update(), 1);
            const int pad = kFirstPadVoice + i % 16;
            if (i % 3 == 0) v.closeFile(pad);  // 1 when the engine thread closed the ended pad already
            else EXPECT_EQ(v.playFile("pad", 0, pad), 1);
            v.checkFile(pad);
        }
        // The engine thread refills on its own pace: on a loaded machine it may not have come
        // round yet when the host is done, so wait for its work while the clock runs on.
        const bool drumRefilled = yx::testing::eventually([&] { return drumBlocks.load() > 0; });
        const bool playerFed = yx::testing::eventually([&] { return playerFeeds.load() > 0; });
        const bool voicePlayed = yx::testing::eventually([&] { return v.voice(8).time.load() > 0; });
        done.store(true, std::memory_order_release);
        clock.join();
        reader.join();
        EXPECT_EQ(torn.load(), 0);
        EXPECT_EQ(backwards.load(), 0);
        EXPECT_TRUE(drumRefilled);
        EXPECT_TRUE(playerFed);
        EXPECT_TRUE(voicePlayed);
        engine.end();
        EXPECT_FALSE(v.running());
    }
    EXPECT_EQ(snd::virtualBackend().buffersAlive(), 0);
}

}  // namespace
}  // namespace yx::engine
