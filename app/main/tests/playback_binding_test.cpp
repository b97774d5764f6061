// The program's playback seam on the real engine and output stage: a headless context with
// the demo library and its start mix plays through the main loop's tick on the virtual
// sound device. Only counts and contents are checked, never how long anything took.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/core/command_words.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/playback/testing/recording_song_take.h"
#include "app/ui/commands/testing/recording_command_ports.h"
#include "app/ui/start/testing/recording_seams.h"
#include "app/ui/start/testing/recording_context.h"
#include "app/ui/widgets/testing/recording_widget_object.h"
#include "app/main/dialog_binding.h"
#include "app/main/library_binding.h"
#include "app/main/engine_binding.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/feature_list.h"
#include "app/playback/progress_window.h"
#include "app/song/file_dialogs.h"
#include "app/main/song_tables.h"
#include "app/main/arranger_wiring.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/playback/ports_real.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#ifdef YX_ANIMOCX_LIBRARY
#include "controls/animocx/tests/fake_animation_handle.h"
#endif
#include "platform/com/control.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/gui/gui.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/tests/eventually.h"
#include "app/song/testing/fake_dialogs.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/testing/quiet_drag_ports.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

struct Counter {
    std::atomic<int32_t> events{0}, parts{0}, loudParts{0};
};

class CountingEngine : public playback::Zul32d5Engine {
  public:
    CountingEngine(Counter& z, playback::EndstufePort& stage) : Zul32d5Engine(stage), z_(z) {}
    int32_t APlay(int32_t sampleId, int32_t handle, int32_t handle2, int32_t dataLength, int32_t dataOffset,
                  int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                  int32_t volume) override {
        z_.events.fetch_add(1, std::memory_order_relaxed);
        return Zul32d5Engine::APlay(sampleId, handle, handle2, dataLength, dataOffset, stateWord, fileName, track,
                                      start, length, skip, volume);
    }

  private:
    Counter& z_;
};

// Runs on the stage's worker: looks at the ring part before the stage copies it.
class CountingEndstufe : public playback::EndstufeControl {
  public:
    explicit CountingEndstufe(Counter& z) : EndstufeControl(kEndstufeProgId), z_(z) {}
    void AddPlaybackBuffer(intptr_t address) override {
        const auto* p = reinterpret_cast<const int16_t*>(address);
        if (p != nullptr && std::any_of(p, p + playback::kRingTeilBytes / 2, [](int16_t v) { return v != 0; }))
            z_.loudParts.fetch_add(1, std::memory_order_relaxed);
        z_.parts.fetch_add(1, std::memory_order_relaxed);
        EndstufeControl::AddPlaybackBuffer(address);
    }
    void AddPlaybackNull() override {
        z_.parts.fetch_add(1, std::memory_order_relaxed);
        EndstufeControl::AddPlaybackNull();
    }

  private:
    Counter& z_;
};

class PlaybackBindingTest : public com::testing::ComRoot {
  protected:
    void SetUp() override {
        ComRoot::SetUp();
        const fs::path stage = YX_STAGE_DIR;
        for (const char* f : {"Yaxo/zul/rilo30", "Yaxo/zul/rilo30.inf", "Yaxo/zul/rilo30sk1", "mix/Start.mix"})
            if (!fs::exists(stage / f)) GTEST_SKIP() << "the demo library is not generated: " << f;
        for (const char* folder : {"Yaxo/zul", "mix", "WINDOWS", "d_yaxo3"}) fs::create_directories(root_ / folder);
        // The sample archives are only read: linked, not copied.
        for (const char* f : {"Yaxo/zul/rilo30", "Yaxo/zul/rilo30sk1"}) linkOrCopy(stage / f, root_ / f);
        for (const char* f : {"Yaxo/zul/rilo30.inf", "mix/Start.mix"}) fs::copy_file(stage / f, root_ / f);
        ASSERT_TRUE(com::registerLibrary(place(YX_ENDSTUFE_LIBRARY, sys::programFolder(), "Yx_Endstufe")).isOk());
        ASSERT_TRUE(com::registerLibrary(place(YX_DSPKERN_LIBRARY, sys::programFolder(), "yx_dspkern")).isOk());
#ifdef YX_ANIMOCX_LIBRARY
        ASSERT_TRUE(com::registerLibrary(place(YX_ANIMOCX_LIBRARY, sys::programFolder(), "Yx_AnimOcx2")).isOk());
#endif
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset());

