// The playback side's connections in the running program, headless on the demo stage, each
// checked by what a user would see or get: the scroll sliders move the sample list and the
// arranger and stay where they were left; the effect page's save renders its sample through
// the effect studio into a new take of the library; the wave editor's zoom slider zooms the
// editor; a resting pointer over a help element shows its tooltip; the shut-down switches a
// shown visualiser off.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/editor_dispatch.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/controls_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/playback/ports.h"
#include "app/playback/tools/tool_switch.h"
#include "app/song/song_model.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/com/object.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"

namespace yx::app::playback_connections_test {
namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(180);

void logOn(const testing::StageCopy& stage) { std::ofstream(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxlog") << ""; }

std::string fileBytes(const std::string& windowsPath) {
    const std::optional<std::string> native = sys::toNative(windowsPath);
    if (!native) return {};
    std::ifstream in(*native, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Slider element onr's handle on the shown page, -1 when it has none.
int32_t sliderHandle(PageBinding& pages, int32_t onr) {
    const ui::pages::ElementEintrag* e = pages.pages().element(onr);
    return e && e->ReglerNr > 0 ? e->ReglerNr - 1 : -1;
}

// Moves slider onr to value as a drag leaves it and applies it.
bool moveSlider(ui::StartContext& k, PageBinding& pages, int32_t onr, int32_t value) {
    const int32_t handle = sliderHandle(pages, onr);
    ui::widgets::Grafik_FX* w = &pages.widgetObject();
    if (handle < 0 || w == nullptr) return false;
    setSliderValue(*w, handle, value);
    return mixerControlsOf(k).SetRegler(handle);
}

struct Parts {
    PlaybackBinding* player = nullptr;
    PageBinding* pages = nullptr;
    ArrangerBinding* arranger = nullptr;
    explicit operator bool() const { return player && pages && arranger; }
};
Parts partsOf(ui::StartContext& k) {
    Parts p;
    p.player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
    p.pages = dynamic_cast<PageBinding*>(&k.pages.get());
    p.arranger = partsMade(p.player) ? &reach(p.player).arranger() : nullptr;
    return p;
}

// Each run on a stage copy with the debug log on.
class PlaybackConnectionsProgram : public testing::StagedProgram {
  protected:
    void SetUp() override {
        StagedProgram::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) logOn(stage);
    }
};

TEST_F(PlaybackConnectionsProgram, TheScrollSlidersMoveTheListAndTheArrangerAndStayWhereTheyWereLeft) {
    enum class Step { Move, Settle, Hold, Done } step = Step::Move;
    std::string failure;
    SampleListBinding* sampleList = nullptr;
    int32_t passes = 0, wantBar = -1, wantRow = -1;
    int32_t bar = -1, firstTrack = -1, row = -1, barAfter = -1, trackAfter = -1, rowAfter = -1;
    int32_t trackSlider = -1, trackSliderAfter = -1, barSlider = -1, barSliderAfter = -1;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.sampleList.subscribe([&](SampleListBinding& list) { sampleList = &list; });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (step == Step::Done || !k.startup.StartFertig) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        const Parts p = partsOf(k);
        song::ui::SampleList* list = sampleList ? &sampleList->list() : nullptr;
        if (!p || !list) return end("the program has no playback side, pages, arranger or sample list");
        song::ui::ArrangerView& view = p.arranger->view();
        ui::widgets::Grafik_FX* w = &p.pages->widgetObject();
        switch (step) {
            case Step::Move: {
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Main))) return;
                // The tracks half way down, the bars half way right, the list at its bottom.
                if (!moveSlider(k, *p.pages, core::elementNumber(core::Element::TrackSlider), 16384))
                    return end("no track slider on the main page");
                if (!moveSlider(k, *p.pages, core::elementNumber(core::Element::ArrangerSlider), 16384))
                    return end("no bar slider on the main page");
                if (!moveSlider(k, *p.pages, core::elementNumber(core::Element::ListSlider), 0))
                    return end("no list slider on the main page");
                const int32_t range = view.MaxTakte() - view.SichtbareTakte();
                wantBar = std::clamp(static_cast<int32_t>(std::lround(range * 16384.0 / 32767)), 0, std::max(range, 0));
                wantRow = list->ZeilenAnzahl < 5 ? 0 : list->ZeilenAnzahl - 3;
                trackSlider =
                    w->ReglerGetWert(sliderHandle(*p.pages, core::elementNumber(core::Element::TrackSlider)));
                barSlider = w->ReglerGetWert(
                    sliderHandle(*p.pages, core::elementNumber(core::Element::ArrangerSlider)));
                step = Step::Settle;
                return;
            }
            case Step::Settle:
                if (++passes < 10) return;
                bar = view.ErsterTakt;
                firstTrack = view.ErsteSpur;
                row = list->ErsteZeile;
                passes = 0;
                step = Step::Hold;
                return;
            case Step::Hold:
                if (++passes < 40) return;
                barAfter = view.ErsterTakt;
                trackAfter = view.ErsteSpur;
                rowAfter = list->ErsteZeile;
                trackSliderAfter =
                    w->ReglerGetWert(sliderHandle(*p.pages, core::elementNumber(core::Element::TrackSlider)));
                barSliderAfter = w->ReglerGetWert(
                    sliderHandle(*p.pages, core::elementNumber(core::Element::ArrangerSlider)));
                return end("");
            case Step::Done:
                return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    // Half way down 16 rows: the view starts 8 tracks lower, and stays there.
    EXPECT_EQ(firstTrack, 8);
    EXPECT_EQ(trackAfter, 8);
    EXPECT_EQ(trackSliderAfter, trackSlider) << "the track slider sprang back";
    EXPECT_GT(wantBar, 0);
    EXPECT_EQ(bar, wantBar);
    EXPECT_EQ(barAfter, wantBar);
    EXPECT_NEAR(barSliderAfter, barSlider, 64) << "the bar slider sprang back";
    // The list slider at its bottom: the list shows its last rows.
    EXPECT_EQ(row, wantRow);
    EXPECT_EQ(rowAfter, wantRow);
}

// The effect page's wave editor zooms with its slider, and the page's save renders the
// effect sample through the effect studio into a new take: a WAV file in the effect takes'
// folder that holds sound, and a new row of the library that names it.
TEST_F(PlaybackConnectionsProgram, TheEffectPageZoomsItsEditorAndSavesItsSampleRenderedAsANewTake) {
    enum class Step { Open, Shown, Done } step = Step::Open;
    std::string failure, take, takeBytes;
    int32_t passes = 0, row = 0, source = 0;
    double zoomBefore = -1, zoomAfter = -1;
    std::string takeName, sourceName;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (step == Step::Done || !k.startup.StartFertig) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        const Parts p = partsOf(k);
        if (!p) return end("the program has no playback side, pages or arranger");
        song::Bibliothek& bib = p.arranger->song().library;
        switch (step) {
            case Step::Open: {
                for (int32_t n = 1; n <= bib.max() && source == 0; ++n)
                    if (bib.zustand(n) == 2) source = n;
                if (source == 0) return end("no sample in the main archive");
                sourceName = bib.Name[size_t(source)];
                // The effect page shown with the sample, as the sample list's release opens it.
                k.pages->setElementNow(core::elementNumber(core::Element::EffectButton), 1);
                k.pages->SzeneAktivieren("Effektbild", 0);
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect)))
                    return end("the effect page is not shown");
                rackOf(k).chooseEffectSample(source);
                rackOf(k).sample().freshOpen = true;
                rackOf(k).rack().EffektPlay("neu");
                step = Step::Shown;
                return;
            }
            case Step::Shown: {
                if (++passes < 3) return;
                const com::Ref<com::Object>& editor =
                    p.player->tools().tools().hostedControl(playback::ToolForm::Editor);
                if (!editor) return end("no editor control on the effect page");
                com::Value z;
                if (com::call(*editor, core::editor::GetZoom, &z).isFailed()) return end("no zoom from the editor");
                zoomBefore = z.variant().doubleOr(-1);
                if (!moveSlider(k, *p.pages, core::elementNumber(core::Element::EditorZoom), 32767))
                    return end("no zoom slider on the effect page");
                if (com::call(*editor, core::editor::GetZoom, &z).isFailed()) return end("no zoom from the editor");
                zoomAfter = z.variant().doubleOr(-1);
                song::ui::SampleTakes& takes = reach(p.player).sampleTakes();
                takes.VorhoerSample = 0;
                takes.TimeEffektSave("effekt");
                row = takes.VorhoerSample;  // the new library row
                if (bib.valid(row)) {
                    take = bib.Pfad[size_t(row)];
                    takeName = bib.Name[size_t(row)];
                    takeBytes = fileBytes(take);
                }
                return end("");
            }
            case Step::Done:
                return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_NE(zoomAfter, zoomBefore) << "the zoom slider did not reach the editor";
    ASSERT_GT(row, 0) << "no new library row for the take";
    EXPECT_NE(row, source);
    EXPECT_NE(take.find("EFFECSAV"), std::string::npos) << take;
    EXPECT_EQ(takeName, sourceName);
    ASSERT_GT(takeBytes.size(), 44u + 4410u) << "the rendered take is empty: " << take;
    EXPECT_EQ(takeBytes.compare(0, 4, "RIFF"), 0);
    bool sound = false;
    for (size_t i = 44; i + 1 < takeBytes.size() && !sound; i += 2)
        sound = takeBytes[i] != 0 || takeBytes[i + 1] != 0;
    EXPECT_TRUE(sound) << "the rendered take is silent";
}

