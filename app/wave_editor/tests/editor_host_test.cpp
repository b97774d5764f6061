/*
 * Drives EditorHost over a test root with a fake editor, whose saved clip is the loaded text plus
 * one "|Name" per command. Each file's text therefore shows which edits it holds. The fixture
 * loads work file "A" into the editor. Tests press buttons by element number and check the three
 * files, the sample state and the order in the call log.
 */
#include "app/wave_editor/editor_host.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/playback/tests/rack_fixture.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::wave_editor {
namespace {

using playback::EffectRack;
using playback::EffectSampleState;
using playback::LibrarySample;
using playback::ParameterStores;
namespace fake = playback::fake;

using playback::testing::RackWorld;

class EditorHostTest : public sys::testing::TestRootFixture {
  protected:
    EditorHostTest() {
        // The three names are distinct, as the host requires. One test overrides them to show what
        // happens when they are not.
        w.work = "c:\\temp\\zul32pb.tmp";
        w.fresh = "c:\\temp\\zul33pb.tmp";
        w.backup = "c:\\temp\\zul34pb.tmp";
        root_.writeNative("temp/zul32pb.tmp", "A");
        // The fake's clip starts as the work file's text, so the first cut saves "A|Cut". Clearing
        // the log keeps this load out of the checks.
        editor.LoadMix(w.work);
        w.log.clearAll();
    }
    std::string work() { return root_.readNative("temp/zul32pb.tmp"); }
    std::string backup() { return root_.readNative("temp/zul34pb.tmp"); }
    bool backupExists() { return root_.existsNative("temp/zul34pb.tmp"); }
    bool freshExists() { return root_.existsNative("temp/zul33pb.tmp"); }

