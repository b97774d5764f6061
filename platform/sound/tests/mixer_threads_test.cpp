// The mixer against callers on other threads: writers filling a playing buffer, buffers
// created and released while mixing, controls changed from a third thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/sound/tests/sound_fixture.h"
#include "platform/sys/clock.h"

namespace yx::snd::testing {
namespace {

// Values stay in −30000..29999, so they fit int16; frame 0 gives −30000 and frame 1 gives 7919 −
// 30000 = −22081, so a dropped or repeated frame changes the output.
int16_t pattern(int64_t frame) { return static_cast<int16_t>((frame * 7919) % 60000 - 30000); }

using MixerThreads = VirtualSound;

// The writer keeps ahead of the mixer (and never further than one buffer); the mixer
// never runs past what was written. The output must then be the pattern exactly.
TEST_F(MixerThreads, WriterLockingAheadOfThePlayingMixerIsHeardExactly) {
    // kTotal is 128000 / 4096 = 31.25 laps of the buffer, so the writer and the mixer wrap many
    // times.
    constexpr uint32_t kFrames = 4096, kChunk = 256, kBlock = 128;
    constexpr int64_t kTotal = 128000;
    auto b = makeBuffer(std::vector<int16_t>(kFrames, 0));
    ASSERT_EQ(b->play(true), Result::Ok);
    std::atomic<int64_t> written{0}, mixed{0};
    std::atomic<bool> done{false};

    std::thread writer([&] {
        std::vector<int16_t> chunk(kChunk);
        // The writer waits until its chunk ends at most kFrames past what was mixed, so unheard
        // frames are never overwritten: with nothing mixed, the chunk at 3840 may go but the one
        // at 4096 waits.
        for (int64_t f = 0; f < kTotal; f += kChunk) {
            while (f + kChunk - mixed.load(std::memory_order_acquire) > kFrames) std::this_thread::yield();
            for (uint32_t i = 0; i < kChunk; ++i) chunk[i] = pattern(f + i);
            LockRegions r;
            // Offsets are in bytes at 2 per frame; since 4096 is a multiple of 256 a chunk never
            // crosses the buffer end, and the second region is still copied in case the lock
            // splits.
            if (b->lock(static_cast<uint32_t>(f % kFrames) * 2, kChunk * 2, r) != Result::Ok) return;
            std::memcpy(r.ptr1, chunk.data(), r.bytes1);
            if (r.bytes2) std::memcpy(r.ptr2, reinterpret_cast<uint8_t*>(chunk.data()) + r.bytes1, r.bytes2);
            b->unlock(r);
            // The release store pairs with the mixer's acquire load, so a chunk counts as written
            // only after its unlock.
            written.store(f + kChunk, std::memory_order_release);
        }
    });
    std::thread controls([&] {
        uint32_t last = 0;
        while (!done.load(std::memory_order_acquire)) {
            uint32_t play = 0, write = 0;
            b->getCurrentPosition(&play, &write);
            // Volume and pan are set to 0 each time, values under which the exact comparison at
            // the end must still hold.
            b->setVolume(0);
            b->setPan(0);
            (void)b->status();
            last = play;
            std::this_thread::yield();
        }
        (void)last;
    });
    std::vector<int16_t> out;
    while (mixed.load() < kTotal) {
        // The mixer advances only in whole blocks of 128 frames that are already written, so it
        // never plays ahead of the writer.
        if (written.load(std::memory_order_acquire) - mixed.load() < kBlock) {
            std::this_thread::yield();
            continue;
        }
        virtualBackend().advanceFrames(kBlock);
        mixed.fetch_add(kBlock, std::memory_order_release);
    }
    done.store(true, std::memory_order_release);
    writer.join();
    controls.join();
    const auto left = channel(virtualBackend().takeRecorded(), 0);
    ASSERT_EQ(left.size(), static_cast<size_t>(kTotal));
    for (int64_t k = 0; k < kTotal; ++k) ASSERT_EQ(left[static_cast<size_t>(k)], pattern(k)) << "frame " << k;
}

TEST_F(MixerThreads, BuffersComeAndGoWhileTheMixerRuns) {
    device();
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        while (!stop.load(std::memory_order_acquire)) virtualBackend().advanceFrames(64);
    });
    // 300 buffers alternate mono and stereo with growing sizes; every third plays once instead of
    // looping, every fifth is stopped, and positions are multiples of 4 bytes, a whole frame in
    // either layout.
    for (int i = 0; i < 300; ++i) {
        BufferDesc d;
        d.format = pcmFormat(44100, 1 + i % 2, 16);
        d.bytes = 4 * (64 + i);
        std::shared_ptr<Buffer> b;
        ASSERT_EQ(device().createBuffer(d, b), Result::Ok);
        LockRegions r;
        ASSERT_EQ(b->lock(0, d.bytes, r), Result::Ok);
        std::memset(r.ptr1, i, r.bytes1);
        ASSERT_EQ(b->unlock(r), Result::Ok);
        ASSERT_EQ(b->setFrequency(22050 + 100 * i), Result::Ok);
        ASSERT_EQ(b->play(i % 3 != 0), Result::Ok);
        ASSERT_EQ(b->setCurrentPosition(static_cast<uint32_t>(i % 64) * 4), Result::Ok);
        if (i % 5 == 0) b->stop();
    }  // each buffer is released while the mixer may be using it
    stop.store(true, std::memory_order_release);
    mixer.join();
    // Each buffer left scope inside the loop, so a count of 0 shows the mixer kept none alive.
    EXPECT_EQ(virtualBackend().buffersAlive(), 0);
    virtualBackend().takeRecorded();
}

