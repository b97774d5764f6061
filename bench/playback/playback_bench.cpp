// Costs of the song player's per-tick work and of the parameter stores, each against a plain
// reference over the same data measured in the same run. The engine and the output stage
// are no-ops here, so only the player's own work is measured.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/core/command_words.h"
#include "app/playback/song_player.h"
#include "app/playback/parameter_store.h"
#include "app/playback/testing/fakes.h"
#include "bench/playback/quiet_studio.h"

namespace yx::playback {
namespace {

// An engine that does no audio work: each call returns a constant at once, so ticks measure only
// the player's own bookkeeping.
class EmptyEngine : public EnginePort {
  public:
    int32_t APlay(int32_t, int32_t, int32_t, int32_t, int32_t, int16_t*, char*, int32_t, int32_t, int32_t, int32_t,
                  int32_t) override {
        return 0;
    }
    int32_t AStart(int32_t) override { return 0; }
    int32_t APos(int32_t) override { return 1; }
    int32_t AStop() override { return 1; }
    int32_t RTimer() override { return 0; }
    int32_t DPlayUpdate() override { return 0; }
    int32_t AGetTime(int32_t) override { return 0; }
    int32_t AMitte(int32_t, int32_t) override { return 1; }
    int32_t RWaveParam(int32_t, int32_t) override { return 0; }
    int32_t ASetPitch(int32_t) override { return 0; }
    int32_t ASetFader(int32_t, int32_t) override { return 0; }
    int32_t ADSoff() override { return 0; }
    int32_t ARecStop() override { return 0; }
    intptr_t REffekt(std::string_view w, intptr_t) override {
        // Fixed answers for the two effect queries the player makes; every other effect word
        // yields 0.
        if (w == core::engine_effect::GetPlayBuffer) return 0x100000;
        if (w == core::engine_effect::GetPlayFertig) return 0x7fffffff;
        return 0;
    }
    int32_t RDrum(std::string_view, intptr_t, int32_t) override { return 1; }
    int32_t RpDrum(std::string_view, void*, int32_t) override { return 1; }
    int32_t AGetString(char* buffer, int32_t) override {
        // Writes a terminator so the caller reads an empty string; the buffer must hold at least
        // one byte.
        buffer[0] = 0;
        return 0;
    }
    int32_t RWavToTemp(const std::string&, const std::string&, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        return 1;
    }
    int32_t DPlayFile(const std::string&, int32_t, int32_t) override { return 0; }
    int32_t DPlayFileClose(int32_t) override { return 0; }
    int32_t ARecPegel(int32_t) override { return 0; }
    int32_t ARecInput(int32_t) override { return 0; }
    int32_t ALautSet(int32_t) override { return 0; }
    int32_t DPlayFileCheck(int32_t) override { return 0; }
    int32_t RWaveLaden(const std::string&, int32_t, int32_t, int32_t, int32_t) override { return 1; }
};

// Output stage whose only state is playTime. PlaybackRun::tick advances it, and GetPlayTime
// reports it back to the player.
class EmptyEndstufe : public EndstufePort {
  public:
    void SetPlaybackBufferlen(int32_t) override {}
    void PlaybackStart() override {}
    void PlaybackStop() override {}
    void SetPlaybackRate(int32_t) override {}
    int32_t GetPlayTime() override { return playTime; }
    // Keeps the handed-over buffer address live, so the call is not optimised away in the
    // reference benchmark.
    void AddPlaybackBuffer(intptr_t a) override { benchmark::DoNotOptimize(a); }
    void AddPlaybackNull() override {}
    void ExportFileNext(intptr_t, int32_t) override {}
    void AktualizePeeks() override {}
    int32_t GetPeekLeft() override { return 0; }
    int32_t GetPeekRight() override { return 0; }
    yx::kit::Subscription onBufferFinished(std::function<void()> handler) override {
        // Handlers the player registers are stored in `finished`; nothing in this file fires them.
        return finished.watch(std::move(handler));
    }
    yx::kit::Observers<> finished;  // the stress asks for parts by its own calls
    int32_t ExportFileStart(const std::string&, bool) override { return 0; }
    int32_t GetExportError() override { return 0; }
    intptr_t GetAnimatorBuffer() override { return 0; }
    int32_t GetAnimatorBufferLen() override { return 0; }
    void booster(int32_t, int32_t) override {}
    void SetEqualizerGain(int32_t, double) override {}
    int32_t playTime = 0;
};

// One object serving nine ports with neutral answers: nothing active, no page shown, 22 visible
// bars, every message box answered Ok. None of them blocks or draws.
class EmptyEnvironment : public VisualiserPort,
                         public bench::QuietStudio,
                         public SongPort,
                         public SurfacePort,
                         public DrumPort,
                         public EffectRackPort,
                         public VisualiserRecordingPort,
                         public ToolHostPort,
                         public WidgetPort {
  public:
    bool active() override { return false; }
    void SetSongInfo(const std::string&) override {}
    void SetPlayTime(int32_t) override {}
    void StopUndExport(std::string_view) override {}
    // Both return a negative number, as opposed to a usable length or slot.
    int32_t DateiLaenge(const std::string&) override { return -1; }
    int32_t SampleImportieren(const std::string&, const std::string&, const std::string&, int16_t) override { return 0; }
    int32_t PlatzierungEinfuegen(int32_t, int32_t, int32_t) override { return -1; }
    void rebuildSampleList() override {}
    int32_t leftBar() override { return 0; }
    int32_t visibleBarCount() override { return 22; }
    int32_t trackOffset() override { return 0; }
    void setLeftBar(int32_t) override {}
    void arrangerNew() override {}
    void redBarShown(int32_t, int32_t) override {}
    int16_t elementState(int32_t) override { return 0; }
    void setElementNow(int32_t, int16_t) override {}
    bool pageActive(core::PageBit) override { return false; }
    void Textanzeige(std::string_view, std::string_view) override {}
    void ZeigeVU(core::VuPicture, double) override {}
    core::Answer MeldungsBox(core::TextSlot, uint32_t, core::TextSlot) override { return core::Answer::Ok; }
    void hourglass(bool) override {}
    void pauses(int32_t) override {}
    void log(std::string_view) override {}
    void DrumStop() override {}
    void DrumPreload() override {}
    void DrumPlay() override {}
    void DrumRec() override {}
    void Effektstop() override {}
    void fxOff() override {}
    void AnimatorAufnahmeStart() override {}
    void AnimatorAufnahmeStop() override {}
    bool scratchActive() override { return false; }
    void StopVocoderPlay() override {}
    void PlayAnzeige(bool) override {}
    void ScratchMainLoop() override {}
    void ReglerClose() override {}
    void SEClose() override {}
};

// 48 tracks, each with `perTrack` placements spread over the song, played one 4 ms tick
// (706 output bytes) per iteration.
struct PlaybackRun {
    // The player is created in the body, and members are initialised in declaration order, so
    // engine, stage, environment, cursor, song and playState all exist before their references are
    // handed to it.
    explicit PlaybackRun(int perTrack) : song(song::BuildEdition(song::EditionKind::Rilo4)) {
        ab = std::make_unique<SongPlayer>(
            song, playState,
            PlayerNeighbours{engine, stageRef, environment, environment, environment, environment,
                             environment, environment, environment, environment, environment},
            cursor.neighbours());
        // Sample 10200 is a one-bar library entry with a path and state set; every placement
        // refers to it.
        song.library.Takte[10200] = 1;
        song.library.setLibraryState(10200, 99);
        song.library.Pfad[10200] = "c:\\waves\\s.wav";
        // With 100 per track the spacing is 1200, and with 2500 it is 48. Adding t offsets each
        // track by one unit, so no two tracks share positions.
        const int spacing = 120000 / perTrack;
        for (int t = 0; t < 48; ++t) {
            auto& s = song.Spuren[static_cast<size_t>(t)];
            for (int i = 0; i < perTrack; ++i) {
                auto& p = s.Slots[static_cast<size_t>(i)];
                p.Pos = i * spacing + t;
                p.SampleNr = 10200;
            }
            s.Anzahl = perTrack;
        }
        // Starts playback so that the first timed tick already finds a playing song.
        start();
    }
    void start() {
        ab->PlayInit("Normal");
        // Set after PlayInit on every restart, since PlayInit may reset it.
        PlayerInternals::of(*ab).ZeitWechselZaehler = 3;
        // Output time starts from zero again so each run begins at the song's start.
        stageRef.playTime = 0;
    }
    void tick() {
        // Advances the reported output time by one tick's 706 bytes before the player asks for it.
        stageRef.playTime += 706;
        ab->PlayUpdate(0);
        ab->PlayBufferUpdate();
        // When the player reaches the end and stops, it is restarted, so every iteration times a
        // playing tick.
        if (playState.Spielt == PlayState::Stopped) start();
    }
    EmptyEngine engine;
    EmptyEndstufe stageRef;
    EmptyEnvironment environment;
    fake::UnwatchedCursor cursor;
    song::SongContext song;
    PlaybackState playState;
    std::unique_ptr<SongPlayer> ab;
};

void BM_Tick(benchmark::State& state) {
    static PlaybackRun* runOnce = nullptr;
    // A fresh run for each argument is built before the timed loop and freed after it.
    runOnce = new PlaybackRun(static_cast<int>(state.range(0)));
    for (auto _ : state) runOnce->tick();
    delete runOnce;
}
BENCHMARK(BM_Tick)->Arg(100)->Arg(2500);

// Reference: one plain pass over every placement position of the 48 tracks (what a tick
// would cost without narrowing the search).
void BM_TickReferenceFullPass(benchmark::State& state) {
    // Built only to reuse the same song data; construction happens outside the timed loop.
    PlaybackRun runOnce(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int64_t total = 0;
        for (int t = 0; t < 48; ++t) {
            const auto& s = runOnce.song.Spuren[static_cast<size_t>(t)];
            // Sums every position so each placement is actually read, the scan a tick would do
            // without narrowing.
            for (int i = 0; i < s.Anzahl; ++i) total += s.Slots[static_cast<size_t>(i)].Pos;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TickReferenceFullPass)->Arg(100)->Arg(2500);

void BM_BufferFinished(benchmark::State& state) {
    PlaybackRun runOnce(100);
    // Calls the player's handler directly, not through the stage's observers.
    for (auto _ : state) runOnce.ab->BufferFinished();
}
BENCHMARK(BM_BufferFinished);

// Reference: an indirect call and an atomic increment, the least a handler can do.
void BM_BufferFinishedReference(benchmark::State& state) {
    std::atomic<int32_t> counter{0};
    EmptyEndstufe stageRef;
    EndstufePort* p = &stageRef;
    for (auto _ : state) {
        // An acquire-release increment and one virtual call per iteration. k % 4 cycles through
        // four addresses, each 226800 above the previous one, starting at 0x100000.
        const int32_t k = counter.fetch_add(1, std::memory_order_acq_rel);
        p->AddPlaybackBuffer(0x100000 + static_cast<intptr_t>(k % 4) * 226800);
    }
}
BENCHMARK(BM_BufferFinishedReference);

std::string tenKilobytes() {
    ParameterStore s;
    // Keeps adding keys until the store's text reaches 10240 bytes; how many keys that takes
    // depends on the store's text format.
    for (int i = 0; s.text().size() < 10240; ++i) s.Set("K_KEY_" + std::to_string(i), std::to_string(i * 37));
    return s.text();
}

// The effect page's set-up: 60 reads and writes on a 10 KB store.
void BM_Store60(benchmark::State& state) {
    // The text is built once outside timing and loaded into a store, so iterations start from the
    // same content.
    const std::string text = tenKilobytes();
    ParameterStore s;
    s.setText(text);
    int n = 0;
    for (auto _ : state) {
        // 30 Get plus 30 Set make the 60 operations. Keys are (i·7 + n) % 200, so with n = 0 they
        // run 0, 7, 14 … and i = 29 wraps to 3.
        for (int i = 0; i < 30; ++i) {
            const std::string k = "K_KEY_" + std::to_string((i * 7 + n) % 200);
            benchmark::DoNotOptimize(s.Get(k));
            // The written value changes from one iteration to the next, so each Set really alters
            // the text.
            s.Set(k, std::to_string(n + i));
        }
        // Shifts which keys the next iteration touches.
        ++n;
    }
}
BENCHMARK(BM_Store60);

// Reference: 60 plain byte searches for the same keys over the same text.
void BM_Store60Reference(benchmark::State& state) {
    const std::string text = tenKilobytes();
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            // Each key is searched with the same fixed suffix appended: 60 finds on a text that
            // never changes, with no writes.
            const std::string k = "K_KEY_" + std::to_string((i * 7 + n) % 200) + "#\xB0_#";
            benchmark::DoNotOptimize(text.find(k));
        }
        ++n;
    }
}
BENCHMARK(BM_Store60Reference);

}  // namespace
}  // namespace yx::playback
