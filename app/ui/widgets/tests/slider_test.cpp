// Sliders on a headless window: knob geometry, internal and external values, steps beside
// the knob, drags, the handle table, and the quick slider's pop-up.
#include <gtest/gtest.h>

#include "app/ui/widgets/tests/widget_fixture.h"

namespace yx::ui::widgets {
namespace {

// Two flat colours that no other drawing uses, so a scan can find the knob's first row or column.
constexpr gdi::ColorRef kTrack = gdi::rgb(0, 0, 200), kKnob = gdi::rgb(250, 200, 0);

class SliderTest : public testing::WidgetFixture {
  protected:
    // A fixed slider: a 10 x 100 track (vertical) or 100 x 10 (horizontal) at (20, 30) with a
    // 20-pixel knob, drawn into the window's backing image.
    ReglerStruct fixedSlider(bool vertical, int32_t wert) {
        // FixFlag -1 makes the slider fixed and drawn on its track. The travel (ReglerDX/ReglerDY)
        // equals the track size. RAddWert is the step a press beside the knob adds or takes away.
        ReglerStruct r;
        const int32_t b = vertical ? 10 : 100, h = vertical ? 100 : 10;
        r.RHintergrundHDC = pictureDC(b, h, kTrack);
        r.RHintergrundBreite = b;
        r.RHintergrundHoehe = h;
        r.RKopfHDC = pictureDC(vertical ? 10 : 20, vertical ? 20 : 10, kKnob);
        r.RKopfBreite = vertical ? 10 : 20;
        r.RKopfHoehe = vertical ? 20 : 10;
        // Both targets are the backing image, so tests read the knob with backing().
        r.ZielHDC = r.AusgabeHDC = gui::backingDC(win);
        r.ZielXPos = r.XClickPos = 20;
        r.ZielYPos = r.YClickPos = 30;
        r.ZielBreite = r.ClickPosBreite = b;
        r.ZielHoehe = r.ClickPosHoehe = h;
        r.FixFlag = -1;
        r.ReglerDX = b;
        r.ReglerDY = h;
        r.RAktWert = wert;
        r.RAddWert = 5000;
        r.MainHWND = win;
        return r;
    }
    // The knob's top row (vertical) in the backing image: the first knob-coloured row.
    int32_t knobTop(int32_t x) const {
        // The scan runs down column x over the first 400 rows and returns -1 when no knob pixel is
        // found.
        for (int32_t y = 0; y < 400; ++y)
            if (backing(x, y) == kKnob) return y;
        return -1;
    }
    // The scan runs along row y, giving the knob's left edge for horizontal sliders.
    int32_t knobLeft(int32_t y) const {
        for (int32_t x = 0; x < 400; ++x)
            if (backing(x, y) == kKnob) return x;
        return -1;
    }
};

TEST_F(SliderTest, VerticalKnobSitsAtItsValueAndTheRectangleIsInvalidated) {
    // The first init on an empty table takes handle 0.
    const int16_t h = widgets->ReglerInit(fixedSlider(true, 16384));
    ASSERT_EQ(h, 0);
    // The travel is 100 - 20 = 80 pixels, so WertProPixel is 32767 / 80 = 409.5875.
    EXPECT_DOUBLE_EQ(widgets->slider(h)->WertProPixel, 409.5875);
    // 16384 / 409.5875 is about 40 pixels up from the bottom. The knob top is then 30 + 80 - 40 =
    // 70.
    EXPECT_EQ(knobTop(25), 30 + 40);
    EXPECT_EQ(backing(25, 30 + 60), kTrack);
    const std::optional<gdi::Rect> dirty = gui::invalidArea(win);
    ASSERT_TRUE(dirty);
    // The invalid area is the whole track, 10 x 100 at (20, 30).
    EXPECT_EQ(*dirty, (gdi::Rect{20, 30, 30, 130}));
    EXPECT_EQ(widgets->ReglerGetWert(h), 16384);
}

TEST_F(SliderTest, HorizontalValuesAreCountedFromTheRightEnd) {
    const int16_t h = widgets->ReglerInit(fixedSlider(false, 0));
    ASSERT_GE(h, 0);
    // Horizontal sliders store 32767 minus the external value, so external 0 is stored as 32767.
    EXPECT_EQ(widgets->slider(h)->RAktWert, 32767);
    EXPECT_EQ(knobLeft(35), 20) << "external 0 is the left end";
    EXPECT_EQ(widgets->ReglerGetWert(h), 0);
    // ReglerSetWert takes the internal value. Internal 0 moves the knob to the right end, which
    // reads back as external 32767.
    EXPECT_TRUE(widgets->ReglerSetWert(h, 0));
    EXPECT_EQ(knobLeft(35), 20 + 80) << "internal 0 is the right end";
    EXPECT_EQ(widgets->ReglerGetWert(h), 32767);
}

TEST_F(SliderTest, APressBesideTheKnobStepsAndAPressLevelWithItsTopDoesNothing) {
    ReglerStruct r = fixedSlider(true, 30000);
    // A click rectangle wider and taller than the track, so presses beside the knob land.
    r.XClickPos = 10;
    r.YClickPos = 20;
    r.ClickPosBreite = 40;
    r.ClickPosHoehe = 120;
    const int16_t h = widgets->ReglerInit(r);
    struct Step {
        int32_t x, y, expected;
    };
    const int32_t top = knobTop(25);
    // 30000 / 409.5875 is about 73.2 pixels. 30 + 80 - 73 = 37.
    ASSERT_EQ(top, 37);
    // Above the knob, 30000 + 5000 is clamped to 32767, and a second press stays there. Below it,
    // the value drops by 5000 to 27767. A press beside the track, level with the knob top, changes
    // nothing.
    const Step steps[] = {{25, 25, 32767}, {25, 25, 32767}, {25, 135, 27767}, {45, knobTop(25), 27767}};
    for (const Step& s : steps) {
        // The array's knobTop(25) is taken before any press has moved the knob, so the side press
        // reads the knob top again here.
        const int32_t y = s.x == 45 ? knobTop(25) : s.y;
        EXPECT_EQ(widgets->MouseDown(1, 0, s.x, y), h);
        EXPECT_EQ(widgets->slider(h)->RAktWert, s.expected) << "press at " << s.x << "," << y;
        EXPECT_EQ(widgets->slider(h)->RActive, 0) << "a step starts no drag";
    }
    // With no drag, MouseMove returns -1.
    EXPECT_EQ(widgets->MouseMove(1, 0, 25, 0), -1) << "nothing is dragged";
}

TEST_F(SliderTest, ADragFollowsThePressPointAndClampsAtBothEnds) {
    const int16_t h = widgets->ReglerInit(fixedSlider(true, 16384));
    // A right-button press returns -1 even on the knob.
    EXPECT_EQ(widgets->MouseDown(2, 0, 25, 75), -1) << "the right button never presses";
    ASSERT_EQ(widgets->MouseDown(1, 0, 25, 75), h);  // on the knob (rows 70..90)
    EXPECT_EQ(widgets->MouseMove(1, 0, 25, 65), h);
    // 10 x 409.5875 = 4095.875 rounds to 4096. The knob top moves up by the same ten pixels, from
    // 70 to 60.
    EXPECT_EQ(widgets->ReglerGetWert(h), 16384 + 4096) << "ten pixels up, relative to the press";
    EXPECT_EQ(knobTop(25), 60);
    // The value clamps to 32767 at the top (knob at row 30) and to 0 at the bottom (knob at row
    // 110).
    EXPECT_EQ(widgets->MouseMove(1, 0, 25, -500), h);
    EXPECT_EQ(widgets->ReglerGetWert(h), 32767);
    EXPECT_EQ(knobTop(25), 30);
    EXPECT_EQ(widgets->MouseMove(1, 0, 25, 900), h);
    EXPECT_EQ(widgets->ReglerGetWert(h), 0);
    EXPECT_EQ(knobTop(25), 30 + 80);
    // While a drag is held, a button-less move still returns the handle but leaves the value
    // alone.
    EXPECT_EQ(widgets->MouseMove(0, 0, 25, 50), h) << "no button: the dragged handle, unchanged";
    EXPECT_EQ(widgets->ReglerGetWert(h), 0);
    EXPECT_EQ(widgets->MouseUp(1, 0, 25, 50), h);
    // The first release ends the drag. A second release and a later move find no dragged slider
    // and return -1.
    EXPECT_EQ(widgets->MouseUp(1, 0, 25, 50), -1);
    EXPECT_EQ(widgets->MouseMove(1, 0, 25, 10), -1);
}

// While a fixed slider is dragged its value stands beside the knob, light figures on a dark
// chip on the track's longer side; the release takes it away. A track too narrow for the
// figures shows none.
TEST_F(SliderTest, ADragShowsTheValueBesideTheKnobUntilTheRelease) {
    ReglerStruct r = fixedSlider(false, 0);
    // A 200 x 24 track with a 20 x 24 knob leaves 180 pixels of travel, enough room for figures on
    // either side.
    r.RHintergrundHDC = pictureDC(200, 24, kTrack);
    r.RHintergrundBreite = r.ZielBreite = r.ClickPosBreite = r.ReglerDX = 200;
    r.RHintergrundHoehe = r.ZielHoehe = r.ClickPosHoehe = r.ReglerDY = 24;
    r.RKopfHDC = pictureDC(20, 24, kKnob);
    r.RKopfHoehe = 24;
    const int16_t h = widgets->ReglerInit(r);
    ASSERT_GE(h, 0);
    // Pixels of the track that are neither track nor knob, left and right of the knob.
    auto labelPixels = [&](int32_t from, int32_t to) {
        int n = 0;
        for (int32_t y = 30; y < 54; ++y)
            for (int32_t x = from; x < to; ++x)
                if (backing(x, y) != kTrack && backing(x, y) != kKnob) ++n;
        return n;
    };
    EXPECT_EQ(labelPixels(20, 220), 0) << "no label at rest";
    ASSERT_EQ(widgets->MouseDown(1, 0, 30, 40), h);  // on the knob at the left end
    // At the left end, the figures go to the right of the knob.
    EXPECT_GT(labelPixels(41, 220), 30) << "the value to the right of the knob";
    ASSERT_EQ(widgets->MouseMove(1, 0, 190, 40), h);  // near the right end
    // A move of 160 pixels from the press gives 32767 x 160 / 180.
    EXPECT_EQ(widgets->ReglerGetWert(h), 32767 * 160 / 180);
    const int32_t knob = knobLeft(40);
    EXPECT_GT(labelPixels(20, knob), 30) << "the value to the left of the knob";
    // With the knob near the right end, no label pixels remain to its right.
    EXPECT_EQ(labelPixels(knob + 20, 220), 0);
    ASSERT_EQ(widgets->MouseUp(1, 0, 190, 40), h);
    EXPECT_EQ(labelPixels(20, 220), 0) << "the release takes the value away";
    // The release removes the label without moving the knob.
    EXPECT_EQ(knobLeft(40), knob);
}

TEST_F(SliderTest, HandlesOutsideTheTableAndAFullTableAreRefused) {
    // 97 is one past the last handle (0..96). Each out-of-range handle gives -1 or false from
    // every call.
    for (int32_t bad : {97, -1, 40000}) {
        EXPECT_EQ(widgets->ReglerGetWert(bad), -1) << bad;
        EXPECT_FALSE(widgets->ReglerSetWert(bad, 5)) << bad;
        EXPECT_EQ(widgets->ReglerClose(bad), -1) << bad;
    }
    // A handle in range that has not been initialised is refused like an out-of-range one.
    EXPECT_EQ(widgets->ReglerGetWert(3), -1) << "a free handle";
    EXPECT_FALSE(widgets->ReglerSetWert(3, 5));
    // Inits fill the table in order 0..96. The 98th finds no free slot.
    for (int i = 0; i < 97; ++i) ASSERT_EQ(widgets->ReglerInit(fixedSlider(true, 0)), i);
    EXPECT_EQ(widgets->ReglerInit(fixedSlider(true, 0)), -1);
    EXPECT_EQ(widgets->ReglerClose(40), 40);
    // Init takes the lowest free slot, so the closed handle 40 is reused.
    EXPECT_EQ(widgets->ReglerInit(fixedSlider(true, 0)), 40) << "a closed handle is free again";
}

TEST_F(SliderTest, ASliderWithoutTravelIsRefused) {
    ReglerStruct r = fixedSlider(true, 100);
    // A travel no longer than the knob leaves no room to move, so the init is refused.
    r.ReglerDY = 20;  // as long as the knob
    EXPECT_EQ(widgets->ReglerInit(r), -1);
    r.ReglerDY = 5;
    EXPECT_EQ(widgets->ReglerInit(r), -1);
    ReglerStruct flat = fixedSlider(false, 100);
    // Horizontally, a travel equal to the 20-pixel knob width is refused as well.
    flat.ReglerDX = 20;
    flat.ReglerDY = 0;
    EXPECT_EQ(widgets->ReglerInit(flat), -1);
    // Handle 0 shows that none of the refused records kept a slot.
    EXPECT_EQ(widgets->ReglerInit(fixedSlider(true, 100)), 0) << "the refused records took no handle";
}

// ---- the quick slider ----

class QuickSliderTest : public SliderTest {
  protected:
    // The quick slider's inset in pixels. The pop-up's position is calculated using it.
    static constexpr int32_t kQ = 8;
    // A 16 x 140 pop-up track (travel 124 - 8 = 116 pixels) with a 10 x 8 knob, over a
    // 10 x 10 element at (50, 200).
    ReglerStruct quickSlider(int32_t targetWidth = 10) {
        ReglerStruct r;
        r.RHintergrundHDC = pictureDC(16, 140, kTrack);
        r.RHintergrundBreite = 16;
        r.RHintergrundHoehe = 140;
        r.RKopfHDC = pictureDC(10, 8, kKnob);
        r.RKopfBreite = 10;
        r.RKopfHoehe = 8;
        r.ZielHDC = r.AusgabeHDC = gui::backingDC(win);
        r.ZielXPos = r.XClickPos = 50;
        r.ZielYPos = r.YClickPos = 200;
        r.ZielBreite = r.ClickPosBreite = targetWidth;
        r.ZielHoehe = r.ClickPosHoehe = 10;
        // FixFlag 0 makes a quick slider. It draws into the pop-up window sampi only while
        // pressed. ReglerDY is 140 - 2 x 8 = 124.
        r.FixFlag = 0;
        r.ReglerDX = 16;
        r.ReglerDY = 140 - 2 * kQ;
        r.RAktWert = 16384;
        r.MainHWND = win;
        return r;
    }
    void SetUp() override {
        // The inset is set on the widget object before any quick slider is created.
        SliderTest::SetUp();
        widgets->setQuickSliderInset(kQ);
    }
    gdi::Rect boxPlace() const {
        // Both window rectangles are in screen coordinates, so subtracting the main window's
        // corner gives the pop-up's place inside it.
        const gdi::Rect w = gui::windowRect(sampi), p = gui::windowRect(win);
        return {w.left - p.left, w.top - p.top, w.right - p.left, w.bottom - p.top};
    }
    // A pixel of the pop-up's backing image.
    gdi::ColorRef box(int32_t x, int32_t y) const { return gdi::getPixel(gui::backingDC(sampi), x, y); }
    // The scan runs down column 5, inside the knob's columns, over the pop-up's 140 rows.
    int32_t boxKnobTop() const {
        for (int32_t y = 0; y < 140; ++y)
            if (box(5, y) == kKnob) return y;
        return -1;
    }
};

TEST_F(QuickSliderTest, APressOpensThePopUpWithTheKnobAboveThePressPoint) {
    const int16_t h = widgets->ReglerInit(quickSlider());
    // Initialising a quick slider invalidates nothing.
    EXPECT_FALSE(gui::invalidArea(win)) << "a quick slider draws nothing until pressed";
    const double wpp = widgets->slider(h)->WertProPixel;
    ASSERT_EQ(widgets->MouseDown(1, 0, 55, 205), h);
    EXPECT_TRUE(gui::isVisible(sampi));
    // kx = 50, ky = 201; left = 50 - (8 - 5) = 47; top = ky + 8 - 140 + 16384 / wpp.
    const int32_t top = static_cast<int32_t>(kit::vbRound(201 + 8 - 140 + 16384 / wpp));
    EXPECT_EQ(boxPlace(), (gdi::Rect{47, top + kQ, 47 + 16, top + kQ + 140}));
    EXPECT_EQ(boxKnobTop(), 201 - top - kQ - 1);
    EXPECT_EQ(boxPlace().top + boxKnobTop(), 201 - 1) << "one pixel above the centred knob";
    // The 10-pixel knob is centred in the 16-pixel box, covering columns 3..12, so column 2 is
    // track.
    EXPECT_EQ(box(3, boxKnobTop()), kKnob);
    EXPECT_EQ(box(2, boxKnobTop()), kTrack);
    EXPECT_EQ(widgets->MouseUp(1, 0, 55, 205), h);
    EXPECT_FALSE(gui::isVisible(sampi)) << "the release hides the pop-up";
}

TEST_F(QuickSliderTest, PopUpPlacementAtTheRightAndBottomLimitsAndAboveTheWindow) {
    struct Case {
        int32_t targetWidth, targetY, x, y, kx, ky;
    };
    // Right limit: ZielX + 0.6 x 40 - 15 = 59. Bottom: ky + 4 > 210 puts ky at 210 - 8.
    // The third opens above the window's top edge.
    const Case cases[] = {{40, 200, 80, 205, 59, 201}, {10, 200, 55, 215, 50, 202}, {10, 20, 55, 25, 50, 21}};
    for (const Case& c : cases) {
        ReglerStruct r = quickSlider(c.targetWidth);
        r.ZielYPos = r.YClickPos = c.targetY;
        // A 30-row click rectangle lets presses below the 10-pixel element still hit it.
        r.ClickPosHoehe = 30;  // presses below the element still reach it
        const int16_t h = widgets->ReglerInit(r);
        const double wpp = widgets->slider(h)->WertProPixel;
        ASSERT_EQ(widgets->MouseDown(1, 0, c.x, c.y), h);
        const int32_t left = c.kx - 3;
        const int32_t top = static_cast<int32_t>(kit::vbRound(c.ky + 8 - 140 + 16384 / wpp));
        EXPECT_EQ(boxPlace().left, left) << c.x << "," << c.y;
        // The pop-up's top never goes above the window's top edge. The knob's row inside it
        // follows from the unclamped top.
        EXPECT_EQ(boxPlace().top, std::max(0, top + kQ)) << c.x << "," << c.y;
        EXPECT_EQ(boxKnobTop(), c.ky - top - kQ - 1) << c.x << "," << c.y;
        widgets->MouseUp(1, 0, c.x, c.y);
        // Each case closes its handle, so the next case starts from a freed slot.
        widgets->ReglerClose(h);
    }
}

TEST_F(QuickSliderTest, ADragChangesTheValueByPixelsAndASetWhileOpenRedrawsInPlace) {
    const int16_t h = widgets->ReglerInit(quickSlider());
    const double wpp = widgets->slider(h)->WertProPixel;
    ASSERT_EQ(widgets->MouseDown(1, 0, 55, 205), h);
    const int32_t knob0 = boxKnobTop();
    EXPECT_EQ(widgets->MouseMove(1, 0, 55, 195), h);
    // A drag of 10 pixels up adds 10 x WertProPixel, rounded.
    EXPECT_EQ(widgets->slider(h)->RAktWert, static_cast<int32_t>(kit::vbRound(16384 + 10 * wpp)));
    const int32_t w = static_cast<int32_t>(kit::vbRound(wpp));
    // The knob moves one pixel for each rounded WertProPixel of value change.
    EXPECT_EQ(boxKnobTop(), knob0 - (widgets->slider(h)->RAktWert - 16384) / w);
    const gdi::Rect place = boxPlace();
    // 20 steps of the rounded WertProPixel move the knob up 20 pixels. The open pop-up keeps its
    // place.
    EXPECT_TRUE(widgets->ReglerSetWert(h, 16384 + 20 * w));
    EXPECT_EQ(boxPlace(), place) << "the open pop-up does not move";
    EXPECT_EQ(boxKnobTop(), knob0 - 20);
    widgets->MouseUp(1, 0, 55, 195);
    // With the pop-up hidden, ReglerSetWert only stores the value. The pop-up stays hidden.
    EXPECT_TRUE(widgets->ReglerSetWert(h, 100)) << "closed: the value is stored";
    EXPECT_FALSE(gui::isVisible(sampi));
    EXPECT_EQ(widgets->slider(h)->RAktWert, 100);
}

}  // namespace
}  // namespace yx::ui::widgets
