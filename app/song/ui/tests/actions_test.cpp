// Presses on tiles, the context menu, the rubber band, rename and delete with the takes'
// files.
#include "app/core/message_box.h"
#include "app/song/ui/tests/list_fixture.h"

namespace yx::song::ui::testing {
namespace {

// Fixture for the sample list's press, menu, band and delete paths. The tiles are built and drawn
// once in SetUp, so each test starts from a known tile order.
class Actions : public ListTest {
  protected:
    // Three tiles on page 0 (group 1): a library sample, a user sample and a take; one
    // drum-range sample on page 10.
    void SetUp() override {
        // Sample 5 is the library sample, 10201 the user sample with a second name and an import
        // path, and 10202 the take whose file lies in RECSAV. 7201 sits on group 11, so page 0
        // does not show it.
        row(5, 1, 30, "lib");
        row(10201, 1, 30, "mine");
        ctx_->library.Name2[10201] = "two";
        ctx_->library.Pfad[10201] = "c:\\imports\\mine.wav";
        row(10202, 1, 30, "take", 5);
        ctx_->library.Pfad[10202] = "c:\\RECSAV\\rec1.wav";
        row(7201, 11, 30, "beat");
        build();
        list_->SampleListeZeichnen(0);
        // Tests index tiles by this order: tile 0 is 10201, tile 1 is 5 and tile 2 is 10202.
        // Sample 7201 is not drawn.
        ASSERT_EQ(drawnSamples(), (std::vector<int32_t>{10201, 5, 10202}));
    }
    // Page point of tile k's middle.
    std::pair<int32_t, int32_t> at(int k) const {
        // Adding 5 to the tile's origin lands inside the tile, which the frame test shows is 30 by
        // 20 pixels.
        return {list_->KachelX[static_cast<size_t>(k)] + 5, list_->KachelY[static_cast<size_t>(k)] + 5};
    }
    int16_t press(int k, int button) {
        auto [x, y] = at(k);
        // Button 1 is the left press and button 2 the right press in these tests. The second
        // argument is always 0 here.
        return list_->SampleKlick(button, 0, x, y);
    }
    const ListMenuItem& item(const std::string& name) const {
        for (const auto& i : fake_.menu)
            if (i.name == name) return i;
        // When no item has the name, the test is marked failed but keeps running, and a default
        // item is returned instead of crashing.
        static ListMenuItem none;
        ADD_FAILURE() << name;
        return none;
    }
};

TEST_F(Actions, ALeftPressPicksTheTileAndStartsTheDrag) {
    // Point (2, 2) lies outside every tile, so 0 comes back and nothing is picked.
    EXPECT_EQ(list_->SampleKlick(1, 0, 2, 2), 0);  // beside every tile
    // A press on a tile returns -1. It also sets the preview sample and the pressed sample to the
    // tile's sample, which is 5 for tile 1.
    EXPECT_EQ(press(1, 1), -1);
    EXPECT_EQ(list_->VorhoerSample, 5);
    EXPECT_TRUE(list_->VorhoerAnfrage);
    EXPECT_EQ(list_->ListeGedruecktSample, 5);
    EXPECT_EQ(fake_.dragged, (std::vector<int32_t>{1}));
    EXPECT_TRUE(fake_.called("companions"));
    EXPECT_FALSE(list_->ZiehMehrfach);
    fake_.soundPage = false;
    // With the sound page not shown, the same press is ignored and returns 0.
    EXPECT_EQ(press(1, 1), 0);
}

TEST_F(Actions, APressOnASelectedTileFramesTheWholeSelection) {
    list_->KachelAuswahl[0] = list_->KachelAuswahl[2] = 1;
    list_->AuswahlVorhanden = true;
    ASSERT_EQ(press(2, 1), -1);
    EXPECT_TRUE(list_->ZiehMehrfach);
    // The frame runs from the first to the last selected tile with a 2-pixel margin. For example,
    // with tile 0 at x=10 and tile 2 at x=80, RahmenX is 8 and RahmenBreite is 80+30-10+4=104.
    EXPECT_EQ(list_->RahmenX, list_->KachelX[0] - 2);
    EXPECT_EQ(list_->RahmenY, list_->KachelY[0] - 2);
    EXPECT_EQ(list_->RahmenBreite, list_->KachelX[2] + 30 - list_->KachelX[0] + 4);
    EXPECT_EQ(list_->RahmenHoehe, list_->KachelY[2] + 20 - list_->KachelY[0] + 4);
}

TEST_F(Actions, ARightPressStopsAndOpensTheMenuWithRenameAndDeleteForOwnSamples) {
    struct Case {
        int tile;
        bool own;
        std::string deleteCaption;
    } cases[] = {{0, true, "<110>"}, {1, false, "<110>"}, {2, true, "<163>"}};
    for (const Case& c : cases) {
        fake_.calls.clear();
        ASSERT_EQ(press(c.tile, 2), -1);
        EXPECT_TRUE(fake_.called("AllStop"));
        auto [x, y] = at(c.tile);
        // The menu opens 5 pixels right of and 7 pixels below the press point.
        EXPECT_EQ(fake_.menuX, x + 5);
        EXPECT_EQ(fake_.menuY, y + 7);
        EXPECT_EQ(item("samplename").visible, c.own) << c.tile;
        EXPECT_EQ(item("sampleloesch").visible, c.own) << c.tile;
        EXPECT_EQ(item("sortweg").visible, c.own) << c.tile;
        EXPECT_EQ(item("sampleloesch").caption, c.deleteCaption) << c.tile;
        EXPECT_FALSE(item("hyper").visible);
        EXPECT_FALSE(item("sortharm").visible);
        EXPECT_TRUE(item("sortimport").checked);
        EXPECT_EQ(item("sortalpha").caption, "<107>");
    }
    // A drum-range sample shows them too.
    list_->VorhoerSample = 7201;
    // Sample 7201 is not on the drawn page, so the preview sample is set directly and the menu is
    // opened without a press.
    list_->SampleKontextMenue(0, 0);
    EXPECT_TRUE(item("sampleloesch").visible);
}

TEST_F(Actions, MenuItemsSortRenameAndDelete) {
    fake_.choose = "sortalpha";
    press(0, 2);
    EXPECT_EQ(list_->SortierModus, 2);
    // Sort mode 2 orders the tiles by name, so "lib" now comes before "mine". The user sample
    // moves to tile 1, which the rename below presses.
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{5, 10201, 10202}));
    fake_.choose = "samplename";
    fake_.renameAnswer = std::make_pair(std::string("renamed"), std::string("x"));
    press(1, 2);
    // The rename window is given the name, the second name and the path, in that order.
    EXPECT_EQ(fake_.renameShown, (std::vector<std::string>{"mine", "two", "c:\\imports\\mine.wav"}));
    EXPECT_EQ(ctx_->library.Name[10201], "renamed");
}

