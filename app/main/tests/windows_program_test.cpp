// The small windows in the running program, headless on a copy of the demo stage: a drop
// without a drag-over and a followed drag reach the drop handler, F1 opens the help window
// whose help button asks the desktop for the HTML help, the disk button shows the disk menu,
// the tempo fields open the tempo dialog; the default edition opens no debug window; the help
// window's quick-help box shows the switch.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/core/element_ids.h"
#include "app/core/testing/recording_seam.h"
#include "app/main/input_binding.h"
#include "app/main/page_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/window_watcher.h"
#include "app/main/windows_binding.h"
#include "app/ui/start/start_context.h"
#include "app/ui/windows/debug_window.h"
#include "app/ui/windows/program_look.h"
#include "app/ui/windows/small_windows.h"
#include "app/ui/windows/tempo_dialog.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/eventually.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;
using testing::childWithId;
using testing::WindowWatcher;

// The debug window as the user meets it: the window in front at the screen's centre, where
// the program's small windows open, when it bears the debug window's caption (0 otherwise).
gui::HWND shownDebugWindow() {
    const gdi::Size screen = gui::screenSize();
    const gui::HWND at = gui::windowFromPoint({screen.cx / 2, screen.cy / 2});
    const gui::HWND front = at ? gui::topLevelOf(at) : 0;
    return front && gui::getCaption(front) == "Debug" ? front : 0;
}

bool logged(const core::CallLog& log, const std::string& prefix) {
    for (const std::string& row : log.lineList())
        if (row.rfind(prefix, 0) == 0) return true;
    return false;
}

// Records each drop as "DropEreignis(x,y,items)": the point in screen pixels and the items.
class DropRecorder : public DropHandler {
  public:
    explicit DropRecorder(core::CallLog& log) : log_(log) {}
    void DropEreignis(ui::windows::Yx_Drag& drag) override {
        double x = 0, y = 0;
        drag.GetDragPos(x, y);
        std::string items;
        if (drag.Data())
            for (const std::string& s : *drag.Data()) items += (items.empty() ? "" : "|") + s;
        log_.enter("DropEreignis(" + std::to_string(static_cast<int32_t>(x / gui::kTwipsPerPixel)) + "," +
                   std::to_string(static_cast<int32_t>(y / gui::kTwipsPerPixel)) + "," + items + ")");
    }

  private:
    core::CallLog& log_;
};

