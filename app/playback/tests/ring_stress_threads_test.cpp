// The play ring under a starved output: a 7-bar song played through the real engine, the
// song player's feed and the real output stage on the virtual sound device, every thread
// running free. The device plays in real time, and the output thread (the stage's worker,
// which also runs its stream player's refills) is starved at
// random for up to 500 ms, more than the 340 ms the player keeps queued, so the device runs
// dry. What the device played must be the song, sample for sample, with nothing but the
// declared silences between; no ring part may be partly silent. (Starvation stays short of
// what any buffer of the player's size can bridge: the queue and the silence kept behind
// it, 790 ms of sound. The device runs no faster than a sound card, so that the machine
// itself holding a thread back, on a loaded machine or under a sanitizer, meets the same
// 85 ms between a cursor read and the write after it that a sound card gives; at six times
// real time a hold of about 15 ms already lost sound.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/playback/ports_real.h"
#include "app/playback/tests/fixture.h"
#include "app/playback/tests/integration_song.h"
#include "app/song/testing/complete_services.h"
#include "controls/endstufe/output_stage.h"
#include "controls/endstufe/tests/fake_host.h"
#include "engine/zul32d5.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/clock.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::playback {
namespace {

using test::expected;
using test::Reference;

constexpr int kSpeed = 1;                    // device time per wall time
constexpr int64_t kMaxStarveMs = 500;        // the longest a starved call waits
constexpr int64_t kCalmMs = 180;             // no starving this long after a starved call
constexpr auto kPatience = std::chrono::minutes(3);  // only a song that never ends reaches it

// Moves the virtual device on at kSpeed times the wall clock, from its own thread.
class FastDevice {
  public:
    FastDevice() : thread_([this] { run(); }) {}
    ~FastDevice() {
        end_.store(true);
        thread_.join();
    }
    FastDevice(const FastDevice&) = delete;
    FastDevice& operator=(const FastDevice&) = delete;

  private:
    void run() {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        int64_t frames = 0;
        while (!end_.load()) {
            const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
            const int64_t due = wall * 441 * kSpeed / 10000;
            if (due > frames) {
                // A sound card's mixing step at most, as an SDL callback takes it.
                const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(due - frames, 512));
                snd::virtualBackend().advanceFrames(n);
                frames += n;
            } else {
                sys::sleepMs(1);
            }
        }
    }
    std::atomic<bool> end_{false};
    std::thread thread_;
};

// The device layer's output, with the cursor reads of the output threads delayed at random:
// a quarter of them by up to kMaxStarveMs, none within kCalmMs of the last delay's end.
class StarvedOutput final : public snd::StreamOutput {
  public:
    explicit StarvedOutput(uint32_t seed) : inner_(snd::deviceOutput()()), rng_(seed) {}
    bool openDevice() override { return inner_->openDevice(); }
    bool createBuffer(uint32_t bytes, const snd::WaveFormat& f) override { return inner_->createBuffer(bytes, f); }
    bool lock(uint32_t o, uint32_t b, snd::LockRegions& out) override { return inner_->lock(o, b, out); }
    void unlock(const snd::LockRegions& w) override { inner_->unlock(w); }
    bool playLooping() override { return inner_->playLooping(); }
    void stop() override { inner_->stop(); }
    void rewind() override { inner_->rewind(); }
    bool cursors(uint32_t& play, uint32_t& write) override {
        int64_t ms = 0;
        {
            std::lock_guard<std::mutex> l(rngMutex_);
            if (std::chrono::steady_clock::now() >= calmUntil_ && std::uniform_int_distribution<int>(0, 3)(rng_) == 0)
                ms = std::uniform_int_distribution<int64_t>(1, kMaxStarveMs)(rng_);
        }
        if (ms > 0) {
            sys::sleepMs(ms);  // starved: the device plays on meanwhile
            std::lock_guard<std::mutex> l(rngMutex_);
            calmUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCalmMs);
        }
        return inner_->cursors(play, write);
    }
    void setFrequency(uint32_t hz) override { inner_->setFrequency(hz); }
    void setVolume(int32_t v) override { inner_->setVolume(v); }
    void setPan(int32_t p) override { inner_->setPan(p); }

  private:
    std::unique_ptr<snd::StreamOutput> inner_;
    std::mutex rngMutex_;
    std::mt19937 rng_;
    std::chrono::steady_clock::time_point calmUntil_{};
};