TEST_F(Actions, EraseModeDeletesUserSamplesAndEndsOtherwise) {
    fake_.erase = true;
    // In erase mode a press on the user sample asks one question, deletes the row and starts no
    // drag.
    ASSERT_EQ(press(0, 1), -1);
    ASSERT_EQ(fake_.questions.size(), 1u);
    EXPECT_TRUE(fake_.called("erasePointer"));
    EXPECT_EQ(ctx_->library.zustand(10201), 0);
    EXPECT_TRUE(fake_.dragged.empty());
    fake_.calls.clear();
    // After the deletion the tiles shift, so tile 0 now holds the library sample.
    const int k = 0;  // the library sample now leads the page
    ASSERT_EQ(list_->KachelSample[k], 5);
    press(k, 1);
    // The library sample cannot be deleted, so pressing it switches the eraser off and drags the
    // tile as in a normal press.
    EXPECT_TRUE(fake_.called("eraserOff"));
    EXPECT_EQ(fake_.dragged.size(), 1u);
}

TEST_F(Actions, RenameCutsAndTrimsCancelKeepsTheNames) {
    list_->VorhoerSample = 10201;
    // 300 characters go in: 2 spaces and 298 'n'. The result is exactly 248 'n'. The second name "
    // b " is trimmed to "b".
    fake_.renameAnswer = std::make_pair("  " + std::string(298, 'n'), std::string(" b "));
    list_->msgname();
    EXPECT_EQ(ctx_->library.Name[10201], std::string(248, 'n'));
    EXPECT_EQ(ctx_->library.Name2[10201], "b");
    EXPECT_TRUE(ctx_->BibliothekGeaendert);
    // A completed rename clears the preview sample and rebuilds all tracks.
    EXPECT_EQ(list_->VorhoerSample, 0);
    EXPECT_TRUE(fake_.called("AlleSpurenNeu"));
    // The redraw after the window shows the new name.
    bool shown = false;
    for (const auto& t : fake_.tiles) shown = shown || t.name == std::string(248, 'n');
    EXPECT_TRUE(shown);

    list_->VorhoerSample = 10201;
    // With no answer set, the window counts as cancelled, so both names stay as they were.
    fake_.renameAnswer.reset();
    list_->msgname();
    EXPECT_EQ(ctx_->library.Name2[10201], "b");
}

