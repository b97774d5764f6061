// The pads' own effect rack in the running program, Rilo4 edition, headless on a copy of the
// stage: a click on the pad page's button shows the page with the rack; clicks on the rack's
// echo switch and first EQ preset reach the effect rack with the pad numbers, which store
// their settings with the mix under the "Drum" keys (the effect page's keys stay untouched).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/main/tests/program_harness.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

constexpr int32_t kPadsButton = 28, kPadPage = 4;
constexpr int32_t kPadEchoSwitch = 1761, kPadFirstPreset = 1284;

TEST(PadRackProgram, RackClicksOnThePadPageStoreTheDrumSettingsInRilo4) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    enum class Step { WaitForStart, PageClicked, EchoClicked, PresetClicked, Done } step = Step::WaitForStart;
    std::string failure;
    std::string drumEcho, drumEq, drumBand0, effectEcho;
    std::string effectEchoBefore;
    int32_t echoBefore = -1, echoState = -1, passes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ProgramHooks hooks;
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        auto click = [&](int32_t onr) {
            const gui::Point p = testing::elementCentre(k, onr);
            if (p.x < 0) return false;
            gui::headless::click(p.x, p.y);
            passes = 0;
            return true;
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        if (!k.startup.StartFertig) return;
        switch (step) {
            case Step::WaitForStart:
                if (!click(kPadsButton)) return end("no pad page button");
                step = Step::PageClicked;
                return;
            case Step::PageClicked:
                if (!k.seiten->SeiteAktiv(kPadPage)) return;
                echoBefore = k.seiten->elementValue(kPadEchoSwitch);
                effectEchoBefore = k.parameterStores.GetEinstellung("Echo");
                if (!click(kPadEchoSwitch)) return end("no echo switch on the pad page");
                step = Step::EchoClicked;
                return;
            case Step::EchoClicked:
                if (++passes < 3) return;  // the click's press and release are handled
                echoState = k.seiten->elementValue(kPadEchoSwitch);
                drumEcho = k.parameterStores.GetMixParameter("DrumEcho");
                effectEcho = k.parameterStores.GetEinstellung("Echo");
                if (!click(kPadFirstPreset)) return end("no EQ preset on the pad page");
                step = Step::PresetClicked;
                return;
            case Step::PresetClicked:
                if (++passes < 3) return;
                drumEq = k.parameterStores.GetMixParameter("DrumEQ");
                drumBand0 = k.parameterStores.GetMixParameter("DrumEQ0");
                step = Step::Done;
                ui::Schluss(k);
                return;
            case Step::Done: return;
        }
    };
    EXPECT_EQ(stage.run(hooks, {"--title", "Rilo Yaxo4"}), 0);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(step, Step::Done);
    // The echo switch changed, and its state went to the mix's drum key; the effect page's
    // own setting stayed as it was.
    EXPECT_NE(echoState, echoBefore);
    EXPECT_EQ(drumEcho, std::to_string(echoState));
    EXPECT_EQ(effectEcho, effectEchoBefore);
    // The preset switched the pads' equaliser on and wrote its first band from the preset.
    EXPECT_EQ(drumEq, "1");
    EXPECT_FALSE(drumBand0.empty());
}

}  // namespace
}  // namespace yx::app
