// The Disk sound group in the running program, headless on the demo stage: it shows the sound
// files of the user's home folder in the sound list's own place (the list band), not over the
// page. Its note for a folder with nothing to show goes away at a press beside it and with the
// next page, and covers none of the effect studio's controls: a click on a transpose button
// there transposes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_program.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;
using core::Element;
using core::elementNumber;
using playback::ToolForm;
using playback::ToolSwitch;

// An element's rectangle in the main window, as the page engine placed it.
gdi::Rect elementRect(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e) return {};
    return gdi::rectAt(k.config.layout.LayoutX + e->ZielX(), k.config.layout.LayoutY + e->ZielY(), e->Breite(), e->Hoehe());
}

bool noteShown(ToolSwitch& sw) {
    com::Value v;
    return ToolSwitch::call(sw.hostedControl(ToolForm::Ex), ctl::explorer::NoteShown, {}, &v).isOk() &&
           v.variant().longOr(0) != 0;
}

TEST(DiskGroupProgram, ItBrowsesInTheListBandAndItsNoteLeavesTheEffectStudiosControlsFree) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    const testing::OwnHome home;

    enum Step { ChooseDisk, AwaitExplorer, AwaitPressElsewhere, ChooseOtherGroup, ChooseDiskAgain, AwaitEffectPage, AwaitTranspose, Done } step = ChooseDisk;
    struct Seen {
        bool inTheBand = false, noteAtFirst = false, noteAfterPressElsewhere = true, noteAgain = false;
        bool noteOnTheEffectPage = true, shownOnTheEffectPage = false;
        int32_t transposeBefore = 0, transposeAfter = 0;
    } seen;
    std::string failure = "the program never started";
    int passes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (!k.startup.StartFertig || step == Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Done;
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at step " + std::to_string(step));
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        if (!binding) return;
        ToolSwitch& sw = binding->tools().tools();
        if (++passes < 3) return;  // the last click's messages are handled
        passes = 0;
        switch (step) {
            case ChooseDisk:
                if (!testing::clickElement(k, elementNumber(Element::SoundGroupLast))) return end("no Disk group button");
                step = AwaitExplorer;
                return;
            case AwaitExplorer: {
                const gui::HWND form = sw.form(ToolForm::Ex).hWnd();
                if (!form || !gui::isVisible(form)) return;
                // In the sound list's place, within the band below the page.
                const gdi::Rect list = elementRect(k, elementNumber(Element::SampleList));
                const gui::Point at = gui::screenToClient(k.mainWindow->handle(), {gui::windowRect(form).left, gui::windowRect(form).top});
                const gdi::Rect shown = gdi::rectAt(at.x, at.y, gui::windowRect(form).width(), gui::windowRect(form).height());
                seen.inTheBand = !list.empty() && shown.left >= list.left && shown.top >= list.top &&
                                 shown.right <= list.right && shown.bottom <= list.bottom;
                seen.noteAtFirst = noteShown(sw);
                // A press on the page's bare corner, away from the explorer.
                gui::headless::click(k.config.layout.LayoutX + 2, k.config.layout.LayoutY + 2);
                step = AwaitPressElsewhere;
                return;
            }
            case AwaitPressElsewhere:
                seen.noteAfterPressElsewhere = noteShown(sw);
                if (!testing::clickElement(k, elementNumber(Element::SoundGroupFirst))) return end("no first group button");
                step = ChooseOtherGroup;
                return;
            case ChooseOtherGroup:
                if (gui::isVisible(sw.form(ToolForm::Ex).hWnd())) return;
                if (!testing::clickElement(k, elementNumber(Element::SoundGroupLast))) return end("no Disk group button");
                step = ChooseDiskAgain;
                return;
            case ChooseDiskAgain:
                if (!gui::isVisible(sw.form(ToolForm::Ex).hWnd())) return;
                seen.noteAgain = noteShown(sw);
                if (!testing::clickElement(k, elementNumber(Element::EffectButton))) return end("no effect studio button");
                step = AwaitEffectPage;
                return;
            case AwaitEffectPage: {
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect))) return;
                seen.noteOnTheEffectPage = noteShown(sw);
                seen.shownOnTheEffectPage = gui::isVisible(sw.form(ToolForm::Ex).hWnd());
                // A transpose button in the middle of the page's row of them, where the note used
                // to cover them: a click on it reaches it.
                const int32_t pairs = (elementNumber(Element::TransposeLast) - elementNumber(Element::TransposeFirst) + 1) / 2;
                const int32_t button = elementNumber(Element::TransposeFirst) + 2 * (pairs / 2 + 3);
                seen.transposeBefore = testing::elementValue(k, elementNumber(Element::EffectTranspose));
                const gdi::Rect r = elementRect(k, button);
                if (r.empty()) return end("no transpose button");
                gui::headless::click(r.left + r.width() / 2, r.top + r.height() / 2);
                step = AwaitTranspose;
                return;
            }
            case AwaitTranspose:
                seen.transposeAfter = testing::elementValue(k, elementNumber(Element::EffectTranspose));
                return end("");
            case Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(seen.inTheBand) << "the explorer does not lie in the sound list's place";
    EXPECT_TRUE(seen.noteAtFirst) << "the empty home folder is not explained";
    EXPECT_FALSE(seen.noteAfterPressElsewhere) << "the note stayed through a press beside it";
    EXPECT_TRUE(seen.noteAgain) << "the Disk group chosen again does not explain the empty folder";
    EXPECT_TRUE(seen.shownOnTheEffectPage) << "the list band of the effect page lost the explorer";
    EXPECT_FALSE(seen.noteOnTheEffectPage) << "the note stayed through the page change";
    EXPECT_NE(seen.transposeAfter, seen.transposeBefore) << "the click on the transpose button did not reach it";
}

}  // namespace
}  // namespace yx::app
