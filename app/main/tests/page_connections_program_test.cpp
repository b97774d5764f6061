// The page engine's and the song side's connections in the running program, each through
// what a user does and sees: the Disk menu's Save and Open through the real dialogs, the mix
// name on every main page, a group button's samples in the list, the sample edit view with
// its volume handle after a click on a placement, the erase pointer, and the Rilo4 edition's
// background picture behind the arranger's rows, the overlay band's clicks after the special
// edition's mixer closed, and the Kolbo swing switch after the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/page_stage.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/drum_ports.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/sample_list.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/files.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;
using filedialog::Step;

// The Disk menu's items.
constexpr int kDiskLoad = 0, kDiskSave = 1, kDiskBackground = 5;

// A run of the program that takes its steps one at a time, each once the pages are quiet
// (no fade but the chosen group button's blink and the step lights of a running drum loop)
// unless it is marked atOnce, and ends after the last. A step answers false to be called
// again on a later pass. A step that has not held within kStepPatience ends the run with a
// failure that names it.

struct StepRun {
    struct Step {
        std::string what;
        std::function<bool(ui::StartContext&, PageBinding&)> holds;
        bool atOnce = false;  // from the first pass after the start, quiet or not
    };
    std::vector<Step> steps;
    size_t next = 0;
    int quiet = 0;
    testing::StepWait wait;
    std::string failure;

    static bool fading(PageBinding& pages) {
        const std::vector<int32_t>& queue = pages.drawing().queue().BlendWarteschlange();
        constexpr int32_t firstStepLight = core::elementNumber(core::Element::StepLedBase);
        return std::any_of(queue.begin(), queue.end(), [](int32_t onr) {
            return !core::isGroupButton(onr) && !(onr >= firstStepLight && onr <= firstStepLight + 16);
        });
    }

    ProgramHooks hooks() {
        ProgramHooks h;
        wait.restart();
        h.everyPass.subscribe([this](ui::StartContext& k) {
            auto& pages = static_cast<PageBinding&>(*k.pages);
            if (next >= steps.size()) return;
            const Step& step = steps[next];
            if (wait.outlasted()) {
                failure = testing::StepWait::gaveUp("step " + std::to_string(next + 1) + " of " +
                                                    std::to_string(steps.size()) + " (" + step.what + ") did not hold");
                next = steps.size();
                ui::Schluss(k);
                return;
            }
            if (!k.startup.StartFertig) return;
            if (!step.atOnce) {
                if (fading(pages)) {
                    quiet = 0;
                    return;
                }
                if (++quiet < 3) return;
                quiet = 0;
            }
            if (!step.holds(k, pages)) return;
            wait.restart();
            if (++next == steps.size()) ui::Schluss(k);
        });
        return h;
    }
};

bool demoStage(const testing::StageCopy& stage) {
    return fs::exists(fs::path(stage.root()) / "mix" / "Start.mix");
}

