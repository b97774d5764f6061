// The pad-key poll, an idle housekeeping pass and the drum recording's merge, each against a
// plain reference over the same data in the same run (ratio_to_reference):
// - TastenAbfrage with no key change against 17 plain getAsyncKeyState reads (target <= 2);
// - one idle TimerUpdate pass against one clock read and the LED-step and throttle
//   arithmetic done directly (target <= 10; ms_per_op against a 4 ms tick as context);
// - DrumRec(17) with hits in all 1000 bars on all pads against a scalar loop comparing each
//   bar's 16 cells with every matrix row plus one std::sort of the library's names (target
//   <= 5; ms_per_op against 250 ms as context). The sample list's rebuild sorts the names.
// Measured (Release, 3 repetitions, medians, the shared 8-core machine under other builds):
// poll 1.85; idle pass 28 (39 ns a pass, about 1e-5 of a 4 ms tick: the reference is a
// single inlined clock read and two divisions, the pass a dozen port calls); merge 1.76
// (47 ms, 0.19 of 250 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/drum_pads/pad_keys.h"
#include "app/drum_pads/drum_recording.h"
#include "app/drum_pads/drums.h"
#include "app/playback/song_player.h"
#include "app/playback/testing/fakes.h"
#include "app/drum_pads/testing/recording_drum_hooks.h"
#include "app/drum_pads/testing/recording_pad_effects.h"
#include "app/playback/testing/recording_tick_hooks.h"
#include "app/playback/tick_update.h"
#include "app/ui/input/key_mapper.h"
#include "bench/gui/bench_ratio.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::drum_pads {
namespace {

using namespace playback;

// The sample list's rebuild: the library's names sorted.
class SortingSongPage : public fake::SongPage {
  public:
    explicit SortingSongPage(song::SongContext& song) : song_(song) {}
    void rebuildSampleList() override {
        names_ = song_.library.Name;
        std::sort(names_.begin(), names_.end());
        benchmark::DoNotOptimize(names_.data());
    }

  private:
    song::SongContext& song_;
    std::vector<std::string> names_;
};

// The pad keys through the key mapper over the headless layer's key state.
class KeyDesk : public fake::Desk {
  public:
    bool padKeyDown(std::string_view name) override { return keys_.TasteGedrueckt(name); }