    RackWorld w;
    fake::Editor editor{&w.log};
    EffectSampleState sample;
    EditorHost host{w, editor, sample};
};

TEST_F(EditorHostTest, AnEditKeepsTheFileBeforeItAndUndoUsesTheControlsOwnUndo) {
    sample.GeladenesSample = 4;
    // The cut button, as the saved "A|Cut" shows. The preset GeladenesSample 4 must end up
    // cleared.
    host.EditorBefehl(359);
    EXPECT_EQ(work(), "A|Cut");
    EXPECT_EQ(backup(), "A");
    EXPECT_FALSE(freshExists());
    EXPECT_TRUE(sample.WorkFileBearbeitet);
    EXPECT_EQ(sample.GeladenesSample, 0);
    // Playback stops before the command, and the command comes before the save into the new copy.
    EXPECT_LT(w.at("AllStop(Normal)"), w.at("ed.Cut"));
    EXPECT_LT(w.at("ed.Cut"), w.at("ed.SaveMix(c:\\temp\\zul33pb.tmp)"));
    EXPECT_TRUE(w.called("GeoeffneteDatei="));

    // Two edits keep only the state before the second.
    host.EditorBefehl(363);
    EXPECT_EQ(work(), "A|Cut|Paste");
    EXPECT_EQ(backup(), "A|Cut");

    w.log.clearAll();
    // Undo renames backup "A|Cut" over the work file, so no backup is left. The last edit was no
    // fade, so the control's own Undo runs.
    host.EditorBefehl(375);
    EXPECT_EQ(work(), "A|Cut");
    EXPECT_FALSE(backupExists());
    EXPECT_TRUE(w.called("ed.Undo"));
    EXPECT_EQ(editor.clip, "A|Cut");

    // Nothing to undo now.
    w.log.clearAll();
    // With the backup gone, undo neither renames nor calls the control.
    host.EditorBefehl(375);
    EXPECT_EQ(work(), "A|Cut");
    EXPECT_FALSE(w.called("ed.Undo"));
    EXPECT_EQ(w.count("ed.LoadMix"), 0u);
}

TEST_F(EditorHostTest, AFadeReloadsAndItsUndoLoadsTheRestoredFile) {
    // A fade-in reloads the saved work file and sets EditorUndoIntern false. Its undo therefore
    // loads the restored "A" instead of calling Undo.
    host.EditorBefehl(371);
    EXPECT_EQ(work(), "A|FadeIn");
    EXPECT_TRUE(w.called("ed.LoadMix(c:\\temp\\zul32pb.tmp)"));
    EXPECT_FALSE(sample.EditorUndoIntern);
    w.log.clearAll();
    host.EditorBefehl(375);
    EXPECT_EQ(work(), "A");
    EXPECT_FALSE(w.called("ed.Undo"));
    EXPECT_TRUE(w.called("ed.LoadMix(c:\\temp\\zul32pb.tmp)"));
    EXPECT_EQ(editor.clip, "A");
}

TEST_F(EditorHostTest, CopyNeitherSavesNorRotatesButMarksTheWorkFileEdited) {
    host.EditorBefehl(361);
    EXPECT_TRUE(w.called("ed.Copy"));
    EXPECT_EQ(w.count("ed.SaveMix"), 0u);
    EXPECT_EQ(work(), "A");
    EXPECT_FALSE(backupExists());
    EXPECT_TRUE(sample.WorkFileBearbeitet);
    EXPECT_TRUE(sample.EditorUndoIntern);
}

TEST_F(EditorHostTest, AFailedSaveOrRenameLosesNoFile) {
    host.EditorBefehl(359);  // work "A|Cut", backup "A"
    struct Case {
        const char* name;
        bool writes, reports;
        int failRename;
    };
    // Each case fails at a different step. Work and backup must keep "A|Cut" and "A", and
    // EditorUndoIntern must stay as set.
    for (const Case& c : {Case{"save writes nothing", false, true, 0}, Case{"save reports failure", true, false, 0},
                          Case{"work to backup fails", true, true, 1}}) {
        SCOPED_TRACE(c.name);
        editor.saveWrites = c.writes;
        editor.saveReports = c.reports;
        w.failRename = c.failRename;
        sample.EditorUndoIntern = true;
        host.EditorBefehl(369);
        EXPECT_EQ(work(), "A|Cut");
        EXPECT_EQ(backup(), "A");
        EXPECT_TRUE(sample.EditorUndoIntern);
        // The fake's clip has taken the command's name, so it is reset before the next case.
        editor.clip = "A|Cut";
    }
    // The new copy cannot take the work file's place: the work file comes back.
    editor.saveWrites = editor.saveReports = true;
    // The second rename fails after work became backup. The host renames backup "A|Cut" back as
    // the work file, and failRename at 0 shows the planned failure was used.
    w.failRename = 2;
    host.EditorBefehl(369);
    EXPECT_EQ(work(), "A|Cut");
    EXPECT_EQ(w.failRename, 0);

    // A stale new copy is not taken for a fresh save.
    editor.saveWrites = false;
    // The host deletes this stale copy before saving, and the save writes nothing. So no copy
    // exists, nothing rotates and no new copy remains.
    root_.writeNative("temp/zul33pb.tmp", "stale");
    host.EditorBefehl(359);
    EXPECT_EQ(work(), "A|Cut");
    EXPECT_FALSE(freshExists());
}

TEST_F(EditorHostTest, AnEditWithNoWorkFileLeftMakesTheSavedCopyTheWorkFile) {
    // With no work file, the rename to backup fails but is allowed. The saved copy becomes the
    // work file and no backup appears.
    std::filesystem::remove(root_.native("temp/zul32pb.tmp"));
    host.EditorBefehl(359);
    EXPECT_EQ(work(), "A|Cut");
    EXPECT_FALSE(backupExists());
    EXPECT_FALSE(freshExists());
}

TEST_F(EditorHostTest, NamesThatAreNotDistinctRenameNothing) {
    // With all three names equal, neither the cut nor the undo saves or renames anything, yet the
    // work file is still marked edited.
    w.fresh = w.work;
    w.backup = w.work;
    host.EditorBefehl(359);
    host.EditorBefehl(375);
    EXPECT_EQ(work(), "A");
    EXPECT_EQ(w.count("ed.SaveMix"), 0u);
    EXPECT_FALSE(w.called("ed.Undo"));
    EXPECT_TRUE(sample.WorkFileBearbeitet);
}

TEST_F(EditorHostTest, UndoAfterANewSampleWasLoadedDoesNothing) {
    fake::EffectStudio fx;
    ParameterStores stores;
    EffectRack rack{w, fx, stores, sample};
    host.EditorBefehl(359);
    ASSERT_TRUE(backupExists());
    root_.writeNative("temp/zul33pb.tmp", "stale");
    w.library[12] = LibrarySample{99, "c:\\b.wav", 0, 0};
    // Loading library sample 12 removes the backup and the stale copy, as the checks after it
    // show. The undo then finds no backup and leaves the engine's "B".
    rack.LadeEffekt(12);
    root_.writeNative("temp/zul32pb.tmp", "B");  // what the engine converted
    EXPECT_FALSE(backupExists());
    EXPECT_FALSE(freshExists());
    host.EditorBefehl(375);
    EXPECT_EQ(work(), "B");
}

}  // namespace
}  // namespace yx::wave_editor
