// The step matrix: the persistence string, the grid geometry, editing with the mouse,
// GetMatrixWert and the step display with its commands.
#include <algorithm>
#include <cmath>

#include "modules/scenes/tests/value_fixture.h"

namespace yx::scenes::testing {
namespace {

// Fixture that adds the matrix element, sixteen step lamps in radio group "takt", four LEDs in
// "RadioLed", the loop, cut, play and rec buttons and four view-activation buttons, then reads the
// grid. The matrix code finds these elements by name, so each test starts from the same grid and
// passive lamps.
class StepMatrix : public ValueFixture {
  protected:
    // The grid "Hyperfeld" at 90/40; in scene pixels (1280 class) mL 100, mT 50, mW 320,
    // mH 250: cells of 20 x 10.
    StepMatrix() {
        skin::SkinElement e;
        e.name = "Hyperfeld";
        e.subtyp = "matrix";
        e.left = 90;
        e.top = 40;
        e.width = 340;
        e.height = 270;
        // Each pair becomes one column of the element's value table, with the key in cell 1 and
        // the value in cell 2; the geometry test later finds "matrixleft" the same way.
        for (auto [key, value] : {std::pair{"matrixleft", "100"}, {"matrixtop", "50"}, {"matrixwidth", "320"},
                                  {"matrixheight", "250"}}) {
            const Long k = e.values.addColumn();
            e.values.cell(1, k) = key;
            e.values.cell(2, k) = value;
        }
        grid_ = addElement(e);
        for (int k = 1; k <= 16; ++k) addButton("takt" + std::to_string(k), "passive", "takt");
        for (int k = 1; k <= 4; ++k) addButton("led" + std::to_string(k), "passive", "RadioLed");
        for (const char* b : {"loop", "cut", "play", "rec"}) addButton(b);
        for (int k = 1; k <= 4; ++k) addButton("active" + std::to_string(k));
        // This runs last, once the grid element and all the buttons are in the store.
        parts_.LeseMatrixGeometrie("Hyperfeld");
    }
    // The pointer over the centre of a cell.
    void overCell(Long column, Long row) { mouse(100 + 20 * column + 10.0f, 50 + 10 * row + 5.0f); }
    // MatrixKlick only chooses between drawing and erasing from the cell under the pointer;
    // nothing is stored until a drag tick.
    void press(Long column, Long row) {
        overCell(column, row);
        parts_.MatrixKlick(grid_);
    }
    // MatrixZiehen is the step that stores cells, updates the persistence string and reports
    // changes.
    void dragTo(Long column, Long row) {
        overCell(column, row);
        parts_.MatrixZiehen(grid_);
    }
    // A press and a drag in the same cell store exactly one cell. For example, draw(1, 2, 1) puts
    // the pointer at (100 + 40 + 10, 50 + 10 + 5) = (150, 65).
    void draw(Long view, Long step, Long row) {
        parts_.AktuelleAnsicht = view;
        press(step, row);
        dragTo(step, row);
    }
    // All five flags are cleared first, so only the listed views count as active, and an empty
    // list leaves none.
    void views(std::initializer_list<Long> active) {
        parts_.AnsichtAktiv.fill(0);
        for (Long v : active) parts_.AnsichtAktiv[static_cast<std::size_t>(v)] = 1;
    }
    // Field 1 of a step holds its chosen row in the current view, or -1 once the cell is erased.
    Long row(Long step) { return parts_.HyperMatrix[static_cast<std::size_t>(step)][1][static_cast<std::size_t>(parts_.AktuelleAnsicht)]; }
    Long grid_ = 0;
};

// The string holds 16 steps × 25 rows × 4 views, one character per cell, so an empty matrix is
// 1600 zeros.
TEST_F(StepMatrix, PersistenceStringPlacesEachCell) {
    ValueParts::Cells cells{};
    std::string s;
    ValueParts::MatrixZuString(cells, s);
    EXPECT_EQ(s, std::string(1600, '0'));
    struct Case {
        Long step, row, view;
        std::size_t index;
    };
    // The index is step × 100 + row × 4 + (view − 1). For example, step 15, row 24, view 4 gives
    // 1500 + 96 + 3 = 1599, the last character.
    for (const Case c : {Case{0, 0, 1, 0}, {0, 0, 2, 1}, {0, 1, 1, 4}, {1, 0, 1, 100}, {15, 24, 4, 1599}}) {
        ValueParts::Cells one{};
        one[c.step][c.row][c.view] = 1;
        ValueParts::MatrixZuString(one, s);
        EXPECT_EQ(s.find('1'), c.index);
        ValueParts::Cells back{};
        // Reading the string back into empty cells must give the same single cell, so the two
        // conversions are inverses.
        ValueParts::MatrixAusString(back, s);
        EXPECT_EQ(back, one);
    }
    // Other characters and a short string leave those cells; an empty string changes nothing.
    ValueParts::Cells kept{};
    kept[0][0][1] = kept[0][0][2] = kept[0][0][3] = 1;
    // Position 0 ('0') clears view 1 of step 0, row 0. Position 1 ('x') is not a digit the reader
    // uses, and the string ends before view 3.
    ValueParts::MatrixAusString(kept, "0x");
    EXPECT_EQ(kept[0][0][1], 0);
    EXPECT_EQ(kept[0][0][2], 1);
    EXPECT_EQ(kept[0][0][3], 1);
    ValueParts::MatrixAusString(kept, "");
    EXPECT_EQ(kept[0][0][2], 1);
}

TEST_F(StepMatrix, GeometryConvertsTheGridAndFindsTheCell) {
    // With unit 20 the stored left of 100 reads as 50, half of what unit 40 gives.
    ctx_.store.SkinEinheit = 20;
    EXPECT_EQ(parts_.gridOf("Hyperfeld")->mL, 50);
    ctx_.store.SkinEinheit = 40;
    // A value changed between reads counts at once, plain digits or not.
    auto& columns = ctx_.store.Buttons[static_cast<std::size_t>(grid_)].values.columns;
    const auto left = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c[1] == "matrixleft"; });
    ASSERT_NE(left, columns.end());
    // A leading space, a fraction (120.6 rounds to 121), a leading zero and an empty text (0) are
    // all accepted. The last case puts the fixture's 100 back.
    for (const auto& [text, want] : {std::pair{" 110", 110}, {"120.6", 121}, {"0120", 120}, {"", 0}, {"100", 100}}) {
        (*left)[2] = text;
        EXPECT_EQ(parts_.gridOf("Hyperfeld")->mL, want) << text;
        // The second read of unchanged text must match the first, whether it is recomputed or
        // remembered.
        EXPECT_EQ(parts_.gridOf("Hyperfeld")->mL, want) << text;
    }
    const auto g = parts_.gridOf("Hyperfeld");
    ASSERT_TRUE(g);
    draw(1, 2, 1);  // the pointer at (150, 65)
    // (145, 62) is still inside column 2, row 1 (x 140..160, y 60..70), so this tick changes
    // nothing.
    mouse(145, 62);
    parts_.MatrixZiehen(grid_);
    EXPECT_EQ(parts_.HyperZellen[2][1][1], 1);
    const auto& t = parts_.HyperMatrix[2];
    // 50 and 20 match the cell's left 140 and top 60 minus the element's own 90 and 40. 20 and 10
    // match the cell size, and the last two fields repeat the position.
    EXPECT_EQ((std::array<Long, 7>{t[1][1], t[2][1], t[3][1], t[4][1], t[5][1], t[6][1], t[7][1]}),
              (std::array<Long, 7>{1, 50, 20, 20, 10, 50, 20}));
}