// The pointer resting over a help element of the shown page brings up its help text; the
// visualiser shown when the program ends is switched off by the shut-down (its feature).
TEST_F(PlaybackConnectionsProgram, ARestingPointerShowsItsHelpAndTheShutDownSwitchesTheVisualiserOff) {
    enum class Step { Point, Rest, ShowVisualiser, Done } step = Step::Point;
    std::string failure, help;
    bool tooltip = false, shownBeforeEnd = false, shownAfterEnd = true, flagAfterEnd = true;
    PlaybackBinding* player = nullptr;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            shownBeforeEnd = k.playbackState.AnimatorAn;
            ui::Schluss(k);
        };
        if (step == Step::Done || !k.startup.StartFertig) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        const Parts p = partsOf(k);
        if (!p) return end("the program has no playback side, pages or arranger");
        player = p.player;
        switch (step) {
            case Step::Point: {
                const int32_t mask = p.pages->scene().state().SeitenMaske;
                const ui::pages::ElementTabelle& table = p.pages->pages().elements();
                const ui::pages::ElementEintrag* target = nullptr;
                for (int32_t onr = 0; onr <= table.HoechsteObjektNummer() && !target; ++onr) {
                    const ui::pages::ElementEintrag* e = table.at(onr);
                    if (e && e->Typ == int16_t(ui::pages::ElementType::Help) && (e->Seiten & mask) != 0 &&
                        !e->Hilfe.empty() && e->Breite() > 4 && e->Hoehe() > 4)
                        target = e;
                }
                if (!target) return end("no help element on the shown page");
                help = target->Hilfe;
                const auto& l = k.config.layout;
                const gui::Point at = gui::clientToScreen(
                    k.mainWindow->handle(),
                    {l.LayoutX + target->ZielX() + target->Breite() / 2, l.LayoutY + target->ZielY() + target->Hoehe() / 2});
                gui::headless::mouseMove(at.x, at.y);
                step = Step::Rest;
                return;
            }
            case Step::Rest:
                if (p.pages->drawing().tooltipShown()) {
                    tooltip = true;
                    // The user opens the visualiser page, so the visualiser is on when the
                    // program ends.
                    const gui::Point at = testing::elementCentre(k, core::elementNumber(core::Element::VisualiserButton));
                    gui::headless::click(at.x, at.y);
                    step = Step::ShowVisualiser;
                }
                return;  // the program's patience bounds the wait for the help text
            case Step::ShowVisualiser:
                if (k.playbackState.AnimatorAn) return end("");
                return;
            case Step::Done:
                return;
        }
    });
    hooks.afterRun.subscribe([&](ui::StartContext& k) {
        flagAfterEnd = k.playbackState.AnimatorAn;
        if (player) shownAfterEnd = player->tools().tools().state().visualiserShown;
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "") << help;
    EXPECT_TRUE(tooltip);
    EXPECT_TRUE(shownBeforeEnd);
    EXPECT_FALSE(shownAfterEnd) << "the shut-down left the visualiser on";
    EXPECT_FALSE(flagAfterEnd);
}

