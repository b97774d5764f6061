// The output stage's worker against a fake host on the virtual sound device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <vector>

#include "controls/endstufe/output_stage.h"
#include "controls/endstufe/tests/fake_host.h"
#include "outside/dspkern/dspkern.h"
#include "platform/sound/stream/tests/fake_output.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ctl {
namespace {

using namespace yx::ctl::testing;
using namespace yx::snd::testing;

constexpr int64_t kHalf = kPartBytes;

class OutputStageThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(vb_.reset());
        effectsOff();
    }
    void TearDown() override {
        stage_.reset();
        vb_.reset();
        effectsOff();
    }
    OutputStage& stage() { return *stage_; }
    // Plays `frames` device frames, keeping the stream queued ahead of each step (and more
    // than a mixing step queued after it: closer, the stream player queues silence first).
    void play(int64_t frames) {
        ASSERT_TRUE(waitUntil([&] { return stage().playerStarted(); }));
        while (frames > 0) {
            ASSERT_TRUE(waitUntil([&] { return stage().queuedBytes() >= 58000; }));
            const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(frames, 12000));
            vb_.advanceFrames(n);
            frames -= n;
        }
    }
    void start(FakeHost& host) {
        ASSERT_EQ(stage().setPlaybackBufferlen(kPartFrames), 1);
        ASSERT_EQ(stage().playbackStart(), 1);
        (void)host;
    }

    snd::VirtualBackend& vb_ = snd::virtualBackend();
    std::unique_ptr<OutputStage> stage_ = std::make_unique<OutputStage>();
};

TEST_F(OutputStageThreads, EventsComeTwiceBeforeSoundThenOncePerHalfConsumedOnTheWorker) {
    FakeHost host(stage());
    std::vector<int64_t> renderedDuring;
    host.during(3, [&] {
        // The handler blocks the worker: nothing is fed while it runs.
        const int64_t before = stage().bytesRendered();
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();
        renderedDuring = {before, stage().bytesRendered()};
    });
    start(host);
    play(3 * kHalf / 4 + 20000);
    stage().playbackStop();

    const std::vector<FiredEvent> ev = host.events();
    ASSERT_GE(ev.size(), 5u);
    EXPECT_EQ(ev[0].consumed, 0);
    EXPECT_EQ(ev[1].consumed, 0);
    EXPECT_EQ(ev[0].rendered, 0);
    EXPECT_EQ(ev[1].rendered, 0);
    for (size_t i = 2; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].consumed, static_cast<int64_t>(i - 1) * kHalf) << i;
        // Alternately at the middle and at the end of the double buffer.
        EXPECT_EQ(ev[i].consumed % (2 * kHalf), i % 2 == 0 ? kHalf : 0) << i;
        EXPECT_EQ(ev[i].thread, ev[0].thread);
    }
    EXPECT_NE(ev[0].thread, std::this_thread::get_id());
    ASSERT_EQ(renderedDuring.size(), 2u);
    EXPECT_EQ(renderedDuring[0], renderedDuring[1]);
    EXPECT_EQ(stage().playTime(), 0);
}

TEST_F(OutputStageThreads, CaptureEqualsTheRingPartsInOrderBitExact) {
    FakeHost host(stage());
    start(host);
    play(3 * kPartFrames + 1000);
    stage().playbackStop();
    const std::vector<int16_t> heard = vb_.takeRecorded();
    const std::vector<int16_t> want = host.expected(4);
    ASSERT_EQ(heard.size(), static_cast<size_t>(3 * kPartFrames + 1000) * 2);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), want.begin()));
}

TEST_F(OutputStageThreads, CaptureWithEffectsEqualsTheLibraryOffline) {
    const int32_t on = 1;
    StereoEqualizer_Enable(&on);
    StereoEqualizer_SetGain(2, 0.8f);
    StereoEqualizer_SetGain(7, 0.3f);
    StereoCompressor_Enable(&on);
    StereoCompressor_SetDrive(700);
    StereoWide_Enable(&on);
    StereoWide_SetSpread(800);
    FakeHost host(stage());
    start(host);
    play(2 * kPartFrames);
    stage().playbackStop();
    // The animator ring holds what was played, after the effects, at the same offsets.
    EXPECT_EQ(std::memcmp(stage().stageRing(), reinterpret_cast<const void*>(stage().animatorBuffer()),
                          OutputStage::kRingBytes), 0);
    const std::vector<int16_t> heard = vb_.takeRecorded();

    FX_ClearStereo();
    std::vector<int16_t> offline = host.expected(2);
    const int32_t n = static_cast<int32_t>(offline.size());
    ASSERT_EQ(FX_RenderStereoInto(offline.data(), n, offline.data(), n), n);
    ASSERT_EQ(heard.size(), offline.size());
    EXPECT_EQ(heard, offline);
    EXPECT_NE(heard, host.expected(2));

    // A WAV export of the same parts equals the library's offline render at the same pitch.
    sys::testing::ScopedTestRoot root;
    ASSERT_EQ(stage().exportFileStart("c:\\mix.wav", true), 1);
    std::vector<int16_t> want;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(stage().exportFileNext(reinterpret_cast<std::intptr_t>(host.part(i).data()), kPartFrames * 2), 1);
    FX_ClearStereo();
    StereoPitch_Enable(&on);
    for (int i = 0; i < 2; ++i) {
        std::vector<int16_t> out(kPartFrames * 2);
        const int32_t got = FX_RenderStereoInto(host.part(i).data(), kPartFrames * 2, out.data(), kPartFrames * 2);
        want.insert(want.end(), out.begin(), out.begin() + got);
    }
    effectsOff();
    const std::string wav = root.readNative("mix.wav");
    ASSERT_EQ(wav.size(), 44 + want.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data() + 44, want.data(), want.size() * 2), 0);
}

