// The three ways of copying, the element text, painting by name, tiling and the scene paint.
#include "modules/scenes/tests/scene_fixture.h"

namespace yx::scenes::testing {
namespace {

class ScenePainting : public SceneFixture {
  protected:
    const skin::SkinBitmap& picture(const std::string& name) {
        return ctx_.store.Bitmaps[static_cast<std::size_t>(*ctx_.store.BitmapCollection.item(name))];
    }
    // The text DrawText gets for a text in the label's rectangle, `width` pixels wide.
    std::string fitted(const std::string& text, Long width) {
        skin::SkinBitmap p = picture("label");
        p.text = text;
        skin::SkinElement e = element("label");
        e.width = width;
        gdi::HFONT f = gdi::createPointFont(10, gdi::FW_NORMAL, false, "Arial");
        gdi::HDC dc = gdi::createCompatibleDC(0);
        gdi::selectObject(dc, f);
        std::string r = scenes_.fittedText(dc, p, e);
        gdi::deleteDC(dc);
        gdi::deleteObject(f);
        return r;
    }
    int32_t textWidth(const std::string& text) { return measured(text, 10, gdi::DT_SINGLELINE).width(); }
};

TEST_F(ScenePainting, TheThreeCopiesDifferInWhatTheyShow) {
    startScene();
    const skin::SkinElement& e = element("toggle");
    scenes_.BlitElementDirekt(window(), picture("roll"), e, 0, 0);
    EXPECT_EQ(screen(20, 20), kRoll);
    EXPECT_EQ(backing(20, 20), kOff);
    gui::refresh(sceneHwnd());
    EXPECT_EQ(screen(20, 20), kOff);  // the repaint restores the backing image

    scenes_.BlitElementOhneUpdate(window(), picture("on"), e, 0, 0);
    EXPECT_EQ(backing(20, 20), kOn);
    EXPECT_EQ(screen(20, 20), kOff);
    gui::Rect r{10, 10, 50, 30};
    gui::invalidateRect(sceneHwnd(), &r);
    gui::updateWindow(sceneHwnd());
    EXPECT_EQ(screen(20, 20), kOn);

    // The size copied is the element's: the 40-pixel picture into a 40 x 20 element at an
    // offset, so the neighbour's first column stays.
    scenes_.BlitElement(window(), picture("roll"), e, 5, 0);
    EXPECT_EQ(screen(54, 20), kRoll);
    EXPECT_EQ(screen(55, 20), kBack);
}

TEST_F(ScenePainting, TextsAreShortenedWithDotsOnlyWhenLongerThanFour) {
    startScene();
    EXPECT_EQ(fitted("WWWW", 5), "WWWW");
    EXPECT_EQ(fitted("Label", 40), "Label");
    const std::string w10(10, '@'), w9dots = std::string(9, '@') + "...", w7dots = std::string(7, '@') + "...";
    ASSERT_GT(textWidth(w10), textWidth(w9dots));
    EXPECT_EQ(fitted(w10, textWidth(w9dots)), w9dots);  // one step
    EXPECT_EQ(fitted(w10, textWidth(w9dots) - 1), std::string(8, '@') + "...");  // two steps
    // A text ending in "..." loses the character before the dots.
    EXPECT_EQ(fitted(std::string(8, '@') + "...", textWidth(w7dots)), w7dots);
    EXPECT_EQ(fitted("R&B", 80), "R&&B");
}

TEST_F(ScenePainting, TextSizeColourAndAmpersandsReachTheWindow) {
    startScene();
    gdi::HFONT f = gdi::createPointFont(10, gdi::FW_NORMAL, false, "Arial");
    const double realised = gdi::fontInfo(f)->points;
    gdi::deleteObject(f);
    EXPECT_EQ(scenes_.elementTextPoints("Arial", 10, false), std::trunc(realised));
    scenes_.twipsPerPixel = 12;  // 120 pixels per inch
    EXPECT_EQ(scenes_.elementTextPoints("Arial", 10, false), std::trunc(realised * 0.8));
    scenes_.twipsPerPixel = 15;

    skin::SkinBitmap p = picture("label");
    p.color = "0000FF";
    scenes_.ZeichneElementText(window(), p, element("label"));
    EXPECT_EQ(window().textColor, gdi::rgb(255, 0, 0));
    p.color = "xyz";
    scenes_.ZeichneElementText(window(), p, element("label"));
    EXPECT_EQ(window().textColor, gdi::rgb(255, 0, 0));  // a colour that does not convert is kept
    ctx_.ModusWort = "VIMSA";
    p.color = "990000FF";
    scenes_.ZeichneElementText(window(), p, element("label"));
    EXPECT_EQ(window().textColor, gdi::rgb(255, 0, 0));
    ctx_.ModusWort = "hyper";

    // One "&" shows as one: the label drawn with "A&B" equals a direct DrawText of "A&&B".
    p.color = "000000";
    p.text = "A&B";
    scenes_.BlitElement(window(), p, element("label"), 0, 0);
    auto drawn = gdi::makeSurface(40, 20, 24);
    gdi::HBITMAP bmp = gdi::bitmapFromSurface(drawn);
    gdi::HDC dc = gdi::createCompatibleDC(0);
    gdi::selectObject(dc, bmp);
    gdi::fillSolid(dc, {0, 0, 40, 20}, kLabel);
    gdi::HFONT font = gdi::createPointFont(scenes_.elementTextPoints("Arial", 10, false), gdi::FW_NORMAL, false, "Arial");
    gdi::selectObject(dc, font);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::Rect r{0, 0, 40, 20};
    gdi::drawText(dc, "A&&B", r, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    int differing = 0, dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            differing += backing(110 + x, 50 + y) != drawn->getColor(x, y);
            dark += drawn->getColor(x, y) != kLabel;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(dark, 0);
    gdi::deleteDC(dc);
    gdi::deleteObject(font);
}

TEST_F(ScenePainting, PaintByNameFillsAnEmptyStateAndReportsDuringAPresetLoad) {
    startScene();
    element("toggle").state.clear();
    scenes_.PaintElement(window(), "toggle", 0, 0);
    EXPECT_EQ(state("toggle"), "passive");
    element("toggle").state = "Unknown";
    scenes_.PaintElement(window(), "toggle", 0, 0);
    EXPECT_EQ(shown(20, 20), kOff);

    element("toggle").state = "active";
    scenes_.PaintElement(window(), "toggle", 0, 0);
    EXPECT_TRUE(events().empty());
    ctx_.PresetWirdGeladen = true;
    element("toggle").state = "passive";
    scenes_.PaintElement(window(), "toggle", 0, 0);
    EXPECT_TRUE(events().empty());
    // The report goes out before the picture changes.
    form_->onEvent = [&](std::string&, std::string&, std::string&) { EXPECT_EQ(backing(20, 20), kOff); };
    element("toggle").state = "active";
    scenes_.PaintElement(window(), "toggle", 0, 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"YaxoBefehl|activatebutton|toggle"}));
    EXPECT_EQ(backing(20, 20), kOn);
    ctx_.PresetWirdGeladen = false;
}

TEST_F(ScenePainting, TilesEndFlushWithTheLength) {
    startScene();
    gui::Rect all{90, 80, 200, 120};
    gdi::fillSolid(gui::backingDC(sceneHwnd()), all, kBack);
    const Long tile = *ctx_.store.BitmapCollection.item("tile");
    scenes_.KachelnHorizontal(tile, indexOf("strip"), 100, 25);
    std::string row;
    for (int x = 98; x < 128; ++x) row += backing(x, 100) == kTile ? 'T' : '.';
    EXPECT_EQ(row, "..TTTTTTTTTTTTTTTTTTTTTTTTT...");
    EXPECT_EQ(screen(110, 100), kBack);  // tiles are not shown by themselves
}

TEST_F(ScenePainting, TheScenePaintMakesSpecialWindowsAndRunsActiveLists) {
    element("radio1");  // the table is read at the start
    startScene();
    // Two text fields get two windows; the two sample lists share one.
    ASSERT_EQ(scenes_.SpezialFenster.size(), 5u);
    EXPECT_EQ(element("text1").specialindex, 1);
    EXPECT_EQ(element("text2").specialindex, 2);
    EXPECT_EQ(element("list1").specialindex, 3);
    EXPECT_EQ(element("list2").specialindex, 4);
    EXPECT_NE(scenes_.SpezialFenster[1], scenes_.SpezialFenster[2]);
    EXPECT_EQ(scenes_.SpezialFenster[3], scenes_.SpezialFenster[4]);
    EXPECT_EQ(specials_.made.size(), 3u);
    EXPECT_EQ(gui::getParent(scenes_.SpezialFenster[1]->hwnd()), sceneHwnd());
    // The active "close" element is passive and no close was asked for.
    EXPECT_EQ(state("closer"), "passive");
    EXPECT_FALSE(obj_->YaxoLoop());

    // At the next paint an active element's list runs (reported), "close" still does not.
    element("toggle").state = "active";
    element("toggle").functionname = "mixname%&%close";
    element("toggle").functionvalue = "shown%&%";
    element("closer").state = "active";
    scenes_.ZeichneSzenenElemente(window(), 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"YaxoBefehl|mixname|shown"}));
    EXPECT_EQ(state("toggle"), "passive");
    EXPECT_EQ(state("closer"), "passive");
    EXPECT_FALSE(obj_->YaxoLoop());
    EXPECT_EQ(ctx_.AktuellerMixname, "shown");
}

}  // namespace
}  // namespace yx::scenes::testing
