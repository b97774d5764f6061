// The whole playback road: a 7-bar song played tick by tick through the real engine library
// and the real output stage control, created by its ProgID, on the virtual sound device.
// Every thread of the road (the engine thread, the stage's worker, which also refills its
// stream player) sleeps on a virtual clock, and each tick moves the device and the clock on
// only once all of them sleep, so what the device plays never depends on how fast or how
// loaded the machine is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/command_words.h"
#include "app/playback/ports_real.h"
#include "app/playback/tests/fixture.h"
#include "app/playback/tests/integration_song.h"
#include "controls/endstufe/tests/fake_host.h"
#include "engine/zul32d5.h"
#include "platform/com/classes.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"

namespace yx::playback {
namespace {

using test::kSongEnd;
using test::kBar;
using test::Reference;
using test::expected;
using test::compare;

// A tick is about 20 ms of device time. 881 frames never leave the device's play cursor
// exactly on the start of the stage's ring (35280 frames) within a song, where the stream
// player reports its last position once more instead of the lap.
constexpr uint32_t kTickFrames = 881;
constexpr int64_t kTickMs = 20;
constexpr int kMaxTicks = 5000;
// A bound on waiting for threads that are merely slow (sanitisers, a loaded machine); only a
// thread that never comes back to its sleep reaches it.
constexpr int64_t kPatienceMs = 120000;

// Drives the virtual clock. Between ticks the test moves it in lock step with the threads.
// While the host thread itself waits inside a transport call (the engine's start and stop
// poll the clock for the engine thread's answer), a helper moves it on in 1 ms steps, each
// only once both the host thread and the engine thread sleep.
class Metronome {
  public:
    Metronome() : helper_([this] { freerun(); }) {}
    ~Metronome() {
        {
            std::lock_guard<std::mutex> l(m_);
            end_ = true;
        }
        cv_.notify_all();
        helper_.join();
    }
    Metronome(const Metronome&) = delete;
    Metronome& operator=(const Metronome&) = delete;

    template <class F>
    auto freeSpace(F&& f) {
        {
            std::lock_guard<std::mutex> l(m_);
            free_ = true;
        }
        cv_.notify_all();
        auto r = f();
        std::lock_guard<std::mutex> l(m_);
        free_ = false;
        return r;
    }
    // True once `threads` threads sleep on the clock.
    bool quiet(int threads) const { return clock_.waitForSleepers(threads, kPatienceMs); }
    void further(int64_t ms) { clock_.advance(ms); }

  private:
    void freerun() {
        std::unique_lock<std::mutex> l(m_);
        while (!end_) {
            if (!free_) {
                cv_.wait(l);
                continue;
            }
            l.unlock();
            const bool bothOnes = clock_.waitForSleepers(2, 10);  // retried until the call returns
            l.lock();
            // Checked again under the lock: once the host thread is back from its call it
            // no longer sleeps, and the clock stands still from then on.
            if (free_ && bothOnes && clock_.sleepers() >= 2) clock_.advance(1);
        }
    }

    sys::VirtualClock clock_;
    std::mutex m_;
    std::condition_variable cv_;
    bool free_ = false;
    bool end_ = false;
    std::thread helper_;
};

// The real engine; its start and stop, which wait for the engine thread on the clock, run
// with the clock running free.
class ClockedEngine : public Zul32d5Engine {
  public:
    ClockedEngine(Metronome& t, EndstufePort& stage) : Zul32d5Engine(stage), t_(t) {}
    int32_t AStart(int32_t limit) override {
        return t_.freeSpace([&] { return Zul32d5Engine::AStart(limit); });
    }
    int32_t AStop() override {
        return t_.freeSpace([&] { return Zul32d5Engine::AStop(); });
    }
    int32_t ADSoff() override {
        return t_.freeSpace([&] { return Zul32d5Engine::ADSoff(); });
    }

  private:
    Metronome& t_;
};

class SongEndstufe : public com::testing::ComRoot {
  protected:
    void SetUp() override {
        ComRoot::SetUp();
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(vb_.reset());
        ctl::testing::effectsOff();  // a neutral stage passes the parts through unchanged
        ASSERT_TRUE(com::registerLibrary(place(YX_ENDSTUFE_LIBRARY, sys::programFolder(), "Yx_Endstufe")).isOk());
        ATyp(4);
        AInit(0);
        bar_ = std::make_unique<Metronome>();
    }
    void TearDown() override {
        bar_.reset();  // real time again: whoever still sleeps is released
        AStop();
        AExit();
        AEnd();
        vb_.reset();
        ComRoot::TearDown();
    }