TEST_F(StepMatrix, DraggingDrawsOneCellPerColumnAndErasesFromALitCell) {
    parts_.AktuelleAnsicht = 1;
    press(0, 5);
    // The drag keeps the row of the press, so each column crossed gets row 5.
    for (Long c = 0; c < 4; ++c) dragTo(c, 5);
    for (Long c = 0; c < 4; ++c) EXPECT_EQ(row(c), 5);
    // Crossing column 2 in row 7 moves its cell.
    dragTo(2, 7);
    EXPECT_EQ(row(2), 7);
    EXPECT_EQ(parts_.HyperZellen[2][5][1], 0);
    EXPECT_EQ(parts_.HyperZellen[2][7][1], 1);
    // Step 2, row 7, view 1 sits at (2 × 25 + 7) × 4 = 228.
    EXPECT_EQ(ctx_.store.PersistenzHyper[(2 * 25 + 7) * 4], '1');
    // A press on a lit cell erases.
    press(1, 5);
    // Mode 0 means erase. A press on the dark cell afterwards returns mode 1, drawing.
    EXPECT_EQ(parts_.Zeichenmodus, 0);
    dragTo(1, 5);
    EXPECT_EQ(row(1), -1);
    EXPECT_EQ(parts_.HyperZellen[1][5][1], 0);
    press(1, 5);
    EXPECT_EQ(parts_.Zeichenmodus, 1);
    // The grid's left and top edges are outside: nothing stored, nothing reported.
    const std::size_t reported = reports("Matrix\xE4nderung").size();
    // One report per stored change: four drawn cells, the move to row 7 and the erase.
    EXPECT_EQ(reported, 6u);
    const std::string before = ctx_.store.PersistenzHyper;
    // x = 100 equals mL and y = 50 equals mT, so points on these edges count as outside.
    mouse(100, 60);
    parts_.MatrixZiehen(grid_);
    mouse(120, 50);
    parts_.MatrixZiehen(grid_);
    EXPECT_EQ(reports("Matrix\xE4nderung").size(), reported);
    EXPECT_EQ(ctx_.store.PersistenzHyper, before);
}

