// The Hyper scene headless, worked by scripted input and the host's calls only: a pattern
// drawn in two views with drags, read back step by step through GetMatrixWert, kept by a
// preset across a reset, and played by the step display with the host's play time.
#include "modules/scenes/testing/hyper_fixture_skin.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/tests/scene_fixture.h"
#include "modules/scenes/value_parts.h"

namespace yx::scenes::testing {
namespace {

class HyperScene : public SceneFixture {
  protected:
    HyperScene() {
        writeHyperFixtureSkin(kSceneModuleFolder);
        values_.install();
        sceneParts_.valueSteps = &values_;
        values_.seedRandom(3);
    }
    // The scene pixel at the centre of a grid cell.
    static gui::Point cell(int column, int row) { return {50 + 20 * column + 10, 50 + 10 * row + 5}; }
    void press(gui::Point at) {
        const gui::Point p = onScreen(at.x, at.y);
        gui::headless::mouseMove(p.x, p.y);
        gui::headless::mouseButton(1, true, p.x, p.y);
        pump();
    }
    void release(gui::Point at) {
        const gui::Point p = onScreen(at.x, at.y);
        gui::headless::mouseButton(1, false, p.x, p.y);
        pump();
    }
    // A drag along the columns, one row per column, a scene tick at each.
    void drawPattern(int rowOffset) {
        press(cell(0, rowOffset));
        for (int c = 0; c < 16; ++c) {
            moveTo(cell(c, rowOffset + c % 8).x, cell(c, rowOffset + c % 8).y);
            tick(20);
        }
        release(cell(15, rowOffset + 7));
        tick(20);
    }
    Long wert(int32_t pos) { return obj_->GetMatrixWert(pos); }
    std::vector<Long> allSteps() {
        std::vector<Long> out;
        for (int32_t p = 0; p < 32; ++p) out.push_back(wert(p));
        return out;
    }
    static std::vector<Long> expected() {
        std::vector<Long> out;
        for (int c = 0; c < 16; ++c) out.push_back(24 - (2 + c % 8));
        for (int c = 0; c < 16; ++c) out.push_back(24 - (12 + c % 8));
        return out;
    }
    void moduleCommand(const std::string& word, const std::string& value = "") {
        std::string w = word, v = value;
        obj_->ModulBefehl(w, v);
    }
    void playTime(double t) {
        obj_->SetPlayTime(t);
        tick(20);
    }

    std::size_t reports(const std::string& word) const {
        const std::string prefix = "YaxoBefehl|" + word + "|";
        return static_cast<std::size_t>(std::count_if(form_->events.begin(), form_->events.end(),
                                                      [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }

    FakeSpecialAnswers special_;
    ValueParts values_{ctx_, scenes_, special_};
};

TEST_F(HyperScene, DrawnPatternIsReadSavedRestoredAndPlayed) {
    startScene();
    // View 1, both views on; draw in view 1, then in view 2.
    click(405, 95);   // view1
    click(405, 75);   // active1
    click(417, 75);   // active2
    EXPECT_EQ(values_.AktuelleAnsicht, 1);
    drawPattern(2);
    EXPECT_EQ(shown(cell(3, 5).x, cell(3, 5).y), kGridOn);
    EXPECT_EQ(shown(cell(3, 6).x, cell(3, 6).y), kGridOff);
    click(417, 95);  // view2: the grid shows view 2, still empty
    EXPECT_EQ(shown(cell(3, 5).x, cell(3, 5).y), kGridOff);
    drawPattern(12);
    EXPECT_EQ(allSteps(), expected());
    EXPECT_GT(reports("Matrix\xE4nderung"), 0u);

    // A preset keeps the pattern across a reset.
    std::string preset = std::string(kSceneModuleFolder) + "\\pattern.hyp";
    obj_->SavePresets(preset);
    moduleCommand("resetMatrix");
    EXPECT_EQ(wert(0), -1);
    EXPECT_EQ(shown(cell(3, 15).x, cell(3, 15).y), kGridOff);
    obj_->LoadPresets(preset);
    EXPECT_EQ(allSteps(), expected());
    EXPECT_EQ(values_.AktuelleAnsicht, 2);
    EXPECT_EQ(shown(cell(3, 15).x, cell(3, 15).y), kGridOn);

    // The step display follows the play time: step 4 of view 2 lights its lamp and cell.
    moduleCommand("StartTaktleiste");
    playTime(0);
    EXPECT_EQ(state("led1"), "active");
    playTime(1);  // the host's first time after 0 reads as 1 ms
    playTime(16 * ValueParts::kSchrittdauer + 1);
    EXPECT_EQ(state("led2"), "active");
    EXPECT_EQ(state("led1"), "passive");
    playTime(16 * ValueParts::kSchrittdauer + 3 * ValueParts::kSchrittdauer + 1);
    EXPECT_EQ(state("takt4"), "active");
    EXPECT_EQ(shown(cell(3, 15).x, cell(3, 15).y), kGridHigh);
    playTime(16 * ValueParts::kSchrittdauer + 4 * ValueParts::kSchrittdauer + 1);
    EXPECT_EQ(state("takt4"), "passive");
    EXPECT_EQ(state("takt5"), "active");
    EXPECT_EQ(shown(cell(3, 15).x, cell(3, 15).y), kGridOn);
    // Without loop play it ends itself past the pattern.
    playTime(32 * ValueParts::kSchrittdauer + 5);
    EXPECT_FALSE(ctx_.TaktleisteLaeuft);
    EXPECT_EQ(state("play"), "passive");
    EXPECT_EQ(wert(40), -4);
    EXPECT_EQ(reports("StopTaktleiste"), 1u);
}

}  // namespace
}  // namespace yx::scenes::testing