// The output stage itself as the song player's port; with a seed its output is starved.
class DirectStage final : public EndstufePort {
  public:
    explicit DirectStage(std::optional<uint32_t> seed)
        : stage([seed] {
              return seed ? std::unique_ptr<snd::StreamOutput>(new StarvedOutput(*seed)) : snd::deviceOutput()();
          }) {}
    void SetPlaybackBufferlen(int32_t frames) override { stage.setPlaybackBufferlen(frames); }
    void PlaybackStart() override { stage.playbackStart(); }
    void PlaybackStop() override { stage.playbackStop(); }
    void SetPlaybackRate(int32_t hz) override { stage.setPlaybackRate(hz); }
    int32_t GetPlayTime() override { return stage.playTime(); }
    void AddPlaybackBuffer(intptr_t address) override { stage.addPlaybackBuffer(address); }
    void AddPlaybackNull() override { stage.addPlaybackNull(); }
    void ExportFileNext(intptr_t address, int32_t values) override { stage.exportFileNext(address, values); }
    void AktualizePeeks() override { stage.aktualizePeeks(); }
    int32_t GetPeekLeft() override { return stage.peekLeft(); }
    int32_t GetPeekRight() override { return stage.peekRight(); }
    kit::Subscription onBufferFinished(std::function<void()> handler) override {
        return stage.onBufferFinished(std::move(handler));
    }
    int32_t ExportFileStart(const std::string& file, bool header) override { return stage.exportFileStart(file, header); }
    int32_t GetExportError() override { return stage.exportError(); }
    intptr_t GetAnimatorBuffer() override { return stage.animatorBuffer(); }
    int32_t GetAnimatorBufferLen() override { return 0; }
    // The stress plays through a neutral stage: the booster stays off.
    void booster(int32_t, int32_t) override {}
    void SetEqualizerGain(int32_t, double) override {}

    ctl::OutputStage stage;
};

// The song player over the real engine and a stage of its own, with the test song made.
struct SongOnStage {
    explicit SongOnStage(std::optional<uint32_t> starveSeed)
        : stage(starveSeed),
          engine(stage),
          song(song::BuildEdition(song::EditionKind::Rilo3)),
          player(song, z,
                 {engine, stage, f.visualiser, f.effectStudio, f.songPage, f.ui, f.routines, f.routines, f.routines,
                  f.routines, f.routines},
                 f.unwatchedCursor.neighbours()) {
        song.svc = song::testing::completeServices();
        f.songPage.onStop = [this](std::string_view) { player.stopAndExportCore(); };
        player.handLoopTable();
        test::createSong(song);
    }
    // One pass of the main loop's tick while playing.
    void tick() {
        player.PlayBufferUpdate();
        engine.DPlayUpdate();
        if (z.Spielt == PlayState::Playing) player.PlayUpdate(0);
        sys::sleepMs(1);
    }

    DirectStage stage;
    Zul32d5Engine engine;
    fake::AllCalls f;
    song::SongContext song;
    PlaybackState z;
    SongPlayer player;
};

// The stream the device played from its first sound on, with the declared silences taken
// out, and how many of those silences were silent indeed.
struct KeptStream {
    size_t start = 0;  // where the stream began in what the device heard
    std::vector<int16_t> samples;
    int silentGaps = 0;
};
KeptStream withoutDeclaredSilences(const std::vector<int16_t>& heard, const std::vector<snd::StreamPlayer::Gap>& gaps) {
    KeptStream out;
    // The stream began at the first sound the device played (the song starts sounding at
    // once, and nothing is declared before the player's prefill has played).
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    if (first == heard.end()) return out;
    out.start = size_t(first - heard.begin()) & ~size_t(1);
    size_t at = out.start;
    for (const snd::StreamPlayer::Gap& g : gaps) {
        const size_t from = std::max(at, std::min(heard.size(), out.start + size_t(g.start / 2)));
        const size_t to = std::max(from, std::min(heard.size(), out.start + size_t(g.end / 2)));
        out.samples.insert(out.samples.end(), heard.begin() + long(at), heard.begin() + long(from));
        if (std::all_of(heard.begin() + long(from), heard.begin() + long(to), [](int16_t v) { return v == 0; }))
            ++out.silentGaps;
        at = to;
    }
    out.samples.insert(out.samples.end(), heard.begin() + long(at), heard.end());
    return out;
}