// A click lands on what lies under the pointer even where the tooltip covers it: the pointer
// rests near the bottom of the first group button, its tooltip shows below-right of the
// pointer over the next group button, and one click there (moving and pressing at once, as
// a quick hand does) chooses that group and hides the tooltip.
TEST_F(PlaybackConnectionsProgram, AClickOnAButtonUnderTheTooltipActsTheFirstTime) {
    // The group buttons in their order: the first, chosen at the start, and the one below it.
    const auto groupButton = [](int32_t i) { return core::elementNumber(core::Element::SoundGroupFirst) + i; };
    enum class Step { Rest, Shown, Clicked, Done } step = Step::Rest;
    std::string failure;
    gdi::Rect tip, under;
    int32_t chosen = 0, chosenValue = -1;
    bool tipAfter = true;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (step == Step::Done || !k.startup.StartFertig) return;
        if (std::chrono::steady_clock::now() > giveUp)
            return end(step == Step::Clicked ? "the click under the tooltip did not choose its group" : "gave up");
        const Parts p = partsOf(k);
        if (!p) return end("the program has no playback side, pages or arranger");
        const ui::pages::ElementTabelle& table = p.pages->pages().elements();
        const ui::pages::ElementEintrag* first = table.at(groupButton(0));
        const ui::pages::ElementEintrag* next = table.at(groupButton(1));
        if (!first || !next || next->ZielY() <= first->ZielY()) return end("no group button below the first one");
        const auto& l = k.config.layout;
        const gui::HWND main = k.mainWindow->handle();
        switch (step) {
            case Step::Rest: {
                if (p.pages->scene().state().BlinkGruppe != groupButton(0)) return;  // the start's group not yet chosen
                // Inside the first button, 2 pixels above its bottom, over the next one's left part.
                const gui::Point at = gui::clientToScreen(
                    main, {l.LayoutX + next->ZielX() + 6, l.LayoutY + first->ZielY() + first->Hoehe() - 2});
                gui::headless::mouseMove(at.x, at.y);
                step = Step::Shown;
                return;
            }
            case Step::Shown: {
                if (!p.pages->drawing().tooltipShown()) return;  // the program's patience bounds the wait
                tip = gui::windowRect(k.mainWindow->tooltipHandle());
                const gui::Point o = gui::clientToScreen(main, {l.LayoutX + next->ZielX(), l.LayoutY + next->ZielY()});
                under = gdi::intersect(tip, gdi::rectAt(o.x, o.y, next->Breite(), next->Hoehe()));
                if (under.empty()) return end("the tooltip does not lie over the next group button");
                gui::headless::click(under.left + under.width() / 2, under.top + under.height() / 2);
                step = Step::Clicked;
                return;
            }
            case Step::Clicked:
                chosen = p.pages->scene().state().BlinkGruppe;
                if (chosen != groupButton(1)) return;  // the program's patience bounds the wait
                chosenValue = p.pages->elementValue(groupButton(1));
                tipAfter = p.pages->drawing().tooltipShown();
                return end("");
            case Step::Done:
                return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "") << "tooltip " << tip.left << "," << tip.top << " " << tip.width() << "x" << tip.height()
                           << ", chosen group " << chosen;
    EXPECT_EQ(chosenValue, 1) << "the clicked group button is not drawn chosen";
    EXPECT_FALSE(tipAfter) << "the press left the tooltip shown";
}

