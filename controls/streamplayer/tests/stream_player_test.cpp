/*
 * Unit tests for StreamPlayer, which copies a byte ring into an output buffer. Most tests drive it
 * through a scripted fake output whose cursor and device and buffer availability they set, and one
 * test plays through the virtual sound backend. Each test opens the player on the ring, starts it
 * with the look-ahead, moves the cursor, then checks position(), bytesWritten(), and the locks and
 * memory the fake recorded. Together they fix lap counting, the refill threshold and per-pass
 * limit, copies that wrap, the rendered-byte cap after a reopen, and the behaviour when no device
 * or buffer can be had.
 */
#include "controls/streamplayer/stream_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "controls/streamplayer/tests/fake_output.h"
#include "platform/sound/virtual_backend.h"

namespace yx::ctl {
namespace {

using testing::FakeState;
using testing::fakeFactory;

// Ring size in bytes handed to open(); cursors wrap at it, so a position such as kRing + 1000
// marks one lap.
constexpr int32_t kRing = 141120;
// Look-ahead passed to open() and start(); start copies this many bytes, since bytesWritten()
// reads 60000 right after it.
constexpr int32_t kLookAhead = 60000;

class StreamPlayerTest : public ::testing::Test {
  protected:
    StreamPlayerTest() : ring_(kRing) {
        // The pattern varies with the offset, so the memcmp check can tell a piece that was copied
        // from the wrong offset.
        for (size_t i = 0; i < ring_.size(); ++i) ring_[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    StreamPlayer& openPlayer(const std::atomic<int64_t>* rendered = nullptr) {
        EXPECT_EQ(player_.open(ring_.data(), kRing, kLookAhead, rendered), 1);
        return player_;
    }
    // Shared with the fake factory, so tests set the cursor and read locks and memory through it
    // while the player writes.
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
    // From 100000, a backward step of 26000 bytes is held at the old position, while 26004 counts
    // a lap (141120 + 73996); 140000 to 1000 is the ordinary wrap, giving 142120.
    const Case cases[] = {
        {100000, 100000 - 26000, 100000},                    // within the margin: no lap, no step back
        {100000, 100000 - 26004, kRing + 100000 - 26004},    // beyond it: a lap
        {140000, 1000, kRing + 1000},                        // the ordinary wrap
        {50000, 50000 - 4, 50000},                           // jitter backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        StreamPlayer p({Channels::Stereo, false}, fakeFactory(fake_));
        ASSERT_EQ(p.open(ring_.data(), kRing, kLookAhead), 1);
        p.start(kLookAhead);
        fake_->setCursor(c.from);
        EXPECT_EQ(p.position(), c.from);
        fake_->setCursor(c.to);
        EXPECT_EQ(p.position(), c.expected);
    }
}

TEST_F(StreamPlayerTest, PositionNeverDecreasesAndStaysAMultipleOfFour) {
    openPlayer().start(kLookAhead);
    // Mixes odd cursors, repeats, small backward steps and wraps; every reading must be rounded to
    // a multiple of four and never go back.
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
    };
    // After start, 60000 bytes are written. Cursor 2000 would add only 2000, so nothing is copied;
    // 2004 adds 2004, reaching 62004; 70000 adds only 60000, though 70000 would be needed.
    const Case cases[] = {{2000, 60000}, {2004, 62004}, {1000, 60000}, {70000, 120000}};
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
    }
}

TEST_F(StreamPlayerTest, TopUpAcrossTheRingEndWritesTwoPiecesFromTheSameOffsets) {
    openPlayer().start(kLookAhead);
    fake_->setCursor(80000);
    ASSERT_TRUE(player_.refillPass());  // 60000 .. 120000
    fake_->setCursor(140000);
    ASSERT_TRUE(player_.refillPass());  // 120000 .. 180000, across the end
    // Start and the two refills take one lock each; the last runs from 120000 to 180000, which is
    // kRing + 38880, so it is split into two pieces.
    ASSERT_EQ(fake_->locks.size(), 3u);
    EXPECT_EQ(fake_->locks.back().offset, 120000u);
    EXPECT_EQ(fake_->locks.back().pieces, 2);
    EXPECT_EQ(player_.bytesWritten(), 180000);
    // The wrapped piece lands at buffer offset 0 with ring byte 0, so after the three locks the
    // whole buffer matches the ring.
    EXPECT_EQ(std::memcmp(fake_->memory.data(), ring_.data(), kRing), 0);
}

TEST_F(StreamPlayerTest, NothingUnrenderedIsCopiedAfterCloseAndReopen) {
    std::atomic<int64_t> rendered{kRing};
    openPlayer(&rendered).start(kLookAhead);
    fake_->setCursor(80000);
    player_.refillPass();
    player_.close();

    // With the counter rewound to 0 before the reopen, start copies nothing, and the next pass
    // copies only the 8000 bytes rendered, in one lock.
    rendered.store(0);
    const size_t locksBefore = fake_->lockCount();
    openPlayer(&rendered);
    EXPECT_FALSE(player_.started());
    fake_->setCursor(90000);
    EXPECT_FALSE(player_.refillPass());
    player_.start(kLookAhead);  // nothing rendered yet: nothing copied
    EXPECT_EQ(player_.bytesWritten(), 0);
    rendered.store(8000);
    fake_->setCursor(4);
    player_.refillPass();
    EXPECT_EQ(player_.bytesWritten(), 8000);
    EXPECT_EQ(fake_->lockCount(), locksBefore + 1);
}

TEST_F(StreamPlayerTest, MissingDeviceOrBufferDegradesWithoutCrashing) {
    fake_->deviceAvailable = false;
    EXPECT_EQ(player_.open(ring_.data(), kRing, kLookAhead), 0);
    // open tries the device three times before returning 0; start still returns 1, and every later
    // call has no effect.
    EXPECT_EQ(fake_->deviceAttempts, 3);
    EXPECT_EQ(player_.start(kLookAhead), 1);
    EXPECT_FALSE(player_.refillPass());
    EXPECT_EQ(player_.position(), 0);
    EXPECT_EQ(player_.bytesWritten(), 0);
    player_.close();

    fake_->deviceAvailable = true;
    fake_->bufferAvailable = false;
    EXPECT_EQ(player_.open(ring_.data(), kRing, kLookAhead), 1);
    // With a device but no buffer, open succeeds but records one device error, and position and
    // written bytes stay 0.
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
    // setFrequency reaches the output at once; close and reopen bring it back to 44100.
    EXPECT_EQ(player_.frequency(), 44100u);
}

TEST(StreamPlayerDevice, PlaysTheRingOnTheVirtualDevice) {
    auto& vb = snd::virtualBackend();
    snd::selectBackend(snd::BackendKind::Virtual);
    ASSERT_TRUE(vb.reset());
    std::vector<uint8_t> ring(kRing);
    // Each 16-bit sample holds its own index, so the recorded output can be checked sample by
    // sample.
    for (size_t i = 0; i < ring.size(); i += 2) {
        const int16_t v = static_cast<int16_t>(i / 2);
        std::memcpy(&ring[i], &v, 2);
    }
    {
        StreamPlayer p({Channels::Stereo, false}, deviceOutput());
        ASSERT_EQ(p.open(ring.data(), kRing, kLookAhead), 1);
        p.start(kLookAhead);
        vb.advanceFrames(4410);
        // Stereo 16-bit frames take 4 bytes each, so 4410 frames read as 17640 bytes, and one
        // refill adds that many to the look-ahead.
        EXPECT_EQ(p.position(), 4410 * 4);
        p.refillPass();
        EXPECT_EQ(p.bytesWritten(), kLookAhead + 4410 * 4);
        const std::vector<int16_t> heard = vb.takeRecorded();
        // Only played frames are recorded: 4410 frames of two samples each, in ring order from
        // index 0.
        ASSERT_EQ(heard.size(), 4410u * 2);
        for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], static_cast<int16_t>(i)) << i;
        p.close();
    }
    vb.reset();
}

}  // namespace
}  // namespace yx::ctl