class RingStress : public ::testing::Test {
  protected:
    void SetUp() override {
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(vb_.reset());
        ctl::testing::effectsOff();  // a neutral stage passes the parts through unchanged
        ATyp(4);
        AInit(0);
    }
    void TearDown() override {
        AStop();
        AExit();
        AEnd();
        vb_.reset();
    }

    sys::testing::ScopedTestRoot root_;
    snd::VirtualBackend& vb_ = snd::virtualBackend();
};

TEST_F(RingStress, AStarvedOutputPlaysTheSongWholeWithOnlyDeclaredSilences) {
    const Reference ref = expected();
    SongOnStage run(20261214);
    DirectStage& stage = run.stage;
    PlaybackState& z = run.z;
    SongPlayer& player = run.player;

    {
        FastDevice device;
        (void)vb_.takeRecorded();
        player.PlayInit("Normal");
        ASSERT_EQ(z.Spielt, PlayState::Playing);
        // The main loop's tick while playing, pass after pass, until the song end stops it.
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (z.Spielt == PlayState::Playing) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the song never ended";
            run.tick();
        }
    }
    EXPECT_TRUE(player.state().SongEndeErreicht);
    const std::vector<int16_t> heard = vb_.takeRecorded();
    const std::vector<snd::StreamPlayer::Gap> gaps = stage.stage.gaps();
    EXPECT_FALSE(gaps.empty()) << "the starved output never ran dry: the test proved nothing";

    ASSERT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; })) << "nothing was heard";
    const KeptStream stream = withoutDeclaredSilences(heard, gaps);
    const std::vector<int16_t>& kept = stream.samples;
    const size_t start = stream.start;
    EXPECT_EQ(stream.silentGaps, int(gaps.size()));
    if (std::getenv("YX_RING_DEBUG")) {
        for (const snd::StreamPlayer::Gap& g : gaps) {
            const size_t from = start + size_t(g.start / 2), to = start + size_t(g.end / 2);
            size_t loud = 0;
            for (size_t i = from; i < to && i < heard.size(); ++i) loud += heard[i] != 0;
            std::fprintf(stderr, "gap %lld..%lld (%lld bytes) loud %zu\n", (long long)g.start, (long long)g.end,
                         (long long)(g.end - g.start), loud);
        }
        for (size_t fr = 0; fr < ref.leftCh.size(); ++fr)
            if (kept[2 * fr] != ref.leftCh[fr]) {
                std::fprintf(stderr, "first difference at kept frame %zu\n", fr);
                for (size_t d = fr - std::min<size_t>(fr, 4); d < fr + 8; ++d)
                    std::fprintf(stderr, "  %zu: %d %d  ref %d %d\n", d, kept[2 * d], kept[2 * d + 1], ref.leftCh[d], ref.rightCh[d]);
                break;
            }
    }

    // Sample for sample the song, part by part: a difference names its part and whether the
    // part went silent where the song sounds.
    ASSERT_GE(kept.size(), ref.leftCh.size() * 2) << "the song was cut short";
    const size_t partFrames = size_t(kRingTeilBytes) / 4;
    int wrongParts = 0;
    for (size_t p = 0; p * partFrames < ref.leftCh.size() && wrongParts < 3; ++p) {
        const size_t end = std::min(ref.leftCh.size(), (p + 1) * partFrames);
        size_t wrong = 0, silent = 0;
        for (size_t fr = p * partFrames; fr < end; ++fr) {
            const bool same = kept[2 * fr] == ref.leftCh[fr] && kept[2 * fr + 1] == ref.rightCh[fr];
            if (same) continue;
            ++wrong;
            if (kept[2 * fr] == 0 && kept[2 * fr + 1] == 0) ++silent;
        }
        if (wrong == 0) continue;
        ++wrongParts;
        ADD_FAILURE() << "ring part " << p << ": " << wrong << " frames differ from the song, " << silent
                      << " of them silent";
    }
    RecordProperty("gaps", int(gaps.size()));
    RecordProperty("gapBytes", std::to_string(stage.stage.gapBytes()));
}

