// Presses, drags, clicks and bands on the arranger rows, with the timer steps between.
#include <gtest/gtest.h>

#include "app/song/ui/tests/arranger_fakes.h"

namespace yx::song::ui::testing {
namespace {

using ::testing::ElementsAre;

// Every drag starts with a press at (170, 100), inside the fixture's placement (x 164 to 196, row
// 2 from y 98). The first move turns the press into a drag, so followDrag, the timer step, then
// moves the picture; the second move and the release come at the same point.
class ArrangerMouse : public ArrangerFixture {
  protected:
    // Press on the placement, one timer pass at (toX, toY), release there.
    void drag(int32_t button, int32_t shift, int32_t toX, int32_t toY) {
        view.SpurenMausDown(button, shift, 170, 100, false);
        view.SpurenMausMove(button, shift, toX, toY);
        view.followDrag(toX, toY);
        view.SpurenMausMove(button, shift, toX, toY);
        view.SpurenMausUp(button, shift, toX, toY, false);
    }
};

// A press off every placement starts a band anchored at the press point. BandStartX holds x, no
// drag is armed, and the frame starts as a zero-size rectangle there.
TEST_F(ArrangerMouse, PressesOffAPlacementStartABand) {
    place(16, 256, kSample);  // track 16 is not shown: the band under row 15 must not reach it
    struct Case {
        const char* what;
        int32_t x, y;
    };
    // y 72 lies in the gap after row 0 (50 to 70), and y 440 lies between row 15 (410 to 430) and
    // the drum row at 450. x 400 is tick 1200, past the placement's end at 384.
    for (const Case& c : {Case{"gap under row 0", 170, 72}, Case{"between row 15 and the drum row", 170, 440},
                          Case{"empty part of row 2", 400, 100}}) {
        SCOPED_TRACE(c.what);
        view.SpurenMausDown(kLeftButton, 0, c.x, c.y, false);
        EXPECT_EQ(view.Modus, kBand);
        EXPECT_EQ(view.BandStartX, c.x);
        EXPECT_EQ(view.DragX, -1);
        EXPECT_EQ(rahmen.rect(), (gdi::Rect{c.x, c.y, c.x, c.y}));
    }
}

// x 170 is tick (170 - 100) * 4 = 280, inside the placement from 256 to 384, so the press arms a
// drag of track 2, placement 0. The picture sits at the placement's own left edge 164, not at the
// mouse, in a one-bar 32 by 20 box, hidden until the mouse moves.
TEST_F(ArrangerMouse, PressOnAPlacementArmsADrag) {
    view.SpurenMausDown(kLeftButton, 0, 170, 100, false);
    EXPECT_EQ(view.MausTick, 280);
    EXPECT_EQ(view.ZiehX, 164);
    EXPECT_EQ(sampi.rect(), (gdi::Rect{164, 98, 196, 118}));
    EXPECT_FALSE(sampi.visible());
    EXPECT_EQ(view.Modus, kIdle);
    EXPECT_EQ(view.DragX, 170);
    EXPECT_EQ(view.BearbeiteteSpur, 2);
    EXPECT_EQ(view.BearbeitetePlatzierung, 0);
    // The picture is drawn in the marked look although the placement's Markiert is false.
    EXPECT_EQ(gdi::getPixel(sampi.dc(), 10, 10), FakeList::colourOf(kSample, true));
}

// With Shift the press toggles Markiert at once, sets the track's SpurNeu entry to -1 and enters
// kPressHandled. The release then only returns to kIdle without calling editing, and a second
// Shift press clears the mark again.
TEST_F(ArrangerMouse, ShiftPressTogglesTheMarkWithoutADrag) {
    song.SpurNeu.assign(song.SpurNeu.size(), 0);
    view.SpurenMausDown(kLeftButton, kShiftKey, 170, 100, false);
    EXPECT_TRUE(slot(2, 0).Markiert);
    EXPECT_EQ(song.SpurNeu[2], -1);
    EXPECT_EQ(view.Modus, kPressHandled);
    EXPECT_EQ(view.DragX, -1);
    view.SpurenMausUp(kLeftButton, kShiftKey, 170, 100, false);
    EXPECT_EQ(view.Modus, kIdle);
    EXPECT_TRUE(editing.log.empty());
    view.SpurenMausDown(kLeftButton, kShiftKey, 170, 100, false);
    EXPECT_FALSE(slot(2, 0).Markiert);
}

// On the effect page a press does nothing. On the matrix page with the drum-only flag, a press at
// (110, 460) hits the drum row's placement at tick 0, so the picture starts at x 100 and y 450.
TEST_F(ArrangerMouse, PagesLimitWhereAPressCounts) {
    page.pages = kEffectPage;
    view.SpurenMausDown(kLeftButton, 0, 170, 100, false);
    EXPECT_EQ(view.Modus, kIdle);
    EXPECT_EQ(view.BandStartX, -1);

    page.pages = kMatrixPage;
    place(song.ed().DrumSpur, 0, kOtherSample);
    view.SpurenMausDown(kLeftButton, 0, 110, 460, true);
    EXPECT_EQ(view.BearbeiteteSpur, song.ed().DrumSpur);
    EXPECT_EQ(view.ZiehX, 100);
    EXPECT_EQ(sampi.rect().top, 450);
}

// With the drum-only flag the placement on row 2 is not hit, and the press starts a band instead.
TEST_F(ArrangerMouse, OnlyTheDrumRowHitsWhenOnlyTheDrumRowIsReachable) {
    view.SpurenMausDown(kLeftButton, 0, 170, 100, true);
    EXPECT_EQ(view.Modus, kBand);
    EXPECT_EQ(view.DragX, -1);
}

// A press and a release one pixel away count as a click: the selection is cleared, only the
// clicked placement is marked, and the cursor moves to bar 2 (tick 256 / 128). The last click
// prepares the edit view for track 2, placement 0, at top 98 and x 164.
TEST_F(ArrangerMouse, ClickSelectsOnlyThePlacementAndMovesTheCursor) {
    struct Case {
        const char* what;
        core::EditionKind art;
        int32_t button;
        bool playing;
        int16_t delay;
        bool preview;
    };
    // Only a left click in the Rilo4 edition while stopped asks for a preview with no delay. A
    // right click there, or a Rilo3 click while stopped, sets delay 1, and playback gives neither.
    for (const Case& c : {Case{"stopped", core::EditionKind::Rilo3, kLeftButton, false, 1, false},
                          Case{"Rilo4 left click", core::EditionKind::Rilo4, kLeftButton, false, 0, true},
                          Case{"Rilo4 right click", core::EditionKind::Rilo4, kRightButton, false, 1, false},
                          Case{"playing", core::EditionKind::Rilo3, kLeftButton, true, 0, false}}) {
        SCOPED_TRACE(c.what);
        // The edition kind is changed in place so one fixture runs every case.
        song.ed_.Kind = c.art;
        transport.isPlaying = c.playing;
        transport.log.clear();
        editing.log.clear();
        view.SEVerzoegerung = 0;
        view.VorhoerAnfrage = false;
        slot(2, 0).Markiert = false;
        view.SpurenMausDown(c.button, 0, 170, 100, false);
        view.SpurenMausUp(c.button, 0, 171, 101, false);
        EXPECT_THAT(editing.log, ElementsAre("AuswahlAufheben"));
        EXPECT_TRUE(slot(2, 0).Markiert);
        EXPECT_THAT(transport.log, ElementsAre("SetRot(2)"));
        EXPECT_EQ(view.SEVerzoegerung, c.delay);
        EXPECT_EQ(view.VorhoerAnfrage, c.preview);
        EXPECT_EQ(view.Modus, kPressHandled);
        EXPECT_EQ(view.DragX, -1);
        EXPECT_FALSE(sampi.visible());
    }
    EXPECT_EQ(editView.log.back(), call("prepare", {2, 0, 98, 164}));
}

// Dropping at x 250 moves the picture 80 px (320 ticks), from 164 to 244, so the placement's start
// goes from 256 to 576. Ctrl keeps that fine position, while a plain drag lands on 640, the start
// of bar 5. The right button or Alt copies, and y 124 is row 3. A drop at y 500 gives move(62,0),
// but with the right button or on the time-stretch page nothing is called. Undo is saved before
// every move or copy.
TEST_F(ArrangerMouse, DragsMoveCopySnapAndRemove) {
    struct Case {
        const char* what;
        int32_t button, shift, toY;
        bool marked;
        int32_t pages;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"snapped move", kLeftButton, 0, 100, false, kMainPage, {"UndoSpeichern", "move(2,640)"}},
        {"fine move", kLeftButton, kCtrlKey, 100, false, kMainPage, {"UndoSpeichern", "move(2,576)"}},
        {"right button copies", kRightButton, 0, 100, false, kMainPage, {"UndoSpeichern", "copy(2,640)"}},
        {"Alt copies", kLeftButton, kAltKey, 100, false, kMainPage, {"UndoSpeichern", "copy(2,640)"}},
        {"one row down", kLeftButton, 0, 124, false, kMainPage, {"UndoSpeichern", "move(3,640)"}},
        {"selection", kLeftButton, 0, 100, true, kMainPage, {"UndoSpeichern", "move(2,640)"}},
        {"dropped below removes", kLeftButton, 0, 500, false, kMainPage, {"UndoSpeichern", "move(62,0)"}},
        {"right button below only hides", kRightButton, 0, 500, false, kMainPage, {}},
        {"time-stretch page", kLeftButton, 0, 500, false, kMainPage | kTimeStretchPage, {}},
    };
    // The fake editing only logs, so the placement stays at tick 256 and every case drags it from
    // the same spot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editing.log.clear();
        page.pages = c.pages;
        slot(2, 0).Markiert = c.marked;
        drag(c.button, c.shift, 250, c.toY);
        EXPECT_EQ(view.ZiehX, 244);
        EXPECT_EQ(editing.log, c.calls);
        EXPECT_FALSE(sampi.visible());
        EXPECT_FALSE(rahmen.visible());
        EXPECT_EQ(view.Modus, kIdle);
        EXPECT_FALSE(view.AussenAbwurf);
    }
}