        k.config.WindowsOrdner = "c:\\WINDOWS\\";
        k.config.YaxoOrdner = "c:\\Yaxo\\";
        k.config.BibliothekWurzel = "c:\\";
        SongTables& songTables = *k.adopt(std::make_unique<SongTables>(&k.parameterStores.MixParameter, k.config.ed));
        k.tableSet.put(songTables);
        songTables.create(k.config.ed);  // the start makes its tables before it opens the library
        pages = pageBinding(k, songTables);
        // The level meters draw on the page services' widgets: these have a quiet widget object.
        pagesSeat = k.pages.seat(pagesWithWidgets);
        sampleList = std::make_unique<SampleListBinding>(k, songTables, *pages);
        dialogControl = dialogBinding();
        auto playback = playbackBinding({k, songTables, *pages, *sampleList, dialogs, *dialogControl, progress}, [this] {
            PlaybackPorts ports = realPorts();
            auto stage = std::make_unique<CountingEndstufe>(counter);
            outputStage = stage.get();
            ports.engine = std::make_unique<CountingEngine>(counter, *stage);
            ports.endstufe = std::move(stage);
            return ports;
        });
        binding = playback.get();
        player = std::move(playback);
        arranger = arrangerWiring(k, songTables, *pages, *sampleList, *binding);
        k.librarySvc.put(*k.adopt(libraryBinding(k, songTables, *sampleList, *arranger, [](intptr_t) { return int32_t{0}; })));
        // The parts the program makes after the player: this composition's sample drag is
        // never driven.
        drag = std::make_unique<song::ui::SampleDrag>(sampleList->list(), dragPorts,
                                                      song::ui::SampleDragQuestions{[] {}, [] {}}, dragWindow);
        laterParts.push_back(binding->bindSampleDrag([this]() -> song::ui::SampleDrag& { return *drag; }));
        laterParts.push_back(binding->bindDragStep([] { return 0; }));
        laterParts.push_back(
            binding->bindSongTake([this]() -> playback::SongTakeRecorder& { return songTake; }));
        laterParts.push_back(binding->bindPageKeyPass([] { return false; }));
        // The features the player makes, as the program's list of features makes them.
        playerFeatures = std::make_unique<PlayerFeatures>(PlayerFeatureParts{
            *binding, k.features, dispatcher.commands, [this](int32_t bit) { return k.pages->SeiteAktiv(bit); },
            [this](ui::scene::ViewOnPage view) { return pages->scene().addView(std::move(view)); }});
        k.playbackServices.put(*player.get());
        k.engine.put(*k.adopt(engineBinding([this] { binding->PlaybackStop(); }, [this] { binding->afterAInit(); })));
        ctx = &songTables.context();
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override {
        if (k.audio.AudioBereit) {
            k.playbackServices->AllStop(core::stop_word::Normal);
            k.librarySvc->ArchiveSchliessen();
            k.engine->AStop();
            k.engine->AExit();
            k.engine->AEnd();
        }
        k.playbackServices.clear();
        arranger.reset();
        playerFeatures.reset();
        player.reset();
        drag.reset();
        sampleList.reset();
        pagesSeat.reset();
        pages.reset();
        dialogControl.reset();
        gui::shutdown();
        ComRoot::TearDown();
    }
    // The program's start: data folder, engine, library and the start mix.
    void starten() {
        k.config.DatenOrdner = k.librarySvc->DatenPfadSetzen();
        ui::AudioInit(k);
        ASSERT_TRUE(k.audio.AudioBereit);
        ab = &reach(binding).songPlayer();
        ASSERT_NE(ab, nullptr);
        ui::StartBibliothek(k, "aktiviere");
        ASSERT_NE(ctx->Archive.HauptArchiv, 0);
        ASSERT_TRUE(song::MixDateiLesen(*ctx, "c:\\mix\\Start.mix", k.config.DatenOrdner).reachedEnd);
    }