// The same hand-over against SDL's own callback thread (dummy driver).
TEST(SdlThreads, WriterAndControlsRunAgainstTheCallback) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    selectBackend(BackendKind::Real);
    std::unique_ptr<Device> dev;
    ASSERT_EQ(createDevice(dev), Result::Ok);
    BufferDesc d;
    d.format = pcmFormat(44100, 2, 16);
    d.bytes = 4 * 8192;
    std::shared_ptr<Buffer> b;
    ASSERT_EQ(dev->createBuffer(d, b), Result::Ok);
    ASSERT_EQ(b->play(true), Result::Ok);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<uint8_t> chunk(4096, 0x22);
        while (!stop.load(std::memory_order_acquire)) {
            LockRegions r;
            if (b->lock(0, 4096, r, kLockFromWriteCursor) == Result::Ok) {
                std::memcpy(r.ptr1, chunk.data(), r.bytes1);
                if (r.bytes2) std::memcpy(r.ptr2, chunk.data() + r.bytes1, r.bytes2);
                b->unlock(r);
            }
            std::this_thread::yield();
        }
    });
    const int64_t start = dev->frameClock();
    int64_t last = start;
    // Stops after 2000 steps or once the clock has moved 44100 / 5 = 8820 frames, sweeping
    // frequency over 37800..47700 and pan over −10000..9900.
    for (int i = 0; i < 2000 && dev->frameClock() - start < 44100 / 5; ++i) {
        b->setFrequency(37800 + (i % 100) * 100);
        b->setPan((i % 200) * 100 - 10000);
        const int64_t now = dev->frameClock();
        EXPECT_GE(now, last);  // the device clock never runs backwards
        last = now;
        sys::sleepMs(1);
    }
    stop.store(true, std::memory_order_release);
    writer.join();
    // A nonzero consumed count shows the callback read the buffer; the buffer is released before
    // its device, and the Virtual backend is selected again for later tests.
    EXPECT_GT(b->consumedBytes(), 0u);
    b.reset();
    dev.reset();
    selectBackend(BackendKind::Virtual);
}

}  // namespace
}  // namespace yx::snd::testing