TEST(WindowsProgram, DropsHelpDiskMenuAndTempoDialogOnTheMainPage) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    std::ofstream(stage.root() + "/Yaxo/loop.wav") << "x";
    // The developer marker opens no debug window in this edition.
    std::ofstream(stage.root() + "/Yaxo/Yaxo/" + ui::windows::kDebugMarker);
    sys::clearRecordedOpenRequests();

    core::CallLog drops;
    WindowsBinding* windows = nullptr;
    InputBinding* input = nullptr;
    WindowWatcher watcher;
    int step = 0, waited = 0;
    gui::Point at;
    bool debugShown = true;
    std::vector<std::vector<gui::MenuItem>> menus;
    double dialogFaceShare = 0;
    gdi::ColorRef fieldGround = 0;
    ProgramHooks hooks;
    // The drops are watched in place of the sample drag, which takes them in the program.
    DropRecorder recorder{drops};
    hooks.windows.subscribe([&](WindowsBinding& w) { windows = &w; });
    hooks.sampleDrag.subscribe([&](SampleDragBinding&) { windows->setDropHandler(&recorder); });
    hooks.input.subscribe([&](InputBinding& i) { input = &i; });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig) return;
        if (++waited > 3000) {
            ADD_FAILURE() << "stuck at step " << step;
            ui::Schluss(k);
            return;
        }
        ASSERT_TRUE(windows && input);
        const gui::Rect main = gui::windowRect(k.mainWindow->handle());
        switch (step) {
            case 0:  // a drop from another program, without a drag-over
                debugShown = shownDebugWindow() != 0;
                at = {main.left + main.width() / 2, main.top + main.height() / 2};
                gui::headless::drop(at.x, at.y, {stage.root() + "/Yaxo/loop.wav"});
                step = 1;
                return;
            case 1:
                if (drops.lineList().empty()) return;
                EXPECT_EQ(drops.lineList().size(), 1u);
                EXPECT_TRUE(logged(drops, "DropEreignis(" + std::to_string(at.x) + "," + std::to_string(at.y) + ","))
                    << drops.lineList()[0];
                EXPECT_NE(drops.lineList()[0].find("loop.wav"), std::string::npos) << drops.lineList()[0];
                EXPECT_EQ(gui::getCapture(), 0) << "no capture on the drop-only path";
                EXPECT_FALSE(windows->drag().IsDragging());
                // A scripted drag-over starts the following drag.
                gui::headless::mouseMove(at.x, at.y);
                gui::headless::dragOver(at.x, at.y, {stage.root() + "/Yaxo/loop.wav"});
                step = 2;
                return;
            case 2:
                if (!windows->drag().IsDragging()) return;
                EXPECT_EQ(gui::getCapture(), windows->drag().hwnd());
                gui::headless::mouseMove(at.x + 40, at.y + 25);
                step = 3;
                return;
            case 3: {
                double x = 0, y = 0;
                windows->drag().GetDragPos(x, y);
                const gui::Rect r = gui::windowRect(windows->drag().hwnd());
                if (r.left + r.width() / 2 != at.x + 40) return;  // the timer follows the pointer
                gui::headless::drop(at.x + 40, at.y + 25, {stage.root() + "/Yaxo/loop.wav"});
                step = 4;
                return;
            }
            case 4:
                if (drops.lineList().size() < 2) return;
                EXPECT_EQ(drops.lineList().size(), 2u) << "one event for the drop";
                EXPECT_FALSE(windows->drag().IsDragging());
                EXPECT_EQ(gui::getCapture(), 0);
                // F1 opens the help window; its help button asks for the HTML twin.
                watcher.start("yxhelp", [](gui::HWND w) {
                    gui::sendMessage(w, gui::WM_COMMAND, ui::windows::yxhelp::kWinhelp,
                                     childWithId(w, ui::windows::yxhelp::kWinhelp));
                });
                gui::headless::pressKey(gui::VK_F1);
                step = 5;
                return;
            case 5:
                if (!watcher.done) return;
                {
                    const auto asked = sys::recordedOpenRequests();
                    ASSERT_EQ(asked.size(), 1u);
                    EXPECT_NE(asked[0].find("Rilo3.html"), std::string::npos) << asked[0];
                    // The stage ships the document: the generated guide in the install root.
                    std::ifstream doc(asked[0], std::ios::binary);
                    std::ostringstream text;
                    text << doc.rdbuf();
                    EXPECT_NE(text.str().find("<title>Rilo3 help</title>"), std::string::npos) << asked[0];
                }
                // The disk button shows the default edition's five items.
                gui::headless::clearRecords();
                input->commands().OKlick(core::elementNumber(core::Element::DiskButton));
                menus = gui::headless::shownMenus();
                ASSERT_FALSE(menus.empty());
                EXPECT_EQ(menus.back().size(), 5u);
                // The tempo fields open the tempo dialog, which stores both tempos.
                watcher.start("TimeStretch", [&](gui::HWND w) {
                    // The dialog wears the program's dark face, its fields dark wells.
                    for (const gui::HWND c : gui::children(w)) gui::updateWindow(c);
                    gui::updateWindow(w);
                    if (const gdi::SurfacePtr frame = gui::composeFrame(w)) {
                        int face = 0;
                        for (int32_t y = 0; y < frame->height; ++y)
                            for (int32_t x = 0; x < frame->width; ++x)
                                face += frame->getColor(x, y) == ui::windows::kDialogFace ? 1 : 0;
                        dialogFaceShare = double(face) / (frame->width * frame->height);
                    }
                    if (const gdi::SurfacePtr field =
                            gui::composeFrame(childWithId(w, ui::windows::TimeStretch::kZielBPM)))
                        fieldGround = field->getColor(field->width - 3, 3);
                    gui::widgets::setText(childWithId(w, ui::windows::TimeStretch::kQuellBPM), "100");
                    gui::widgets::setText(childWithId(w, ui::windows::TimeStretch::kZielBPM), "125.7");
                    gui::headless::pressKey(gui::VK_RETURN);
                });
                input->commands().OKlick(core::elementNumber(core::Element::StretchSourceTempo));
                EXPECT_TRUE(watcher.done);
                EXPECT_GT(dialogFaceShare, 0.4) << "the tempo dialog's face";
                EXPECT_EQ(fieldGround, ui::windows::kDialogWell) << "the tempo field's ground";
                EXPECT_EQ(windows->SourceBPM(), 100);
                EXPECT_EQ(windows->ZielBPM(), 126);
                ui::Schluss(k);
                step = 6;
                return;
            default: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(step, 6);
    EXPECT_FALSE(debugShown) << "Rilo3 opens no debug window";
}

