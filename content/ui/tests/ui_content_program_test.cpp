// The running program on the built stage starts on the generated page and language files:
// no message box, the element table equal to the master table, and the English title and
// quit question. In the Rilo4 edition the mixer shows 24 strips and slider 1928 scrolls them;
// the special edition draws its own page pictures; a dragged fader shows its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "app/core/element_ids.h"
#include "app/core/text_slots.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/step_wait.h"
#include "app/playback/mixer_controls.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets/widget_object.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "content/ui/ui_table.h"
#include "platform/gui/headless.h"

namespace yx::content::ui {
namespace {

TEST(UiContentProgram, TheStartRunsOnTheGeneratedFilesWithoutAMessage) {
    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    std::string error;
    const auto table = readTable(YX_UI_TABLE_DIR, error);
    ASSERT_TRUE(table) << error;

    gui::headless::clearRecords();
    int passes = 0;
    std::vector<std::string> mismatches, notes;
    std::string title, quit;
    app::ProgramHooks hooks;
    hooks.everyPass.subscribe([&](yx::ui::StartContext& k) {
        if (++passes == 3) yx::ui::Schluss(k);
    });
    hooks.afterRun.subscribe([&](yx::ui::StartContext& k) {
        auto& pages = static_cast<app::PageBinding&>(*k.pages).pages();
        notes = pages.notes();
        const int32_t factor = k.config.layout.Umrechnungsfaktor;
        for (const Element& e : table->elements) {
            const auto* el = pages.element(e.number);
            const bool sameGeometry = el && el->Breite() == (e.rect.w * factor + 18) / 40 &&
                                      el->Hoehe() == (e.rect.h * factor + 18) / 40 &&
                                      el->ZielX() == (e.rect.x * factor + 18) / 40;
            // The mixer strips and scroll slider this (the default) edition lacks are off its mixer
            // page, and the elements of the other editions off every page.
            const int32_t offMixer = e.pages & ~core::pageBitNumber(core::PageBit::Mixer);
            int32_t pagesShown = yx::ui::pages::onEditionsMixer(e.number, false) ? e.pages : offMixer;
            if (!e.editions.empty() && e.editions.find("Rilo3") == std::string::npos) pagesShown = 0;
            if (!el || el->Name != e.name || el->Seiten != pagesShown || !sameGeometry) mismatches.push_back(e.name);
        }
        title = k.texts->slotText(core::TextSlot::ProgramTitle);
        quit = k.texts->slotText(core::TextSlot::QuitQuestion);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(gui::headless::shownMessageBoxes().empty()) << gui::headless::shownMessageBoxes().front().text;
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " elements differ, first " << mismatches.front();
    EXPECT_EQ(title, "Yaxo");
    EXPECT_EQ(quit, "Quit Yaxo now?");
}

// The user's quick-help switch decides what a resting mouse shows. On: resting on the mixer
// button shows its quick help in the tooltip box, and moving on hides it. Off: a long rest
// shows nothing; switched on again (as the help window's check box does), the next rest on
// the same button shows the help. The special edition's style buttons are not there in this
// edition: resting where the first one would be shows no help of theirs.
struct QuickHelpCase {
    const char* name;
    bool switchedOn;
};

class QuickHelpSwitch : public ::testing::TestWithParam<QuickHelpCase> {};

TEST_P(QuickHelpSwitch, RestingTheMouseOnAnElementShowsItsQuickHelpOnlyWhenSwitchedOn) {
    const QuickHelpCase& c = GetParam();
    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    // The tooltip follows a rest of 600 ms; an off switch is judged after three times that.
    constexpr int64_t kLongRestMs = 1800;
    enum class Step { Start, Resting, SwitchedBackOn, Moved, Done } step = Step::Start;
    std::string failure, shown, expected;
    bool hiddenAfterMove = false, shownWhileOff = false;
    int64_t restSince = 0;
    int settled = 0, offPoint = 0;
    // Each step waits for its condition from the moment the one before it acted; the first
    // for the start to finish and its page to settle (no fade queued, no tooltip of the
    // start's pointer).
    app::testing::StepWait wait;
    app::ProgramHooks hooks;
    hooks.everyPass.subscribe([&](yx::ui::StartContext& k) {
        if (step == Step::Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            yx::ui::Schluss(k);
        };
        auto& pages = static_cast<app::PageBinding&>(*k.pages);
        if (wait.outlastedIn(int(step))) {
            if (step != Step::Start) return end(app::testing::StepWait::gaveUp("step " + std::to_string(int(step)) + " did not hold"));
            return end(app::testing::StepWait::gaveUp(
                std::string("the start did not settle (") + (k.startup.StartFertig ? "done, " : "not done, ") +
                std::to_string(pages.drawing().queue().BlendWarteschlange().size()) + " fades queued, a tooltip " +
                (pages.drawing().tooltipShown() ? "shown)" : "not shown)")));
        }
        if (!k.startup.StartFertig || !pages.drawing().queue().BlendWarteschlange().empty()) {
            settled = 0;
            return;
        }
        if (++settled < 3) return;
        const core::Layout& l = k.config.layout;
        const gdi::Rect r = pages.elementRect(core::elementNumber(core::Element::MixerButton));
        const int32_t midX = l.LayoutX + (r.left + r.right) / 2, midY = l.LayoutY + (r.top + r.bottom) / 2;
        bool& quickHelp = static_cast<app::SongTables&>(*k.tableSet).context().LibHeader.SchnellHilfe;
        switch (step) {
            case Step::Start: {
                if (pages.pages().onShownPage(core::elementNumber(core::Element::StyleFirst), 0xFFFF))
                    return end("a style button is on a page");
                quickHelp = c.switchedOn;
                // A tooltip of the start's resting pointer goes first: the pointer moves off,
                // each time to a point other than where it rests (a pointer that does not move
                // leaves its tooltip up).
                if (pages.drawing().tooltipShown()) {
                    offPoint = offPoint == 0 ? 1 : 0;
                    return gui::headless::mouseMove(l.LayoutX + 640 + offPoint, l.LayoutY + 400);
                }
                gui::headless::mouseMove(midX, midY);
                restSince = k.clockSvc->now();
                step = Step::Resting;
                return;
            }
            case Step::Resting:
                if (!c.switchedOn) {
                    shownWhileOff = shownWhileOff || pages.drawing().tooltipShown();
                    if (k.clockSvc->now() - restSince < kLongRestMs) return;
                    quickHelp = true;
                    gui::headless::mouseMove(midX + 1, midY);
                    step = Step::SwitchedBackOn;
                    return;
                }
                [[fallthrough]];
            case Step::SwitchedBackOn:
                if (!pages.drawing().tooltipShown()) return;
                shown = pages.drawing().tooltipText();
                gui::headless::mouseMove(l.LayoutX + 640, l.LayoutY + 400);
                step = Step::Moved;
                return;
            case Step::Moved:
                if (pages.drawing().tooltipShown() && pages.drawing().tooltipText() == shown) return;
                hiddenAfterMove = true;
                return end("");
            case Step::Done: return;
        }
    });
    std::string error;
    const auto table = readTable(YX_UI_TABLE_DIR, error);
    ASSERT_TRUE(table) << error;
    expected = table->element(core::elementNumber(core::Element::MixerButton))->help;
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_FALSE(shownWhileOff) << "a tooltip showed with quick help switched off";
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown, "Show or hide the mixer");
    EXPECT_TRUE(hiddenAfterMove);
}

INSTANTIATE_TEST_SUITE_P(UiContentProgram, QuickHelpSwitch,
                         ::testing::Values(QuickHelpCase{"On", true}, QuickHelpCase{"Off", false}),
                         [](const ::testing::TestParamInfo<QuickHelpCase>& info) { return info.param.name; });

TEST(UiContentProgram, TheRilo4MixerShows24StripsAndSlider1928ScrollsThem) {
    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    enum class Step { Start, MixerShown, Pressed, Done } step = Step::Start;
    std::string failure;
    bool scrollShown = false, lastRilo4Shown = false, beyondShown = true;
    int32_t offsetBefore = -1, offsetAfter = -1, sliderValue = -1, elementValue = -2;
    int settled = 0;
    app::testing::StepWait wait;
    app::ProgramHooks hooks;
    hooks.everyPass.subscribe([&](yx::ui::StartContext& k) {
        if (step == Step::Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            yx::ui::Schluss(k);
        };
        if (wait.outlastedIn(int(step)))
            return end(app::testing::StepWait::gaveUp("step " + std::to_string(int(step)) + " did not hold"));
        auto& pages = static_cast<app::PageBinding&>(*k.pages);
        auto* playback = dynamic_cast<app::PlaybackBinding*>(&k.playbackServices.get());
        yx::ui::widgets::Grafik_FX* w = &pages.widgetObject();
        playback::MixerControls* controls = playback ? &reach(playback).mixerControls() : nullptr;
        if (!k.startup.StartFertig || !w || !controls) return;
        if (!pages.drawing().queue().BlendWarteschlange().empty()) {
            settled = 0;
            return;
        }
        if (++settled < 3) return;
        const yx::ui::pages::ElementEintrag* scroll =
            pages.pages().element(core::elementNumber(core::Element::MixerScroll));
        switch (step) {
            case Step::Start:
                app::testing::switchPages(pages,
                                          {{core::elementNumber(core::Element::MixerButton), "Mixerbild"}});
                step = Step::MixerShown;
                return;
            case Step::MixerShown: {
                if ((pages.scene().state().SeitenMaske & yx::core::pageBitNumber(yx::core::PageBit::Mixer)) ==
                    0)
                    return end("the mixer is not shown");
                const int32_t mask = pages.scene().state().SeitenMaske;
                scrollShown =
                    pages.pages().onShownPage(core::elementNumber(core::Element::MixerScroll), mask);
                lastRilo4Shown =
                    pages.pages().onShownPage(core::elementNumber(core::Element::MixerVolumeLastRilo4), mask);
                beyondShown =
                    pages.pages().onShownPage(core::elementNumber(core::Element::MixerVolumeLast), mask);
                if (!scroll || scroll->ReglerNr <= 0) return end("slider 1928 was not made");
                offsetBefore = controls->mixerOffset;
                // A press on the track's far end steps the slider towards it.
                const gdi::Rect r = pages.elementRect(core::elementNumber(core::Element::MixerScroll));
                const core::Layout& l = k.config.layout;
                gui::headless::click(l.LayoutX + r.right - 2, l.LayoutY + (r.top + r.bottom) / 2);
                step = Step::Pressed;
                return;
            }
            case Step::Pressed:
                offsetAfter = controls->mixerOffset;
                if (offsetAfter == offsetBefore) return;
                sliderValue = w->ReglerGetWert(scroll->ReglerNr - 1);
                elementValue = scroll->Wert;
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks, {"--title", "Rilo Yaxo4"}), 0);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(scrollShown);
    EXPECT_TRUE(lastRilo4Shown);
    EXPECT_FALSE(beyondShown);
    // The press moved the slider; SetRegler took its value and scrolled the strips by it.
    EXPECT_EQ(offsetBefore, 0);
    EXPECT_GT(offsetAfter, 0);
    EXPECT_EQ(elementValue, sliderValue);
    int32_t expected = static_cast<int32_t>(std::lround(sliderValue * 24.0 / 32767));
    if (expected > 23) expected = 24;
    EXPECT_EQ(offsetAfter, expected);
}

// Dragging the master volume fader shows its value beside the knob, on the screen the user
// sees; letting go takes the value away and leaves the fader at its new value.
TEST(UiContentProgram, DraggingAFaderShowsItsValueUntilTheRelease) {
    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    enum class Step { Start, Pressed, Dragged, Released, Done } step = Step::Start;
    std::string failure;
    int settled = 0, labelAfterRelease = -1;
    int32_t valueBefore = -1, valueAfter = -1, pressX = 0, pressY = 0;
    gdi::Rect track{};
    gdi::SurfacePtr atRest;
    app::testing::StepWait wait;
    // The pixels of the fader's track much brighter than at rest (the value's figures), outside
    // the columns of the knob now and at rest (and the one either side its rounded place may take).
    int32_t restKnobLeft = 0;
    auto figures = [&](const gdi::Surface& shot, int32_t knobLeft, int32_t knobWidth) {
        std::vector<gui::Point> out;
        auto brightness = [](gdi::ColorRef c) { return gdi::redOf(c) + gdi::greenOf(c) + gdi::blueOf(c); };
        auto onKnob = [&](int32_t x, int32_t left) { return x >= left - 1 && x <= left + knobWidth; };
        for (int32_t y = track.top; y < track.bottom; ++y)
            for (int32_t x = track.left; x < track.right; ++x)
                if (!onKnob(x, knobLeft) && !onKnob(x, restKnobLeft) &&
                    brightness(shot.getColor(x, y)) > brightness(atRest->getColor(x, y)) + 180)
                    out.push_back({x, y});
        return out;
    };
    std::vector<gui::Point> shown;
    app::ProgramHooks hooks;
    hooks.everyPass.subscribe([&](yx::ui::StartContext& k) {
        if (step == Step::Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            yx::ui::Schluss(k);
        };
        if (wait.outlastedIn(int(step)))
            return end(app::testing::StepWait::gaveUp("step " + std::to_string(int(step)) + " did not hold"));
        auto& pages = static_cast<app::PageBinding&>(*k.pages);
        auto* widgets = dynamic_cast<yx::ui::widgets::WidgetObject*>(&pages.widgetObject());
        if (!k.startup.StartFertig || !widgets || !pages.drawing().queue().BlendWarteschlange().empty() ||
            gui::framePending(k.mainWindow->handle())) {
            settled = 0;
            return;
        }
        if (++settled < 3) return;
        const yx::ui::pages::ElementEintrag* e =
            pages.pages().element(core::elementNumber(core::Element::MasterVolume));
        if (!e || e->ReglerNr <= 0) return end("the master volume fader was not made");
        const int32_t handle = e->ReglerNr - 1;
        const yx::ui::widgets::ReglerStruct* r = widgets->slider(handle);
        if (!r) return end("no slider record");
        const int32_t knobLeft =
            static_cast<int32_t>(std::lround(r->ZielXPos + r->RHintergrundBreite - r->RKopfBreite - r->RAktWert / r->WertProPixel));
        const gdi::SurfacePtr shot = gui::screenshot(k.mainWindow->handle());
        if (!shot) return end("no screenshot");
        switch (step) {
            case Step::Start:
                track = {r->ZielXPos, r->ZielYPos, r->ZielXPos + r->RHintergrundBreite, r->ZielYPos + r->RHintergrundHoehe};
                atRest = shot;
                restKnobLeft = knobLeft;
                valueBefore = widgets->ReglerGetWert(handle);
                pressX = knobLeft + r->RKopfBreite / 2;
                pressY = r->ZielYPos + r->RHintergrundHoehe / 2;
                gui::headless::mouseMove(pressX, pressY);
                gui::headless::mouseButton(1, true, pressX, pressY);
                step = Step::Pressed;
                return;
            case Step::Pressed:
                gui::headless::mouseMove(pressX - r->RHintergrundBreite / 3, pressY);
                step = Step::Dragged;
                return;
            case Step::Dragged:
                if (widgets->ReglerGetWert(handle) == valueBefore) return;
                shown = figures(*shot, knobLeft, r->RKopfBreite);
                gui::headless::mouseButton(1, false, pressX - r->RHintergrundBreite / 3, pressY);
                // Away from the fader, so that no quick help comes up over it.
                gui::headless::mouseMove(k.config.layout.LayoutX + 640, k.config.layout.LayoutY + 400);
                step = Step::Released;
                return;
            case Step::Released:
                if (r->RActive != 0) return;
            {
                // Where the figures stood, the track is back as it was.
                const std::vector<gui::Point> now = figures(*shot, knobLeft, r->RKopfBreite);
                labelAfterRelease = static_cast<int>(std::count_if(now.begin(), now.end(), [&](gui::Point p) {
                    return std::find_if(shown.begin(), shown.end(), [&](gui::Point q) { return q.x == p.x && q.y == p.y; }) !=
                           shown.end();
                }));
            }
                valueAfter = widgets->ReglerGetWert(handle);
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_LT(valueAfter, valueBefore) << "dragged to the left";
    EXPECT_GT(shown.size(), 10u) << "the value's figures beside the knob";
    EXPECT_EQ(labelAfterRelease, 0);
}

// The special edition draws its pages from its own pictures: its arranger with the speaker
// buttons and without pan knobs, its mixer with the speaker buttons.
TEST(UiContentProgram, TheSpecialEditionShowsItsOwnPagePictures) {
    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    std::string arranger, arrangerLooks, mixer;
    int passes = 0;
    app::ProgramHooks hooks;
    hooks.everyPass.subscribe([&](yx::ui::StartContext& k) {
        if (++passes == 3) yx::ui::Schluss(k);
    });
    hooks.afterRun.subscribe([&](yx::ui::StartContext& k) {
        auto& pages = static_cast<app::PageBinding&>(*k.pages).pages();
        arranger = pages.pageLine(yx::ui::pages::pageOfHeader(":Hauptbild")->index, 0);
        arrangerLooks = pages.pageLine(yx::ui::pages::pageOfHeader(":Hauptbild")->index, 1);
        mixer = pages.pageLine(yx::ui::pages::pageOfHeader(":Mixer")->index, 0);
    });
    EXPECT_EQ(stage.run(hooks, {"--title", "Yaxo Special Edition2"}), 0);
    EXPECT_EQ(arranger, "arranger_special");
    EXPECT_EQ(arrangerLooks, "arrangerlooks") << "one looks sheet serves every edition";
    EXPECT_EQ(mixer, "mixer_special");
}

}  // namespace
}  // namespace yx::content::ui
