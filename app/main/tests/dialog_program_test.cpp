// The program's dialog control on the staged root: created by ProgID from the stage's
// registry, its mix load dialog on the headless screen with scripted input, the selected
// demo mix shown through the song side's handler.
#include <gtest/gtest.h>

#include "app/main/dialog_binding.h"
#include "app/main/tests/program_harness.h"
#include "platform/filedialog/file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/gui/widgets.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

// Searches the child windows depth-first for a "Static" control with this id; a match with empty
// text is skipped and the search goes on, so an empty result means no such control had text.
std::string fieldText(gui::HWND w, int id) {
    for (gui::HWND c : gui::children(w)) {
        if (gui::widgets::controlId(c) == id && gui::className(c) == "Static") return gui::widgets::text(c);
        if (std::string t = fieldText(c, id); !t.empty()) return t;
    }
    return {};
}

TEST(DialogProgram, MixLoadDialogShowsTheSelectedMixAndReturnsIt) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    ASSERT_TRUE(sys::configureRoot(stage.root()));
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        std::unique_ptr<HostedDialogControl> control = dialogBinding();
        ASSERT_TRUE(control->present());
        std::vector<std::string> selected;
        std::vector<std::string> shown;
        // The original handler is kept and called first, so the dialog's fields are filled before
        // they are read.
        auto showSelection = control->MixFileIsSelected;
        control->MixFileIsSelected = [&](const std::string& file) {
            selected.push_back(file);
            showSelection(file);
            // ASSERT inside the lambda only returns from the lambda; the failure is still
            // recorded.
            ASSERT_FALSE(filedialog::openDialogs().empty());
            gui::HWND dlg = filedialog::openDialogs().back();
            // The fields are read in the same order as the format, title and composer they are
            // compared with.
            shown = {fieldText(dlg, 221), fieldText(dlg, 219), fieldText(dlg, 220)};
        };
        control->SetWindowTitle("Load mix");
        control->SetDefFilter("Mixes (*.mix)|*.mix||");
        control->SetInitialDirectory("c:\\mix\\");
        // The input is queued before the dialog starts, so the modal dialog takes it when it
        // opens.
        gui::headless::typeText("Start.mix");
        gui::headless::pressKey(gui::VK_RETURN);
        EXPECT_TRUE(control->StartMixLoadDialog());
        EXPECT_EQ(selected, (std::vector<std::string>{"c:\\mix\\Start.mix"}));
        // The expected field texts come straight from the song side for the same file.
        song::MixDialogInfo info = song::MixInfoForDialog("c:\\mix\\Start.mix");
        EXPECT_FALSE(info.format.empty());
        EXPECT_EQ(shown, (std::vector<std::string>{info.format, info.title, info.composer}));
        EXPECT_EQ(control->GetSelectedFileName(), "c:\\mix\\Start.mix");
    }
    // The control has been destroyed at the block's end, before the GUI shuts down.
    gui::shutdown();
    gui::clearQuit();
}

}  // namespace
}  // namespace yx::app