TEST_F(OutputStageThreads, AnimatorHeaderTrailsThePlayPosition) {
    FakeHost host(stage());
    start(host);
    ASSERT_TRUE(waitUntil([&] { return stage().playerStarted(); }));
    int64_t played = 0;
    for (uint32_t step : {100u, 150u, 200u, 49u, 1u, 1000u, 3000u, 12000u, 10000u}) {
        ASSERT_TRUE(waitUntil([&] { return stage().queuedBytes() >= 58000; }));
        vb_.advanceFrames(step);
        played += step * 4;
        ASSERT_TRUE(waitUntil([&] { return stage().playTime() == played; }));
        const int32_t header = stage().animatorHeaderPosition();
        if (played < 1800) {
            EXPECT_GE(header, 139320) << played;
            EXPECT_LE(header, 141119) << played;
        }
        EXPECT_EQ(header, ((played - 1800) % 141120 + 141120) % 141120) << played;
    }
}

TEST_F(OutputStageThreads, PitchSetWhileStoppedAppliesAtStart) {
    stage().setPlaybackPitch(1000);
    FakeHost host(stage());
    start(host);
    ASSERT_TRUE(waitUntil([&] { return stage().playerStarted(); }));
    vb_.advanceFrames(4410);
    // Twice the rate: twice the bytes per device frame.
    ASSERT_TRUE(waitUntil([&] { return stage().playTime() == 4410 * 8; }));
}

// A host that does not fill the next half in time is asked again at every pass: the device
// plays declared silence (never the half's old sound, never silence in its place), and once
// the host answers, the sound goes on from where it stopped.
TEST_F(OutputStageThreads, AHalfTheHostFillsLateIsWaitedForInDeclaredSilence) {
    FakeHost host(stage());
    host.answerOnly(2);
    start(host);
    ASSERT_TRUE(waitUntil([&] { return stage().playerStarted(); }));
    int64_t frames = 0;
    auto advance = [&](uint32_t n) {
        vb_.advanceFrames(n);
        frames += n;
    };
    // Both halves and a little more: the stage runs dry and waits.
    while (frames < 2 * kPartFrames + 30000) {
        ASSERT_TRUE(waitUntil([&] { return stage().queuedBytes() >= OutputStage::kRingBytes / 20; }));
        advance(2000);
    }
    const int asksBefore = host.count();
    ASSERT_TRUE(waitUntil([&] { return host.count() > asksBefore + 3; }));  // asked again, pass after pass
    EXPECT_GE(stage().underruns(), 1);
    host.answerOnly(4);
    while (frames < 5 * kPartFrames) {
        ASSERT_TRUE(waitUntil([&] { return stage().queuedBytes() >= OutputStage::kRingBytes / 20; }));
        advance(2000);
    }
    stage().playbackStop();
    ASSERT_GE(host.answered(), 4);

    const std::vector<int16_t> heard = vb_.takeRecorded();
    const std::vector<snd::StreamPlayer::Gap> gaps = stage().gaps();
    ASSERT_FALSE(gaps.empty());
    std::vector<int16_t> kept;
    size_t at = 0;
    for (const snd::StreamPlayer::Gap& g : gaps) {
        const size_t from = size_t(g.start / 2), to = std::min(heard.size(), size_t(g.end / 2));
        ASSERT_LE(at, from);
        ASSERT_LE(from, heard.size());
        kept.insert(kept.end(), heard.begin() + long(at), heard.begin() + long(from));
        EXPECT_TRUE(std::all_of(heard.begin() + long(from), heard.begin() + long(to), [](int16_t v) { return v == 0; }));
        at = to;
    }
    kept.insert(kept.end(), heard.begin() + long(std::min(at, heard.size())), heard.end());
    const std::vector<int16_t> want = host.expected(4);
    ASSERT_GT(kept.size(), 3 * size_t(kPartFrames) * 2);
    ASSERT_LE(kept.size(), want.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), want.begin()));
}

