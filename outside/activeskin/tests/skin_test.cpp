// The skin file, its drawing, and the skinned form with a button and a label on the
// headless screen.
#include <gtest/gtest.h>

#include <string>

#include "outside/activeskin/skin.h"
#include "outside/activeskin/skin_controls.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::activeskin {
namespace {

// Every part the box needs, each a flat colour; extra lines are appended.
std::string skinText(std::string_view extra = {}) {
    // Part i, counted from 0, gets a 20x20 rectangle at the origin and fill "10" + (10+i) + "10",
    // so the first part is 101010 and the eleventh is 102010.
    std::string s = "# a test skin\nyxskn 1\n";
    int i = 0;
    for (std::string_view name : kBoxParts) {
        s += "part " + std::string(name) + "\n  rect 0 0 20 20\n  fill 10" + std::to_string(10 + i++) + "10\nend\n";
    }
    return s + std::string(extra);
}

TEST(SkinFile, ReadsPartsAndRefusesWhatItCannotUse) {
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    // The failing cases are: the header line removed, only Client present, version 2, and empty
    // text.
    const Case cases[] = {
        {"complete", skinText(), true},
        {"no header", skinText().substr(std::string("# a test skin\nyxskn 1\n").size()), false},
        {"a missing part", "yxskn 1\npart Client\nend\n", false},
        {"another version", "yxskn 2\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSkin(c.text, "c:\\prog\\").skin.has_value(), c.loads);
    }

    // The extra button.eins block follows the one skinText already wrote, and the assertions
    // expect its values to be found. The lookup below uses "BUTTON.EINS", so part names match
    // regardless of case. The malformed line "rect x 1 2 3" must leave width at 70, and the three
    // title pictures use "..", a drive and a rooted path.
    SkinResult r = parseSkin(skinText("part button.eins\n  rect 5 6 70 26\n  fill ff0000 0000ff\n  hover 00ff00\n"
                                      "  radius 6\n  font 10 bold Courier New\n  color 00ffff\n  rect x 1 2 3\n"
                                      "  picture faces\\button.bmp 4 4 4 4\nend\n"
                                      "part title\n  picture ..\\x.bmp 1 1 1 1\n  picture c:\\x.bmp 1 1 1 1\n"
                                      "  picture /etc/x.bmp 1 1 1 1\nend\n"
                                      "menu\n  fill 112233\n  highlight 445566\n  font 11 normal Arial\nend\n"),
                             "c:\\prog\\");
    ASSERT_TRUE(r.skin) << r.error;
    const SkinPart& b = *r.skin->part("BUTTON.EINS");
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.width, 70) << "a line with a bad number is ignored";
    EXPECT_EQ(b.fill, gdi::rgb(255, 0, 0));
    EXPECT_EQ(b.fillBottom, gdi::rgb(0, 0, 255));
    EXPECT_EQ(b.hover, gdi::rgb(0, 255, 0));
    EXPECT_EQ(b.fontFace, "Courier New");
    EXPECT_TRUE(b.bold);
    EXPECT_EQ(b.fontColor, gdi::rgb(0, 255, 255));
    EXPECT_EQ(b.picture, "c:\\prog\\faces\\button.bmp") << "a subfolder of the skin's folder is allowed";
    EXPECT_EQ(r.skin->part("title")->picture, "") << "pictures outside the folder are refused";
    EXPECT_EQ(r.refusedPictures.size(), 3u);
    EXPECT_EQ(r.skin->menu.fill, gdi::rgb(0x11, 0x22, 0x33));
    EXPECT_EQ(r.skin->menu.fontPoints, 11);
}

// Each test gets a fresh headless GUI. TearDown shuts it down and clears the quit state so that
// one test's quit does not reach the next.
class SkinnedForm : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless)); }
    void TearDown() override {
        gui::shutdown();
        gui::clearQuit();
    }
};

