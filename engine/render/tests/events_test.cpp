// Play events, the scheduler, the refill and the sample cache.
#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {
namespace sg = samplegen;

class Events : public RenderTest {};

// Start 1003 is rounded down to 1000, a 4-byte frame boundary, and skip 7 becomes 4; length 5 ends
// one frame later at 1004. The state is copied from the cell at queue time.
TEST_F(Events, QueuedFieldsAreRoundedAndCopied) {
    boot();
    int16_t cell = 7;
    ASSERT_EQ(r().play(12, 5, 9, 1000, 200, &cell, "c:\\a.wav", 3, 1003, 5, 7, 256), 0);
    cell = 99;  // the host may change its cell once the event is queued
    const PlayEvent* ev = r().queuedEvent(3);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->start, 1000);
    EXPECT_EQ(ev->end, 1004);  // length 5 -> one frame
    EXPECT_EQ(ev->skip, 4);
    EXPECT_EQ(ev->handle, 5);
    EXPECT_EQ(ev->state, 7);
    EXPECT_STREQ(ev->fileName, "c:\\a.wav");
    // Length 0 leaves end at kEndOfSample, and handle 0 takes the alternate handle 9.
    ASSERT_EQ(r().play(12, 0, 9, 1000, 200, &cell, "x", 4, 0, 0, 0, 256), 0);
    EXPECT_EQ(r().queuedEvent(4)->end, kEndOfSample);
    EXPECT_EQ(r().queuedEvent(4)->handle, 9);  // the alternate handle stands in for 0
}

// The engine is built but never booted: play answers 0 yet queues nothing.
TEST_F(Events, NothingIsQueuedBeforeInit) {
    engine = std::make_unique<Engine>(platform);
    int16_t cell = 99;
    EXPECT_EQ(engine->renderer().play(1, 0, 0, 0, 0, &cell, "x", 0, 0, 0, 0, 256), 0);
    EXPECT_EQ(engine->renderer().pendingEvents(0), 0);
}

TEST_F(Events, RefusedEventsKeepTheRing) {
    boot();
    int16_t cell = 99;
    // The ring has kEventSlots (30) slots but accepts only 29; the 30th play is refused and the 29
    // queued events stay.
    for (int i = 0; i < 29; ++i) ASSERT_EQ(r().play(1, 0, 0, 0, 0, &cell, "x", 0, i * 4000, 0, 0, 256), 0);
    EXPECT_EQ(r().play(1, 0, 0, 0, 0, &cell, "x", 0, 999000, 0, 0, 256), 1);
    EXPECT_EQ(r().pendingEvents(0), 29);
    struct Case { int32_t track; int16_t* state; };
    // Track 32, track -1 and a null state cell are each refused; together with the full ring that
    // makes the 4 refusals counted below.
    for (const Case& c : {Case{32, &cell}, Case{-1, &cell}, Case{1, nullptr}}) {
        EXPECT_EQ(r().play(1, 0, 0, 0, 0, c.state, "x", c.track, 0, 0, 0, 256), 1) << c.track;
    }
    EXPECT_EQ(r().pendingEvents(1), 0);
    EXPECT_EQ(r().counters().refusedEvents.load(), 4);
}

// Ten frames of a constant each time, at starts 20000 bytes apart; all 29 must sound, each for
// exactly ten frames (1000 on both channels) and silent right after.
TEST_F(Events, TwentyNinePendingEventsAllPlay) {
    boot();
    platform.putFile("c:\\click.wav", monoWav(sg::constant(10, 2000)));
    for (int i = 0; i < 29; ++i) {
        ASSERT_EQ(r().play(0, 0, 0, 0, 0, &stateFile, "c:\\click.wav", 0, 8000 + i * 20000, 0, 0, 256), 0);
    }
    startTransport();
    steps(200);
    // The last event starts at 568000; 40 bytes, its ten frames, must be mixed beyond that.
    ASSERT_GE(r().mixComplete(), 8000 + 28 * 20000 + 40);
    for (int i = 0; i < 29; ++i) {
        // A byte position divided by 4 gives the stereo 16-bit frame index.
        const size_t f = size_t(8000 + i * 20000) / 4;
        EXPECT_EQ(leftAt(f), 1000) << i;
        EXPECT_EQ(leftAt(f + 9), 1000) << i;
        EXPECT_EQ(leftAt(f + 10), 0) << i;
        EXPECT_EQ(rightAt(f), 1000) << i;
    }
}

