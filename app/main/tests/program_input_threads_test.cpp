// The play control in the running program: on a copy of the stage, headless, a scripted
// click on the arranger page's Play button starts the start mix (its sound reaches the
// virtual device), a click on Stop stops it, and Play shows its lit look while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main/page_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kPlayForMs = 1500;
constexpr auto kClickPatience = std::chrono::seconds(180);

// The window point at the centre of an element.
gui::Point elementCentre(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(k.seiten.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}

int32_t elementWert(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(k.seiten.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    return e ? e->Wert : -1;
}

TEST(ProgramInput, ClicksOnPlayAndStopPlayAndStopTheStartMix) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;

    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    enum class Step { WaitForStart, PlayClicked, Playing, StopClicked, Done } step = Step::WaitForStart;
    std::string failure;
    int64_t pacedAtPlay = 0, pacedAtStop = 0;
    int32_t playLitWhilePlaying = -1, playAfterStop = -1;
    const auto giveUp = std::chrono::steady_clock::now() + kClickPatience;
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop("Normal");
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        switch (step) {
            case Step::WaitForStart: {
                if (!k.startup.StartFertig) return;
                const gui::Point play = elementCentre(k, 61);
                if (play.x < 0) return end("no play element");
                gui::headless::click(play.x, play.y);
                step = Step::PlayClicked;
                return;
            }
            case Step::PlayClicked:
                if (k.playbackState.Spielt != playback::PlayState::Playing) return;
                pacedAtPlay = pacer.pacedMs();
                step = Step::Playing;
                return;
            case Step::Playing: {
                if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the song stopped by itself");
                if (pacer.pacedMs() - pacedAtPlay < kPlayForMs) return;
                playLitWhilePlaying = elementWert(k, 61);
                const gui::Point stop = elementCentre(k, 59);
                gui::headless::click(stop.x, stop.y);
                step = Step::StopClicked;
                return;
            }
            case Step::StopClicked:
                if (k.playbackState.Spielt != playback::PlayState::Stopped) return;
                pacedAtStop = pacer.pacedMs();
                playAfterStop = elementWert(k, 61);
                step = Step::Done;
                return end("");
            case Step::Done: return;
        }
    };
    const int rc = stage.run(hooks);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(step, Step::Done) << failure;
    EXPECT_NE(playLitWhilePlaying, 0) << "play is lit while the song plays";
    EXPECT_EQ(playAfterStop, 0) << "play is passive after stop";

    // What the device played between the two clicks is the song, not silence.
    const std::vector<int16_t> heard = snd::virtualBackend().takeRecorded();
    const size_t from = static_cast<size_t>(pacedAtPlay * 441 / 10) * 2;
    const size_t to = std::min(heard.size(), static_cast<size_t>(pacedAtStop * 441 / 10) * 2);
    ASSERT_LT(from, to);
    EXPECT_TRUE(std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(from),
                            heard.begin() + static_cast<std::ptrdiff_t>(to), [](int16_t v) { return v != 0; }));
}

}  // namespace
}  // namespace yx::app