// The form sits at 0,0, 200x100, in a popup at 100,100, so screen point 120,145 is form point
// 20,45. That point lies inside button.eins (x 10 to 69, y 40 to 59), and so does pixel 15,45.
// Client is redefined so the area below the 20-high top-edge reads 000040 at 150,30.
TEST_F(SkinnedForm, DrawsItsPartsTheLabelAndRaisesAButtonsClick) {
    root_.writeNative("prog/yxskn.skn",
                      skinText("part button.eins\n  rect 10 40 60 20\n  fill 202020\n  hover 808080\n"
                               "  pressed ff0000\nend\npart Client\n  fill 000040\nend\n"));
    gui::CreateParams p;
    p.rect = {100, 100, 300, 200};
    p.style = gui::WS_POPUP | gui::WS_VISIBLE;
    gui::HWND top = gui::createWindow(p);
    com::GuiControlSite site;
    com::ControlHost host(site, top);
    ASSERT_TRUE(host.host(com::makeRef<SkinForm>(), {0, 0, 200, 100}).isOk());
    auto* form = dynamic_cast<SkinForm*>(host.object());
    ASSERT_TRUE(form);
    // Reading Loaded (id 2) through dispatch must succeed before any skin exists.
    ASSERT_TRUE(com::call(*form, 2, nullptr).isOk());
    form->setSkinPath("c:\\prog\\yxskn.skn");
    ASSERT_TRUE(form->loaded());

    auto button = com::makeRef<SkinButton>();
    int clicks = 0;
    auto sink = com::makeRef<com::EventSink>(&button->typeInfo()->events);
    sink->on("Click", [&](std::span<com::Value>) { ++clicks; });
    const uint32_t cookie = button->connectionPoint()->advise(sink);
    button->applySkin(com::Ref<com::Object>(form), "button.eins");
    auto label = com::makeRef<SkinLabel>();
    label->applySkin(com::Ref<com::Object>(form));
    label->left_ = 0;
    label->top_ = 70;
    label->width_ = 200;
    label->height_ = 20;
    label->foreColor_ = 0x00FFFF;
    // setText redraws, which produces the picture checked below with the skin, the button face and
    // the label.
    label->setText("IIII HHHH");

    const gdi::SurfacePtr& pic = form->picture();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->getColor(15, 45), gdi::rgb(0x20, 0x20, 0x20)) << "the button face";
    EXPECT_EQ(pic->getColor(150, 30), gdi::rgb(0, 0, 0x40)) << "the client below the title strip";
    bool yellow = false;
    for (int x = 0; x < 200 && !yellow; ++x)
        for (int y = 70; y < 90 && !yellow; ++y) {
            const gdi::ColorRef c = pic->getColor(x, y);  // anti-aliased: near yellow
            // A ColorRef holds red in the low byte, so 00FFFF is red and green: high red and green
            // with low blue means near yellow.
            yellow = (c & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && ((c >> 16) & 0xFF) < 0x60;
        }
    EXPECT_TRUE(yellow) << "the label's text in its colour";

    // Hover and press look, then the click.
    gui::headless::mouseMove(120, 145);
    // The move makes the button hot, so its face shows the 808080 hover fill.
    gui::pumpOnce();
    EXPECT_EQ(form->picture()->getColor(15, 45), gdi::rgb(0x80, 0x80, 0x80));
    gui::headless::mouseButton(1, true, 120, 145);
    gui::pumpOnce();
    // Held and hot together show the ff0000 pressed fill.
    EXPECT_EQ(form->picture()->getColor(15, 45), gdi::rgb(0xFF, 0, 0));
    gui::headless::mouseButton(1, false, 120, 145);
    gui::pumpOnce();
    EXPECT_EQ(clicks, 1);
    // Released outside the face: no click.
    gui::headless::mouseButton(1, true, 120, 145);
    // Form point 190,95 lies outside the face, so the release clears held_ without a Click; a
    // single pump delivers both events.
    gui::headless::mouseButton(1, false, 290, 195);
    gui::pumpOnce();
    EXPECT_EQ(clicks, 1);
    button->connectionPoint()->unadvise(cookie);
}

}  // namespace
}  // namespace yx::activeskin