// Start 4000 on tracks 1 and 3 ties, so the lower track 1 wins, then 3, then 2 at 6000, then 5 at
// 9000; with every queue empty the scheduler returns false.
TEST_F(Events, SchedulerTakesTheEarliestStartThenTheLowerTrack) {
    boot();
    platform.putFile("c:\\s.wav", monoWav(sg::constant(100, 10)));
    auto q = [&](int track, int32_t start) { r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", track, start, 0, 0, 256); };
    q(5, 9000);
    q(3, 4000);
    q(1, 4000);
    q(2, 6000);
    engine->start(100000);  // request only; the scheduler is driven below
    EngineLockGuard g(engine->lock(LockId::Refill));
    const std::vector<int> order = {1, 3, 2, 5};
    for (int want : order) {
        ASSERT_TRUE(r().eventScheduler());
        EXPECT_NE(engine->track(want).streamState, 0) << want;
        EXPECT_EQ(r().pendingEvents(want), 0) << want;
    }
    EXPECT_FALSE(r().eventScheduler());
}

// A streaming track with more than 16 unread bytes does not hold back an idle track's event, even
// one that starts later than the stream's position.
TEST_F(Events, StreamingTrackCompetesOnlyWhenNearlyEmpty) {
    boot();
    // A long sample streams on track 0; an event on track 1 starts later than track 0's position.
    platform.putFile("c:\\long.wav", monoWav(sg::constant(200000, 100)));
    platform.putFile("c:\\s.wav", monoWav(sg::constant(100, 10)));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 0, 0, 0, 256);
    engine->start(100000);
    EngineLockGuard g(engine->lock(LockId::Refill));
    ASSERT_TRUE(r().eventScheduler());
    ASSERT_EQ(engine->track(0).streamState, kStreaming);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 1, 400000, 0, 0, 256);
    TrackRecord& t0 = engine->track(0);
    // Plenty unread on track 0: the idle track 1 wins although its key is larger.
    ASSERT_TRUE(r().eventScheduler());
    EXPECT_NE(engine->track(1).streamState, 0);
    // Track 0 nearly empty and earlier than track 2's event: the scheduler leaves it to the refill.
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 2, 400000, 0, 0, 256);
    // Exactly 16 unread bytes counts as nearly empty, and track 0 is earlier than the 400000
    // event, so the scheduler opens nothing.
    t0.readOffset = t0.windowStart + t0.fill - 16;
    EXPECT_FALSE(r().eventScheduler());
    EXPECT_EQ(engine->track(2).streamState, 0);
    // 17 unread bytes is no longer nearly empty, so track 2's event is opened.
    t0.readOffset = t0.windowStart + t0.fill - 17;
    EXPECT_TRUE(r().eventScheduler());
}

// Track 0 is made hungry and earlier; track 5 is set up by hand as opened but not yet filled, at a
// later position.
TEST_F(Events, NewlyOpenedTrackIsServedFirst) {
    boot();
    platform.putFile("c:\\long.wav", monoWav(sg::constant(200000, 100)));
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 0, 0, 0, 0, 256);
    engine->start(100000);
    EngineLockGuard g(engine->lock(LockId::Refill));
    ASSERT_TRUE(r().eventScheduler());
    TrackRecord& t0 = engine->track(0);
    TrackRecord& t5 = engine->track(5);
    t0.readOffset = t0.windowStart + t0.fill;  // hungry, and earlier
    t5.streamState = kOpened;
    t5.file = platform.openRead("c:\\long.wav", nullptr);
    t5.ownFile = 1;
    // 400044 is the 44-byte header plus 200000 two-byte frames.
    t5.total = 400044;
    t5.position = 500000;
    const int32_t filled0 = t0.consumed;
    // The first refill serves the opened track 5 and leaves track 0 untouched; only the second
    // refill fills track 0.
    r().streamRefill(0);
    EXPECT_EQ(t5.streamState, kStreaming);
    EXPECT_EQ(t0.consumed, filled0);
    r().streamRefill(0);
    EXPECT_GT(t0.consumed, filled0);
}

