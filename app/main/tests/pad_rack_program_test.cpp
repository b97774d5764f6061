// The pads' own effect rack in the running program, Rilo4 edition, headless on a copy of the
// stage: a click on the pad page's button shows the page with the rack; clicks on the rack's
// echo switch and first EQ preset reach the effect rack with the pad numbers, which store
// their settings with the mix under the "Drum" keys (the effect page's keys stay untouched).
// In the default edition the pad page shows the equaliser control on its form, drawn whole.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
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

bool clickElement(ui::StartContext& k, int32_t onr) {
    const gui::Point p = testing::elementCentre(k, onr);
    if (p.x < 0) return false;
    gui::headless::click(p.x, p.y);
    return true;
}

struct PadPageRun {
    int exitCode = -1;
    std::string failure;  // empty when every step ran
};

// Runs the program on the stage and opens the pad page: once the start is done, a click on
// the page's button; then, while the page is shown, `onPage` on every pass until it returns
// true or names a failure, which ends the run.
using PageStep = std::function<bool(ui::StartContext&, std::string& failure)>;
PadPageRun runOnThePadPage(const testing::StageCopy& stage, const std::vector<std::string>& options,
                           const PageStep& onPage) {
    PadPageRun r;
    bool clicked = false, done = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (done) return;
        const auto end = [&](std::string why) {
            r.failure = std::move(why);
            done = true;
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp)
            return end(clicked ? "gave up on the pad page" : "gave up before the pad page");
        if (!k.startup.StartFertig) return;
        if (!clicked) {
            if (!clickElement(k, core::elementNumber(core::Element::PadsButton)))
                return end("no pad page button");
            clicked = true;
            return;
        }
        if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Pads))) return;
        std::string failure;
        const bool finished = onPage(k, failure);
        if (!failure.empty() || finished) end(failure);
    });
    r.exitCode = stage.run(hooks, options);
    if (!done && r.failure.empty()) r.failure = "the run ended before its steps did";
    return r;
}

TEST(PadRackProgram, RackClicksOnThePadPageStoreTheDrumSettingsInRilo4) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    enum class Step { Echo, EchoClicked, PresetClicked } step = Step::Echo;
    std::string drumEcho, drumEq, drumBand0, effectEcho;
    std::string effectEchoBefore;
    int32_t echoBefore = -1, echoState = -1, passes = 0;
    const auto click = [&](ui::StartContext& k, int32_t onr) {
        passes = 0;
        return clickElement(k, onr);
    };
    const PadPageRun r = runOnThePadPage(stage, {"--title", "Rilo Yaxo4"}, [&](ui::StartContext& k, std::string& failure) {
        switch (step) {
            case Step::Echo:
                echoBefore = k.pages->elementValue(core::elementNumber(core::Element::RackEchoSwitch));
                effectEchoBefore = k.parameterStores.GetEinstellung("Echo");
                if (!click(k, core::elementNumber(core::Element::RackEchoSwitch)))
                    failure = "no echo switch on the pad page";
                step = Step::EchoClicked;
                return false;
            case Step::EchoClicked:
                if (++passes < 3) return false;  // the click's press and release are handled
                echoState = k.pages->elementValue(core::elementNumber(core::Element::RackEchoSwitch));
                drumEcho = k.parameterStores.GetMixParameter("DrumEcho");
                effectEcho = k.parameterStores.GetEinstellung("Echo");
                if (!click(k, core::elementNumber(core::Element::RackPresetFirst)))
                    failure = "no EQ preset on the pad page";
                step = Step::PresetClicked;
                return false;
            case Step::PresetClicked:
                if (++passes < 3) return false;
                drumEq = k.parameterStores.GetMixParameter("DrumEQ");
                drumBand0 = k.parameterStores.GetMixParameter("DrumEQ0");
                return true;
        }
        return true;
    });
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.failure, "");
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

    bool formShown = false;
    int32_t formWidth = 0, formHeight = 0, controlWidth = -1, controlHeight = -1;
    int32_t panelPixels = 0, knobPixels = 0, pixels = 0, passes = 0;
    const PadPageRun r = runOnThePadPage(stage, {}, [&](ui::StartContext& k, std::string& failure) {
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        if (!player) {
            failure = "no playback binding";
            return true;
        }
        playback::ToolSwitch& sw = player->tools().tools();
        const gui::HWND form = sw.form(playback::ToolForm::Eq).hWnd();
        // The page switches the equaliser on as it comes up; then its paint is handled.
        formShown = form != 0 && gui::isVisible(form);
        if (!formShown || ++passes < 3) return false;
        const gdi::Rect client = gui::clientRect(form);
        formWidth = client.right - client.left;
        formHeight = client.bottom - client.top;
        const com::Ref<com::Object>& eq = sw.hostedControl(playback::ToolForm::Eq);
        if (com::Control* c = eq ? eq->asControl() : nullptr) {
            controlWidth = c->bounds().width;
            controlHeight = c->bounds().height;
        }
        if (const gdi::SurfacePtr frame = gui::composeFrame(form)) {
            // The control's default look: panel 0x302820, knobs 0xE0E0E0 (Windows colours).
            for (int32_t y = 0; y < frame->height; ++y)
                for (int32_t x = 0; x < frame->width; ++x) {
                    const gdi::ColorRef c = frame->getColor(x, y);
                    ++pixels;
                    panelPixels += c == 0x302820 ? 1 : 0;
                    knobPixels += c == 0xE0E0E0 ? 1 : 0;
                }
        }
        return true;
    });
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.failure, "") << (formShown ? "" : "the equaliser's form was never shown");
    ASSERT_GT(formWidth, 0);
    EXPECT_EQ(controlWidth, formWidth);
    EXPECT_EQ(controlHeight, formHeight);
    EXPECT_GT(panelPixels, pixels / 2);
    EXPECT_GT(knobPixels, 10 * 4) << "ten knobs";
}

}  // namespace
}  // namespace yx::app