// A stage copy whose program writes its debug log.
void logTheRun(const testing::StageCopy& stage) {
    std::ofstream(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxlog") << "";
}

void clickElement(ui::StartContext& k, int32_t onr) {
    const gui::Point p = testing::elementCentre(k, onr);
    if (p.x >= 0) gui::headless::click(p.x, p.y);
}

song::SongContext& songOf(ui::StartContext& k) { return static_cast<SongTables&>(*k.tableSet).context(); }

int32_t placementCount(const song::SongContext& s) {
    int32_t n = 0;
    for (int32_t t = 0; t <= s.ed().LetzteSpur; ++t) n += s.Spuren[static_cast<size_t>(t)].Anzahl;
    return n;
}

// The pixels of colour c in the window's rectangle r (page coordinates).
int32_t pixelsOf(ui::StartContext& k, const gdi::Rect& r, gdi::ColorRef c) {
    const gdi::HDC dc = gui::backingDC(k.mainWindow->handle());
    const core::Layout& l = k.config.layout;
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if ((gdi::getPixel(dc, x + l.LayoutX, y + l.LayoutY) & 0xFFFFFF) == c) ++n;
    return n;
}

// Disk menu, "Save song": the save dialog of the dialog library takes a new name in the mix
// folder and the song is written there; "Open song": the dialog control's open dialog shows
// that file and the song comes back from it, with its name on the page.
TEST(PageConnectionsProgram, TheDiskMenusSaveAndOpenGoThroughTheDialogsAndKeepTheSong) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!demoStage(stage)) GTEST_SKIP() << "the demo library is not generated";
    logTheRun(stage);

    auto dialogs = std::make_shared<filedialog::ScriptedFileDialog>();
    MixCommandsBinding* mixes = nullptr;
    int32_t savedPlacements = -1, savedTempo = -1, reopenedPlacements = -2, reopenedTempo = -2;
    std::string nameAfterSave, nameAfterOpen;
    bool writtenAfterSave = false;
    StepRun run;
    run.steps = {
        {"save through the Disk menu's dialog", [&](ui::StartContext& k, PageBinding&) {
            filedialog::setBackend(dialogs);
            dialogs->expect({Step::changeFolder("c:\\mix\\"), Step::type("disksaved"), Step::ok()});
            gui::headless::answerMenu(kDiskSave);
            clickElement(k, core::elementNumber(core::Element::DiskButton));
            return true;
        }},
        {"note the saved song, empty it, open the file through the Disk menu", [&](ui::StartContext& k, PageBinding&) {
            song::SongContext& s = songOf(k);
            writtenAfterSave = sys::fileExists("c:\\mix\\disksaved.mix");
            nameAfterSave = mixes->commands().MixName;
            savedPlacements = placementCount(s);
            savedTempo = s.Header.Tempo;
            // The song in memory goes; the file keeps it.
            s.SpurenLeeren();
            s.Header.Tempo = savedTempo + 7;
            s.MixGeaendert = false;
            dialogs->expect({Step::select({"disksaved.mix"}), Step::ok()});
            gui::headless::answerMenu(kDiskLoad);
            clickElement(k, core::elementNumber(core::Element::DiskButton));
            return true;
        }},
        {"read the reopened song", [&](ui::StartContext& k, PageBinding&) {
            song::SongContext& s = songOf(k);
            reopenedPlacements = placementCount(s);
            reopenedTempo = s.Header.Tempo;
            nameAfterOpen = mixes->commands().MixName;
            return true;
        }},
    };
    ProgramHooks hooks = run.hooks();
    hooks.mixCommands.subscribe([&](MixCommandsBinding& m) { mixes = &m; });
    EXPECT_EQ(stage.run(hooks), 0);
    filedialog::setBackend(nullptr);
    ASSERT_EQ(run.failure, "");

    EXPECT_TRUE(writtenAfterSave);
    EXPECT_EQ(nameAfterSave, "disksaved.mix");
    ASSERT_EQ(dialogs->runs().size(), 2u);
    EXPECT_EQ(dialogs->runs()[0].request.title, "Save mix");
    EXPECT_GT(savedPlacements, 0);
    EXPECT_EQ(reopenedPlacements, savedPlacements);
    EXPECT_EQ(reopenedTempo, savedTempo);
    EXPECT_EQ(nameAfterOpen, "disksaved.mix");
}