// The debug log is a pipe nobody reads yet, so writing the worker's underrun line blocks in
// the log's open until the test opens the reading end. Meanwhile the host must still be able
// to fill the double buffer: the log is never written under its lock.
TEST_F(OutputStageThreads, UnderrunLineIsLoggedWithoutHoldingTheDoubleBuffer) {
    sys::testing::ScopedTestRoot root;
    const std::string pipe = sys::logFolder() + "/" + sys::kDebugLogName;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    sys::setDebugLog(true);
    FakeHost host(stage());
    host.answerOnly(2);
    start(host);
    ASSERT_TRUE(waitUntil([&] {
        if (stage().playerStarted() && stage().queuedBytes() > 20000) vb_.advanceFrames(1000);
        return stage().underruns() >= 1;
    }));
    std::atomic<bool> filled{false};
    std::thread feeder([&] {
        stage().addPlaybackNull();
        filled.store(true);
    });
    EXPECT_TRUE(waitUntil([&] { return filled.load(); }));
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader, 0);
    feeder.join();
    stage().playbackStop();
    EXPECT_FALSE(stage().workerRunning());
    char line[64] = {};
    EXPECT_TRUE(waitUntil([&] { return read(reader, line, sizeof line - 1) > 0; }));
    EXPECT_EQ(std::string(line).rfind("Yx_Endstufe: buffer underrun 1", 0), 0u) << line;
    close(reader);
    sys::setDebugLog(false);
}

TEST_F(OutputStageThreads, StopBoundedWhileTheHandlerBlocksAndLaterStartsFailCleanly) {
    sys::testing::ScopedTestRoot root;
    std::atomic<bool> release{false}, inside{false};
    FakeHost host(stage());
    host.during(3, [&] {
        inside.store(true);
        while (!release.load()) std::this_thread::yield();
    });
    start(host);
    ASSERT_TRUE(waitUntil([&] {
        if (stage().playerStarted() && stage().queuedBytes() > 20000) vb_.advanceFrames(1000);
        return inside.load();
    }));
    stage().playbackStop();  // gives up after its bound
    EXPECT_TRUE(stage().workerRunning());
    EXPECT_EQ(stage().playTime(), 0);
    EXPECT_EQ(stage().playbackStart(), 0);
    EXPECT_EQ(stage().setPlaybackBufferlen(kPartFrames), 0);
    EXPECT_EQ(stage().exportFileStart("c:\\song.wav", true), 0);
    release.store(true);
    ASSERT_TRUE(waitUntil([&] { return !stage().workerRunning(); }));
    EXPECT_EQ(stage().playbackStart(), 1);
    stage().playbackStop();
}

TEST_F(OutputStageThreads, StopFromInsideTheHandlerEndsTheWorker) {
    FakeHost host(stage());
    host.during(3, [&] { stage().playbackStop(); });
    start(host);
    play(kPartFrames);
    ASSERT_TRUE(waitUntil([&] { return !stage().workerRunning(); }));
    EXPECT_EQ(stage().playTime(), 0);
}

TEST_F(OutputStageThreads, MissingDeviceDegradesToSilence) {
    stage_.reset();
    vb_.failNextCreations(1000);
    stage_ = std::make_unique<OutputStage>();
    FakeHost host(stage());
    start(host);
    ASSERT_TRUE(waitUntil([&] { return stage().bytesRendered() > 0; }));
    EXPECT_EQ(host.count(), 2);
    EXPECT_EQ(stage().playTime(), 0);
    stage().playbackStop();
    EXPECT_FALSE(stage().workerRunning());
    vb_.failNextCreations(0);
}

TEST(OutputStageNotice, RefusedStreamBufferIsReportedOnceFromTheWorkerToWhoeverStillListens) {
    auto fake = std::make_shared<FakeState>();
    fake->bufferAvailable = false;
    OutputStage stage(fakeFactory(fake));
    std::atomic<int> errors{0}, errorsToAGoneListener{0};
    kit::Subscription notices = stage.onDeviceError([&] { errors.fetch_add(1); });
    kit::Subscription gone = stage.onDeviceError([&] { errorsToAGoneListener.fetch_add(1); });
    gone.reset();
    FakeHost host(stage);
    ASSERT_EQ(stage.setPlaybackBufferlen(kPartFrames), 1);
    ASSERT_EQ(stage.playbackStart(), 1);
    ASSERT_TRUE(waitUntil([&] { return stage.bytesRendered() > 0; }));
    stage.playbackStop();
    EXPECT_EQ(errors.load(), 1);
    EXPECT_EQ(errorsToAGoneListener.load(), 0);
}

// A listener that leaves while the stage plays is not asked again; the others still are.
TEST_F(OutputStageThreads, AListenerThatLeavesIsNotAskedAgainWhileTheHostStillIs) {
    FakeHost host(stage());
    std::atomic<int> heard{0};
    auto leaving = std::make_unique<kit::Subscription>(stage().onBufferFinished([&] { heard.fetch_add(1); }));
    start(host);
    ASSERT_TRUE(waitUntil([&] { return heard.load() >= 2; }));  // both halves asked for at the start
    leaving.reset();
    const int heardBeforeLeaving = heard.load();
    const int hostBefore = host.count();
    play(2 * kPartFrames);
    ASSERT_TRUE(waitUntil([&] { return host.count() >= hostBefore + 2; }));
    stage().playbackStop();
    EXPECT_EQ(heard.load(), heardBeforeLeaving);
}

}  // namespace
}  // namespace yx::ctl