    snd::VirtualBackend& vb_ = snd::virtualBackend();
    std::unique_ptr<Metronome> bar_;
};

class OutputStageRun {
  public:
    explicit OutputStageRun(Metronome& t) : takt(t), engine(t, stageRef), song(song::BuildEdition(song::EditionKind::Rilo3)) {
        ab = std::make_unique<SongPlayer>(
            song, z,
            PlayerNeighbours{engine, stageRef, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines,
                             f.routines, f.routines, f.routines, f.routines},
            f.unwatchedCursor.neighbours());
        f.songPage.onStop = [this](std::string_view) { ab->stopAndExportCore(); };
        ab->handLoopTable();
        test::createSong(song);
    }

    // The main loop's tick while playing: the tick's calls, then the device and the clock
    // move on by one tick once every thread of the road sleeps, and the next tick starts
    // once they have all had their pass. With `stopOn` the test stops playback as soon as
    // the stage has played that many bytes.
    void startPlay(int32_t stopOn = 0) {
        (void)snd::virtualBackend().takeRecorded();
        ab->PlayInit("Normal");
        ASSERT_EQ(z.Spielt, PlayState::Playing);
        const int32_t endTick = kSongEnd - static_cast<int32_t>(ab->state().StartBytes.units() / 10000);
        for (int tick = 0; z.Spielt == PlayState::Playing; ++tick) {
            ASSERT_LT(tick, kMaxTicks);
            if (ab->state().FeedAktiv && stageRef.GetPlayTime() >= endTick) ++ticksAfterEnd;
            ab->PlayBufferUpdate();
            engine.DPlayUpdate();
            if (z.Spielt == PlayState::Playing) ab->PlayUpdate(0);
            if (stopOn > 0 && z.Spielt == PlayState::Playing && stageRef.GetPlayTime() >= stopOn)
                ab->AllStop(core::stop_word::Normal);
            // The engine thread, and while the stage plays its worker (which also refills the
            // stage's sound buffer).
            const int threads = ab->state().FeedAktiv ? 2 : 1;
            ASSERT_TRUE(takt.quiet(threads)) << "tick " << tick;
            if (ab->state().FeedAktiv) {
                snd::virtualBackend().advanceFrames(kTickFrames);
                frames += kTickFrames;
            }
            takt.further(kTickMs);
            ASSERT_TRUE(takt.quiet(threads)) << "tick " << tick;
            if (!ab->state().FeedAktiv) continue;
            // The stage's play time is the device's: the stream's first frame is where the
            // device was that many frames ago, and it stays in step from then on.
            const int32_t playedFrames = stageRef.GetPlayTime();
            if (!startFrame && playedFrames > 0) startFrame = frames - playedFrames / 4;
            if (startFrame && stepError == 0 && playedFrames != 4 * (frames - *startFrame)) {
                ++stepError;
                ADD_FAILURE() << "play time " << playedFrames << " after " << frames - *startFrame << " stream frames";
            }
        }
        const std::vector<int16_t> pcm = snd::virtualBackend().takeRecorded();
        ASSERT_TRUE(startFrame.has_value());
        ASSERT_GE(pcm.size(), static_cast<size_t>(*startFrame) * 2);
        soundSvc.resize((pcm.size() - static_cast<size_t>(*startFrame) * 2) * 2);
        std::memcpy(soundSvc.data(), pcm.data() + *startFrame * 2, soundSvc.size());
    }

    // The main loop's tick during a WAV export: the player hands each rendered piece to the
    // stage's export writer; nothing plays, so only the engine thread takes part.
    void exportieren() {
        ab->PlayInit("Normal");
        ASSERT_EQ(z.Spielt, PlayState::Playing);
        for (int tick = 0; z.Spielt == PlayState::Playing; ++tick) {
            ASSERT_LT(tick, kMaxTicks);
            ab->PlayBufferUpdate();
            engine.DPlayUpdate();
            if (z.Spielt == PlayState::Playing) ab->PlayUpdate(0);
            ASSERT_TRUE(takt.quiet(1)) << "tick " << tick;
            takt.further(kTickMs);
            ASSERT_TRUE(takt.quiet(1)) << "tick " << tick;
        }
    }