// Every main page's switch writes the song's name into the "Mix" field.
TEST(PageConnectionsProgram, EveryMainPageShowsTheMixName) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!demoStage(stage)) GTEST_SKIP() << "the demo library is not generated";
    logTheRun(stage);

    constexpr gdi::ColorRef kWhite = 0xFFFFFF;
    struct Seen {
        std::string page;
        int32_t cleared = -1, shown = -1;
    };
    std::vector<Seen> seen;
    StepRun run;
    // The main pages over the sound-group overlay in turn, the start page (the arranger) last,
    // reached back from the one before.
    std::vector<testing::View> visits;
    for (const testing::View& v : testing::pageViews())
        if ((v.mustShow & core::pageBitNumber(core::PageBit::SoundGroups)) && !v.switches.empty())
            visits.push_back(v);
    visits.push_back({"arranger", {{0, "Hauptbild"}}, core::pageBitNumber(core::PageBit::Main)});
    for (const testing::View& v : visits) {
        run.steps.push_back({std::string("show ") + v.file + " and read its Mix field", [&, v](ui::StartContext& k, PageBinding& pages) {
            const gdi::Rect field = pages.elementRect(core::elementNumber(core::Element::MixNameField));
            Seen s{v.file};
            pages.drawing().Textanzeige("Mix", "", 0);
            s.cleared = pixelsOf(k, field, kWhite);
            testing::switchPages(pages, v.switches);
            s.shown = pixelsOf(k, field, kWhite);
            seen.push_back(s);
            return true;
        }});
    }
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.failure, "");
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) EXPECT_GT(s.shown, s.cleared + 10) << s.page;
}

// A group button shows its group: the list's page is the button's and every tile on it is a
// sample of that group.
TEST(PageConnectionsProgram, AGroupButtonShowsItsGroupsSamples) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!demoStage(stage)) GTEST_SKIP() << "the demo library is not generated";
    logTheRun(stage);

    constexpr int kPage = 2;  // the third group button: the bass group
    SampleListBinding* list = nullptr;
    int page = -1, tiles = 0, otherGroup = 0;
    StepRun run;
    run.steps = {
        {"click the bass group's button", [&](ui::StartContext& k, PageBinding&) {
            clickElement(k, core::elementNumber(core::Element::SoundGroupFirst) + kPage);
            return true;
        }},
        {"read the list's page and tiles", [&](ui::StartContext&, PageBinding&) {
            song::ui::SampleList* l = &list->list();
            page = l->currentPage;
            const song::SongContext& s = l->songContext();
            tiles = l->KachelAnzahl;
            for (int32_t t = 0; t < l->KachelAnzahl; ++t) {
                const auto n = static_cast<size_t>(l->KachelSample[static_cast<size_t>(t)]);
                const int16_t origin = s.library.Herkunft[n];
                const bool ofGroup = s.library.Gruppe[n] == kPage + 1 ||
                                     (origin > 0 && s.library.Gruppe[static_cast<size_t>(origin)] == kPage + 1);
                if (!ofGroup) ++otherGroup;
            }
            return true;
        }},
    };
    ProgramHooks hooks = run.hooks();
    hooks.sampleList.subscribe([&](SampleListBinding& b) { list = &b; });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(page, kPage);
    EXPECT_GT(tiles, 0);
    EXPECT_EQ(otherGroup, 0);
}

bool editionStaged(const testing::StageCopy& stage, const char* archive) {
    return fs::exists(fs::path(stage.root()) / "Yaxo" / "zul" / archive);
}

int32_t valueOf(PageBinding& pages, int32_t onr) {
    const ui::pages::ElementEintrag* e = pages.pages().elements().at(onr);
    return e ? e->Wert : -1;
}