    // Recorded page services with a widget object of their own.
    struct PagesWithWidgets : ui::RecordingPageServices {
        ui::widgets::Grafik_FX& widgetObject() override { return widgets; }
        core::Layout layout;
        core::Edition edition = core::BuildEdition(core::EditionKind::Rilo3);
        // No element has a box and no picture loads: the meters are drawn on nothing.
        struct NoPages : ui::widgets::RecordingWidgetServices {
            std::optional<ui::widgets::ElementBox> elementBox(int32_t) override { return std::nullopt; }
            ui::pages::LoadedPicture ALoad(const std::string&) override { return {}; }
        } widgetServices;
        ui::widgets::WidgetObject widgets{widgetServices, layout, edition};
    };
    PagesWithWidgets pagesWithWidgets;
    ui::RecordingStartContext k;
    // What the program makes before the playback side.
    std::unique_ptr<PageBinding> pages;
    core::Connection pagesSeat;
    std::unique_ptr<SampleListBinding> sampleList;
    song::ui::testing::QuietDragPorts dragPorts;
    song::ui::testing::QuietDragWindow dragWindow;
    std::unique_ptr<song::ui::SampleDrag> drag;
    song::FakeDialogLibrary dialogs;
    std::unique_ptr<HostedDialogControl> dialogControl;
    playback::ClockProgressWindow progress;
    PlaybackBinding* binding = nullptr;
    std::unique_ptr<PlaybackBinding> player;
    std::unique_ptr<ArrangerWiring> arranger;
    std::vector<core::Connection> laterParts;
    // The dispatcher, which this composition's presses never reach.
    struct QuietDispatcher {
        explicit QuietDispatcher(core::FeatureRegistry& features)
            : commands(ui::commands::CommandContext{elements, edition, layout, song, state, play, engine, looks,
                                                   window, view, sound, features}) {}
        ui::pages::ElementTabelle elements;
        core::Edition edition;
        core::Layout layout;
        song::SongContext song{song::BuildEdition(song::EditionKind::Rilo3)};
        playback::PlaybackState state;
        playback::RecordingPlaybackServices play;
        ui::RecordingEngineServices engine;
        ui::commands::RecordingLooksPort looks;
        ui::commands::RecordingWindowPort window;
        ui::commands::RecordingSongViewPort view;
        ui::commands::RecordingSoundPort sound;
        ui::commands::ObjectCommands commands;
    };
    QuietDispatcher dispatcher{k.features};
    std::unique_ptr<PlayerFeatures> playerFeatures;
    // The take recorded with the song, which the visualiser page plugs in in the program.
    playback::RecordingSongTake songTake;
    song::SongContext* ctx = nullptr;
    playback::SongPlayer* ab = nullptr;
    playback::EndstufeControl* outputStage = nullptr;
    Counter counter;
};

