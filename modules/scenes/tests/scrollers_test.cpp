// Scrollers: placing and reading the head by percent and per mille, the step commands, the
// drag with its grab offset and end zone, and the head length with its limits and painting.
#include "modules/scenes/tests/value_fixture.h"

namespace yx::scenes::testing {
namespace {

class Scrollers : public ValueFixture {
  protected:
    // A track at left 100, top 40, 200 long, head 20, as the skin reader leaves it.
    Long scroller(const std::string& orientation, Long length = 200, const std::string& name = "sc") {
        skin::SkinElement e;
        e.name = name;
        e.subtyp = "scroller";
        e.orientation = orientation;
        e.left = 100;
        e.top = 40;
        e.width = orientation == "vertical" ? 16 : length;
        e.height = orientation == "vertical" ? length : 16;
        e.pointerwidth = e.pointerheight = 20;
        e.pointermin = 10;
        e.pointermax = length - 10;
        e.startwert = 50;
        e.scrollheadminsize = 10;
        return addElement(e);
    }
    Long head(Long i) { return at(i).orientation == "vertical" ? at(i).pointerheight : at(i).pointerwidth; }
};

TEST_F(Scrollers, PercentAndPermillePlaceTheHeadAndReadItBack) {
    const Long h = scroller("horizontal");
    for (auto [percent, value] : {std::pair{0, 10}, {1, 12}, {50, 100}, {99, 188}, {100, 190}}) {
        ASSERT_TRUE(parts_.SetzeScrollerWert("sc", percent).isOk());
        EXPECT_EQ(at(h).startwert, value) << percent;
    }
    for (auto [value, permille] : {std::pair{10, 1000}, {55, 750}, {100, 500}, {190, 0}}) {
        at(h).startwert = value;
        Long read = -1;
        ASSERT_TRUE(parts_.GetScrollerProzent("sc", read).isOk());
        EXPECT_EQ(read, permille) << value;
    }
    ASSERT_TRUE(parts_.SetScrollerProzent("sc", 250).isOk());
    EXPECT_EQ(at(h).startwert, 55);

    const Long v = scroller("vertical", 200, "vs");
    for (auto [percent, value] : {std::pair{0, 190}, {50, 100}, {100, 10}}) {
        ASSERT_TRUE(parts_.SetzeScrollerWert("vs", percent).isOk());
        EXPECT_EQ(at(v).startwert, value) << percent;
    }
    // The formula gives 145 (10 + 0.75 x 180).
    ASSERT_TRUE(parts_.SetScrollerProzent("vs", 250).isOk());
    EXPECT_EQ(at(v).startwert, 145);
    // Height 201 at 0 %: the special formula gives 192, the limit brings it to 191.
    const Long odd = scroller("vertical", 201, "odd");
    ASSERT_TRUE(parts_.SetzeScrollerWert("odd", 0).isOk());
    EXPECT_EQ(at(odd).startwert, 191);
    EXPECT_TRUE(parts_.SetzeScrollerWert("missing", 10).isFailed());
}

TEST_F(Scrollers, StepCommandsMoveTwoPixelsWithinTheLimits) {
    const Long h = scroller("horizontal");
    at(h).startwert = 11;
    command("increaseScroller", "sc");
    EXPECT_EQ(at(h).startwert, 10);
    command("decreaseScroller", "sc");
    EXPECT_EQ(at(h).startwert, 12);
    at(h).startwert = 189;
    command("decreaseScroller", "sc");
    EXPECT_EQ(at(h).startwert, 190);
    command("SetScrollerToValue", "sc$%$50");
    EXPECT_EQ(at(h).startwert, 100);
    command("SetScrollerToValue", "sc$%$x");
    EXPECT_EQ(at(h).startwert, 100);
}

TEST_F(Scrollers, DragFollowsThePointerWithTheGrabOffsetAndLatchesAtTheEnds) {
    const Long h = scroller("horizontal");
    const std::vector<Long>& listed = special_.scrolled;
    at(h).functionname = "meldung";
    at(h).functionvalue = "moved";
    // The press at 155 (done by the mouse handling) leaves the grab offset 5.
    at(h).pressposition = 155;
    at(h).grabposition = 5;
    mouse(205, 0);
    parts_.ZieheScroller(h);
    EXPECT_EQ(at(h).startwert, 100);
    mouse(420, 0);
    parts_.ZieheScroller(h);
    EXPECT_EQ(at(h).startwert, 190);
    EXPECT_TRUE(parts_.AmAnschlag);
    mouse(430, 0);
    parts_.ZieheScroller(h);
    EXPECT_EQ(at(h).startwert, 190);
    EXPECT_EQ(reports("ScrollerChanged").size(), 2u);
    mouse(250, 0);
    parts_.ZieheScroller(h);
    EXPECT_EQ(at(h).startwert, 145);
    EXPECT_FALSE(parts_.AmAnschlag);
    EXPECT_EQ(listed, std::vector<Long>(3, h));
    EXPECT_EQ(reports("meldung").size(), 3u);
    // Back on the press coordinate: no move, only the report.
    mouse(155, 0);
    parts_.ZieheScroller(h);
    EXPECT_EQ(at(h).startwert, 145);
    EXPECT_EQ(reports("ScrollerChanged").size(), 4u);
    EXPECT_EQ(listed.size(), 3u);
}

TEST_F(Scrollers, HeadLengthChangesWithinItsLimits) {
    const Long h = scroller("horizontal");
    at(h).startwert = 15;
    command("increaseScrollerhead", "sc");
    EXPECT_EQ(head(h), 50);
    EXPECT_EQ(at(h).startwert, 25);
    EXPECT_EQ(at(h).pointermin, 25);
    EXPECT_EQ(at(h).pointermax, 175);
    for (int k = 0; k < 3; ++k) command("decreaseScrollerhead", "sc");
    EXPECT_EQ(head(h), 10);
    // A head filling the track cannot be read; the caller's value stays.
    for (int k = 0; k < 8; ++k) command("increaseScrollerhead", "sc");
    EXPECT_EQ(head(h), 200);
    Long read = 321;
    EXPECT_TRUE(parts_.GetScrollerProzent("sc", read).isFailed());
    EXPECT_EQ(read, 321);
}

// Painting through a scene window: the head ends and the corners.
class ScrollerPaint : public Scrollers {
  protected:
    ScrollerPaint() {
        scenes_.AktuelleForm = std::make_shared<SceneWindow>(scenes_);
        (void)scenes_.AktuelleForm->load();
        gui::moveWindow(scenes_.AktuelleForm->hwnd(), 0, 0, 400, 300);
    }
    ~ScrollerPaint() override {
        scenes_.AktuelleForm->unload();
        for (gdi::HDC dc : dcs_) gdi::deleteDC(dc);
    }
    // A 1 x 1 picture of one colour, as the skin store keeps a loaded picture.
    void colourPicture(const std::string& name, gdi::ColorRef c, Long w, Long h) {
        const Long i = addPicture(name, w, h);
        gdi::HDC dc = gdi::createCompatibleDC(0);
        gdi::HBITMAP bmp = gdi::createCompatibleBitmap(gui::backingDC(scenes_.AktuelleForm->hwnd()), w, h);
        gdi::selectObject(dc, bmp);
        gdi::Rect r{0, 0, w, h};
        gdi::HBRUSH b = gdi::createSolidBrush(c);
        gdi::fillRect(dc, r, b);
        gdi::deleteObject(b);
        ctx_.store.Bitmaps[static_cast<std::size_t>(i)].handle = static_cast<std::intptr_t>(dc);
        dcs_.push_back(dc);
    }
    gdi::ColorRef px(int x, int y) { return gdi::getPixel(gui::backingDC(scenes_.AktuelleForm->hwnd()), x, y); }
    std::vector<gdi::HDC> dcs_;
};

TEST_F(ScrollerPaint, OddHeadSpansBothSidesAndOnlyTheGivenEndIsPainted) {
    const gdi::ColorRef back = gdi::rgb(10, 10, 10), headColour = gdi::rgb(200, 0, 0), lt = gdi::rgb(0, 200, 0),
                        corner = gdi::rgb(0, 0, 200);
    colourPicture("bg", back, 10, 16);
    colourPicture("hd", headColour, 5, 16);
    colourPicture("lt", lt, 2, 16);
    colourPicture("rb", gdi::rgb(250, 250, 0), 2, 16);
    colourPicture("corner", corner, 4, 16);
    const Long h = scroller("horizontal");
    at(h).pointerwidth = 21;
    at(h).startwert = 50;
    at(h).scrollerbackground = "bg";
    at(h).scrollerhead = "hd";
    at(h).scrollerheadlt = "lt";
    at(h).scrollercornerlt = at(h).scrollercornerrb = "corner";
    parts_.ZeichneScroller(h);
    // The head covers 140 .. 160 (startwert +- 10); its left end picture sits at 140.
    EXPECT_EQ(px(139, 45), back);
    EXPECT_EQ(px(140, 45), lt);
    EXPECT_EQ(px(141, 45), lt);
    EXPECT_EQ(px(142, 45), headColour);
    EXPECT_EQ(px(160, 45), headColour);
    EXPECT_EQ(px(161, 45), back);
    for (int x = 100; x < 300; ++x) ASSERT_NE(px(x, 45), corner) << x;
    // With the right end set too, it ends one pixel before the head's last column.
    at(h).scrollerheadrb = "rb";
    parts_.ZeichneScroller(h);
    EXPECT_EQ(px(158, 45), gdi::rgb(250, 250, 0));
    EXPECT_EQ(px(159, 45), gdi::rgb(250, 250, 0));
    EXPECT_EQ(px(160, 45), headColour);
}

}  // namespace
}  // namespace yx::scenes::testing