// The special edition's mixer has speaker switches instead of pan knobs: once the mixer has
// been open and closed again, the group buttons, the time-stretch fields and the output
// stage's sliders under the knobs' places still take their clicks.
TEST(PageConnectionsProgram, AfterTheSpecialMixerClosedTheOverlayBandTakesItsClicks) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!editionStaged(stage, "syaxo20")) GTEST_SKIP() << "the special edition's library is not generated";

    constexpr int32_t kBassGroup = 72;
    constexpr int kBassPage = 1;
    SampleListBinding* list = nullptr;
    int page = -1;
    int32_t gainBefore = -1, gainAfter = -1;
    StepRun run;
    run.steps = {
        {"open the mixer", [&](ui::StartContext& k, PageBinding&) {
            clickElement(k, core::elementNumber(core::Element::MixerButton));
            return true;
        }},
        {"close the mixer", [&](ui::StartContext& k, PageBinding&) {
            clickElement(k, core::elementNumber(core::Element::MixerClose));
            return true;
        }},
        {"click the bass group's button", [&](ui::StartContext& k, PageBinding&) {
            clickElement(k, kBassGroup);
            return true;
        }},
        {"note the list's page, open the output stage", [&](ui::StartContext& k, PageBinding&) {
            page = list->list().currentPage;
            clickElement(k, core::elementNumber(core::Element::OutputStageButton));
            return true;
        }},
        {"press high on the compressor's gain slider", [&](ui::StartContext& k, PageBinding& pages) {
            // A press near the top of the gain slider's track moves its knob there.
            gainBefore = valueOf(pages, core::elementNumber(core::Element::OutputCompressorGain));
            const gdi::Rect r = pages.elementRect(core::elementNumber(core::Element::OutputCompressorGain));
            const core::Layout& l = k.config.layout;
            const gui::Point at{l.LayoutX + (r.left + r.right) / 2, l.LayoutY + r.top + (r.bottom - r.top) / 8};
            gui::headless::mouseMove(at.x, at.y);
            gui::headless::mouseButton(1, true, at.x, at.y);
            gui::headless::mouseButton(1, false, at.x, at.y);
            return true;
        }},
        {"read the gain slider", [&](ui::StartContext&, PageBinding& pages) {
            gainAfter = valueOf(pages, core::elementNumber(core::Element::OutputCompressorGain));
            return true;
        }},
    };
    ProgramHooks hooks = run.hooks();
    hooks.sampleList.subscribe([&](SampleListBinding& b) { list = &b; });
    EXPECT_EQ(stage.run(hooks, {"--title", "Yaxo Special Edition2"}), 0);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(page, kBassPage);
    EXPECT_NE(gainAfter, gainBefore);
}

// The Kolbo start mix is swung: the swing switch is on after the start, and the first press
// on it turns the swing off.
TEST(PageConnectionsProgram, TheKolboSwingSwitchShowsTheSongsSwingAndItsFirstPressTurnsItOff) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!editionStaged(stage, "kolbo30")) GTEST_SKIP() << "the Kolbo edition's library is not generated";

    int swingAtStart = -1, switchAtStart = -1, swingAfter = -1, switchAfter = -1;
    StepRun run;
    run.steps = {
        {"read the swing at the start, open the pads", [&](ui::StartContext& k, PageBinding& pages) {
            swingAtStart = songOf(k).Drums.Loop;
            switchAtStart = valueOf(pages, core::elementNumber(core::Element::Swing));
            clickElement(k, core::elementNumber(core::Element::PadsButton));
            return true;
        }},
        {"click the swing switch", [&](ui::StartContext& k, PageBinding&) {
            clickElement(k, core::elementNumber(core::Element::Swing));
            return true;
        }},
        {"read the swing after the press", [&](ui::StartContext& k, PageBinding& pages) {
            swingAfter = songOf(k).Drums.Loop;
            switchAfter = valueOf(pages, core::elementNumber(core::Element::Swing));
            return true;
        }},
    };
    EXPECT_EQ(stage.run(run.hooks(), {"--title", "Kolbo Yaxo"}), 0);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(swingAtStart, 1);
    EXPECT_EQ(switchAtStart, 1);
    EXPECT_EQ(swingAfter, 0);
    EXPECT_EQ(switchAfter, 0);
}