// Files below 135504 bytes (92504 with type {4}) are served again from the window without a read
// when the same id is replayed; id 0 is never cached, and one byte more means no caching.
TEST_F(Events, SampleCacheByIdBelowTheLimit) {
    struct Case { std::vector<int32_t> typ; int32_t bytes; uint16_t id; bool cached; };
    const std::vector<Case> cases = {
        {{}, 135504 - 1, 7, true},  {{}, 135504, 7, false},       {{4}, 92504 - 1, 7, true},
        {{4}, 92504, 7, false},     {{}, 1000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        boot(c.typ);
        // A file of exactly c.bytes bytes: header + 8-bit data.
        const size_t frames = size_t(c.bytes - 44);
        std::vector<uint8_t> wav = monoWav(sg::constant(frames, 2560), 44100, 8);
        ASSERT_EQ(wav.size(), size_t(c.bytes));
        platform.putFile("c:\\c.wav", wav);
        // The same id played twice; the length counts 4 output bytes per frame.
        r().play(c.id, 0, 0, 0, 0, &stateFile, "c:\\c.wav", 0, 0, int32_t(frames * 4), 0, 256);
        r().play(c.id, 0, 0, 0, 0, &stateFile, "c:\\c.wav", 0, 600000, int32_t(frames * 4), 0, 256);
        startTransport();  // opens and fills the first event
        const int64_t readsBefore = platform.reads.load();
        steps(200);
        ASSERT_EQ(r().pendingEvents(0), 0);
        EXPECT_EQ(platform.reads.load() == readsBefore, c.cached);
        EXPECT_EQ(leftAt(600000 / 4), 1280 / 2 * 2);
        // Each case boots a fresh engine so no cache survives into the next.
        engine->end();
        engine.reset();
    }
}

TEST_F(Events, CachedWindowNoLongerASampleIsReopened) {
    boot();
    platform.putFile("c:\\c.wav", monoWav(sg::constant(1000, 300)));
    r().play(7, 0, 0, 0, 0, &stateFile, "c:\\c.wav", 0, 0, 0, 0, 256);
    r().play(7, 0, 0, 0, 0, &stateFile, "c:\\c.wav", 0, 100000, 0, 0, 256);
    startTransport();
    for (int i = 0; i < 50 && engine->track(0).streamState != kIdle; ++i) step();
    ASSERT_EQ(engine->track(0).cachedId, 7);
    uint8_t* window = const_cast<uint8_t*>(engine->buffers().streamBuffer.get()) + engine->track(0).windowStart;
    // After one byte of the cached window is changed, the second play must read the file again and
    // still sound the file's value.
    window[0] = 'X';
    const int64_t readsBefore = platform.reads.load();
    steps(20);
    EXPECT_GT(platform.reads.load(), readsBefore);
    EXPECT_EQ(leftAt(100000 / 4 + 5), 150);
}

TEST_F(Events, LateEventsAndStreamsAreDropped) {
    boot();
    platform.putFile("c:\\s.wav", monoWav(sg::constant(100, 200)));
    platform.putFile("c:\\long.wav", monoWav(sg::constant(400000, 200)));
    startTransport();
    for (int i = 0; i < 100 && !r().playing(); ++i) step();
    ASSERT_TRUE(r().playing());
    r().effectWord("SetPlayTime", 100000);
    step();
    ASSERT_EQ(r().playPos(), 100000);
    // 124996 bytes ahead of the play position falls inside kLateWindow, so the event is dropped
    // and counted; exactly 125000 ahead on track 1 is not late and starts streaming.
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, 100000 + 124996, 0, 0, 256);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\long.wav", 1, 100000 + 125000, 0, 0, 256);
    step();
    EXPECT_EQ(r().lateCount(), 1);
    EXPECT_EQ(r().pendingEvents(0), 0);
    EXPECT_EQ(r().pendingEvents(1), 0);
    EXPECT_EQ(engine->track(1).streamState, kStreaming);
    // Eleven more late events bring the count to 12, kLateLimit, without setting kStatusLate; only
    // a count above the limit sets it.
    for (int i = 0; i < 11; ++i) r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 2, 100000 + i * 4, 0, 0, 256);
    steps(3);
    EXPECT_EQ(r().lateCount(), 12);
    EXPECT_EQ(engine->status() & kStatusLate, 0);
    // A late stream counts too (made hungry so that the mixer leaves it where it is).
    TrackRecord& t1 = engine->track(1);
    int32_t at;
    {
        EngineLockGuard g(engine->lock(LockId::Mix));
        ASSERT_EQ(t1.streamState, kStreaming);
        // With no unread bytes the mixer leaves the track's position where it is; moving the play
        // time to 124996 before it makes the stream late.
        t1.readOffset = t1.windowStart + t1.fill;
        at = t1.position;
    }
    r().effectWord("SetPlayTime", at - 124996);
    r().timer();
    // The pass drops the late stream (kIdle) and the 13th count sets the status bit.
    engine->runPass();
    EXPECT_EQ(t1.streamState, kIdle);
    EXPECT_EQ(r().lateCount(), 13);
    EXPECT_NE(engine->status() & kStatusLate, 0);
    // A fresh start clears the bit.
    engine->stop();
    engine->runPass();
    startTransport();
    // stop, then a fresh start, clears the late bit.
    EXPECT_EQ(engine->status() & kStatusLate, 0);
}

TEST_F(Events, ExportModeDropsNothing) {
    boot();
    platform.putFile("c:\\s.wav", monoWav(sg::constant(100, 200)));
    r().exportFile("c:\\out.wav", 4000000);
    r().seams().drumsPresent = [] { return true; };
    startTransport();
    for (int i = 0; i < 100 && !r().playing(); ++i) step();
    ASSERT_TRUE(r().playing());
    const int32_t p = r().playPos();
    // Only 4 bytes ahead would be late when playing, but while exporting the event is kept and the
    // late count stays 0.
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\s.wav", 0, p + 4, 0, 0, 256);
    steps(3);
    EXPECT_EQ(r().lateCount(), 0);
}

}  // namespace
}  // namespace yx::engine::testing