TEST_F(StepMatrix, EveryDragTickLeavesTheStringMirroringTheCells) {
    // Builds the expected string from the cells as they are now.
    auto mirrored = [&] {
        std::string s;
        ValueParts::MatrixZuString(parts_.HyperZellen, s);
        return s;
    };
    parts_.AktuelleAnsicht = 1;
    press(0, 5);
    dragTo(0, 5);
    dragTo(1, 6);
    dragTo(1, 8);
    EXPECT_EQ(ctx_.store.PersistenzHyper, mirrored());
    const std::string drawn = ctx_.store.PersistenzHyper;
    // A reset is stored with the next drag tick inside the grid.
    command("resetMatrix");
    // The command alone leaves the string as it was.
    EXPECT_EQ(ctx_.store.PersistenzHyper, drawn);
    press(3, 3);
    dragTo(3, 3);
    EXPECT_EQ(ctx_.store.PersistenzHyper, mirrored());
    // Column 0 row 5 and column 1 row 8 were lit, since the later drags in column 1 moved its
    // cell.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '1'), 2);
    EXPECT_EQ(std::count(ctx_.store.PersistenzHyper.begin(), ctx_.store.PersistenzHyper.end(), '1'), 1);
    // A string changed elsewhere is written whole again.
    ctx_.store.PersistenzHyper = "junk";
    dragTo(3, 3);
    // Even the dragged cell is unchanged, the whole 1600-character string replaces the foreign
    // text.
    EXPECT_EQ(ctx_.store.PersistenzHyper, mirrored());
}

