// The first start and the play control in the running program: on a copy of the stage,
// headless, the first start copies the components into the system folder and registers
// them there, and ends on the arranger page with the start mix loaded and the record button
// 172 armed; a scripted click on Play starts the start mix (its sound reaches the virtual
// device), a click on Stop (or on Play again, in the second run) stops it, and Play shows
// its lit look while it plays. The second start copies nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/song/ui/sample_list.h"
#include "platform/com/classes.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sys/registry.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// The song plays at least kPlayForMs; on a loaded machine its first sound may reach the device
// later, so it plays on until the device has sounded or kPlayLongestMs passed.
constexpr int64_t kPlayForMs = 1500, kPlayLongestMs = 8000;
constexpr auto kClickPatience = std::chrono::seconds(180);

// The window point at the centre of an element.
gui::Point elementCentre(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}

int32_t elementValue(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    return e ? e->Wert : -1;
}

// What one run saw at the end of the start and around the clicks.
struct StartAndPlay {
    bool started = false, mainPage = false, armed = false;
    std::string mixName;
    int32_t placements = -1;
    std::string failure;
    int64_t pacedAtPlay = 0, pacedAtStop = 0;
    int32_t playLitWhilePlaying = -1, playAfterStop = -1;
    bool done = false;
    // What the device played since the run began, taken while the song plays.
    std::vector<int16_t> heard;
};

// Starts the program on the stage, waits for StartFertig, clicks Play, lets the song play,
// then stops it with a click on Stop (or on Play when stopWithPlay).
StartAndPlay runPlayAndStop(const testing::StageCopy& stage, bool stopWithPlay) {
    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    SampleListBinding* sampleList = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { sampleList = &b; });
    enum class Step { WaitForStart, PlayClicked, Playing, StopClicked, Done } step = Step::WaitForStart;
    StartAndPlay r;
    const auto giveUp = std::chrono::steady_clock::now() + kClickPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        switch (step) {
            case Step::WaitForStart: {
                if (!k.startup.StartFertig) return;
                r.started = true;
                auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
                r.mainPage = pages && (pages->scene().state().SeitenMaske &
                                       core::pageBitNumber(core::PageBit::Main)) != 0;
                r.armed = elementValue(k, core::elementNumber(core::Element::ArmLast)) == 1;
                if (song::ui::SampleList* list = sampleList ? &sampleList->list() : nullptr) {
                    const song::SongContext& song = list->songContext();
                    r.mixName = song.currentMixFile;
                    r.placements = 0;
                    for (const song::Spur& t : song.Spuren) r.placements += t.Anzahl;
                }
                const gui::Point play = elementCentre(k, core::elementNumber(core::Element::PlayButton));
                if (play.x < 0) return end("no play element");
                gui::headless::click(play.x, play.y);
                step = Step::PlayClicked;
                return;
            }
            case Step::PlayClicked:
                if (k.playbackState.Spielt != playback::PlayState::Playing) return;
                r.pacedAtPlay = pacer.pacedMs();
                step = Step::Playing;
                return;
            case Step::Playing: {
                if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the song stopped by itself");
                {
                    std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                    r.heard.insert(r.heard.end(), more.begin(), more.end());
                }
                const int64_t played = pacer.pacedMs() - r.pacedAtPlay;
                const bool sounded = testing::soundsFrom(r.heard, r.pacedAtPlay);
                if (played < kPlayForMs || (!sounded && played < kPlayLongestMs)) return;
                r.playLitWhilePlaying = elementValue(k, core::elementNumber(core::Element::PlayButton));
                const gui::Point stop = elementCentre(k, stopWithPlay ? 61 : 59);
                gui::headless::click(stop.x, stop.y);
                step = Step::StopClicked;
                return;
            }
            case Step::StopClicked:
                if (k.playbackState.Spielt != playback::PlayState::Stopped) return;
                r.pacedAtStop = pacer.pacedMs();
                r.playAfterStop = elementValue(k, core::elementNumber(core::Element::PlayButton));
                step = Step::Done;
                r.done = true;
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    return r;
}

// The modification times of the system folder's files, by name.
std::vector<std::pair<std::string, fs::file_time_type>> systemFolderFiles(const testing::StageCopy& stage) {
    std::vector<std::pair<std::string, fs::file_time_type>> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(stage.root()) / "WINDOWS" / "SYSTEM", ec))
        if (e.is_regular_file()) v.emplace_back(e.path().filename().string(), e.last_write_time());
    std::sort(v.begin(), v.end());
    return v;
}

TEST(ProgramInput, ClicksOnPlayAndStopPlayAndStopTheStartMix) {
    testing::StageCopy stage(testing::StartKind::First);
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;

    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second start, stopped with Play" : "first start, stopped with Stop");
        const auto before = systemFolderFiles(stage);
        (void)snd::virtualBackend().takeRecorded();
        const StartAndPlay r = runPlayAndStop(stage, second);
        ASSERT_TRUE(r.done) << r.failure;
        EXPECT_TRUE(r.mainPage) << "the arranger page is shown";
        EXPECT_TRUE(r.armed) << "172 is armed";
        EXPECT_TRUE(r.mixName.size() >= 9 && kit::equalText(r.mixName.substr(r.mixName.size() - 9), "Start.mix"))
            << r.mixName;
        EXPECT_GT(r.placements, 0);
        EXPECT_NE(r.playLitWhilePlaying, 0) << "play is lit while the song plays";
        EXPECT_EQ(r.playAfterStop, 0) << "play is passive after stop";

        // What the device played between the two clicks is the song, not silence.
        std::vector<int16_t> heard = r.heard;
        const std::vector<int16_t> rest = snd::virtualBackend().takeRecorded();
        heard.insert(heard.end(), rest.begin(), rest.end());
        const size_t from = static_cast<size_t>(r.pacedAtPlay * 441 / 10) * 2;
        const size_t to = std::min(heard.size(), static_cast<size_t>(r.pacedAtStop * 441 / 10) * 2);
        ASSERT_LT(from, to);
        EXPECT_TRUE(std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(from),
                                heard.begin() + static_cast<std::ptrdiff_t>(to), [](int16_t v) { return v != 0; }));

        const auto after = systemFolderFiles(stage);
        if (!second) {
            // The first start copied the components, and the output stage is registered there.
            const auto has = [&](const char* name) {
                return std::any_of(after.begin(), after.end(), [&](const auto& f) { return f.first == name; });
            };
            EXPECT_TRUE(has("libYx_Endstufe.so"));
            EXPECT_TRUE(has("libdspkern.so"));
            EXPECT_TRUE(has("regsvr32"));
            sys::regReload();
            const auto endstufe = com::findClass("YX_ENDSTUFELib.Yx_Endstufe");
            ASSERT_TRUE(endstufe);
            EXPECT_NE(kit::lcase(endstufe->library).find("windows"), std::string::npos) << endstufe->library;
        } else {
            EXPECT_EQ(after, before) << "the second start copies nothing";
        }
    }
}

}  // namespace
}  // namespace yx::app