// The marker in the program folder opens the debug window in front of the main window in
// every other edition; its end button ends the program.
TEST(WindowsProgram, DebugMarkerOpensTheDebugWindowInAnotherEdition) {
    struct Case {
        const char* title;
        bool marker;
        bool opens;
    };
    const Case cases[] = {{"Rilo Yaxo4", true, true}, {"Rilo Yaxo4", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.marker ? " with the marker" : " without it"));
        testing::StageCopy stage;
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied()) << stage.root();
        if (c.marker) std::ofstream(stage.root() + "/Yaxo/Yaxo/" + ui::windows::kDebugMarker);
        bool shown = false, topmost = false, ended = false;
        std::string caption;
        int waited = 0;
        ProgramHooks hooks;
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (!k.startup.StartFertig || ended) return;
            if (++waited < 3) return;  // the start's own windows are up
            const gui::HWND debug = shownDebugWindow();
            shown = debug != 0;
            if (!shown) {
                ended = true;
                ui::Schluss(k);
                return;
            }
            caption = gui::getCaption(debug);
            topmost = (gui::getExStyle(debug) & gui::WS_EX_TOPMOST) != 0;
            // Its end button ends the program.
            ended = true;
            gui::sendMessage(debug, gui::WM_COMMAND, ui::windows::R3Form::kEnde,
                             childWithId(debug, ui::windows::R3Form::kEnde));
        });
        EXPECT_EQ(stage.run(hooks, {"--title", c.title}), 0);
        EXPECT_TRUE(ended) << "the program never started";
        EXPECT_EQ(shown, c.opens);
        if (c.opens) {
            EXPECT_EQ(caption, "Debug");
            EXPECT_TRUE(topmost) << "the debug window does not stay in front";
        }
    }
}

// The help window shows the user's quick-help switch: its box is drawn checked while quick
// help is on and empty while it is off, as the window reports it and as its pixels show.
TEST(WindowsProgram, TheHelpWindowsQuickHelpBoxShowsTheSwitch) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "quick help on" : "quick help off");
        testing::StageCopy stage;
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied()) << stage.root();
        WindowWatcher watcher;
        bool asked = false, reported = !on;
        std::chrono::steady_clock::time_point askedAt;
        gdi::ColorRef boxCentre = 0, boxGround = 1;
        ProgramHooks hooks;
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (!k.startup.StartFertig) return;
            if (!asked) {
                static_cast<SongTables&>(*k.tableSet).context().LibHeader.SchnellHilfe = on;
                watcher.start("yxhelp", [&](gui::HWND w) {
                    const gui::HWND box = childWithId(w, ui::windows::yxhelp::kQuick);
                    reported = gui::widgets::isChecked(box);
                    gui::updateWindow(box);
                    if (const gdi::SurfacePtr drawn = gui::composeFrame(box)) {
                        // The box is 13 pixels square at the left, centred in height; a check
                        // fills its middle.
                        const int32_t top = (drawn->height - 13) / 2;
                        boxCentre = drawn->getColor(6, top + 6);
                        boxGround = drawn->getColor(3, top + 2);
                    }
                    gui::headless::pressKey(gui::VK_ESCAPE);
                });
                gui::headless::pressKey(gui::VK_F1);
                asked = true;
                askedAt = std::chrono::steady_clock::now();
                return;
            }
            if (watcher.done || std::chrono::steady_clock::now() - askedAt > yx::testing::kEventuallyBound)
                ui::Schluss(k);
        });
        EXPECT_EQ(stage.run(hooks), 0);
        ASSERT_TRUE(watcher.done) << "the help window did not open";
        EXPECT_EQ(reported, on);
        EXPECT_EQ(boxCentre != boxGround, on)
            << "the box's middle is " << (boxCentre == boxGround ? "empty" : "filled");
    }
}

}  // namespace
}  // namespace yx::app