// During a Ctrl drag the status field is set once, and the release shows the mix name in capitals.
TEST_F(ArrangerMouse, FineDragShowsTheStepLabelAndTheReleaseRestoresTheMixName) {
    view.SpurenMausDown(kLeftButton, kCtrlKey, 170, 100, false);
    view.SpurenMausMove(kLeftButton, kCtrlKey, 250, 100);
    view.followDrag(250, 100);
    view.SpurenMausMove(kLeftButton, kCtrlKey, 250, 100);
    EXPECT_THAT(page.log, ElementsAre("Status=8"));
    view.SpurenMausUp(kLeftButton, kCtrlKey, 250, 100, false);
    EXPECT_THAT(page.log, ElementsAre("Status=8", "Mix=START"));
}

// Before the first move the drag is only armed and followDrag moves nothing. After it, the picture
// and frame move by the mouse's offset from the press: (190, 134) minus (170, 100) is (20, 34), so
// the picture goes from (164, 98) to (184, 132).
TEST_F(ArrangerMouse, FollowDragMovesPictureAndFrameByTheMouseDelta) {
    slot(2, 0).Markiert = true;
    view.SpurenMausDown(kLeftButton, 0, 170, 100, false);
    const gdi::Rect frame = rahmen.rect();
    view.followDrag(200, 110);  // not dragging yet: nothing moves
    EXPECT_EQ(sampi.rect().left, 164);
    view.SpurenMausMove(kLeftButton, 0, 200, 110);
    view.followDrag(200, 110);
    view.followDrag(190, 134);
    EXPECT_EQ(sampi.rect(), (gdi::Rect{184, 132, 216, 152}));
    EXPECT_EQ(rahmen.rect(), (gdi::Rect{frame.left + 20, frame.top + 34, frame.right + 20, frame.bottom + 34}));
    EXPECT_TRUE(sampi.visible());
    EXPECT_TRUE(rahmen.visible());
    EXPECT_EQ(view.ZiehX, 184);
    EXPECT_EQ(view.DragX, 190);
}

