// Scripted mouse presses in the running program on the demo stage reach the widgets through
// the mouse routing: a press on the master volume slider's track steps it, and its
// new value reaches the slider's element through SetRegler; on the groove matrix page a
// press on a cell toggles it, and GetTaktLeds stores the matrix's rows in the drums' bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/drum_ports.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

constexpr auto kRoutingPatience = std::chrono::seconds(180);

using Bars = std::vector<playback::StepRow>;

Bars allBars(playback::DrumsPort& d) {
    Bars b;
    for (int t = 0; t < playback::kSongBars; ++t) b.push_back(d.matrix().steps(t));
    return b;
}

TEST(WidgetRoutingProgram, PressesReachTheMasterSliderAndTheGrooveMatrix) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());

    enum class Step { Start, SliderPressed, MatrixShown, CellPressed, Done } step = Step::Start;
    int32_t sliderBefore = -1, sliderAfter = -1, valueAfter = -2;
    ui::widgets::MatrixRows rowsBefore{}, rowsAfter{};
    Bars barsBefore, barsAfter;
    std::string failure;
    int settled = 0, waited = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kRoutingPatience;

    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Step::Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        auto& pages = static_cast<PageBinding&>(*k.pages);
        auto* playback = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ui::widgets::Grafik_FX* w = &pages.widgetObject();
        if (!k.startup.StartFertig || !w || !playback || !partsMade(playback)) return;
        // Quiet: no fade runs but the chosen group button's blink, which never ends (on a
        // loaded machine one of its fades can span every pass of a blink phase), and the step
        // lights of a running drum loop.
        const std::vector<int32_t>& fading = pages.drawing().queue().BlendWarteschlange();
        const auto stepLight = [](int32_t onr) {
            constexpr int32_t first = core::elementNumber(core::Element::StepLedBase);
            return onr >= first && onr <= first + 16;
        };
        if (std::any_of(fading.begin(), fading.end(),
                        [&](int32_t onr) { return !core::isGroupButton(onr) && !stepLight(onr); })) {
            settled = 0;
            return;
        }
        if (++settled < 3) return;
        const core::Layout& l = k.config.layout;
        const ui::pages::ElementEintrag* slider =
            pages.pages().element(core::elementNumber(core::Element::MasterVolume));
        switch (step) {
            case Step::Start: {
                if (!slider || slider->ReglerNr <= 0) return end("no master slider on the start page");
                sliderBefore = w->ReglerGetWert(slider->ReglerNr - 1);
                // The middle of the track's bottom row, away from the knob at the track's end
                // (the start value is an end value), so the press steps the slider.
                const gdi::Rect r = pages.elementRect(core::elementNumber(core::Element::MasterVolume));
                gui::headless::click(l.LayoutX + (r.left + r.right) / 2, l.LayoutY + r.bottom - 1);
                step = Step::SliderPressed;
                waited = 0;
                return;
            }
            case Step::SliderPressed:
                sliderAfter = w->ReglerGetWert(slider->ReglerNr - 1);
                if (sliderAfter == sliderBefore && ++waited < 20) return;
                valueAfter = slider->Wert;
                testing::switchPages(pages, {{30, "Matrixbild"}});
                step = Step::MatrixShown;
                return;
            case Step::MatrixShown: {
                if ((pages.scene().state().SeitenMaske & core::pageBitNumber(core::PageBit::Matrix)) == 0)
                    return end("the matrix page is not shown");
                const gdi::Rect area = pages.elementRect(core::elementNumber(core::Element::MatrixArea)),
                                led = pages.elementRect(core::elementNumber(core::Element::MatrixLed));
                if (area.right <= area.left || led.right <= led.left) return end("no matrix area");
                w->MatrixGetLeds(rowsBefore);
                barsBefore = allBars(reach(playback).drums());
                // The first cell of the first row.
                gui::headless::click(l.LayoutX + area.left + (led.right - led.left) / 2,
                                     l.LayoutY + area.top + (led.bottom - led.top) / 2);
                step = Step::CellPressed;
                waited = 0;
                return;
            }
            case Step::CellPressed:
                w->MatrixGetLeds(rowsAfter);
                if (rowsAfter == rowsBefore && ++waited < 20) return;
                barsAfter = allBars(reach(playback).drums());
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");

    // The slider stepped, and SetRegler handed the new value to its element.
    EXPECT_NE(sliderAfter, sliderBefore);
    EXPECT_EQ(valueAfter, sliderAfter);

    // One cell toggled, and exactly one bar of the drums took the matrix's rows.
    int changedBits = 0;
    for (size_t r = 0; r < rowsBefore.size(); ++r)
        changedBits += __builtin_popcount(static_cast<uint16_t>(rowsBefore[r] ^ rowsAfter[r]));
    EXPECT_EQ(changedBits, 1);
    ASSERT_EQ(barsAfter.size(), barsBefore.size());
    int changedBars = 0;
    for (size_t t = 0; t < barsAfter.size(); ++t)
        if (barsAfter[t] != barsBefore[t]) {
            ++changedBars;
            EXPECT_EQ(barsAfter[t], rowsAfter) << "bar " << t;
        }
    EXPECT_EQ(changedBars, 1);
}

}  // namespace
}  // namespace yx::app