TEST_F(StepMatrix, GetMatrixWertReadsTheActiveViewsAndTheEnd) {
    // View 3 gets step 4 at row 5, and view 1 gets step 8 at row 0.
    draw(3, 4, 5);
    draw(1, 8, 0);
    views({1, 3});
    struct Case {
        const char* what;
        bool loop, cut, ran;
        double playTime;
        Long pos, expected;
    };
    // The end of two active views of 16 steps each.
    const double pattern = 32 * ValueParts::kSchrittdauer;
    // A lit cell gives 19 for row 5 and 24 for row 0. The end gives −3 up to the pattern time and
    // −4 after it. An empty step gives −1, or −2 with cut.
    for (const Case c : {Case{"view 3, step 4", false, false, true, 0, 20, 19},
                         {"loop wraps to view 1, step 8", true, false, true, 0, 40, 24},
                         {"past the pattern, before its time", false, false, true, pattern, 40, -3},
                         {"past the pattern and its time", false, false, true, pattern + 0.01, 40, -4},
                         {"before the first tick, play time 1", false, false, false, 1, 40, -4},
                         {"before the first tick, play time 0", false, false, false, 0, 40, -3},
                         {"before the first tick, inside", false, false, false, 1, 20, 19},
                         {"empty step", false, false, true, 0, 5, -1},
                         {"empty step with cut", false, true, true, 0, 5, -2}}) {
        at(*ctx_.store.ButtonCollection.item("loop")).state = c.loop ? "active" : "passive";
        at(*ctx_.store.ButtonCollection.item("cut")).state = c.cut ? "active" : "passive";
        // A step length of 0 stands for no tick having run yet, where only the play time decides
        // the end.
        parts_.Schrittdauer = c.ran ? ValueParts::kSchrittdauer : 0;
        ctx_.Spielzeit = c.playTime;
        EXPECT_EQ(parts_.GetMatrixWert(c.pos), c.expected) << c.what;
    }
    views({});
    // With no active view the answer is −3 at once.
    EXPECT_EQ(parts_.GetMatrixWert(0), -3);
    // Through the class member, as the host asks.
    views({3});
    // The class member takes its position as a 32-bit integer.
    int32_t pos = 4;
    EXPECT_EQ(obj_->GetMatrixWert(pos), 19);
}

TEST_F(StepMatrix, StepDisplayFollowsThePlayTimeAndStopsAtTheEnd) {
    parts_.AktuelleAnsicht = 2;
    // View 2 gets step 0 at row 3.
    draw(2, 0, 3);
    parts_.AktuelleAnsicht = 2;
    // The display walks view 2 and then view 4.
    views({2, 4});
    command("StartTaktleiste");
    EXPECT_TRUE(ctx_.TaktleisteLaeuft);
    auto at_ = [&](double t) {
        ctx_.VorigeSpielzeit = ctx_.Spielzeit;
        ctx_.Spielzeit = t;
        parts_.AktualisiereTaktleiste();
    };
    at_(0);
    // Step 1 is view 2's first column: its view LED, its step lamp and a lit cell's level all
    // show.
    EXPECT_EQ(parts_.LetzterSchritt, 1);
    EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("led2")).state, "active");
    EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("takt1")).state, "active");
    EXPECT_GE(ctx_.Pegelwert, 0.6);  // a lit cell: 0.6 .. 1.1
    at_(1800);
    // 1800 / 107.14 ≈ 16.8, so this is step 17, the first step of the second active view, view 4.
    EXPECT_EQ(parts_.LetzterSchritt, 17);
    EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("led4")).state, "active");
    EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("led2")).state, "passive");
    // This is 32 × kSchrittdauer exactly, so the display still runs at the end itself.
    at_(3428.571428571424);
    EXPECT_TRUE(ctx_.TaktleisteLaeuft);
    at_(3428.6);
    EXPECT_FALSE(ctx_.TaktleisteLaeuft);
    // Stopping at the end also releases play and reports the stop once.
    EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("play")).state, "passive");
    EXPECT_EQ(reports("StopTaktleiste").size(), 1u);
}

TEST_F(StepMatrix, PlayTimeThatIsNoNumberShowsNoStep) {
    views({1});
    at(*ctx_.store.ButtonCollection.item("loop")).state = "active";
    command("StartTaktleiste");
    // NaN and the infinities give no step, even with loop on.
    for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        ctx_.Spielzeit = t;
        parts_.AktualisiereTaktleiste();
        EXPECT_EQ(parts_.LetzterSchritt, 0) << t;
    }
    ctx_.Spielzeit = -1;  // just before 0: the last step of the pattern
    parts_.AktualisiereTaktleiste();
    EXPECT_EQ(parts_.LetzterSchritt, 16);
}

