// The main window's tool buttons in the running program, on a copy of the stage: a click on
// the scratch (1280), the vocoder (1804), the Rilo4 Hyper (1930) or the Vimsa matrix (30)
// button opens its tool and a second click closes it; in the Rilo4 edition a click on 1930
// opens the Hyper and makes it the active tool, and the Hyper's Save and Load open its own
// preset dialogs in its folder; in the Vimsa edition a click on 1806 opens the robot voice
// with its text field and voice list.
// The mouse sets an on/off button's value to 1 before its command runs, so these show that
// the buttons go by the tool being shown, not by their own value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/tool_scene.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::app {
namespace {

using playback::Tool;
using testing::ToolOpening;
using testing::ToolPass;

// The Hyper scene's Save and Load buttons, in units of the 1280 class.
constexpr int32_t kHyperSaveLeft = 600, kHyperLoadLeft = 672, kHyperFileTop = 16;
constexpr gui::Point kHyperFileButton{64, 24};

// (The suite keeps the name of the voice tools' program tests it grew from.)
class VoiceProgram : public testing::ToolProgram {};

struct ButtonCase {
    int32_t button;
    Tool tool;
    bool playback::ToolState::*shown;
    const char* name;
    std::vector<std::string> options = {};
};

// A click opens the tool and makes it active; a second click on the same button closes it:
// the scratch and vocoder buttons, the Rilo4 edition's Hyper button and the Vimsa edition's
// matrix button, which opens its Hyper.
TEST_F(VoiceProgram, AClickOpensAToolAndASecondClickClosesIt) {
    const ButtonCase cases[] = {
        {1280, Tool::Scratch, &playback::ToolState::scratchShown, "scratch"},
        {1804, Tool::Vocoder, &playback::ToolState::vocoderShown, "vocoder"},
        {core::elementNumber(core::Element::MatrixButtonRilo4), Tool::Hyper, &playback::ToolState::hyperShown,
         "Rilo4 Hyper", {"--title", "Rilo Yaxo4"}},
        {core::elementNumber(core::Element::MatrixButton), Tool::Hyper, &playback::ToolState::hyperShown,
         "Vimsa Hyper", {"--title", "Vimsa Yaxo"}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        enum Step { ClickAgain, AwaitClosed };
        bool activeWhenOpen = false;
        const testing::ToolOutcome r =
            runTool(ToolOpening::byButton(c.button), c.tool, c.shown, [&](ToolPass& p, int& step) {
                if (step == ClickAgain) {
                    activeWhenOpen = p.k.tools.active(c.tool);
                    if (!testing::clickElement(p.k, c.button)) return p.end("the button has gone");
                    step = AwaitClosed;
                    return;
                }
                if (p.sw.state().*c.shown) return;
                p.r.closedAgain = true;
                return p.end("");
            },
            c.options);
        ASSERT_TRUE(r.failure.empty()) << r.failure;
        EXPECT_TRUE(activeWhenOpen) << "the tool is shown but not active";
        EXPECT_TRUE(r.closedAgain);
    }
}

TEST_F(VoiceProgram, InTheRilo4EditionButton1930OpensTheHyper) {
    bool hyperActive = false;
    const testing::ToolOutcome r = runTool(
        ToolOpening::byButton(1930), Tool::Hyper, &playback::ToolState::hyperShown,
        [&](ToolPass& p, int&) {
            hyperActive = p.k.tools.active(Tool::Hyper);
            p.end("");
        },
        {"--title", "Rilo Yaxo4"});
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_TRUE(hyperActive) << "the Hyper is not the active tool";
}

// Every tool window opens below the top bar, so the tool's own button, the page buttons and
// the transport stay uncovered; a drag on its title bar moves it, but never over the top bar.
TEST_F(VoiceProgram, EveryToolWindowOpensBelowTheTopBarAndMovesByItsTitleBar) {
    using E = core::Element;
    const ButtonCase cases[] = {
        {core::elementNumber(E::ScratchButton), Tool::Scratch, &playback::ToolState::scratchShown, "scratch"},
        {core::elementNumber(E::VocoderButton), Tool::Vocoder, &playback::ToolState::vocoderShown, "vocoder"},
        {core::elementNumber(E::MatrixButtonRilo4), Tool::Hyper, &playback::ToolState::hyperShown, "Rilo4 Hyper",
         {"--title", "Rilo Yaxo4"}},
        {core::elementNumber(E::MatrixButton), Tool::Hyper, &playback::ToolState::hyperShown, "Vimsa Hyper",
         {"--title", "Vimsa Yaxo"}},
        {core::elementNumber(E::RobotButton), Tool::Robot, &playback::ToolState::robotShown, "Vimsa robot voice",
         {"--title", "Vimsa Yaxo"}},
    };
    const int32_t topBar[] = {core::elementNumber(E::MixerButton), core::elementNumber(E::TimeStretchButton),
                              core::elementNumber(E::VisualiserButton), core::elementNumber(E::PlayButton),
                              core::elementNumber(E::StopButton)};
    constexpr gui::Point kDrag{-90, 70};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        enum Step { Look, Move, Release, Up, AwayUp };
        gdi::Rect opened, moved, pushedUp;
        int32_t barBottom = -1;
        std::vector<int32_t> covered;
        const testing::ToolOutcome r = runTool(
            ToolOpening::byButton(c.button), c.tool, c.shown,
            [&](ToolPass& p, int& step) {
                const playback::ToolForm form = c.tool == Tool::Hyper     ? playback::ToolForm::Hyper
                                                : c.tool == Tool::Scratch ? playback::ToolForm::Scratch
                                                : c.tool == Tool::Robot   ? playback::ToolForm::Robot
                                                                          : playback::ToolForm::Vocoder;
                const gui::HWND main = p.k.mainWindow->handle();
                const gdi::Rect now = gui::windowRect(p.sw.form(form).frameWindow());
                // The title bar's middle, a little right of its left end.
                const gui::Point grab{now.left + 40, now.top + playback::HostForm::kTitleBarHeight / 2};
                switch (step) {
                    case Look: {
                        opened = now;
                        auto& pages = static_cast<PageBinding&>(*p.k.pages);
                        for (int32_t onr : {c.button, topBar[0], topBar[1], topBar[2], topBar[3], topBar[4]}) {
                            const gui::Point at = testing::elementCentre(p.k, onr);
                            if (at.x < 0) continue;
                            if (gui::windowFromPoint(gui::clientToScreen(main, at)) != main) covered.push_back(onr);
                            const gui::Point bottom = gui::clientToScreen(
                                main, {0, p.k.config.layout.LayoutY + pages.elementRect(onr).bottom});
                            barBottom = std::max(barBottom, bottom.y);
                        }
                        gui::headless::mouseMove(grab.x, grab.y);
                        gui::headless::mouseButton(1, true, grab.x, grab.y);
                        step = Move;
                        return;
                    }
                    case Move:
                        gui::headless::mouseMove(grab.x + kDrag.x, grab.y + kDrag.y);
                        step = Release;
                        return;
                    case Release:
                        if (now == opened) return;
                        gui::headless::mouseButton(1, false, grab.x, grab.y);
                        moved = now;
                        step = Up;
                        return;
                    case Up:
                        // Up and away over the top bar: the window stops below it.
                        gui::headless::mouseMove(grab.x, grab.y);
                        gui::headless::mouseButton(1, true, grab.x, grab.y);
                        gui::headless::mouseMove(grab.x, grab.y - 2000);
                        gui::headless::mouseButton(1, false, grab.x, grab.y - 2000);
                        step = AwayUp;
                        return;
                    case AwayUp:
                        if (now == moved) return;
                        pushedUp = now;
                        return p.end("");
                }
            },
            c.options, {1280, 1024});
        ASSERT_TRUE(r.failure.empty()) << r.failure;
        EXPECT_TRUE(covered.empty()) << "the tool covers element " << covered.front();
        EXPECT_GE(opened.top, barBottom) << "the tool opens over the top bar";
        EXPECT_EQ(moved.left, opened.left + kDrag.x);
        EXPECT_EQ(moved.top, opened.top + kDrag.y);
        EXPECT_EQ(moved.width(), opened.width());
        EXPECT_EQ(pushedUp.top, opened.top) << "a drag took the tool over the top bar";
    }
}

// The Hyper's Save and Load buttons open the dialogs of the Hyper's own presets, in the
// Hyper's own folder: a preset saved there is the one Load offers and loads.
TEST_F(VoiceProgram, TheHypersSaveAndLoadOpenItsOwnPresetDialogsInItsFolder) {
    auto dialogs = std::make_shared<filedialog::ScriptedFileDialog>();
    std::vector<std::string> folders;
    auto look = filedialog::Step::look([&](filedialog::Dialog& d) { folders.push_back(d.folder()); });
    std::string hyperFolder;
    bool savedThere = false;
    enum Step { Save, Load, Loaded };
    const testing::ToolOutcome r = runTool(
        ToolOpening::byButton(core::elementNumber(core::Element::MatrixButtonRilo4)), Tool::Hyper,
        &playback::ToolState::hyperShown,
        [&](ToolPass& p, int& step) {
            const gui::HWND scene = testing::sceneWindowOf(p.sw.module(Tool::Hyper));
            if (!scene) return p.end("the Hyper has no scene window");
            hyperFolder = p.k.config.InstallWurzel + "HYPER\\";
            switch (step) {
                case Save: {
                    filedialog::setBackend(dialogs);
                    dialogs->expect({look, filedialog::Step::type("My Groove"), filedialog::Step::ok()});
                    const gui::Point at = testing::toolElementCentre(scene, testing::kHyperSceneUnits, kHyperSaveLeft,
                                                                     kHyperFileTop, kHyperFileButton.x, kHyperFileButton.y);
                    gui::headless::click(at.x, at.y);
                    step = Load;
                    return;
                }
                case Load: {
                    if (dialogs->runs().empty()) return;
                    savedThere = sys::fileExists(hyperFolder + "My Groove.hyp");
                    dialogs->expect({look, filedialog::Step::select({"My Groove.hyp"}), filedialog::Step::ok()});
                    const gui::Point at = testing::toolElementCentre(scene, testing::kHyperSceneUnits, kHyperLoadLeft,
                                                                     kHyperFileTop, kHyperFileButton.x, kHyperFileButton.y);
                    gui::headless::click(at.x, at.y);
                    step = Loaded;
                    return;
                }
                case Loaded:
                    if (dialogs->runs().size() < 2) return;
                    return p.end("");
            }
        },
        {"--title", "Rilo Yaxo4"});
    filedialog::setBackend(nullptr);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    ASSERT_EQ(dialogs->runs().size(), 2u);
    for (const filedialog::ScriptedRun& run : dialogs->runs()) {
        SCOPED_TRACE(run.request.title);
        EXPECT_NE(run.request.title.find("Hyper"), std::string::npos) << "the title does not say what it is for";
        ASSERT_FALSE(run.request.filter.empty());
        EXPECT_NE(run.request.filter.front().description.find("Hyper"), std::string::npos);
        EXPECT_EQ(run.request.filter.front().pattern, "*.hyp");
    }
    EXPECT_EQ(dialogs->runs()[0].request.kind, filedialog::Kind::Save);
    EXPECT_EQ(dialogs->runs()[1].request.kind, filedialog::Kind::Open);
    EXPECT_EQ(dialogs->runs()[1].request.initialName, "") << "Load proposes the name Save proposed";
    ASSERT_EQ(folders.size(), 2u);
    for (const std::string& f : folders) EXPECT_TRUE(kit::equalText(f, hyperFolder)) << f;
    EXPECT_TRUE(savedThere) << "the preset was not saved in " << hyperFolder;
    EXPECT_TRUE(kit::equalText(dialogs->runs()[1].result.path, hyperFolder + "My Groove.hyp"))
        << dialogs->runs()[1].result.path;
}

// The Vimsa edition starts on the demo stage (its library is the stage's under its own data
// word); its robot-voice button 1806, which no other edition has, opens the robot voice with
// its text field and its voice list filled with the speech voices.
TEST_F(VoiceProgram, InTheVimsaEditionButton1806OpensTheRobotVoice) {
    bool robotActive = false;
    std::string edition;
    int voices = -1;
    const testing::ToolOutcome r = runTool(
        ToolOpening::byButton(1806), Tool::Robot, &playback::ToolState::robotShown,
        [&](ToolPass& p, int&) {
            edition = p.k.config.ed.Name;
            const gui::HWND form = p.sw.form(playback::ToolForm::Robot).hWnd();
            const gui::HWND list = testing::findChildOfClass(form, "ListBox");
            if (!list) return p.end("the robot voice is shown without a list box");
            if (gui::widgets::itemCount(list) == 0) return;  // the voices are still being read
            voices = gui::widgets::itemCount(list);
            if (!testing::findChildOfClass(form, "Edit")) return p.end("the robot voice shows no text field");
            robotActive = p.k.tools.active(Tool::Robot);
            p.end("");
        },
        {"--title", "Vimsa"});
    EXPECT_EQ(edition, "Vimsa");
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_GT(voices, 0) << "the voice list is empty";
    EXPECT_TRUE(robotActive) << "the robot voice is not the active tool";
}

// The Vimsa edition has no drum machine: its matrix button opens the Hyper over the matrix
// page (the page is not left empty), and the pad page, whose strips that edition never sets
// up, has no button: a click where the button sits in the other editions opens no page.
TEST_F(VoiceProgram, InTheVimsaEditionTheMatrixButtonOpensTheHyperAndThePadPageHasNoButton) {
    enum class Phase { Start, ClickPadsPlace, ClickMatrix, AwaitHyper, Done } phase = Phase::Start;
    bool padButtonOnAPage = false, padPageShown = false, matrixShown = false, hyperActive = false;
    std::string failure = "the program never started";
    const auto giveUp = std::chrono::steady_clock::now() + kToolPatience;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!testing::startSettled(k)) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            ui::Schluss(k);
        };
        if (phase == Phase::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in phase " + std::to_string(int(phase)));
        playback::ToolSwitch* sw = testing::toolSwitch(k);
        if (!sw) return end("the program has no tool switch");
        const int32_t mask = static_cast<PageBinding&>(*k.pages).scene().state().SeitenMaske;
        padPageShown = padPageShown || (mask & core::pageBitNumber(core::PageBit::Pads)) != 0;
        switch (phase) {
            case Phase::Start: {
                if (const ui::pages::ElementEintrag* e =
                        static_cast<PageBinding&>(*k.pages).pages().elements().at(
                            core::elementNumber(core::Element::PadsButton)))
                    padButtonOnAPage = e->Seiten != 0;
                // The pad button's place in the other editions: between the output-stage and
                // the matrix buttons.
                const gui::Point before =
                    testing::elementCentre(k, core::elementNumber(core::Element::OutputStageButton));
                const gui::Point after =
                    testing::elementCentre(k, core::elementNumber(core::Element::MatrixButton));
                if (before.x < 0 || after.x < 0) return end("no output-stage or matrix button");
                gui::headless::click((before.x + after.x) / 2, (before.y + after.y) / 2);
                phase = Phase::ClickPadsPlace;
                return;
            }
            case Phase::ClickPadsPlace:
                // The click on the pad place is taken before this one.
                if (!testing::clickElement(k, core::elementNumber(core::Element::MatrixButton)))
                    return end("no matrix button");
                phase = Phase::AwaitHyper;
                return;
            case Phase::AwaitHyper:
                if (!sw->state().hyperShown || !sw->module(Tool::Hyper)) return;
                matrixShown = (mask & core::pageBitNumber(core::PageBit::Matrix)) != 0;
                hyperActive = k.tools.active(Tool::Hyper);
                return end("");
            default: return;
        }
    });
    EXPECT_EQ(stage.run(hooks, {"--title", "Vimsa"}), 0);
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_FALSE(padButtonOnAPage) << "the Vimsa edition shows a pad-page button";
    EXPECT_FALSE(padPageShown) << "a click where the pad button sits elsewhere opened the empty pad page";
    EXPECT_TRUE(matrixShown) << "the Hyper opened without its page";
    EXPECT_TRUE(hyperActive) << "the matrix button opened its page without the Hyper";
}

