// The arranger view over the real editing commands: drags move placements, bands mark
// them, and the eraser deletes under the mouse while its mode holds.
#include <gtest/gtest.h>

#include <string>

#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/tests/arranger_fakes.h"
#include "platform/kit/required.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "app/song/ui/testing/recording_mix_commands.h"
#include "app/song/testing/fake_dialogs.h"

namespace yx::song::ui::testing {
namespace {

class WiredEditing : public ArrangerFixture {
  protected:
    WiredEditing() {
        song.TempOrdner = "c:\\temp\\";
        sys::createFolderTree(song.TempOrdner);
        editing.forward = &commands;
    }
    std::vector<int32_t> positions(int32_t t) const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < song.Spuren[t].Anzahl; ++i) v.push_back(song.Spuren[t].Slots[i].Pos);
        return v;
    }
    void drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
        view.SpurenMausDown(kLeftButton, 0, fromX, fromY, false);
        view.SpurenMausMove(kLeftButton, 0, toX, toY);
        view.followDrag(toX, toY);
        view.SpurenMausMove(kLeftButton, 0, toX, toY);
        view.SpurenMausUp(kLeftButton, 0, toX, toY, false);
    }

    sys::testing::ScopedTestRoot root_;
    ArrangerEditor editor{song};
    RecordingMixCommandPort port;
    FakeDialogLibrary library;
    FakeDialogControl control;
    MixCommands mix{song, port, library, control};
    ArrangerEditingCommands commands{editor, mix, view, [this](int32_t bits) { return page.pageShown(bits); }};
};

// The eraser and the drop ask which page is shown: commands made without that answer are
// refused by name instead of erasing and dropping on every page.
TEST_F(WiredEditing, CommandsWithoutThePageQuestionAreRefusedByName) {
    try {
        ArrangerEditingCommands unbound{editor, mix, view, nullptr};
        ADD_FAILURE() << "commands without the page question were made";
    } catch (const kit::UnboundHook& e) {
        EXPECT_EQ(std::string(e.what()), "ArrangerEditingCommands.pageShown is not connected");
    }
}

TEST_F(WiredEditing, DraggedSelectionMovesWithItsUndoCopy) {
    place(2, 512, kOtherSample);
    slot(2, 0).Markiert = true;
    slot(2, 1).Markiert = true;
    drag(170, 100, 250, 124);  // one row down, snapped to bar 5
    EXPECT_TRUE(positions(2).empty());
    EXPECT_EQ(positions(3), (std::vector<int32_t>{640, 896}));
    EXPECT_TRUE(sys::fileExists(undoPath(song)));
    EXPECT_TRUE(song.MixGeaendert);
}

TEST_F(WiredEditing, BandMarksThroughTheViewsGeometry) {
    place(4, 0, kOtherSample);
    // A band from the gap above row 2 at tick 400 to row 4 at tick 40: both placements overlap it.
    view.SpurenMausDown(kLeftButton, 0, 200, 96, false);
    view.SpurenMausMove(kLeftButton, 0, 110, 160);
    view.followBand(110, 160);
    view.SpurenMausUp(kLeftButton, 0, 110, 160, false);
    EXPECT_TRUE(slot(2, 0).Markiert);
    EXPECT_TRUE(slot(4, 0).Markiert);
}

TEST_F(WiredEditing, EraserDeletesOnlyWhileItsModeHolds) {
    place(3, 0, kSample);
    place(5, 0, kSample);
    // A move without a press erases nothing.
    commands.LoescheUnterMaus(kLeftButton, 0, 170, 100);
    EXPECT_EQ(positions(2), std::vector<int32_t>{256});
    commands.RadiererMausDown(kLeftButton, 0, 170, 100);
    EXPECT_EQ(view.Modus, kErasing);
    EXPECT_TRUE(positions(2).empty());
    commands.LoescheUnterMaus(kLeftButton, 0, 105, 124);
    EXPECT_TRUE(positions(3).empty());
    commands.SpurModusZuruecksetzen();
    EXPECT_EQ(view.Modus, kIdle);
    commands.LoescheUnterMaus(kLeftButton, 0, 105, 172);
    EXPECT_EQ(positions(5), std::vector<int32_t>{0});

    // Only on the main or matrix page.
    page.pages = kEffectPage;
    commands.RadiererMausDown(kLeftButton, 0, 105, 172);
    EXPECT_EQ(positions(5), std::vector<int32_t>{0});
    page.pages = kMatrixPage;
    commands.LoescheUnterMaus(kLeftButton, 0, 105, 172);
    EXPECT_TRUE(positions(5).empty());
}

TEST_F(WiredEditing, SampleDropOnTheMatrixPageTakesOnlyTheDrumRow) {
    song.library.setLibraryState(kDrumFrom, 10);
    song.library.Takte[kDrumFrom] = 1;
    page.pages = kMatrixPage;
    // Another row places nothing and says so (the drag then tells the user why).
    EXPECT_EQ(commands.SampleAbwerfen(140, 100, kSample, 0), -1);
    EXPECT_EQ(positions(2), std::vector<int32_t>{256});
    EXPECT_EQ(commands.SampleAbwerfen(140, 455, kDrumFrom, 0), 0);
    EXPECT_EQ(positions(song.ed().DrumSpur), std::vector<int32_t>{128});
    page.pages = kMainPage;
    EXPECT_EQ(commands.SampleAbwerfen(100, 124, kSample, -1), 0);
    EXPECT_EQ(positions(3), std::vector<int32_t>{0});
}

}  // namespace
}  // namespace yx::song::ui::testing
