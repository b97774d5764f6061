// The mouse on two tool scenes in the running program on a copy of the stage, on a headless
// screen of the 1280 class and of the 640 class (the scenes at full and at half size):
//  - the Hyper (Rilo4 edition, opened with "start.hyp"): a drag over its step grid draws a
//    row of notes into the current view, which the module then plays step by step; a drag
//    that starts on a lit cell erases instead;
//  - the scratch tool: a click on its Live button starts live scratching, whose platter
//    follows the hand (the relative mouse) and reaches the host as the scratch server's
//    "TurnTableR" reports; a click anywhere in the scene ends it, and the button then starts
//    it afresh.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main/tests/tool_program.h"
#include "app/main/tests/tool_scene.h"
#include "app/playback/tools/tool_switch.h"
#include "content/skins/demo_skins.h"
#include "engine/zul32d5.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;
using testing::ToolPass;

class ToolMouseProgram : public testing::ToolProgram,
                         public ::testing::WithParamInterface<testing::ScreenSize> {};

INSTANTIATE_TEST_SUITE_P(Screens, ToolMouseProgram,
                         ::testing::Values(testing::ScreenSize{1280, 1024}, testing::ScreenSize{640, 480}),
                         [](const ::testing::TestParamInfo<testing::ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ---- the Hyper's step grid ----

// The Hyper scene's grid, in units of the 1280 class: 16 steps of 25 pitch rows (the top row
// the highest pitch, 24).
constexpr int32_t kGridLeft = 24, kGridTop = 72, kCellWidth = 24, kCellHeight = 16;
constexpr int32_t kSteps = 16, kTopPitch = 24;
// The steps the drawing drag crosses, left to right, in view 1 (the start file's current view).
constexpr int32_t kFirstDrawn = 3, kLastDrawn = 7;
// What the module answers for a step without a note while "cut" is off.
constexpr int32_t kRest = -1;

gui::Point cellCentre(gui::HWND scene, int32_t step, int32_t row) {
    return testing::toolElementCentre(scene, testing::kHyperSceneUnits, kGridLeft + kCellWidth * step,
                                      kGridTop + kCellHeight * row, kCellWidth, kCellHeight);
}

// The module's note for each step of view 1; -3 for a step it does not answer.
std::array<int32_t, kSteps> viewOneNotes(const playback::ToolSwitch& sw) {
    std::array<int32_t, kSteps> notes{};
    for (int32_t pos = 0; pos < kSteps; ++pos) {
        com::Value v;
        notes[size_t(pos)] = playback::ToolSwitch::call(sw.module(Tool::Hyper),
                                                        playback::module_member::GetMatrixWert, {pos}, &v)
                                     .isOk()
                                 ? v.variant().longOr(-3)
                                 : -3;
    }
    return notes;
}

// The start melody's top pitch row none of the drawn steps plays (so the drag draws).
int32_t freeRow() {
    const auto& melody = content::skins::startMelody()[0];
    for (int32_t row = 0; row <= kTopPitch; ++row)
        if (std::none_of(melody.begin() + kFirstDrawn, melody.begin() + kLastDrawn + 1,
                         [&](int32_t pitch) { return pitch == kTopPitch - row; }))
            return row;
    return -1;
}

struct HyperDrawing {
    std::array<int32_t, kSteps> before{}, drawn{}, erased{};
};

TEST_P(ToolMouseProgram, ADragOverTheHyperGridDrawsNotesTheModulePlaysAndADragFromALitCellErases) {
    const int32_t row = freeRow();
    ASSERT_GE(row, 0) << "every row holds a note of the start melody in the drawn steps";
    const int32_t pitch = kTopPitch - row;
    enum Step { Press, Draw, Drawn, Erase, Erased };
    HyperDrawing d;
    gui::HWND scene = 0;
    int32_t at = kFirstDrawn;  // the step under the mouse
    const testing::ToolOutcome r = runTool(
        testing::ToolOpening::byCommand("hyper on"), Tool::Hyper, &playback::ToolState::hyperShown,
        [&](ToolPass& p, int& step) {
            const auto notes = viewOneNotes(p.sw);
            switch (step) {
                case Press: {
                    scene = testing::sceneWindowOf(p.sw.module(Tool::Hyper));
                    if (!scene) return p.end("the Hyper has no scene window");
                    d.before = notes;
                    const gui::Point c = cellCentre(scene, at, row);
                    gui::headless::mouseButton(1, true, c.x, c.y);
                    step = Draw;
                    return;
                }
                case Draw: {
                    // The grid takes the mouse on the scene's tick: one step at a time, each
                    // once the module has the one before.
                    if (notes[size_t(at)] != pitch) return;
                    if (at == kLastDrawn) {
                        const gui::Point c = cellCentre(scene, at, row);
                        gui::headless::mouseButton(1, false, c.x, c.y);
                        step = Drawn;
                        return;
                    }
                    const gui::Point c = cellCentre(scene, ++at, row);
                    gui::headless::mouseMove(c.x, c.y);
                    return;
                }
                case Drawn: {
                    d.drawn = notes;
                    // A press on a lit cell erases: from the first drawn step to the next.
                    at = kFirstDrawn;
                    const gui::Point c = cellCentre(scene, at, row);
                    gui::headless::mouseButton(1, true, c.x, c.y);
                    step = Erase;
                    return;
                }
                case Erase: {
                    if (notes[size_t(at)] != kRest) return;
                    if (at == kFirstDrawn + 1) {
                        const gui::Point c = cellCentre(scene, at, row);
                        gui::headless::mouseButton(1, false, c.x, c.y);
                        step = Erased;
                        return;
                    }
                    const gui::Point c = cellCentre(scene, ++at, row);
                    gui::headless::mouseMove(c.x, c.y);
                    return;
                }
                default:
                    d.erased = notes;
                    return p.end("");
            }
        },
        {"--title", "Rilo Yaxo4"}, GetParam());
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.layoutWidth, GetParam().width);
    // The Hyper opened with the start melody, which the drag then changed in its steps only.
    std::array<int32_t, kSteps> melody{};
    std::copy(content::skins::startMelody()[0].begin(), content::skins::startMelody()[0].end(),
              melody.begin());
    EXPECT_EQ(d.before, melody) << "the Hyper did not open with \"start.hyp\"";
    for (int32_t s = 0; s < kSteps; ++s) {
        const bool drawn = s >= kFirstDrawn && s <= kLastDrawn;
        EXPECT_EQ(d.drawn[size_t(s)], drawn ? pitch : melody[size_t(s)]) << "step " << s << " after drawing";
        const bool erased = s == kFirstDrawn || s == kFirstDrawn + 1;
        EXPECT_EQ(d.erased[size_t(s)], erased ? kRest : d.drawn[size_t(s)])
            << "step " << s << " after erasing";
    }
}

// ---- the scratch tool's live scratching ----

constexpr double kScratchSceneUnits = 800;
// The platter turns back a degree per ten pixels of the hand's motion to the right.
constexpr int32_t kHandMotion = -200;
const std::string kTurnedAngle = "20", kStartAngle = "0";

struct Report {
    std::string befehl, value1, value2;
};

// The platter reports the host's scratch form received from `from` on.
std::vector<std::string> platterAngles(const std::vector<Report>& log, size_t from = 0) {
    std::vector<std::string> angles;
    for (size_t i = from; i < log.size(); ++i)
        if (kit::equalText(log[i].befehl, "HyperBefehl") && kit::equalText(log[i].value1, "TurnTableR"))
            angles.push_back(log[i].value2);
    return angles;
}

bool holds(const std::vector<std::string>& angles, const std::string& angle) {
    return std::find(angles.begin(), angles.end(), angle) != angles.end();
}

// The staged program runs the engine in its own folder, the one the scratch module loads by
// name for its wave lengths; this process runs the build's engine. The stage copy's engine
// becomes a link to that file, so that, as in the staged program, the process holds one engine.
bool shareTheProgramsEngine(const testing::StageCopy& stage) {
    namespace fs = std::filesystem;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&::AWaveDauer), &info) == 0 || info.dli_fname == nullptr) return false;
    const fs::path copy = fs::path(stage.root()) / "Yaxo" / "Yaxo" / fs::path(info.dli_fname).filename();
    std::error_code ec;
    fs::remove(copy, ec);
    fs::create_hard_link(info.dli_fname, copy, ec);
    return !ec;
}