// A click on a placement of a normal track (no song playing) selects it and, some passes
// later, opens the sample edit view over it with its volume handle: a quick slider at the
// handle's place.
TEST(PageConnectionsProgram, AClickOnAPlacementOpensItsEditViewWithTheVolumeHandle) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!demoStage(stage)) GTEST_SKIP() << "the demo library is not generated";
    logTheRun(stage);

    bool found = false, marked = false, viewOpen = false, sliderMade = false;
    int32_t quickSlider = 0, waited = 0;
    StepRun run;
    run.steps = {
        {"click the first placement in view", [&](ui::StartContext& k, PageBinding&) {
            auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
            song::ui::ArrangerView& v = reach(player).arranger().view();
            song::SongContext& s = songOf(k);
            const song::ui::SpurenAnsicht& a = v.trackView();
            // The first placement of a shown normal track that starts in view.
            for (int32_t t = v.ErsteSpur; t < v.ErsteSpur + 16 && !found; ++t) {
                if (!s.trackValid(t) || t == s.ed().DrumSpur) continue;
                const song::Spur& track = s.Spuren[static_cast<size_t>(t)];
                for (int32_t i = 0; i < track.Anzahl && !found; ++i) {
                    const song::Platzierung& p = track.Slots[static_cast<size_t>(i)];
                    const int32_t x = a.UrsprungX + static_cast<int32_t>((p.Pos - a.LinkerTick) * v.p()) + 4;
                    if (x <= a.UrsprungX || x >= a.UrsprungX + v.viewWidth()) continue;
                    gui::headless::click(x, v.rowTop(t) + a.ZeilenHoehe / 2);
                    found = true;
                }
            }
            return true;
        }},
        {"the sample edit view opens", [&](ui::StartContext& k, PageBinding& pages) {
            auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
            song::ui::ArrangerView& v = reach(player).arranger().view();
            auto* widgets = static_cast<ui::widgets::WidgetObject*>(&pages.widgetObject());
            viewOpen = widgets->sampleView().Aktive != 0;
            if (!viewOpen && ++waited < 40) return false;
            song::SongContext& s = songOf(k);
            const int32_t t = v.BearbeiteteSpur, i = v.BearbeitetePlatzierung;
            marked = s.trackValid(t) && i >= 0 && s.Spuren[static_cast<size_t>(t)].Slots[static_cast<size_t>(i)].Markiert;
            quickSlider = v.QuickRegler;
            const ui::widgets::ReglerStruct* r = quickSlider > 0 ? widgets->slider(quickSlider - 1) : nullptr;
            sliderMade = r && r->RExists != 0 && r->FixFlag == 0 && r->XClickPos == widgets->sampleView().VolumeClickX;
            return true;
        }},
    };
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(run.failure, "");
    ASSERT_TRUE(found) << "no placement in view";
    EXPECT_TRUE(marked);
    EXPECT_TRUE(viewOpen);
    EXPECT_GT(quickSlider, 0);
    EXPECT_TRUE(sliderMade);
}