// The microphone button opens the vocoder's form straight away: the library's calls behind
// it ask nothing of the user, with or without the module's tracing (the "yxlog" marker beside
// the program, which also switches the debug log on). Tracing names each library call in the
// debug log instead.
TEST_F(VoiceProgram, TheMicrophoneButtonOpensTheVocoderFormAndTracingOnlyWritesTheLog) {
    const int32_t microphone = core::elementNumber(core::Element::VocoderButton);
    for (const bool tracing : {false, true}) {
        SCOPED_TRACE(tracing ? "tracing" : "no tracing");
        if (tracing) std::ofstream(std::filesystem::path(stage.root()) / "Yaxo" / "Yaxo" / "yxlog") << "";
        gui::headless::clearRecords();
        bool formShown = false;
        std::vector<gui::headless::ShownBox> boxesBeforeTheForm;
        const testing::ToolOutcome r =
            runTool(ToolOpening::byButton(microphone), Tool::Vocoder, &playback::ToolState::vocoderShown, [&](ToolPass& p, int&) {
                boxesBeforeTheForm = gui::headless::shownMessageBoxes();
                formShown = gui::isVisible(p.sw.form(playback::ToolForm::Vocoder).hWnd());
                p.end("");
            });
        ASSERT_TRUE(r.failure.empty()) << r.failure;
        EXPECT_TRUE(formShown) << "the vocoder is open but its form is not shown";
        EXPECT_TRUE(boxesBeforeTheForm.empty())
            << "the microphone button showed a message box first: " << boxesBeforeTheForm.front().text;
        std::ifstream logFile(std::filesystem::path(stage.root()) / "log" / "vdebug.txt", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_EQ(log.find("VOCO_Initialise\r\n") != std::string::npos, tracing)
            << "the vocoder's start is " << (tracing ? "not " : "") << "in the debug log";
    }
    sys::setDebugLog(false);
}

}  // namespace
}  // namespace yx::app