// Besides the pressed placement, two marked ones on tracks 1 and 3 widen the frame, which stays
// hidden until a drag shows it. When a marked placement grows to 200 bars (6400 px), the frame
// width stops at 3202.
TEST_F(ArrangerMouse, SelectionFrameSpansTheMarkedPlacements) {
    const int32_t a = place(1, 128, kSample), b = place(3, 512, kSample);
    slot(1, a).Markiert = true;
    slot(3, b).Markiert = true;
    view.SpurenMausDown(kLeftButton, 0, 170, 100, false);
    // Earliest start 128 (x 132), latest end 640 (x 260); rows 1 to 3.
    const int32_t z = 131, w = 260 - z + 2, top = 73, h = 24 * 3 + 50 + 20 - top + 2;
    EXPECT_EQ(rahmen.rect(), (gdi::Rect{z - 1, top - 1, z - 1 + w + 2, top - 1 + h + 2}));
    EXPECT_FALSE(rahmen.visible());

    addSample(kOtherSample, 200);  // 6400 px long: the frame is capped
    slot(3, b).SampleNr = kOtherSample;
    view.SpurenMausDown(kLeftButton, 0, 170, 100, false);
    EXPECT_EQ(rahmen.rect().width(), 3202);
}

// A band on the rows marks with the band's rectangle from press to release and clears old marks
// unless Shift is held. On the ruler (y 20 to 40) it clears the selection and sets the loop, with
// x 150 in ruler cell 2. Below the arranger it goes to the sample list as x, y, width and height.
// With the drum-only flag, its y is moved to the drum row, 450 to 470.
TEST_F(ArrangerMouse, BandsOnReleaseSelectSetTheLoopOrSelectTiles) {
    struct Case {
        const char* what;
        int32_t fromY, toY, shift;
        bool drumOnly;
        std::string editingCall, listCall;
        int32_t loopLeft;
    };
    const std::vector<Case> cases = {
        {"on the rows", 60, 140, 0, false, "MarkierenImRechteck(150,60,250,140,1)", "", 0},
        {"on the rows with Shift", 60, 140, kShiftKey, false, "MarkierenImRechteck(150,60,250,140,0)", "", 0},
        {"on the ruler", 25, 35, 0, false, "AuswahlAufheben", "", 2},
        {"below the arranger", 480, 510, 0, false, "", "SelSa(0,150,480,100,30)", 0},
        {"drum only moves down", 300, 320, 0, true, "MarkierenImRechteck(150,450,250,470,1)", "", 0},
    };
    // Logs and the loop start are reset because the fixture is shared by all cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editing.log.clear();
        list.log.clear();
        transport.left = 0;
        view.SpurenMausDown(kLeftButton, c.shift, 150, c.fromY, c.drumOnly);
        ASSERT_EQ(view.Modus, kBand);
        view.followBand(250, c.toY);
        EXPECT_TRUE(rahmen.visible());
        view.SpurenMausUp(kLeftButton, c.shift, 250, c.toY, c.drumOnly);
        EXPECT_EQ(editing.log.empty() ? "" : editing.log.front(), c.editingCall);
        EXPECT_EQ(list.log.empty() ? "" : list.log.front(), c.listCall);
        EXPECT_EQ(transport.left, c.loopLeft);
        EXPECT_FALSE(rahmen.visible());
        EXPECT_EQ(view.Modus, kIdle);
    }
}