TEST_F(PlaybackBindingTest, StartMixPlaysThroughTheTickIntoTheOutputStage) {
    starten();
    ASSERT_TRUE(ctx->Archive.engineStopped && ctx->Archive.engineStopped());
    ab->PlayInit("Normal");
    ASSERT_EQ(k.playbackState.Spielt, playback::PlayState::Playing);
    EXPECT_GT(counter.events.load(), 0);
    EXPECT_FALSE(ctx->Archive.engineStopped());  // reopening the archives now would pull them from under the engine

    // The main loop's tick; the virtual device hears 50 ms per tick, and the stage's worker
    // gets a moment to take what was heard (nothing here measures time).
    for (int tick = 0;
         tick < 20000 && k.playbackState.Spielt == playback::PlayState::Playing && counter.parts.load() < 5;
         ++tick) {
        ui::SchleifenDurchlauf(k);
        snd::virtualBackend().advanceFrames(2205);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(k.playbackState.Spielt, playback::PlayState::Playing);
    EXPECT_GE(counter.parts.load(), 5);  // both halves at the start, then one per half heard
    EXPECT_GT(counter.loudParts.load(), 0);
    const std::vector<int16_t> heardCount = snd::virtualBackend().takeRecorded();
    EXPECT_TRUE(std::any_of(heardCount.begin(), heardCount.end(), [](int16_t v) { return v != 0; }));

    k.playbackServices->AllStop(core::stop_word::Normal);
    EXPECT_EQ(k.playbackState.Spielt, playback::PlayState::Stopped);
    EXPECT_FALSE(ab->state().FeedAktiv);
    EXPECT_TRUE(ctx->Archive.engineStopped());
}

int32_t asLong(const com::Value& v) {
    return v.variant().longOr(-99999);
}

// The player's effect studio is the control created by its ProgID, hosted on its own window:
// it plays a sample, the song's AllStop stops it, its block ends reach the hosts' handler,
// and no do-nothing stand-in is reached.
TEST_F(PlaybackBindingTest, TheEffectStudioIsTheRealControlAndAllStopStopsIt) {
    sys::setDebugLog(true);
    starten();
    auto* studio = dynamic_cast<playback::EffectStudioControl*>(&reach(binding).effectStudio());
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(studio->present());
    com::ControlHost* host = studio->host();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->control(), nullptr) << "a windowed control, hosted";

    // The empty bar is this edition's: ApendEmpty(1) on a 500-sample sample gives
    // 500 + TaktBytes / 4 samples, as WriteFile without a header shows.
    const std::vector<int16_t> flat(500, 12800);
    ASSERT_TRUE(sys::writeFileAtomic("c:\\flat.pcm", flat.data(), flat.size() * 2));
    com::Value r;
    ASSERT_TRUE(host->call(35, &r, std::string("c:\\flat.pcm")).isOk());  // OpenFile
    ASSERT_EQ(asLong(r), 1);
    ASSERT_TRUE(host->call(45, &r, int16_t{1}).isOk());  // ApendEmpty
    ASSERT_EQ(asLong(r), 1);
    ASSERT_TRUE(host->call(44, &r, std::string("c:\\long.pcm"), com::Value::boolean(false)).isOk());  // WriteFile
    const auto written = sys::readWholeFile("c:\\long.pcm");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), 2u * (500 + static_cast<size_t>(k.config.ed.TaktBytes) / 4));

    // The effect page's preview plays it; the song's stop ends it.
    ASSERT_TRUE(host->call(35, &r, std::string("c:\\flat.pcm")).isOk());
    ASSERT_TRUE(host->call(34, nullptr, com::Value::boolean(true)).isOk());  // PlaybackLoop
    ASSERT_TRUE(host->call(32, nullptr).isOk());                           // PlaybackStart
    ASSERT_TRUE(yx::testing::eventually([&] { return host->call(50, &r).isOk() && asLong(r) == 12800; }));
    playback::PlayerInternals::of(*ab).EffektPlayerLaeuft = true;
    k.playbackServices->AllStop(core::stop_word::Normal);
    EXPECT_FALSE(ab->state().EffektPlayerLaeuft);
    ASSERT_TRUE(host->call(50, &r).isOk());  // PlaybackPeek: 0 once stopped
    EXPECT_EQ(asLong(r), 0);
    ASSERT_TRUE(host->call(51, &r).isOk());
    const int32_t stoppedAt = asLong(r);
    ASSERT_TRUE(host->call(51, &r).isOk());
    EXPECT_EQ(asLong(r), stoppedAt) << "nothing plays on";

    // Hosts share the one instance: block ends reach the handler given to the adapter, in
    // order, on this (the user-interface) thread.
    std::vector<int32_t> blocks;
    kit::Subscription watching = studio->onBlockEnd([&](int32_t block) { blocks.push_back(block); });
    ASSERT_TRUE(host->call(46, nullptr, com::Value::boolean(true), int32_t{4725}).isOk());  // SetFractionalMode
    ASSERT_TRUE(host->call(32, nullptr).isOk());
    EXPECT_TRUE(gui::runModal([&] { return blocks.size() >= 3; }));
    studio->PlaybackStop();
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(blocks.begin(), blocks.begin() + 3), (std::vector<int32_t>{0, 1, 2}));

    sys::setDebugLog(false);
    const auto bytes = sys::readWholeFile("c:\\log\\vdebug.txt");
    const std::string log = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    EXPECT_EQ(log.find("effect studio could not be created"), std::string::npos) << log;
}