TEST_F(StepMatrix, StopRestoresTheCellOfTheStepJustLeft) {
    parts_.AktuelleAnsicht = 1;
    draw(1, 3, 2);
    views({1});
    command("StartTaktleiste");
    // Going back one step and forward again must not leave the column marked when the display
    // stops.
    ctx_.Spielzeit = 3 * ValueParts::kSchrittdauer + 1;  // step 4
    parts_.AktualisiereTaktleiste();
    ctx_.Spielzeit = 2 * ValueParts::kSchrittdauer + 1;  // step 3, then back to 4
    parts_.AktualisiereTaktleiste();
    ctx_.Spielzeit = 3 * ValueParts::kSchrittdauer + 1;
    parts_.AktualisiereTaktleiste();
    EXPECT_EQ(parts_.AktuellerSchritt, 3);  // the column of step 4
    command("StopTaktleiste");
    EXPECT_FALSE(ctx_.TaktleisteLaeuft);
    EXPECT_FALSE(ctx_.TaktleisteGestartet);
    // Stopping clears the level and puts every step lamp back to passive.
    EXPECT_EQ(ctx_.Pegelwert, 0);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("takt" + std::to_string(k))).state, "passive") << k;
}

TEST_F(StepMatrix, CommandsKeepWhatTheyDoNotOwn) {
    draw(2, 1, 1);
    views({1, 2});
    parts_.AktuelleAnsicht = 2;
    command("StartTaktleiste");
    // The reset clears only the cells and rows. It keeps the view, the active flags and the
    // running display.
    command("resetMatrix");
    EXPECT_EQ(parts_.HyperZellen[1][1][2], 0);
    EXPECT_EQ(row(1), -1);
    EXPECT_EQ(parts_.AktuelleAnsicht, 2);
    EXPECT_EQ(parts_.AnsichtAktiv[2], 1);
    EXPECT_TRUE(ctx_.TaktleisteLaeuft);
    // Text that is not a number leaves the view unchanged.
    command("SetViewMatrix", "zwei");
    EXPECT_EQ(parts_.AktuelleAnsicht, 2);
    command("SetViewMatrix", "3");
    EXPECT_EQ(parts_.AktuelleAnsicht, 3);
    // SetActiveMatrix reads the button's state and keeps the display running.
    at(*ctx_.store.ButtonCollection.item("active4")).state = "active";
    command("SetActiveMatrix", "4");
    // active1 is passive in the store, so its flag is cleared.
    command("SetActiveMatrix", "1");
    EXPECT_EQ(parts_.AnsichtAktiv[4], 1);
    EXPECT_EQ(parts_.AnsichtAktiv[1], 0);
    EXPECT_TRUE(ctx_.TaktleisteLaeuft);
    // Loading a preset stops the display and releases play.
    command("loadpreset");
    EXPECT_FALSE(ctx_.TaktleisteGestartet);
    EXPECT_EQ(at(*ctx_.store.ButtonCollection.item("play")).state, "passive");
}

TEST_F(StepMatrix, TheHighestActiveViewButtonChoosesTheView) {
    for (int k = 1; k <= 4; ++k) {
        skin::SkinElement& e = at(addButton("view" + std::to_string(k)));
        e.persistent = "Preset";
    }
    for (int k = 1; k <= 4; ++k) at(*ctx_.store.ButtonCollection.item("active" + std::to_string(k))).persistent = "Preset";
    ctx_.store.SetPersistenz("view1", "active");
    ctx_.store.SetPersistenz("view3", "active");
    ctx_.store.SetPersistenz("active2", "active");
    // The stored buttons override the earlier view of 4.
    parts_.AktuelleAnsicht = 4;
    parts_.LeseMatrixView();
    parts_.LeseMatrixAktiv();
    EXPECT_EQ(parts_.AktuelleAnsicht, 3);
    // Only active2 is active, so only flag 2 is set.
    EXPECT_EQ(parts_.AnsichtAktiv, (std::array<Long, 5>{0, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace yx::scenes::testing
