// The main window's tool buttons in the running program, on a copy of the stage: a click on
// the scratch (1280) or the vocoder (1804) button opens its tool and a second click closes
// it; in the Rilo4 edition a click on 1930 opens the Hyper and makes it the active tool; in
// the Vimsa edition a click on 1806 opens the robot voice with its text field and voice list.
// The mouse sets an on/off button's value to 1 before its command runs, so these show that
// the buttons go by the tool being shown, not by their own value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/tool_scene.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/sys/log.h"

namespace yx::app {
namespace {

using playback::Tool;
using testing::ToolOpening;
using testing::ToolPass;

// (The suite keeps the name of the voice tools' program tests it grew from.)
class VoiceProgram : public testing::ToolProgram {};

struct ButtonCase {
    int32_t button;
    Tool tool;
    bool playback::ToolState::*shown;
    const char* name;
};

// A click opens the tool and makes it active; a second click on the same button closes it.
TEST_F(VoiceProgram, AClickOpensScratchAndTheVocoderAndASecondClickClosesThem) {
    const ButtonCase cases[] = {{1280, Tool::Scratch, &playback::ToolState::scratchShown, "scratch"},
                                {1804, Tool::Vocoder, &playback::ToolState::vocoderShown, "vocoder"}};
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
            });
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
    hooks.everyPass = [&](ui::StartContext& k) {
        if (!k.startup.StartFertig || k.loop.SchleifenZaehler < 100) return;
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
    };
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
