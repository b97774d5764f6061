/*
 * Tests the song file dialogs against scripted fakes. The first test writes a real mix file and
 * runs a load dialog that reports picks through a selection callback while it is still open. The
 * second test checks how the library fake answers its scripted replies.
 */
#include <gtest/gtest.h>

#include "app/song/file_dialogs.h"
#include "app/song/tests/song_fixture.h"
#include "app/song/testing/fake_dialogs.h"

namespace yx::song {
namespace {

class FileDialogTest : public sys::testing::TestRootFixture {};

TEST_F(FileDialogTest, SelectionEventsArriveInsideTheOpenDialog) {
    testing::Environment env;
    auto ctx = testing::newContext(BuildEdition(EditionKind::Kolbo), env);
    ctx->Header.Titel = "Groove";
    ctx->Header.Autor = "Ann";
    ASSERT_TRUE(MixDateiSchreiben(*ctx, "c:\\one.MIX", 0));

    FakeDialogControl dlg;
    // Three scripted picks. The test expects two selection events and one info entry, and the last
    // pick stays as the selected name.
    dlg.chosenItem = {"c:\\one.MIX", "c:\\song.wav", "c:\\missing.mix"};
    std::string openActive = "open";
    int ereignisse = 0;
    dlg.MixFileIsSelected = [&](const std::string& file) {
        ++ereignisse;
        EXPECT_TRUE(dlg.dialogRunning);  // fired from inside StartMixLoadDialog
        // openActive gates forwarding to showMixSelection. It stays "open" here, so every event is
        // forwarded.
        if (openActive == "open") showMixSelection(dlg, file);
    };
    dlg.SetWindowTitle("Open");
    EXPECT_TRUE(dlg.StartMixLoadDialog());
    EXPECT_EQ(ereignisse, 2);
    ASSERT_EQ(dlg.infos.size(), 1u);
    EXPECT_EQ(dlg.infos[0].kind, "Kolbo Style/Pelmo Yaxo");
    EXPECT_EQ(dlg.infos[0].title, "Groove");
    EXPECT_EQ(dlg.infos[0].composer, "Ann");
    EXPECT_EQ(dlg.GetSelectedFileName(), "c:\\missing.mix");
    EXPECT_EQ(dlg.invocations.front().first, kDispSetWindowTitle);

    // With okAtEnd false the dialog ends as a cancel: it returns false and clears the selected
    // name.
    dlg.okAtEnd = false;
    EXPECT_FALSE(dlg.StartMixLoadDialog());
    EXPECT_EQ(dlg.GetSelectedFileName(), "");
}

TEST_F(FileDialogTest, LibraryFakeAnswersAsScripted) {
    FakeDialogLibrary lib;
    // 300 characters go in, and the fake keeps only 256 of them.
    lib.SetMixSongName(std::string(300, 'n'));
    EXPECT_EQ(lib.GetMixSongName().size(), 256u);
    // The outcome holds quoted names, yet the import dialog is expected to report no value, as for
    // a cancel.
    lib.outcome = "c:\\x\\\"a.wav\"b.wav";
    EXPECT_FALSE(lib.DoWaveImportDlg(0, 0).has_value());
    EXPECT_EQ(lib.DLG_GetResult(), "");  // a cancel empties the result
    // reply, unlike outcome, scripts the path the save dialog returns.
    lib.reply = "c:\\save.mix";
    EXPECT_EQ(lib.DoMixSaveDlg(0).value(), "c:\\save.mix");
}

}  // namespace
}  // namespace yx::song