TEST_F(Actions, TheBandSelectsGrazedTilesAndReplacesTheOldSelection) {
    const int32_t ex = list_->KachelX[1], ey = list_->KachelY[1];
    // The band's left edge crosses the tile's top edge: nothing of the corners lies inside.
    list_->SelSa(0, ex + 10, ey - 3, 5, 6);
    EXPECT_EQ(list_->KachelAuswahl[1], 1);
    EXPECT_EQ(list_->KachelAuswahl[0], 0);
    EXPECT_TRUE(list_->AuswahlVorhanden);
    EXPECT_TRUE(fake_.called("AuswahlAufheben"));
    const int32_t fx = list_->KachelX[0], fy = list_->KachelY[0];
    // A first argument of -1 stands for Shift here, so the tile is added to the existing
    // selection.
    list_->SelSa(-1, fx - 1, fy - 1, 3, 3);  // with Shift: added
    EXPECT_EQ(list_->KachelAuswahl[0], 1);
    EXPECT_EQ(list_->KachelAuswahl[1], 1);
    // A first argument of 0 clears the old selection before the band selects, so only tile 0
    // remains.
    list_->SelSa(0, fx - 1, fy - 1, 3, 3);  // without: the old selection goes first
    EXPECT_EQ(list_->KachelAuswahl[0], 1);
    EXPECT_EQ(list_->KachelAuswahl[1], 0);
    // A band away from every tile leaves nothing selected, and AuswahlVorhanden goes false.
    list_->SelSa(0, 1000, 1000, 5, 5);
    EXPECT_FALSE(list_->AuswahlVorhanden);
}

struct DeleteCase {
    std::string name;
    int32_t sample;
    std::string pfad;
    // asked means a delete question is expected, fileGoes means the file at pfad is removed, and
    // titleSlot is the question's title slot.
    bool asked;
    bool fileGoes;
    int titleSlot;
};

class DeleteTable : public Actions, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTable, OnlyTakesInWorkFoldersLoseTheirFiles) {
    const DeleteCase& c = GetParam();
    ctx_->library.Pfad[static_cast<size_t>(c.sample)] = c.pfad;
    // Three placements in a row on one track and one on another (drum samples on the drum
    // track only).
    const bool drum = c.sample >= kDrumFrom && c.sample <= kDrumTo;
    // Drum samples are placed on the edition's drum track, and all other samples on track 1.
    const size_t t = drum ? static_cast<size_t>(ctx_->ed().DrumSpur) : 1;
    for (int32_t tick : {0, 128, 256}) ctx_->PlatzierungEinfuegen(static_cast<int32_t>(t), tick, c.sample);
    ASSERT_EQ(ctx_->Spuren[t].Anzahl, 3);
    // Track 4 gets a fourth placement of the deleted sample, except for drum samples, plus one
    // placement of sample 5. After a delete only sample 5's placement is left there.
    if (!drum) ctx_->PlatzierungEinfuegen(4, 512, c.sample);
    ctx_->PlatzierungEinfuegen(4, 0, 5);
    list_->VorhoerSample = c.sample;
    list_->imloe();
    ASSERT_EQ(fake_.questions.size(), c.asked ? 1u : 0u) << c.name;
    EXPECT_EQ(fake_.deleted, c.fileGoes ? std::vector<std::string>{c.pfad} : std::vector<std::string>{}) << c.name;
    // Without a question nothing is deleted, so all three placements on track t stay.
    if (!c.asked) {
        EXPECT_EQ(ctx_->Spuren[t].Anzahl, 3) << c.name;
        return;
    }
    EXPECT_EQ(fake_.questions[0].title, "<" + std::to_string(c.titleSlot) + ">") << c.name;
    EXPECT_EQ(ctx_->library.zustand(c.sample), 0) << c.name;
    EXPECT_EQ(ctx_->Spuren[t].Anzahl, 0) << c.name;
    EXPECT_EQ(ctx_->Spuren[4].Anzahl, 1) << c.name;
    EXPECT_TRUE(fake_.called("AlleSpurenNeu")) << c.name;
    for (int32_t s : drawnSamples()) EXPECT_NE(s, c.sample) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DeleteTable,
    ::testing::Values(DeleteCase{"effecsav", 10201, "c:\\EFFECSAV\\fx1.wav", true, true, 254},
                      DeleteCase{"timesaver_outside", 10201, "D:\\music\\TimeSaver\\x.wav", true, false, 162},
                      DeleteCase{"timesav_substring", 10201, "c:\\imports\\timesav\\x.wav", true, false, 162},
                      DeleteCase{"hyper", 10201, "c:\\hyper\\h1.wav", true, true, 254},
                      DeleteCase{"scratch", 10201, "C:\\Scratch\\s.wav", true, true, 254},
                      DeleteCase{"dotdot", 10201, "c:\\RECSAV\\..\\x.wav", true, false, 162},
                      DeleteCase{"deeper", 10201, "c:\\RECSAV\\sub\\x.wav", true, false, 162},
                      DeleteCase{"drum_with_take_path", 7201, "c:\\RECSAV\\d.wav", false, false, 0},
                      DeleteCase{"drum", 7201, "", true, false, 251},
                      DeleteCase{"library", 5, "c:\\RECSAV\\l.wav", false, false, 0},
                      // An import's copy in the library's form is asked for as an own sample
                      // and goes with its row; the user's file it was made from stays.
                      DeleteCase{"import_copy", 10201, "c:\\IMPORTED\\tone.wav", true, true, 162},
                      DeleteCase{"imported_deeper", 10201, "c:\\IMPORTED\\sub\\tone.wav", true, false, 162},
                      DeleteCase{"user_file", 10201, "c:\\in\\tone.wav", true, false, 162}),
    [](const ::testing::TestParamInfo<DeleteCase>& i) { return i.param.name; });

