// The pads' own effect rack in the running program, Rilo4 edition, headless on a copy of the
// stage: a click on the pad page's button shows the page with the rack; clicks on the rack's
// echo switch and first EQ preset reach the effect rack with the pad numbers, which store
// their settings with the mix under the "Drum" keys (the effect page's keys stay untouched).
// In the default edition the pad page shows the equaliser control on its form, drawn whole.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/com/control.h"
#include "platform/gui/draw/gdi.h"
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

// The equaliser's form on the pad page holds the control at the form's whole size, and what
// the form shows is the control's picture: its panel with the ten bands' knobs, not the empty
// form behind a control of no size.
TEST(PadRackProgram, ThePadPageShowsTheEqualiserControlDrawnOverItsWholeForm) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    enum class Step { WaitForStart, PageClicked, Done } step = Step::WaitForStart;
    std::string failure;
    bool formShown = false;
    int32_t formWidth = 0, formHeight = 0, controlWidth = -1, controlHeight = -1;
    int32_t panelPixels = 0, knobPixels = 0, pixels = 0, passes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ProgramHooks hooks;
    hooks.everyPass = [&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        if (!k.startup.StartFertig) return;
        if (step == Step::WaitForStart) {
            const gui::Point p = testing::elementCentre(k, kPadsButton);
            if (p.x < 0) return end("no pad page button");
            gui::headless::click(p.x, p.y);
            step = Step::PageClicked;
            return;
        }
        if (!k.seiten->SeiteAktiv(kPadPage)) return;
        auto* player = dynamic_cast<PlaybackBinding*>(k.playbackServices.get());
        if (!player) return end("no playback binding");
        playback::ToolSwitch& sw = player->tools().tools();
        const gui::HWND form = sw.form(playback::ToolForm::Eq).hWnd();
        // The page switches the equaliser on as it comes up; then its paint is handled.
        formShown = form != 0 && gui::isVisible(form);
        if (!formShown || ++passes < 3) return;
        const gdi::Rect client = form ? gui::clientRect(form) : gdi::Rect{};
        formWidth = client.right - client.left;
        formHeight = client.bottom - client.top;
        const com::Ref<com::Object>& eq = sw.hostedControl(playback::ToolForm::Eq);
        if (com::Control* c = eq ? eq->asControl() : nullptr) {
            controlWidth = c->bounds().width;
            controlHeight = c->bounds().height;
        }
        if (const gdi::SurfacePtr frame = form ? gui::composeFrame(form) : nullptr) {
            // The control's default look: panel 0x302820, knobs 0xE0E0E0 (Windows colours).
            for (int32_t y = 0; y < frame->height; ++y)
                for (int32_t x = 0; x < frame->width; ++x) {
                    const gdi::ColorRef c = frame->getColor(x, y);
                    ++pixels;
                    panelPixels += c == 0x302820 ? 1 : 0;
                    knobPixels += c == 0xE0E0E0 ? 1 : 0;
                }
        }
        step = Step::Done;
        ui::Schluss(k);
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "") << (formShown ? "" : "the equaliser's form was never shown");
    ASSERT_TRUE(formShown);
    ASSERT_GT(formWidth, 0);
    EXPECT_EQ(controlWidth, formWidth);
    EXPECT_EQ(controlHeight, formHeight);
    EXPECT_GT(panelPixels, pixels / 2);
    EXPECT_GT(knobPixels, 10 * 4) << "ten knobs";
}

}  // namespace
}  // namespace yx::app