  private:
    ui::input::KeyMapper keys_;
};

struct Setup {
    Setup()
        : song(song::BuildEdition(song::EditionKind::Rilo3)),
          songPage(song),
          player(song, state,
                 {f.engine, f.endstufe, f.visualiser, f.effectStudio, songPage, f.ui, f.routines, f.routines,
                  f.routines, f.routines, f.routines},
                 f.unwatchedCursor.neighbours()),
          drums(song, stores, state, {f.engine, padEffects, f.ui, songPage, f.drumWidgets}, drumHooks.hooks(),
                [this]() -> SongPlayer& { return player; }) {
        f.engine.recordFrequent = false;
        for (int pad = 1; pad <= 16; ++pad) {
            song.PadTabelle[size_t(pad)].Gerendert = -1;
            song.PadTabelle[size_t(pad)].Second = "c:\\temp\\pad" + std::to_string(pad);
        }
        for (size_t n = 1; n < song.library.Name.size(); ++n) song.library.Name[n] = "Sample " + std::to_string((n * 7919) % 10007);
    }
    fake::AllCalls f;
    song::SongContext song;
    SortingSongPage songPage;
    PlaybackState state;
    ParameterStores stores;
    RecordingDrumHooks drumHooks;
    RecordingPadEffects padEffects{f.callLog};
    SongPlayer player;
    Drums drums;
    KeyDesk desk;
    RecordingNeighbours n{song, f.engine, songPage, f.ui, desk, f.drumWidgets};
    DrumRecording recording{drums, [this]() -> SongPlayer& { return player; }, n};
};

constexpr int kPolls = 1000;

void BM_PadKeyPollRatio(benchmark::State& state) {
    gui::initialize(gui::BackendKind::Headless);
    {
        Setup s;
        drum_pads::PadKeys keys(s.drums, s.recording, s.n,
                                {[] { return 100; }, [] { return false; }, [] { return false; }, [] { return false; }});
        int plain = 0;
        bench::runWithReference(
            state,
            [&] {
                for (int i = 0; i < kPolls; ++i) keys.TastenAbfrage();
            },
            [&] {
                for (int i = 0; i < kPolls; ++i)
                    for (int vk = 0; vk < 17; ++vk) {
                        const int16_t k = gui::getAsyncKeyState(48 + vk);
                        plain += (k < 0 || k == 1);
                    }
                benchmark::DoNotOptimize(plain);
            });
    }
    gui::shutdown();
}

void BM_IdleTimerUpdateRatio(benchmark::State& state) {
    Setup s;
    RecordingTickHooks hooks;
    hooks.record = false;
    TickUpdate tick(s.drums, s.player, s.state, {s.song, s.f.engine, s.f.ui, s.desk, s.f.routines},
                    hooks.hooks());
    fake::Desk& desk = s.desk;
    DeskPort& clock = desk;
    int64_t last = 0;
    int32_t passes = 0, step = 0;
    bench::runWithReference(
        state,
        [&] {
            for (int i = 0; i < kPolls; ++i) {
                desk.now += 20;
                tick.TimerUpdate();
            }
        },
        [&] {
            for (int i = 0; i < kPolls; ++i) {
                desk.now += 20;
                const int64_t now = clock.nowMs();
                step = int32_t(std::nearbyint(7.0 * double(now) / 750)) % 16;
                if (now - last < 20) continue;
                last = now;
                if (++passes > 65525) passes = 0;
            }
            benchmark::DoNotOptimize(step);
            benchmark::DoNotOptimize(passes);
        });
    state.counters["share_of_4ms_tick"] = state.counters["ms_per_op"] / kPolls / 4.0;
}

void BM_MergeWorstCaseRatio(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    double subject = 0, reference = 0;
    int64_t equal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Setup>();
        s->player.armRecording({kPadTrack, 0, "", "", ""});
        for (int bar = 0; bar < kSongBars; ++bar)
            for (int pad = 1; pad <= 16; ++pad) {
                const int64_t bytes = int64_t(bar) * s->player.state().TaktBytes + int64_t(pad) * 18900;
                s->f.engine.agetTime = int32_t(bytes * 5 / 882);
                s->recording.DrumRec(pad);
            }
        state.ResumeTiming();
        const auto t0 = clock::now();
        s->recording.DrumRec(17);
        const auto t1 = clock::now();
        // The reference: each bar's cells against every matrix row, and one sort of the names.
        const DrumMatrix& m = s->drums.matrix();
        for (int bar = 0; bar < kSongBars; ++bar)
            for (int row = 0; row < kSongBars; ++row) {
                bool same = true;
                for (int c = 0; c < 16 && same; ++c) same = m.cell(bar, c) == m.cell(row, c);
                equal += same;
            }
        std::vector<std::string> names = s->song.library.Name;
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
        const auto t2 = clock::now();
        subject += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(equal);
    const double n = double(state.iterations());
    state.counters["ms_per_op"] = subject / n * 1000;
    state.counters["ref_ms_per_op"] = reference / n * 1000;
    state.counters["ratio_to_reference"] = reference > 0 ? subject / reference : 0;
    state.counters["share_of_250ms"] = subject / n / 0.25;
}

}  // namespace
}  // namespace yx::drum_pads

BENCHMARK(yx::drum_pads::BM_PadKeyPollRatio)->UseManualTime();
BENCHMARK(yx::drum_pads::BM_IdleTimerUpdateRatio)->UseManualTime();
BENCHMARK(yx::drum_pads::BM_MergeWorstCaseRatio)->UseManualTime()->Iterations(3);