// x 300 is tick 800, which is bar 6 at 128 ticks per bar. The page is invalidated only when
// AuswahlAufheben reports a removed mark, and with a feature page over the ruler the click no
// longer moves the cursor.
TEST_F(ArrangerMouse, ClickOnEmptySpaceMovesTheCursorAndRedrawsOnlyWhenAMarkWent) {
    page.pages = kMainPage;
    view.SpurenMausDown(kLeftButton, 0, 300, 150, false);  // tick 800: bar 6
    view.SpurenMausUp(kLeftButton, 0, 300, 150, false);
    EXPECT_THAT(transport.log, ElementsAre("SetRot(6)"));
    EXPECT_TRUE(page.invalidated.empty());

    editing.removedMark = true;
    view.SpurenMausDown(kLeftButton, 0, 300, 150, false);
    view.SpurenMausUp(kLeftButton, 0, 300, 150, false);
    EXPECT_FALSE(page.invalidated.empty());

    transport.log.clear();
    page.featurePage = true;
    view.SpurenMausDown(kLeftButton, 0, 300, 150, false);
    view.SpurenMausUp(kLeftButton, 0, 300, 150, false);
    EXPECT_TRUE(transport.log.empty());
}

// The band keeps its start in song time, so after scrolling three bars its left edge moves 96 px
// left, to 204. A start that has left the screen is held at x 0. A band drawn leftward past the
// edge runs from 0 to the press x 300, and one drawn upward from y 60 to 30 gets y 30 and height
// 30. The width is capped at 2400.
TEST_F(ArrangerMouse, BandStaysInSongTimeAndKeepsItsLimits) {
    view.SpurenMausDown(kLeftButton, 0, 300, 60, false);
    view.followBand(301, 61);  // within a pixel: no band yet
    EXPECT_FALSE(rahmen.visible());

    view.followBand(5000, 90);
    EXPECT_EQ(view.BandX, 300);
    EXPECT_EQ(view.BandBreite, 2400);

    view.setFirstBar(3);  // the view scrolls three bars under the band
    view.followBand(400, 90);
    EXPECT_EQ(view.BandX, 300 - 3 * 32);
    EXPECT_EQ(view.BandBreite, 400 - (300 - 3 * 32));

    view.setFirstBar(20);  // the start left the screen: held at its edge, never wrapped
    view.followBand(400, 90);
    EXPECT_EQ(view.BandX, 0);
    EXPECT_EQ(view.BandBreite, 400);

    view.setFirstBar(0);
    view.followBand(-50, 30);  // drawn to the left: limited to the screen
    EXPECT_EQ(view.BandX, 0);
    EXPECT_EQ(view.BandBreite, 300);
    EXPECT_EQ(view.BandY, 30);
    EXPECT_EQ(view.BandHoehe, 30);
}

// A move with no button held ends the band, back to kIdle with the frame hidden.
TEST_F(ArrangerMouse, MoveWithoutButtonEndsABand) {
    view.SpurenMausDown(kLeftButton, 0, 300, 60, false);
    view.followBand(350, 90);
    view.SpurenMausMove(0, 0, 350, 90);
    EXPECT_EQ(view.Modus, kIdle);
    EXPECT_FALSE(rahmen.visible());
}

// The slider starts at the edit view's volume plus 16384, with step 5000, and QuickRegler ends at
// 7 while the fake returns 6.
TEST_F(ArrangerMouse, QuickVolumeSliderStartsAtTheEditViewsVolume) {
    view.LautstaerkeReglerAnlegen(10, 20, 30, 40);
    EXPECT_THAT(editView.log, ElementsAre(call("slider", {10, 20, 30, 40, 100 + 16384, 5000})));
    EXPECT_EQ(view.QuickRegler, 7);
}

}  // namespace
}  // namespace yx::song::ui::testing