// The robot voice's "FX" saves its take and opens it on the effect page: the take becomes a
// row of the library, and the effect page shows with that row as its sample.
TEST_F(PlaybackConnectionsProgram, TheRobotVoicesEffectSaveOpensItsTakeOnTheEffectPage) {
    if (!fs::exists(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "carrier.wav")) GTEST_SKIP() << "no wave to file";
    std::string failure;
    bool done = false, effectPage = false;
    int32_t take = 0, effectSample = -1;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (done || !k.startup.StartFertig) return;
        done = true;
        const Parts p = partsOf(k);
        if (!p || std::chrono::steady_clock::now() > giveUp) {
            failure = "the program has no playback side";
        } else {
            song::ui::SampleTakes& takes = reach(p.player).sampleTakes();
            takes.VorhoerSample = 0;
            // What the robot voice's module reports after its FX button wrote the take.
            p.player->tools().tools().robotEvent("YaxoBefehl", "fxsave", "C:\\Yaxo\\Yaxo\\carrier.wav");
            take = takes.VorhoerSample;
            effectPage = k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect));
            effectSample = effectSampleOf(k);
        }
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_GT(take, 0) << "the take was not filed";
    EXPECT_TRUE(effectPage) << "the effect page is not shown";
    EXPECT_EQ(effectSample, take) << "the effect page does not hold the take";
}

}  // namespace
}  // namespace yx::app::playback_connections_test