// A style button of the special edition changes the base tempo: the song's edition, the
// player's bar and the effect studio's empty bar follow it. The demo library is the Rilo3
// one, so the editions are made special in place; the edition's other constants do not matter
// here.
TEST_F(PlaybackBindingTest, AStyleSetsTheBarOfThePlayerAndTheEffectStudio) {
    starten();
    auto* studio = dynamic_cast<playback::EffectStudioControl*>(&reach(binding).effectStudio());
    ASSERT_NE(studio, nullptr);
    com::ControlHost* host = studio->host();
    ASSERT_NE(host, nullptr);
    const std::vector<int16_t> flat(500, 12800);
    ASSERT_TRUE(sys::writeFileAtomic("c:\\flat.pcm", flat.data(), flat.size() * 2));
    // OpenFile, ApendEmpty(1), WriteFile without a header: the samples of one empty bar.
    auto emptyBar = [&]() -> int64_t {
        com::Value r;
        if (!host->call(35, &r, std::string("c:\\flat.pcm")).isOk() || asLong(r) != 1) return -1;
        if (!host->call(45, &r, int16_t{1}).isOk() || asLong(r) != 1) return -1;
        if (!host->call(44, &r, std::string("c:\\long.pcm"), com::Value::boolean(false)).isOk()) return -1;
        const auto written = sys::readWholeFile("c:\\long.pcm");
        return written ? static_cast<int64_t>(written->size() / 2) - 500 : -1;
    };
    EXPECT_EQ(emptyBar(), 75600);

    k.config.ed.Kind = core::EditionKind::Special;
    ctx->ed_.Kind = core::EditionKind::Special;
    struct StyleCase {
        int16_t style;
        int32_t barBytes;
    };
    for (const StyleCase f : {StyleCase{2, 470400}, StyleCase{4, 338688}, StyleCase{1, 302400}}) {
        binding->setStyle(f.style);
        EXPECT_EQ(k.config.ed.StilNummer, f.style);
        EXPECT_EQ(k.config.ed.TaktBytes, f.barBytes);
        EXPECT_EQ(ctx->ed().StilNummer, f.style);
        EXPECT_EQ(ctx->ed().TaktBytes, f.barBytes);
        EXPECT_EQ(ab->state().TaktBytes, f.barBytes);
        EXPECT_EQ(emptyBar(), f.barBytes / 4) << f.style;
    }
}