    Metronome& takt;
    EndstufeControl stageRef;
    ClockedEngine engine;
    fake::AllCalls f;
    song::SongContext song;
    PlaybackState z;
    std::unique_ptr<SongPlayer> ab;

    int64_t frames = 0;              // device frames played since the run started
    std::optional<int64_t> startFrame;  // the device frame that played the stream's first frame
    int stepError = 0;
    int ticksAfterEnd = 0;           // ticks that began with the song end already played
    std::vector<uint8_t> soundSvc;        // what the device played from the stream's first frame on
};

TEST_F(SongEndstufe, SongFromBarZeroToItsEndSoundsLikeTheReferenceMixAndStopsWithinATick) {
    const Reference ref = expected();
    OutputStageRun l(*bar_);
    ASSERT_TRUE(l.stageRef.present());
    l.startPlay();
    EXPECT_EQ(l.z.Spielt, PlayState::Stopped);
    EXPECT_TRUE(l.ab->state().SongEndeErreicht);
    EXPECT_LE(l.ticksAfterEnd, 1);
    EXPECT_EQ(l.ab->state().Underruns.load(), 0);
    compare(l.soundSvc, 0, ref, 0, ref.leftCh.size(), "from bar 0");
    // Beyond the song end the device hears nothing of the song.
    for (size_t i = ref.leftCh.size() * 4; i < l.soundSvc.size(); ++i) ASSERT_EQ(l.soundSvc[i], 0) << "byte " << i;
}

TEST_F(SongEndstufe, StartAtBarTwoPlaysAPlacementFromItsMiddle) {
    const Reference ref = expected();
    OutputStageRun l(*bar_);
    l.ab->placeRedBar(2);
    l.startPlay();
    EXPECT_TRUE(l.ab->state().SongEndeErreicht);
    EXPECT_LE(l.ticksAfterEnd, 1);
    EXPECT_EQ(l.ab->state().Underruns.load(), 0);
    // Track 1's first placement began at bar 1; from bar 2 on the device hears its middle.
    compare(l.soundSvc, 0, ref, 2 * kBar / 4, ref.leftCh.size() - 2 * kBar / 4, "from bar 2");
}

TEST_F(SongEndstufe, TwoBarLoopRangePlaysThreePassesAlike) {
    const Reference ref = expected();
    OutputStageRun l(*bar_);
    l.ab->setLoopSwitch(true);
    l.ab->setLoopRange(3, 4);
    l.startPlay(6 * kBar);
    EXPECT_FALSE(l.ab->state().SongEndeErreicht);
    EXPECT_EQ(l.ab->state().Underruns.load(), 0);
    for (int pass = 0; pass < 3; ++pass)
        compare(l.soundSvc, size_t(pass) * 2 * kBar, ref, 2 * kBar / 4, 2 * kBar / 4,
                    ("loop pass " + std::to_string(pass)).c_str());
}

TEST_F(SongEndstufe, WavExportTickByTickWritesTheReferenceMixWithItsSizes) {
    const Reference ref = expected();
    OutputStageRun l(*bar_);
    ASSERT_EQ(l.stageRef.ExportFileStart("c:\\song.wav", true), 1);
    l.f.songPage.onStop = [&l](std::string_view) {
        l.ab->stopAndExportCore();
        l.ab->endExport();  // the export's own stop finishes the file
    };
    l.ab->beginExport(kSongEnd);
    l.exportieren();
    EXPECT_TRUE(l.ab->state().SongEndeErreicht);
    const std::vector<int16_t> heard = snd::virtualBackend().takeRecorded();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t v) { return v == 0; }));  // nothing played

    const auto wav = sys::readWholeFile("c:\\song.wav");
    ASSERT_TRUE(wav.has_value());
    ASSERT_EQ(wav->size(), 44 + size_t(kSongEnd));
    auto le32 = [&](size_t at) {
        return uint32_t((*wav)[at]) | uint32_t((*wav)[at + 1]) << 8 | uint32_t((*wav)[at + 2]) << 16 |
               uint32_t((*wav)[at + 3]) << 24;
    };
    EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
    EXPECT_EQ(le32(4), wav->size() - 8);
    EXPECT_EQ(std::string(wav->begin() + 36, wav->begin() + 40), "data");
    EXPECT_EQ(le32(40), wav->size() - 44);
    const std::vector<uint8_t> dataBytes(wav->begin() + 44, wav->end());
    compare(dataBytes, 0, ref, 0, ref.leftCh.size(), "export");
}

}  // namespace
}  // namespace yx::playback