TEST_F(Actions, ATakeWhoseFileAnotherRowUsesKeepsItsFile) {
    // The path compare ignores case, so another row using rec1.WAV keeps rec1.wav on disk even
    // though 10202's row goes.
    ctx_->library.Pfad[10201] = "c:\\RECSAV\\rec1.WAV";  // the same file as 10202, other case
    list_->VorhoerSample = 10202;
    list_->imloe();
    ASSERT_EQ(fake_.questions.size(), 1u);
    EXPECT_EQ(ctx_->library.zustand(10202), 0);
    EXPECT_TRUE(fake_.deleted.empty());
}

TEST_F(Actions, ASelectionIsDeletedAfterOneQuestionAndNoAnswerKeepsEverything) {
    list_->KachelAuswahl[0] = list_->KachelAuswahl[1] = list_->KachelAuswahl[2] = 1;
    list_->AuswahlVorhanden = true;
    // A "no" answer keeps every sample, but the selection is still cleared.
    fake_.answer = false;
    list_->imloe();
    ASSERT_EQ(fake_.questions.size(), 1u);
    EXPECT_EQ(ctx_->library.zustand(10201), 1);
    EXPECT_FALSE(list_->AuswahlVorhanden);

    for (int k = 0; k < 3; ++k) list_->KachelAuswahl[static_cast<size_t>(k)] = 1;
    fake_.answer = true;
    // A placement of the take on track 2 shows that deleting the selection also removes
    // placements.
    ctx_->PlatzierungEinfuegen(2, 0, 10202);
    list_->imloe();
    ASSERT_EQ(fake_.questions.size(), 2u);
    // A whole selection is asked about once, with prompt slot 66 and title slot 67. Only the
    // take's file is removed, and the library sample stays.
    EXPECT_EQ(fake_.questions[1].prompt, "<66>");
    EXPECT_EQ(fake_.questions[1].title, "<67>");
    EXPECT_EQ(fake_.questions[1].kind, core::kYesNoExclamation);
    EXPECT_EQ(ctx_->library.zustand(10201), 0);
    EXPECT_EQ(ctx_->library.zustand(10202), 0);
    EXPECT_EQ(ctx_->library.zustand(5), 1);  // the library sample is not deletable
    EXPECT_EQ(fake_.deleted, (std::vector<std::string>{"c:\\RECSAV\\rec1.wav"}));
    EXPECT_EQ(ctx_->Spuren[2].Anzahl, 0);
    EXPECT_EQ(drawnSamples(), (std::vector<int32_t>{5}));
    EXPECT_FALSE(list_->highlightCurrent);
}

TEST(TakePaths, WorkFoldersDirectlyUnderTheRootOnly) {
    struct Case {
        std::string_view path, root;
        bool take;
    } cases[] = {
        {"c:\\RECSAV\\a.wav", "c:\\", true},
        {"C:\\recsav\\a.wav", "c:\\", true},
        {"c:\\Yx\\VOICESAV\\a.wav", "c:\\Yx\\", true},
        {"c:\\VOCODERSAV\\a.wav", "c:\\Yx\\", false},
        {"c:\\MIXWAVES\\a.wav", "c:\\", true},
        {"c:\\WEBWAVES\\a.wav", "c:\\", false},
        {"c:\\ANIMATOR\\a.wav", "c:\\", false},
        {"c:\\RECSAV\\", "c:\\", false},
        {"c:\\.\\RECSAV\\a.wav", "c:\\", true},
        {"c:\\x\\..\\RECSAV\\a.wav", "c:\\", false},
        {"", "c:\\", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isTakePath(c.path, c.root), c.take) << c.path;
}

}  // namespace
}  // namespace yx::song::ui::testing