#ifdef YX_ANIMOCX_LIBRARY
// The player's visualiser port is the front control created by its ProgID, with the fake
// visualiser library loaded from the system folder as the visualiser host loads it. Not
// started, it stays inactive and hears nothing; started through the adapter, the library's
// thread reads the output stage's animator ring and rising play times of the song.
TEST_F(PlaybackBindingTest, TheVisualiserFrontFollowsTheSongOnceStarted) {
    starten();
    auto* front = dynamic_cast<playback::VisualiserFrontControl*>(&reach(binding).visualiser());
    ASSERT_NE(front, nullptr);
    ASSERT_TRUE(front->present());
    EXPECT_NE(front->window(), 0) << "a windowed control, hosted";
    const std::string ocx = place(YX_FAKE_ANIMATION, sys::systemFolder(), "animation2");
    const std::string library = ocx.substr(0, ocx.size() - 4) + ".dll";
    ctl::testing::FakeAnimation fake;
    ASSERT_TRUE(fake.open(library));
    ASSERT_TRUE(front->LoadAnimatorDll(library));
    ASSERT_NE(outputStage, nullptr);
    const intptr_t ring = outputStage->GetAnimatorBuffer();
    ASSERT_NE(ring, 0);
    front->SetSoundPointer(ring, outputStage->GetAnimatorBufferLen());
    ASSERT_TRUE(fake.startReader());
    auto play = [&](const std::function<bool()>& enough) {
        ab->PlayInit("Normal");
        for (int tick = 0; tick < 20000 && k.playbackState.Spielt == playback::PlayState::Playing && !enough(); ++tick) {
            ui::SchleifenDurchlauf(k);
            snd::virtualBackend().advanceFrames(2205);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        k.playbackServices->AllStop(core::stop_word::Normal);
    };
    auto songInfoCalls = [&] {
        const auto calls = fake.calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.starts_with("animationSetSongInfo("); });
    };

    const int32_t before = fake.seen().time;
    EXPECT_FALSE(front->active());
    counter.parts = 0;
    play([&] { return counter.parts.load() >= 5; });
    EXPECT_GE(counter.parts.load(), 5);
    EXPECT_EQ(fake.seen().time, before) << "nothing forwarded while not started";
    EXPECT_EQ(songInfoCalls(), 0);

    ASSERT_TRUE(front->StartAnimation());
    EXPECT_TRUE(front->active());
    std::vector<int32_t> times;
    play([&] {
        const int32_t t = fake.seen().time;
        if (t != before && (times.empty() || t != times.back())) times.push_back(t);
        return times.size() >= 4;
    });
    EXPECT_EQ(songInfoCalls(), 1) << "once, at the play start";
    ASSERT_GE(times.size(), 4u);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_LT(times.front(), times.back());
    const auto seen = fake.seen();
    EXPECT_EQ(seen.pointer, ring);
    EXPECT_EQ(seen.size, 141120);

    ASSERT_TRUE(front->StopAnimation());
    EXPECT_FALSE(front->active());
    fake.close();
}
#endif

// The parts made at the engine's start are there whole once it has started, and reached by
// nothing before: a composition that uses them too early ends the program naming the use,
// and so does a port factory that leaves a port out, naming the port.
TEST_F(PlaybackBindingTest, APartUsedBeforeTheEngineStartsOrAPortLeftOutEndsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(binding->engineStarted());
    EXPECT_DEATH((void)binding->playing(), "the playing parts used before the engine started");
    EXPECT_DEATH(binding->PlayInit(core::play_word::Normal), "PlayInit used before the engine started");
    // What a user or the shut-down reaches during the start-up stops nothing, and asks nothing
    // of the parts.
    binding->AllStop(core::stop_word::Normal);
    binding->SofortAus(core::stop_word::QuickSliderOnly);
    binding->PlaybackStop();
    EXPECT_FALSE(binding->engineStarted());

    struct Case {
        const char* port;
        std::function<void(PlaybackPorts&)> leaveOut;
    };
    const Case cases[] = {
        {"the engine port", [](PlaybackPorts& p) { p.engine.reset(); }},
        {"the output stage port", [](PlaybackPorts& p) { p.endstufe.reset(); }},
        {"the effect studio port", [](PlaybackPorts& p) { p.effectStudio.reset(); }},
        {"the visualiser port", [](PlaybackPorts& p) { p.visualiser.reset(); }},
    };
    SongTables& songTables = dynamic_cast<SongTables&>(*k.tableSet);
    for (const Case& c : cases) {
        auto partial = playbackBinding({k, songTables, *pages, *sampleList, dialogs, *dialogControl, progress}, [&c] {
            PlaybackPorts ports = realPorts();
            c.leaveOut(ports);
            return ports;
        });
        EXPECT_DEATH(partial->afterAInit(), std::string("the port factory left out ") + c.port) << c.port;
    }

    starten();
    EXPECT_TRUE(binding->engineStarted());
    EXPECT_EQ(&binding->playing().songPlayer(), ab);
}

}  // namespace
}  // namespace yx::app