// Whatever stops the engine while the stage plays the song (the player's stop, or a bare
// engine stop as an effect rack command, a preview, the start and the shut-down make while
// the song plays on): the ring is cleared only once the stage no longer reads it. What the
// device heard is the song up to the stop and silence after it, with no part the clear tore,
// and the stage's reading never races the clear.
TEST_F(RingStress, AnEngineStopFromAnyCallerNeverClearsThePartTheStagePlays) {
    const Reference ref = expected();
    struct StopPath {
        const char* what;
        std::function<void(SongPlayer&, EnginePort&)> stop;
    };
    const StopPath paths[] = {
        {"the player's stop", [](SongPlayer& p, EnginePort&) { p.AllStop(core::stop_word::Normal); }},
        {"a bare engine stop while the song plays on", [](SongPlayer&, EnginePort& e) { e.AStop(); }},
        {"an engine stop with its voices, as a take's stop", [](SongPlayer&, EnginePort& e) {
             e.AStop();
             e.ADSoff();
         }},
    };
    for (const StopPath& path : paths) {
        SCOPED_TRACE(path.what);
        SongOnStage run(std::nullopt);
        DirectStage& stage = run.stage;
        Zul32d5Engine& engine = run.engine;
        PlaybackState& z = run.z;
        SongPlayer& player = run.player;
        {
            FastDevice device;
            (void)vb_.takeRecorded();
            player.PlayInit("Normal");
            ASSERT_EQ(z.Spielt, PlayState::Playing);
            const auto giveUp = std::chrono::steady_clock::now() + kPatience;
            // Two bars into the song, with the stage reading the ring part after part.
            while (z.Spielt == PlayState::Playing && stage.GetPlayTime() < 2 * test::kBar) {
                ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the song never got going";
                run.tick();
            }
            ASSERT_EQ(z.Spielt, PlayState::Playing);
            path.stop(player, engine);
            EXPECT_FALSE(stage.stage.workerRunning()) << "the stage still reads the ring the engine cleared";
            // The main loop goes on for as long as the stage takes to play a ring part or two;
            // then the song is stopped as the user would.
            const int64_t stoppedAt = vb_.frameClock();
            while (z.Spielt == PlayState::Playing && vb_.frameClock() < stoppedAt + 2 * kRingTeilBytes / 4) {
                ASSERT_LT(std::chrono::steady_clock::now(), giveUp);
                run.tick();
            }
            player.AllStop(core::stop_word::Normal);
        }
        const std::vector<int16_t> heard = vb_.takeRecorded();
        ASSERT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; })) << "nothing was heard";
        // A loaded machine may hold the stage back until the device runs dry: the silences
        // it declared for that are no part of the song.
        const std::vector<snd::StreamPlayer::Gap> gaps = stage.stage.gaps();
        const KeptStream stream = withoutDeclaredSilences(heard, gaps);
        const std::vector<int16_t>& kept = stream.samples;
        EXPECT_EQ(stream.silentGaps, int(gaps.size())) << "a declared silence was not silent";
        // The song sample for sample up to where the sound ended, then nothing.
        size_t frame = 0;
        while (2 * frame + 1 < kept.size() && frame < ref.leftCh.size() && kept[2 * frame] == ref.leftCh[frame] &&
               kept[2 * frame + 1] == ref.rightCh[frame])
            ++frame;
        EXPECT_GE(frame, size_t(2 * test::kBar / 4)) << "the song was cut before the stop";
        size_t loudAfter = 0;
        for (size_t i = 2 * frame; i < kept.size(); ++i) loudAfter += kept[i] != 0;
        // A sample that merely equals the song by chance ends the run one frame late: the
        // rest must be silent all the same.
        EXPECT_EQ(loudAfter, 0u) << "sound after the song broke off at frame " << frame;
    }
}

}  // namespace
}  // namespace yx::playback