TEST_P(ToolMouseProgram, TheScratchLiveButtonStartsLiveScratchingWhosePlatterFollowsTheHandUntilAClick) {
    ASSERT_TRUE(shareTheProgramsEngine(stage));
    enum Step { PressLive, AwaitLive, AwaitTurn, AwaitEnded, AwaitRestart, AwaitEndedAgain };
    std::vector<Report> log;
    std::vector<std::string> firstRun, secondRun;
    size_t restartedAt = 0;
    gui::HWND scene = 0;
    gui::Point live{};
    // Live scratching hides the screen's pointer and holds it; ended, the pointer shows again.
    const auto pointerHidden = [] { return gui::currentCursor() == 0; };
    const auto clickAway = [&] {
        const gui::Point away =
            testing::toolElementCentre(scene, kScratchSceneUnits, 304, 296, 192, 64);  // bare panel
        gui::headless::click(away.x, away.y);
    };
    const testing::ToolOutcome r = runTool(
        testing::ToolOpening::byCommand("scratch on"), Tool::Scratch, &playback::ToolState::scratchShown,
        [&](ToolPass& p, int& step) {
            switch (step) {
                case PressLive: {
                    // The host's own table still handles every report; the test only listens.
                    p.sw.form(ToolForm::Scratch)
                        .setEventHandler([&log, &sw = p.sw](const std::string& b, const std::string& v1,
                                                            const std::string& v2) {
                            log.push_back({b, v1, v2});
                            sw.scratchEvent(b, v1, v2);
                        });
                    scene = testing::findChildOfClass(p.sw.form(ToolForm::Scratch).hWnd(), "YxFrame");
                    if (!scene) return p.end("the scratch form holds no scene window");
                    live = testing::toolElementCentre(scene, kScratchSceneUnits, 48, 432, 56,
                                                      24);  // scratch_live
                    gui::headless::click(live.x, live.y);
                    step = AwaitLive;
                    return;
                }
                case AwaitLive:
                    // Live scratching sets the platter where the hand is, then follows it.
                    if (platterAngles(log).empty() || !pointerHidden()) return;
                    gui::headless::relativeMotion(kHandMotion, 0);
                    step = AwaitTurn;
                    return;
                case AwaitTurn:
                    if (!holds(platterAngles(log), kTurnedAngle)) return;
                    firstRun = platterAngles(log);
                    // A click anywhere in the scene ends live scratching.
                    clickAway();
                    step = AwaitEnded;
                    return;
                case AwaitEnded:
                    if (pointerHidden()) return;
                    // Ended, the button starts afresh with the hand at the platter's start.
                    restartedAt = log.size();
                    gui::headless::click(live.x, live.y);
                    step = AwaitRestart;
                    return;
                case AwaitRestart:
                    if (!holds(platterAngles(log, restartedAt), kStartAngle) || !pointerHidden()) return;
                    secondRun = platterAngles(log, restartedAt);
                    // The run leaves the pointer as it found it.
                    clickAway();
                    step = AwaitEndedAgain;
                    return;
                default:
                    if (pointerHidden()) return;
                    return p.end("");
            }
        },
        {}, GetParam());
    ASSERT_EQ(r.failure, "");
    EXPECT_EQ(r.layoutWidth, GetParam().width);
    ASSERT_FALSE(firstRun.empty());
    EXPECT_EQ(firstRun.front(), kStartAngle) << "live scratching did not start with the platter at the hand";
    EXPECT_EQ(firstRun.back(), kTurnedAngle);
    EXPECT_FALSE(secondRun.empty());
}

}  // namespace
}  // namespace yx::app
