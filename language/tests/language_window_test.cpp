/*
 * Runs the language window on a headless GUI over a laid-out tree, and checks where the window is
 * placed, what it paints, which pointer it shows and which state a key or mouse release leaves it
 * in. The fixture parses the tree's langinfo and opens the window on a fixed 1280 × 1024 screen.
 * It sends mouse input at client points turned into screen points through the window rectangle,
 * and pumps all messages after each input so the window has acted before the test reads its state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "language/langinfo.h"
#include "language/language_window.h"
#include "language/tests/chooser_fixture.h"
#include "platform/gui/headless.h"
#include "platform/gui/tests/gui_fixture.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::language {
namespace {

using namespace yx::language::testing;

class WindowOnTree : public gui::testing::HeadlessGui {
  protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        layOutTree(root_.root(), standardLangInfo());
    }
    // Parses the tree's "langinfo" and opens the window on a 1280 x 1024 screen.
    LanguageWindow& open() {
        gui::headless::setScreenSize(1280, 1024);
        // info_ and window_ are replaced on every call, so a test can reset the last window and
        // open a fresh one.
        info_ = readLangInfo(*readFile(programFolderOf(root_.root()) / "langinfo")).info;
        window_ = std::make_unique<LanguageWindow>(info_, "c:\\Yaxo\\Yaxo\\");
        EXPECT_TRUE(window_->open());
        return *window_;
    }
    // A client point of the window in screen pixels.
    gui::Point screenAt(int32_t x, int32_t y) const {
        const gui::Rect r = gui::windowRect(window_->hwnd());
        return {r.left + x, r.top + y};
    }
    void moveTo(int32_t x, int32_t y) {
        const gui::Point p = screenAt(x, y);
        gui::headless::mouseMove(p.x, p.y);
        // Pumping lets the window handle the move before the test reads the current cursor.
        pumpAll();
    }
    // Only a release is sent, with no press before it; choosing must follow from the release
    // alone.
    void releaseAt(int32_t x, int32_t y, int button = 1) {
        const gui::Point p = screenAt(x, y);
        gui::headless::mouseButton(button, false, p.x, p.y);
        pumpAll();
    }

    sys::testing::ScopedTestRoot root_;
    LangInfo info_;
    std::unique_ptr<LanguageWindow> window_;
};

// Colours that differ by less than 24 in each channel count as the same, so pixels decoded from a
// JPEG, like the fr flag, still match.
bool near(gdi::ColorRef a, gdi::ColorRef b) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(gdi::redOf(a), gdi::redOf(b)) < 24 && d(gdi::greenOf(a), gdi::greenOf(b)) < 24 &&
           d(gdi::blueOf(a), gdi::blueOf(b)) < 24;
}

TEST(WindowPlace, CentredOnTheScreen) {
    // (1280 − 400) / 2 = 440 and (1024 − 300) / 2 = 362.
    EXPECT_EQ(centredOrigin({1280, 1024}, 400, 300), (gui::Point{440, 362}));
    // A window larger than the screen is not clamped: (1024 − 1280) / 2 = −128 and (768 − 1024) /
    // 2 = −128.
    EXPECT_EQ(centredOrigin({1024, 768}, 1280, 1024), (gui::Point{-128, -128}));
}

TEST_F(WindowOnTree, DrawsBackgroundPictureAndFlagsWithoutCaption) {
    LanguageWindow& w = open();
    // The standard langinfo's 400 × 300 window, centred as in WindowPlace.
    EXPECT_EQ(gui::windowRect(w.hwnd()), (gui::Rect{440, 362, 840, 662}));
    // No title bar is drawn, though the window still carries its caption text.
    EXPECT_EQ(gui::getStyle(w.hwnd()) & gui::WS_CAPTION, 0u);
    EXPECT_EQ(gui::getCaption(w.hwnd()), "Language");
    EXPECT_TRUE(gui::isVisible(w.hwnd()));

    struct Probe {
        int32_t x, y;
        gdi::ColorRef colour;
        const char* what;
    };
    // The logo is 20 × 10 at kLogoX, kLogoY, so +19, +9 is its last pixel and +20 the first column
    // past it; en covers 10..49 × 20..49.
    const Probe probes[] = {
        {2, 2, kBackColour, "background"},
        {kLogoX + 1, kLogoY + 1, kLogoColour, "picture"},
        {kLogoX + 19, kLogoY + 9, kLogoColour, "picture's last pixel"},
        {kLogoX + 20, kLogoY + 5, kBackColour, "beside the picture"},
        {10, 20, gdi::rgb(255, 0, 0), "en at its top left"},
        {49, 49, gdi::rgb(255, 0, 0), "en at its bottom right"},
        {50, 35, kBackColour, "gap after en"},
        {75, 35, gdi::rgb(0, 255, 0), "de"},
        {120, 35, gdi::rgb(0, 0, 255), "fr (JPEG)"},
        {30, 70, gdi::rgb(255, 255, 255), "it in row 1"},
        {75, 70, kBackColour, "the empty cell (1, 1)"},
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(frameAt(w.hwnd(), p.x, p.y), p.colour)) << p.what;
}

TEST_F(WindowOnTree, APictureThatCannotBeLoadedIsNotDrawn) {
    const auto program = programFolderOf(root_.root());
    // Bytes that begin like a bitmap but hold no picture, and a logo that is missing, must leave
    // the background showing while the other flags still draw.
    writeFile(program / "flag_de.bmp", "BM not a picture");
    std::filesystem::remove(program / "logo.bmp");
    LanguageWindow& w = open();
    EXPECT_TRUE(near(frameAt(w.hwnd(), 75, 35), kBackColour));
    EXPECT_TRUE(near(frameAt(w.hwnd(), kLogoX + 1, kLogoY + 1), kBackColour));
    EXPECT_TRUE(near(frameAt(w.hwnd(), 30, 35), gdi::rgb(255, 0, 0)));
    // It still counts as a flag: the release chooses it.
    releaseAt(75, 35);
    // Choosing goes by cell, not by whether the picture loaded.
    EXPECT_EQ(w.state(), LanguageWindow::State::Chosen);
    EXPECT_EQ(w.chosen(), "de");
}

TEST_F(WindowOnTree, PicturesAndPointerThatAreLinksAreNotUsed) {
    // Good pictures and a good pointer outside the chooser's folder, reached only by links.
    const auto program = programFolderOf(root_.root());
    // This folder lies in the test root but outside the program folder.
    const auto outside = std::filesystem::path(root_.root()) / "home";
    writeFile(outside / "flag.bmp", bmpFile(40, 30, gdi::rgb(0, 255, 0)));
    writeFile(outside / "logo.bmp", bmpFile(20, 10, kLogoColour));
    writeFile(outside / "hand.cur", cursorFile());
    for (const auto& [name, target] : {std::pair{"flag_de.bmp", "flag.bmp"}, std::pair{"logo.bmp", "logo.bmp"},
                                       std::pair{"lang_hand.cur", "hand.cur"}}) {
        std::filesystem::remove(program / name);
        // Each flag, the logo and the pointer file become links to good copies, so only the link
        // can explain why they are not used.
        std::filesystem::create_symlink(outside / target, program / name);
    }
    LanguageWindow& w = open();
    EXPECT_TRUE(near(frameAt(w.hwnd(), 75, 35), kBackColour));
    EXPECT_TRUE(near(frameAt(w.hwnd(), kLogoX + 1, kLogoY + 1), kBackColour));
    EXPECT_TRUE(near(frameAt(w.hwnd(), 30, 35), gdi::rgb(255, 0, 0)));
    // Without its cursor file the window has no hand pointer, so the arrow stays even over a flag.
    EXPECT_EQ(w.pointer(), 0);
    moveTo(30, 35);
    EXPECT_EQ(gui::currentCursor(), w.arrow());
    // The flag's cell still chooses its language.
    releaseAt(75, 35);
    EXPECT_EQ(w.chosen(), "de");
}

TEST_F(WindowOnTree, PointerOverAFlagOnlyInsideItsEdges) {
    LanguageWindow& w = open();
    ASSERT_NE(w.pointer(), 0);
    ASSERT_NE(w.pointer(), w.arrow());
    moveTo(30, 35);
    EXPECT_EQ(gui::currentCursor(), w.pointer());
    moveTo(10, 35);  // the left edge
    EXPECT_EQ(gui::currentCursor(), w.arrow());
    // One pixel in from en's top-left corner already shows the hand.
    moveTo(11, 21);
    EXPECT_EQ(gui::currentCursor(), w.pointer());
    moveTo(75, 70);  // the empty cell
    EXPECT_EQ(gui::currentCursor(), w.arrow());
    moveTo(30, 50);  // the bottom edge
    EXPECT_EQ(gui::currentCursor(), w.arrow());
}

TEST_F(WindowOnTree, EscAndF4AskBeforeQuitting) {
    LanguageWindow& w = open();
    // Enter is no quit key, so no question is asked.
    gui::headless::pressKey(gui::VK_RETURN);
    pumpAll();
    EXPECT_TRUE(gui::headless::shownMessageBoxes().empty());

    // The answer is set before the key is pressed, so the question that Esc raises gets No and the
    // window stays open.
    gui::headless::answerMessageBox(gui::IDNO);
    gui::headless::pressKey(gui::VK_ESCAPE);
    pumpAll();
    EXPECT_EQ(w.state(), LanguageWindow::State::Open);
    gui::headless::answerMessageBox(gui::IDYES);
    // 115 is the virtual-key code of F4.
    gui::headless::pressKey(115);
    pumpAll();
    EXPECT_EQ(w.state(), LanguageWindow::State::Quit);

    const auto boxes = gui::headless::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, "Do you really want to quit the program?");
        EXPECT_EQ(b.caption, "Exit program");
        // 52 is the Win32 Yes/No buttons (4) together with the exclamation icon (48).
        EXPECT_EQ(b.type, 52u);
    }
}

TEST_F(WindowOnTree, AReleaseChoosesTheFlagUnderIt) {
    struct Case {
        int32_t x, y;
        int button;
        LanguageWindow::State state;
        const char* chosen;
    };
    const Case cases[] = {
        {30, 35, 1, LanguageWindow::State::Chosen, "en"},
        {120, 35, 2, LanguageWindow::State::Chosen, "fr"},  // any button
        {30, 70, 3, LanguageWindow::State::Chosen, "it"},
        {50, 35, 1, LanguageWindow::State::NoChoice, ""},  // the right edge of en
        {75, 70, 1, LanguageWindow::State::NoChoice, ""},  // the empty cell
        {200, 200, 1, LanguageWindow::State::NoChoice, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Each case gets a fresh window, and the reset at the end of the loop closes it before the
        // next one opens.
        open();
        releaseAt(c.x, c.y, c.button);
        EXPECT_EQ(window_->state(), c.state);
        // chosen() is empty when the release hit no usable flag.
        EXPECT_EQ(window_->chosen(), c.chosen);
        window_.reset();
    }
}

}  // namespace
}  // namespace yx::language
