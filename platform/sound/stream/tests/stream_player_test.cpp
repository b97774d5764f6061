#include "platform/sound/stream/stream_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/sound/stream/tests/fake_output.h"
#include "platform/sound/virtual_backend.h"

namespace yx::snd {
namespace {

using testing::FakeState;
using testing::fakeFactory;

constexpr int32_t kRing = 141120;
constexpr int32_t kLookAhead = 60000;

class StreamPlayerTest : public ::testing::Test {
  protected:
    StreamPlayerTest() : ring_(kRing) {
        for (size_t i = 0; i < ring_.size(); ++i) ring_[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    StreamPlayer& openPlayer(const std::atomic<int64_t>* rendered = nullptr) {
        EXPECT_EQ(player_.open(ring_.data(), kRing, kLookAhead, rendered), 1);
        return player_;
    }
    std::shared_ptr<FakeState> fake_ = std::make_shared<FakeState>();
    StreamPlayer player_{{Channels::Stereo, false}, fakeFactory(fake_)};
    std::vector<uint8_t> ring_;
};

TEST_F(StreamPlayerTest, PositionIsZeroBeforeStart) {
    openPlayer();
    EXPECT_EQ(player_.position(), 0);
    fake_->setCursor(0);
    EXPECT_EQ(player_.position(), 0);
}

TEST_F(StreamPlayerTest, CursorFallingBackCountsALapOnlyBeyondTheMargin) {
    struct Case {
        uint32_t from, to;
        int64_t expected;
    };
    constexpr int64_t kBuffer = StreamPlayer::kBufferRings * kRing;
    const Case cases[] = {
        {100000, 100000 - 26000, 100000},                    // within the margin: no lap, no step back
        {100000, 100000 - 26004, kBuffer + 100000 - 26004},  // beyond it: a lap
        {kBuffer - 1120, 1000, kBuffer + 1000},              // the ordinary wrap
        {50000, 50000 - 4, 50000},                           // jitter backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        StreamPlayer p({Channels::Stereo, false}, fakeFactory(fake_));
        ASSERT_EQ(p.open(ring_.data(), kRing, kLookAhead), 1);
        p.start(kLookAhead);
        fake_->setCursor(c.from);
        EXPECT_EQ(p.devicePosition(), c.from);
        fake_->setCursor(c.to);
        EXPECT_EQ(p.devicePosition(), c.expected);
    }
}

// A device that ran past everything queued while the refill thread was late played silence,
// not sound: the sound's count stops at the queue's end, and when the thread comes back the
// silence is declared a gap, inside which the count stands.
TEST_F(StreamPlayerTest, TheSoundCountStopsWhereTheQueueEndsWhenTheDeviceRunsPastIt) {
    StreamPlayer p({Channels::Stereo, false}, fakeFactory(fake_));
    ASSERT_EQ(p.open(ring_.data(), kRing, kLookAhead), 1);
    p.start(kLookAhead);
    const int64_t queued = p.bytesWritten();
    ASSERT_GT(queued, 0);
    fake_->setCursor(static_cast<uint32_t>(queued + 40000));
    EXPECT_EQ(p.devicePosition(), queued + 40000);
    EXPECT_EQ(p.position(), queued);
    p.refillPass();
    EXPECT_EQ(p.position(), queued);
    const std::vector<StreamPlayer::Gap> gaps = p.gaps();
    ASSERT_FALSE(gaps.empty());
    EXPECT_EQ(gaps.front().start, queued);
    EXPECT_GE(gaps.front().end, queued + 40000);
}

TEST_F(StreamPlayerTest, PositionNeverDecreasesAndStaysAMultipleOfFour) {
    openPlayer().start(kLookAhead);
    const uint32_t cursors[] = {1003, 999, 20001, 20001, 19000, 70002, 140001, 3, 20000, 5001, 90007};
    int64_t last = 0;
    for (uint32_t c : cursors) {
        fake_->setCursor(c);
        const int64_t p = player_.position();
        EXPECT_GE(p, last) << c;
        EXPECT_EQ(p % 4, 0) << c;
        last = p;
    }
}

TEST_F(StreamPlayerTest, RefillCopiesOnlyMoreThanTheMinimum) {
    struct Case {
        uint32_t cursor;
        int64_t written;  // after the pass
        int64_t gap;      // of it silence
    };
    // The last cursor ran past the queue: what it played was the silence kept beyond it,
    // declared with a little more behind the cursor, and the ring goes on after it.
    const Case cases[] = {{2000, 60000, 0}, {2004, 62004, 0}, {1000, 60000, 0}, {70000, 130000, 10000 + 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        StreamPlayer p({Channels::Stereo, false}, fakeFactory(fake_));
        ASSERT_EQ(p.open(ring_.data(), kRing, kLookAhead), 1);
        EXPECT_FALSE(p.refillPass());  // nothing before start
        p.start(kLookAhead);
        EXPECT_EQ(p.bytesWritten(), 60000);
        fake_->setCursor(c.cursor);
        p.refillPass();
        EXPECT_EQ(p.bytesWritten(), c.written);
        EXPECT_EQ(p.gapBytes(), c.gap);
        EXPECT_EQ(p.ringRead(), c.written - c.gap);
    }
}

// The buffer holds four rings: a top-up across the ring's end copies the ring's end, then its
// start, in order; one across the buffer's end locks two pieces.
TEST_F(StreamPlayerTest, TopUpsCopyTheRingInOrderAcrossItsEndAndTheBuffersEnd) {
    constexpr int64_t kBuffer = StreamPlayer::kBufferRings * kRing;
    openPlayer().start(kLookAhead);
    // Each pass finds 8000 bytes still queued and fills up to the look-ahead again.
    for (int64_t cursor = kLookAhead - 8000; cursor <= kBuffer + kLookAhead; cursor = player_.bytesWritten() - 8000) {
        fake_->setCursor(static_cast<uint32_t>(cursor % kBuffer));
        ASSERT_TRUE(player_.refillPass()) << cursor;
    }
    EXPECT_EQ(player_.gapBytes(), 0);
    EXPECT_TRUE(std::any_of(fake_->locks.begin(), fake_->locks.end(),
                            [](const FakeState::Lock& l) { return l.bytes == 52000u && l.pieces == 2; }));
    const int64_t written = player_.bytesWritten();
    ASSERT_GT(written, kBuffer);
    // Every queued buffer byte holds the ring's byte of the same stream place (what was
    // played before is silence again).
    for (int64_t b = written - kLookAhead; b < written; b += 997)
        ASSERT_EQ(fake_->memory[size_t(b % kBuffer)], ring_[size_t(b % kRing)]) << b;
}

TEST_F(StreamPlayerTest, NothingUnrenderedIsCopiedAfterCloseAndReopen) {
    std::atomic<int64_t> rendered{kRing};
    openPlayer(&rendered).start(kLookAhead);
    fake_->setCursor(80000);
    player_.refillPass();
    player_.close();

    rendered.store(0);
    openPlayer(&rendered);
    EXPECT_FALSE(player_.started());
    fake_->setCursor(90000);
    EXPECT_FALSE(player_.refillPass());
    player_.start(kLookAhead);  // nothing rendered yet: nothing copied
    EXPECT_EQ(player_.ringRead(), 0);
    EXPECT_EQ(player_.bytesWritten(), 0);
    rendered.store(8000);
    fake_->setCursor(4);
    player_.refillPass();
    // The device started on silence: declared, and the owner's 8000 bytes follow it.
    EXPECT_EQ(player_.ringRead(), 8000);
    EXPECT_EQ(player_.resync(), 4096);  // 1024 stereo frames
    EXPECT_EQ(player_.gapBytes(), 4 + player_.resync());
    EXPECT_EQ(player_.bytesWritten(), 8000 + 4 + player_.resync());
    EXPECT_EQ(player_.position(), 0);
}

TEST_F(StreamPlayerTest, MissingDeviceOrBufferDegradesWithoutCrashing) {
    fake_->deviceAvailable = false;
    EXPECT_EQ(player_.open(ring_.data(), kRing, kLookAhead), 0);
    EXPECT_EQ(fake_->deviceAttempts, 3);
    EXPECT_EQ(player_.start(kLookAhead), 1);
    EXPECT_FALSE(player_.refillPass());
    EXPECT_EQ(player_.position(), 0);
    EXPECT_EQ(player_.bytesWritten(), 0);
    player_.close();

    fake_->deviceAvailable = true;
    fake_->bufferAvailable = false;
    EXPECT_EQ(player_.open(ring_.data(), kRing, kLookAhead), 1);
    EXPECT_EQ(player_.deviceErrors(), 1);
    player_.start(kLookAhead);
    fake_->setCursor(5000);
    EXPECT_EQ(player_.position(), 0);
    EXPECT_EQ(player_.bytesWritten(), 0);
}

TEST_F(StreamPlayerTest, FrequencyAppliesWhenChangedAndResetsAtReopen) {
    openPlayer();
    player_.setFrequency(88200);
    EXPECT_EQ(fake_->frequency, 88200u);
    player_.close();
    openPlayer();
    EXPECT_EQ(player_.frequency(), 44100u);
}

// A volume and pan set before a start are what the start plays at: the owner's choice is
// heard from the first sample, also after a close and a new open.
TEST_F(StreamPlayerTest, VolumeAndPanSetBeforeTheStartHoldFromItsFirstSample) {
    openPlayer();
    player_.close();
    player_.setVolume(-1000);
    player_.setPan(300);
    openPlayer().start(kLookAhead);
    EXPECT_EQ(fake_->volume, -1000);
    EXPECT_EQ(fake_->pan, 300);
}

TEST(StreamPlayerDevice, PlaysTheRingOnTheVirtualDevice) {
    auto& vb = snd::virtualBackend();
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(vb.reset());
    std::vector<uint8_t> ring(kRing);
    for (size_t i = 0; i < ring.size(); i += 2) {
        const int16_t v = static_cast<int16_t>(i / 2);
        std::memcpy(&ring[i], &v, 2);
    }
    {
        StreamPlayer p({Channels::Stereo, false}, deviceOutput());
        ASSERT_EQ(p.open(ring.data(), kRing, kLookAhead), 1);
        p.start(kLookAhead);
        vb.advanceFrames(4410);
        EXPECT_EQ(p.position(), 4410 * 4);
        p.refillPass();
        EXPECT_EQ(p.bytesWritten(), kLookAhead + 4410 * 4);
        const std::vector<int16_t> heard = vb.takeRecorded();
        ASSERT_EQ(heard.size(), 4410u * 2);
        for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], static_cast<int16_t>(i)) << i;
        p.close();
    }
    vb.reset();
}

// An owner that falls behind again and again, by different amounts, some longer than the
// queue: the device hears the ring's sound in order, with declared silence and nothing else
// between, never a byte it played before; the position stands still in each gap.
TEST(StreamPlayerDevice, AnOwnerFallingBehindIsHeardWholeWithDeclaredSilenceBetween) {
    auto& vb = snd::virtualBackend();
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(vb.reset());
    // Stereo frames numbered through the ring: sample 2k holds k, sample 2k + 1 holds -k.
    std::vector<uint8_t> ring(kRing);
    for (size_t f = 0; f < ring.size() / 4; ++f) {
        const int16_t l = static_cast<int16_t>(f + 1), r = static_cast<int16_t>(-int32_t(f) - 1);
        std::memcpy(&ring[4 * f], &l, 2);
        std::memcpy(&ring[4 * f + 2], &r, 2);
    }
    std::atomic<int64_t> rendered{kLookAhead + 4000};
    {
        StreamPlayer p({Channels::Stereo, false}, deviceOutput());
        ASSERT_EQ(p.open(ring.data(), kRing, kLookAhead, &rendered), 1);
        p.start(kLookAhead);
        int64_t played = 0;
        // Each step: the device plays 20 ms, the refill runs, and the owner renders or not.
        const int stall[] = {0, 0, 3, 0, 0, 30, 0, 1, 0, 0, 12, 0, 0, 0, 40, 0, 0, 2, 0, 0};
        for (int round = 0; round < 6; ++round) {
            for (int s : stall) {
                for (int k = 0; k <= s; ++k) {
                    vb.advanceFrames(882);
                    played += 882 * 4;
                    p.refillPass();
                    const int64_t before = p.position();
                    EXPECT_LE(before, p.ringRead());
                }
                // The owner renders as far as the ring lets it past what was played.
                rendered.store(p.position() + kRing - kLookAhead);
            }
        }
        EXPECT_GT(p.gapBytes(), 0);
        const std::vector<int16_t> heard = vb.takeRecorded();
        ASSERT_EQ(int64_t(heard.size()) * 2, played);
        // Every sample inside a gap is silence; the rest is the ring in order.
        std::vector<bool> inGap(heard.size() / 2, false);
        int64_t gapPlayed = 0;
        for (const StreamPlayer::Gap& g : p.gaps())
            for (int64_t b = g.start; b < g.end && b < played; b += 4, gapPlayed += 4) inGap[size_t(b / 4)] = true;
        int64_t next = 0;
        for (size_t f = 0; f < inGap.size(); ++f) {
            if (inGap[f]) {
                ASSERT_EQ(heard[2 * f], 0) << f;
                ASSERT_EQ(heard[2 * f + 1], 0) << f;
                continue;
            }
            const int16_t l = static_cast<int16_t>(next % (kRing / 4) + 1);
            ASSERT_EQ(heard[2 * f], l) << "device frame " << f << ", ring frame " << next;
            ASSERT_EQ(heard[2 * f + 1], static_cast<int16_t>(-l)) << f;
            ++next;
        }
        EXPECT_EQ(p.position(), played - gapPlayed);
        p.close();
    }
    vb.reset();
}

// A mono owner with a short look-ahead (the live scratch voice's: 46 ms in a 186 ms ring) that
// keeps up is heard whole, without a single gap: the player's margins follow the look-ahead.
TEST(StreamPlayerDevice, AShortLookAheadMonoOwnerThatKeepsUpHasNoGaps) {
    auto& vb = snd::virtualBackend();
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(vb.reset());
    constexpr int32_t kSmallRing = 16384, kSmallLook = 4096;
    std::vector<uint8_t> ring(kSmallRing);
    for (size_t i = 0; i < ring.size() / 2; ++i) {
        const int16_t v = static_cast<int16_t>(i % 8000 + 1);
        std::memcpy(&ring[2 * i], &v, 2);
    }
    std::atomic<int64_t> rendered{kSmallLook + 512};
    {
        StreamPlayer p({Channels::Mono, false}, deviceOutput());
        ASSERT_EQ(p.open(ring.data(), kSmallRing, kSmallLook, &rendered), 1);
        EXPECT_EQ(p.resync(), 1024);
        EXPECT_EQ(p.lowWater(), 2048);
        p.start(kSmallLook);
        for (int step = 0; step < 400; ++step) {
            vb.advanceFrames(220);  // 5 ms
            rendered.store(p.position() + kSmallRing - kSmallLook);
            p.refillPass();
        }
        EXPECT_EQ(p.gapBytes(), 0);
        const std::vector<int16_t> heard = vb.takeRecorded();  // the device mixes to stereo
        ASSERT_EQ(heard.size(), 400u * 220 * 2);
        for (size_t f = 0; f < heard.size() / 2; ++f)
            ASSERT_EQ(heard[2 * f], static_cast<int16_t>(f % (kSmallRing / 2) % 8000 + 1)) << f;
        p.close();
    }
    vb.reset();
}

}  // namespace
}  // namespace yx::snd