// A press on the arranger's scroll bar moves the view's left bar, and it stays where the
// press put it; a press low on the sample list's scroll bar moves a list longer than the
// area down (one that fits stays at its top), and it stays there.
TEST(PageConnectionsProgram, TheScrollBarsMoveTheArrangerAndTheListAndStayWhereTheyWerePut) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!demoStage(stage)) GTEST_SKIP() << "the demo library is not generated";
    logTheRun(stage);

    constexpr int32_t kListScroll = 6, kArrangerScroll = 104;
    SampleListBinding* list = nullptr;
    int32_t barBefore = -1, barMoved = -1, barLater = -1;
    int32_t lines = 0, rowBefore = -1, rowMoved = -1, rowLater = -1;
    int waited = 0;
    const auto view = [](ui::StartContext& k) -> song::ui::ArrangerView& {
        return reach(dynamic_cast<PlaybackBinding*>(&k.playbackServices.get())).arranger().view();
    };
    // A press in the bottom row of element onr's track, at fraction f of its width.
    const auto pressTrack = [](ui::StartContext& k, PageBinding& pages, int32_t onr, double fx, double fy) {
        const gdi::Rect r = pages.elementRect(onr);
        const core::Layout& l = k.config.layout;
        gui::headless::click(l.LayoutX + r.left + static_cast<int32_t>((r.right - r.left) * fx),
                             l.LayoutY + r.top + static_cast<int32_t>((r.bottom - r.top) * fy));
    };
    StepRun run;
    run.steps = {
        {"press the arranger's scroll bar", [&](ui::StartContext& k, PageBinding& pages) {
            barBefore = view(k).ErsterTakt;
            pressTrack(k, pages, kArrangerScroll, 0.75, 0.5);
            waited = 0;
            return true;
        }},
        {"the arranger's left bar moves", [&](ui::StartContext& k, PageBinding&) {
            barMoved = view(k).ErsterTakt;
            return barMoved != barBefore || ++waited >= 40;
        }},
        {"the arranger's left bar stays", [&](ui::StartContext& k, PageBinding&) {
            barLater = view(k).ErsterTakt;
            return ++waited >= 50;
        }},
        {"press low on the list's scroll bar", [&](ui::StartContext& k, PageBinding& pages) {
            song::ui::SampleList* l = &list->list();
            // The group with the most lines.
            int32_t best = 0, bestLines = 0;
            for (int32_t g = 0; g < 12; ++g) {
                l->SButt(g);
                if (l->ZeilenAnzahl > bestLines) best = g, bestLines = l->ZeilenAnzahl;
            }
            l->SButt(best);
            lines = l->ZeilenAnzahl;
            rowBefore = l->ErsteZeile;
            pressTrack(k, pages, kListScroll, 0.5, 0.9);
            waited = 0;
            return true;
        }},
        {"the list's first line moves", [&](ui::StartContext&, PageBinding&) {
            rowMoved = list->list().ErsteZeile;
            return rowMoved != rowBefore || ++waited >= 40;
        }},
        {"the list's first line stays", [&](ui::StartContext&, PageBinding&) {
            rowLater = list->list().ErsteZeile;
            return ++waited >= 50;
        }},
    };
    ProgramHooks hooks = run.hooks();
    hooks.sampleList.subscribe([&](SampleListBinding& b) { list = &b; });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(run.failure, "");
    EXPECT_GT(barMoved, barBefore);
    EXPECT_EQ(barLater, barMoved);
    // A list of fewer than 5 lines fits and keeps its first line on top.
    if (lines >= 5) {
        EXPECT_GT(rowMoved, rowBefore);
    } else {
        EXPECT_EQ(rowMoved, 0);
    }
    EXPECT_EQ(rowLater, rowMoved);
}

// The erase button shows the erase pointer (the picture folder's "erase.cur"), not the arrow,
// and keeps it: also when the click comes in the start's first passes, while the start's
// hourglass still shows, and that hourglass ends.
TEST(PageConnectionsProgram, TheEraseButtonShowsTheErasePointer) {
    struct Case {
        const char* when;
        bool atOnce;  // at the first pass the button can be clicked; else once the page is quiet
    };
    for (const Case c : {Case{"as soon as the page shows", true}, Case{"once the page is quiet", false}}) {
        SCOPED_TRACE(c.when);
        testing::StageCopy stage;
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied()) << stage.root();

        int clickedAtPass = -1;
        int32_t buttonValue = -1;
        gui::HCURSOR pointer = 0;
        StepRun run;
        run.steps = {
            {"click the erase button",
             [&](ui::StartContext& k, PageBinding&) {
                 if (testing::elementCentre(k, core::elementNumber(core::Element::EraseButton)).x < 0) return false;
                 clickedAtPass = k.loop.SchleifenZaehler;
                 clickElement(k, core::elementNumber(core::Element::EraseButton));
                 return true;
             },
             c.atOnce},
            // The click has been taken when the button shows erase mode on; the pointer is
            // read once the start's hourglass is over.
            {"erase mode on after the start's first 100 passes",
             [&](ui::StartContext& k, PageBinding& pages) {
                 buttonValue = valueOf(pages, core::elementNumber(core::Element::EraseButton));
                 pointer = gui::currentCursor();
                 return buttonValue == 1 && k.loop.SchleifenZaehler >= 100;
             }},
        };
        EXPECT_EQ(stage.run(run.hooks()), 0);
        ASSERT_EQ(run.failure, "");
        if (c.atOnce) {
            EXPECT_LT(clickedAtPass, 100) << "the click came after the start's hourglass";
        }
        EXPECT_EQ(buttonValue, 1);
        EXPECT_NE(pointer, 0);
        EXPECT_NE(pointer, gui::loadCursor(gui::IDC_ARROW));
        EXPECT_NE(pointer, gui::loadCursor(gui::IDC_WAIT));
    }
}

// Colour c within two steps of want on every channel (the stretch's fixed-point weights
// may take one step off a uniform colour).
bool near(gdi::ColorRef c, gdi::ColorRef want) {
    const auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    return close(gdi::redOf(c), gdi::redOf(want)) && close(gdi::greenOf(c), gdi::greenOf(want)) &&
           close(gdi::blueOf(c), gdi::blueOf(want));
}

// Rilo4: the Disk menu's background item takes a picture through the open dialog; the tool
// library stretches it over the arranger, and an empty row shows its colour.
TEST(PageConnectionsProgram, TheRilo4BackgroundPictureFillsTheArrangerRows) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    if (!demoStage(stage)) GTEST_SKIP() << "the demo library is not generated";
    logTheRun(stage);

    constexpr gdi::ColorRef kBackground = gdi::rgb(200, 30, 60);
    fs::create_directories(fs::path(stage.root()) / "pics");
    const gdi::SurfacePtr picture = gdi::makeSurface(64, 48, 32);
    {
        const gdi::HDC dc = gdi::createSurfaceDC(picture);
        gdi::fillSolid(dc, gdi::Rect{0, 0, 64, 48}, kBackground);
        gdi::deleteDC(dc);
    }
    testing::writePicture(fs::path(stage.root()) / "pics" / "back.bmp", picture);

    auto dialogs = std::make_shared<filedialog::ScriptedFileDialog>();
    bool set = false;
    int32_t rowPixels = 0, rowChecked = 0;
    StepRun run;
    run.steps = {
        {"pick the background picture through the Disk menu", [&](ui::StartContext& k, PageBinding&) {
            filedialog::setBackend(dialogs);
            dialogs->expect({Step::changeFolder("c:\\pics\\"), Step::select({"back.bmp"}), Step::ok()});
            gui::headless::answerMenu(kDiskBackground);
            clickElement(k, core::elementNumber(core::Element::DiskButton));
            return true;
        }},
        {"read the empty rows' colour", [&](ui::StartContext& k, PageBinding& pages) {
            set = pages.drawing().state().HintergrundGesetzt;
            auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
            song::ui::ArrangerView& v = reach(player).arranger().view();
            const song::ui::SpurenAnsicht& a = v.trackView();
            song::SongContext& s = songOf(k);
            const gdi::HDC dc = gui::backingDC(k.mainWindow->handle());
            // The empty rows in view show the picture's colour across their width.
            for (int32_t t = v.ErsteSpur; t < v.ErsteSpur + 16; ++t) {
                if (!s.trackValid(t) || t == s.ed().DrumSpur || s.Spuren[static_cast<size_t>(t)].Anzahl != 0) continue;
                for (int32_t x = a.UrsprungX + 2; x < a.UrsprungX + v.viewWidth() - 2; x += 37) {
                    ++rowChecked;
                    if (near(gdi::getPixel(dc, x, v.rowTop(t) + a.ZeilenHoehe / 2), kBackground)) ++rowPixels;
                }
            }
            return true;
        }},
    };
    EXPECT_EQ(stage.run(run.hooks(), {"--title", "Rilo Yaxo4"}), 0);
    filedialog::setBackend(nullptr);
    ASSERT_EQ(run.failure, "");
    EXPECT_EQ(dialogs->runs().size(), 1u);
    EXPECT_TRUE(set);
    ASSERT_GT(rowChecked, 0) << "no empty row in view";
    EXPECT_EQ(rowPixels, rowChecked);
}

}  // namespace
}  // namespace yx::app
